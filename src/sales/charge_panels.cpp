/*
 * Builds the two touch panels of a charge and keeps them in step with a ChargeModel. Each
 * constructor lays out its widgets once and wires every touch to a model call, and showModel later
 * repaints the widgets from the model. PaymentPanel shows one page of payment methods on a fixed
 * grid of buttons, looking up a touched button's method code in the list filled by the last
 * showModel. PendingPanel takes the pending client's name through a line edit and an on-screen
 * keyboard, passing each edit to the model, and shows the amounts it is handed. Every font size is
 * multiplied by the scale passed in.
 */
#include "charge_panels.h"

#include "terminal_texts.h"

#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::sales {

namespace {

// A bold, centered caption at 16 points times scale, so scale 1.25 gives 20 points; its accessible
// name drops any spaces around the text.
QLabel* title(const QString& text, const QString& name, double scale, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAccessibleName(text.trimmed());
    QFont f = l->font();
    f.setPointSizeF(16 * scale);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A touch button at least 56 pixels high; callers may raise that height afterwards, as the method
// buttons do with their scaled 64.
ui::TouchButton* button(const QString& caption, const QString& name, const QString& accessible, QWidget* parent) {
    auto* b = new ui::TouchButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setMinimumHeight(56);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- payment methods

PaymentPanel::PaymentPanel(ChargeModel& charge, double scale, QWidget* parent) : QWidget(parent), charge_(charge) {
    setObjectName("pn_fpago");
    setAccessibleName(QStringLiteral("Formas de pago"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(title(texts::kPaymentTitle, QStringLiteral("lb_fpagos"), scale, this));
    auto* row = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    // Lays the method buttons out two per row: index i goes to row i / 2, column i % 2, so index 5
    // lands on row 2, column 1.
    for (int i = 0; i < ChargeModel::kMethodsPerPage; ++i) {
        auto* b = button(QString(), QStringLiteral("DBCtrlGrid4_%1").arg(i + 1), QString(), this);
        b->setMinimumHeight(static_cast<int>(64 * scale));
        QFont f = b->font();
        f.setPointSizeF(14 * scale);
        f.setBold(true);
        b->setFont(f);
        // The lambda captures the button's index, not a code. The code is looked up in codes_ when
        // touched, so a touch before any showModel, or on a button past the current page, fails
        // the size check and does nothing.
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (static_cast<std::size_t>(i) < codes_.size()) charge_.chooseMethod(codes_[i]);
        });
        grid->addWidget(b, i / 2, i % 2);
        buttons_.push_back(b);
    }
    row->addLayout(grid, 1);
    auto* pager = new QVBoxLayout;
    auto* up = button(QStringLiteral("▲"), QStringLiteral("btn_upfp"), QStringLiteral("Formas de pago anteriores"), this);
    auto* down = button(QStringLiteral("▼"), QStringLiteral("btn_downfp"), QStringLiteral("Formas de pago siguientes"), this);
    // Paging only moves the model; the buttons change when showModel is next called.
    connect(up, &QPushButton::clicked, this, [this] { charge_.pageMethods(-1); });
    connect(down, &QPushButton::clicked, this, [this] { charge_.pageMethods(1); });
    for (auto* b : {up, down}) {
        b->setMinimumWidth(64);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        pager->addWidget(b);
    }
    row->addLayout(pager);
    column->addLayout(row, 1);
    auto* back = button(QStringLiteral("Volver"), QStringLiteral("btn_salirfp"), QStringLiteral("Volver al cobro"), this);
    connect(back, &QPushButton::clicked, this, [this] { charge_.leavePaymentPanel(); });
    column->addWidget(back);
}

// Fills the buttons in order from the model's current page and hides those past its end,
// rebuilding codes_ in the same order so codes_[i] is buttons_[i]'s method. With 6 buttons and a
// page of 3, buttons 0 to 2 show names and 3 to 5 are hidden.
void PaymentPanel::showModel() {
    const std::vector<PaymentMethod> page = charge_.methodsPage();
    codes_.clear();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const bool used = i < page.size();
        buttons_[i]->setVisible(used);
        if (!used) continue;
        buttons_[i]->setCaption(page[i].name);
        buttons_[i]->setAccessibleName(page[i].name);
        codes_.push_back(page[i].code);
    }
}

// ---------------------------------------------------------------- the pending client

PendingPanel::PendingPanel(ChargeModel& charge, double scale, QWidget* parent) : QWidget(parent), charge_(charge) {
    setObjectName("PANEL_PAGO");
    setAccessibleName(texts::kPendingTitle.trimmed());
    auto* column = new QVBoxLayout(this);
    column->addWidget(title(texts::kPendingTitle, QStringLiteral("lb_pendiente"), scale, this));
    amounts_ = new QLabel(this);
    amounts_->setObjectName("lb_importes");
    amounts_->setAccessibleName(QStringLiteral("Importes del cobro"));
    amounts_->setAlignment(Qt::AlignCenter);
    QFont af = amounts_->font();
    af.setPointSizeF(12 * scale);
    amounts_->setFont(af);
    column->addWidget(amounts_);
    auto* row = new QHBoxLayout;
    client_ = new QLineEdit(this);
    client_->setObjectName("IMP_CLIENTE");
    client_->setAccessibleName(QStringLiteral("Cliente"));
    client_->setMaxLength(45);
    client_->setMinimumHeight(48);
    QFont cf = client_->font();
    cf.setPointSizeF(15 * scale);
    client_->setFont(cf);
    // textEdited fires on the user's edits but not on setText, so showModel writing the model's
    // name back does not call setPendingClient again.
    connect(client_, &QLineEdit::textEdited, this, [this](const QString& text) { charge_.setPendingClient(text); });
    connect(client_, &QLineEdit::returnPressed, this, [this] { charge_.acceptPending(); });
    auto* search = button(QStringLiteral("Buscar"), QStringLiteral("fcImageBtn2"), QStringLiteral("Buscar el cliente"), this);
    connect(search, &QPushButton::clicked, this, &PendingPanel::searchRequested);
    row->addWidget(client_, 1);
    row->addWidget(search);
    column->addLayout(row);
    auto* keyboard = new ui::TouchKeyboard(this);
    keyboard->setObjectName("teclado_cliente");
    keyboard->setTarget(client_);
    column->addWidget(keyboard, 1);
    auto* actions = new QHBoxLayout;
    auto* ok = button(QStringLiteral("Aceptar"), QStringLiteral("bsSkinButtonLabel5"),
                      QStringLiteral("Aceptar el cliente pendiente de cobro"), this);
    auto* cancel = button(QStringLiteral("Cancelar"), QStringLiteral("fcImageBtn13"), QStringLiteral("Volver al importe"), this);
    // Stores the field's text before accepting, whatever way it got there. If the model still
    // shows the pending panel afterwards, the accept did not close it, so focus goes back to the
    // field.
    connect(ok, &QPushButton::clicked, this, [this] {
        charge_.setPendingClient(client_->text());
        charge_.acceptPending();
        if (charge_.pendingPanel()) client_->setFocus();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { charge_.cancelPending(); });
    actions->addStretch(1);
    actions->addWidget(ok);
    actions->addWidget(cancel);
    actions->addStretch(1);
    column->addLayout(actions);
}

void PendingPanel::showModel(const QString& due, const QString& tendered) {
    amounts_->setText(QStringLiteral("Importe : %1        Entrega : %2").arg(due.trimmed(), tendered.trimmed()));
    // Overwrites the field only when it differs from the model, leaving the cursor where it is
    // when they already agree.
    if (client_->text() != charge_.pendingClient()) client_->setText(charge_.pendingClient());
}

}  // namespace korban::sales
