/*
 * Builds the printed list of till movements and the dialog that asks for it. The dialog's two
 * radio buttons call choose, which resets the caption, the validators and the default text of both
 * boxes. The preview button, or Enter, passes the boxes to CheckListing, reads the matching rows
 * with ReadMovements and wraps them in a Tprn_r_Caja. That report's MovementSource walks the rows
 * for the report engine. The layout is the shared listing layout with the five columns below, plus
 * a summary band holding a rule and the bold sum of the amounts.
 */
#include "till_payments_listing.h"

#include "app/workstation_state.h"
#include "reports/listing_layout.h"
#include "reports/report_source.h"
#include "reports/tqr_standard_preview.h"
#include "ui/dialog_frame.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <array>

namespace korban::cash {
namespace {

using reports::HAlign;

// The same mask formats the amount column and the summary sum, so the detail lines and the total
// print alike.
constexpr const char* kMask = "##,###,##0.00";

const std::vector<reports::ListingColumn>& columns() {
    // Built once on first call. The summary band's rule and sum reuse the importe column's 224 and
    // 30, so they sit under that column; change them together.
    static const std::vector<reports::ListingColumn> list = {
        {"fecha", "Fecha", "FECHA", 0, 24, HAlign::Left, ""},
        {"proveedor", "Proveedor.", "PROVEEDOR", 26, 22, HAlign::Right, ""},
        {"nombre", "Nombre", "N_PROVEEDOR", 52, 78, HAlign::Left, ""},
        {"concepto", "Concepto", "CONCEPTO", 132, 90, HAlign::Left, ""},
        {"importe", "Importe", "IMPORTE_EU", 224, 30, HAlign::Right, kMask},
    };
    return list;
}

// The index in this array is the field reference that resolve returns and value switches on (FECHA
// is 0, IMPORTE_EU is 4). Keep it in step with the cases in value.
constexpr std::array<const char*, 5> kFields = {"FECHA", "PROVEEDOR", "N_PROVEEDOR", "CONCEPTO", "IMPORTE_EU"};

// A cursor over rows owned elsewhere: it holds only a reference, so the vector must outlive it and
// must not be resized while the report runs.
class MovementSource : public reports::ReportSource {
public:
    explicit MovementSource(const std::vector<MovementRow>& rows) : rows_(rows) {}
    bool first() override {
        at_ = 0;
        // An empty selection reports false at once, so the report gets no detail lines.
        return !rows_.empty();
    }
    // The walk ends when at_ reaches the row count; value must not be called after that.
    bool next() override { return ++at_ < rows_.size(); }
    int resolve(const QString& field) override {
        // Only the part after the last dot counts, case-insensitively: "TB_PAGOS.IMPORTE_EU" gives
        // IMPORTE_EU, which is reference 4. An unknown name gives -1.
        const QString name = field.section(QLatin1Char('.'), -1);
        for (std::size_t i = 0; i < kFields.size(); ++i)
            if (name.compare(QLatin1String(kFields[i]), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        return -1;
    }
    reports::FieldValue value(int reference) override {
        const MovementRow& r = rows_[at_];
        switch (reference) {
            // The date is passed as text only, with no number.
            case 0: return {QString::fromStdString(r.FECHA.dmy()), std::nullopt, {}};
            // The provider code is passed as a number with empty text.
            case 1: return {QString(), static_cast<double>(r.PROVEEDOR), {}};
            case 2: return {QString::fromStdString(r.N_proveedor), std::nullopt, {}};
            case 3: return {QString::fromStdString(r.CONCEPTO), std::nullopt, {}};
            // The amount carries both its two-decimal text and a double; the summary's sum reads
            // the number.
            case 4: return {QString::fromStdString(r.IMPORTE_EU.text(2)), r.IMPORTE_EU.toDouble(), {}};
            // References outside 0..4, including -1, get an empty value.
            default: return {};
        }
    }

private:
    const std::vector<MovementRow>& rows_;
    std::size_t at_ = 0;
};

reports::ReportLayout movementsLayout() {
    reports::ReportLayout l = reports::ListingLayout(QStringLiteral("Relación de Pagos por Caja"),
                                                     QStringLiteral("Relación de Pagos por Caja"), columns(), true);
    reports::Band summary(QStringLiteral("SummaryBand1"), reports::BandKind::Summary, 8);
    reports::Element rule = reports::label(QStringLiteral("QRShape2"), {}, 224, 0.8, 30, 0.2);
    // The label element is turned into a line, which draws the rule above the total.
    rule.kind = reports::ElementKind::Line;
    summary.elements.push_back(rule);
    reports::FontSpec bold = reports::ListingDataFont();
    bold.bold = true;
    summary.elements.push_back(
        reports::label(QStringLiteral("lb_total"), QStringLiteral("Total :"), 190, 1.6, 32, 4, HAlign::Right, bold));
    // The sum names TB_PAGOS.IMPORTE_EU. resolve reduces that to IMPORTE_EU, so the sum adds the
    // doubles of case 4.
    summary.elements.push_back(reports::sumOf(QStringLiteral("sum_importe"), QStringLiteral("TB_PAGOS.IMPORTE_EU"), 224,
                                              1.6, 30, 4, QString::fromLatin1(kMask), false, bold));
    l.bands.push_back(std::move(summary));
    return l;
}

}  // namespace

// The base is built from the layout first, then rows_ takes the rows. The source is made in the
// body, after rows_ is filled, and it points at the member, not at the moved-from parameter.
Tprn_r_Caja::Tprn_r_Caja(std::vector<MovementRow> rows)
    : reports::BandedReport(movementsLayout()), rows_(std::move(rows)) {
    setSource(std::make_unique<MovementSource>(rows_));
}

TF_IMP_caja::TF_IMP_caja(data::TDM_TABLAS& tables, const app::WorkstationState& state, ui::MessageService& messages,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), tables_(tables), state_(state), messages_(messages) {
    setObjectName(QStringLiteral("TF_IMP_caja"));
    setWindowTitle(QStringLiteral("Consultas Impresas \"Pagos por Caja\""));
    setAccessibleName(windowTitle());
    ui::frameWindow(this);
    title_ = ui::makeTitleBand(windowTitle(), this);

    auto* group = new QGroupBox(QStringLiteral(" Selección "), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    byProvider_ = new QRadioButton(QStringLiteral("por &Proveedor"), group);
    byProvider_->setObjectName(QStringLiteral("rb_proveedor"));
    byProvider_->setAccessibleName(QStringLiteral("por Proveedor"));
    byDate_ = new QRadioButton(QStringLiteral("por &Fecha"), group);
    byDate_->setObjectName(QStringLiteral("rb_fecha"));
    byDate_->setAccessibleName(QStringLiteral("por Fecha"));
    // 48 pixels keeps the choices usable on a touch screen; the boxes below use the same height.
    for (QRadioButton* r : {byProvider_, byDate_}) r->setMinimumHeight(48);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(byProvider_);
    groupLayout->addWidget(byDate_);
    connect(byProvider_, &QRadioButton::clicked, this, [this] { choose(ListingBy::Provider); });
    connect(byDate_, &QRadioButton::clicked, this, [this] { choose(ListingBy::Date); });

    from_ = new QLineEdit(this);
    from_->setObjectName(QStringLiteral("EDIT1"));
    from_->setAccessibleName(QStringLiteral("Desde"));
    to_ = new QLineEdit(this);
    to_->setObjectName(QStringLiteral("EDIT2"));
    to_->setAccessibleName(QStringLiteral("Hasta"));
    for (QLineEdit* box : {from_, to_}) {
        box->setMinimumHeight(48);
        box->setFixedWidth(200);
    }

    auto* preview = new ui::TouchButton(QStringLiteral("Vista Previa"), this);
    preview->setObjectName(QStringLiteral("BOTON_PREVIEW"));
    connect(preview, &QPushButton::clicked, this, &TF_IMP_caja::BOTON_PREVIEWClick);
    auto* leave = new ui::TouchButton(QStringLiteral("Salir"), this);
    leave->setObjectName(QStringLiteral("btn_salir"));
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->setContentsMargins(20, 12, 20, 8);
    form->setVerticalSpacing(12);
    form->addRow(new QLabel(QStringLiteral("Desde......:"), this), from_);
    form->addRow(new QLabel(QStringLiteral("Hasta.......:"), this), to_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(leave);
    buttons->addStretch();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 8);
    root->addWidget(title_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->addWidget(group);
    root->addLayout(body);
    root->addLayout(form);
    root->addLayout(buttons);
    setFixedSize(560, 360);
    (new ui::WindowPin(this))->centerWhenShown(parent);
    // Runs last because choose writes to title_, from_ and to_. It opens the dialog in provider
    // mode with its defaults.
    choose(ListingBy::Provider);
}

// Each call resets everything the mode affects: the radio checks, the caption in both the window
// and the title band, each box's validator and text, and the focus.
void TF_IMP_caja::choose(ListingBy by) {
    by_ = by;
    const bool provider = by == ListingBy::Provider;
    byProvider_->setChecked(provider);
    byDate_->setChecked(!provider);
    const QString caption = QStringLiteral("Consultas Impresas \"Pagos por Caja\" - Ord. por %1")
                                .arg(provider ? QStringLiteral("Proveedor") : QStringLiteral("Fecha"));
    setWindowTitle(caption);
    title_->setText(caption);
    // Provider codes take digits only; dates are typed as dd/mm/yyyy.
    static const QRegularExpression digits(QStringLiteral("[0-9]{0,7}"));
    static const QRegularExpression date(QStringLiteral("[0-9/]{0,10}"));
    // In provider mode both boxes start at "0" and the second is then set to 999999. In date mode
    // both start at the work date as dd/mm/yyyy.
    const QString start = provider ? QStringLiteral("0") : QString::fromStdString(state_.work_date.dmy());
    for (QLineEdit* box : {from_, to_}) {
        box->setValidator(new QRegularExpressionValidator(provider ? digits : date, box));
        box->setText(start);
    }
    if (provider) to_->setText(QStringLiteral("999999"));
    from_->setFocus(Qt::OtherFocusReason);
}

// Nothing is read until CheckListing has given a selection. The report holds its rows itself and
// stays alive for the whole preview.
void TF_IMP_caja::BOTON_PREVIEWClick() {
    const ListingCheck check =
        CheckListing(by_, from_->text().toStdString(), to_->text().toStdString(), state_.work_date);
    // On a refusal the dialog stays open with the message shown and the focus on the first box.
    if (!check.selection) {
        messages_.information(check.title, check.message);
        from_->setFocus(Qt::OtherFocusReason);
        return;
    }
    Tprn_r_Caja report(ReadMovements(tables_, *check.selection));
    // Without a configured invoice printer, the report keeps whatever printer it had by default.
    if (!state_.invoice_printer.empty()) report.printerName = QString::fromStdString(state_.invoice_printer);
    // A set previewReport hook replaces the preview window, so tests get the report directly.
    if (previewReport) previewReport(report);
    else reports::PreviewReport(report, messages_, this);
    // The dialog closes as accepted only after the preview has returned.
    accept();
}

void TF_IMP_caja::keyPressEvent(QKeyEvent* event) {
    // Return and Enter both start the preview directly. Every other key, Escape included, keeps
    // QDialog's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        BOTON_PREVIEWClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace korban::cash
