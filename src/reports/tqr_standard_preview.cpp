/*
 * A modal preview window for a banded report: a toolbar of touch buttons, a page counter with a
 * copies box, and a scroll area that shows one rendered page as an image. The PreviewModel holds
 * the run, the current page, the zoom and the copies. The window turns clicks, keys and wheel
 * moves into model calls and then into showPage. Page 1 is built in the constructor and the rest
 * by a zero-interval timer in short slices, and the window refuses to close while the model says
 * it may not.
 */
#include "tqr_standard_preview.h"

#include "page_renderer.h"
#include "report_icons.h"
#include "report_export.h"
#include "report_output.h"

#include "ui/dialog_frame.h"
#include "ui/enter_as_tab.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace korban::reports {

// The page as an image, on a grey desk.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) {
        setObjectName("QRPreview");
        setAccessibleName(QStringLiteral("Página del informe"));
    }
    void setImage(QImage image) {
        image_ = std::move(image);
        // The widget takes the image size plus a border on each side, so the scroll area scrolls
        // when the page is larger than the view.
        setFixedSize(image_.size() + QSize(2 * kBorder, 2 * kBorder));
        update();
    }
    const QImage& image() const { return image_; }
    static constexpr int kBorder = 6;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        // A dark rectangle offset 3 px under the page serves as its shadow.
        painter.fillRect(QRect(kBorder + 3, kBorder + 3, image_.width(), image_.height()), QColor(60, 60, 60));
        painter.drawImage(kBorder, kBorder, image_);
    }

private:
    QImage image_;
};

namespace {

// Each timer tick builds for about this many milliseconds before the event loop runs again.
constexpr int kBuildSliceMs = 25;

}  // namespace

TQRStandardPreview::TQRStandardPreview(BandedReport& report, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(report), messages_(messages) {
    setObjectName("TQRStandardPreview");
    setWindowTitle(model_.caption());
    setAccessibleName(model_.caption());
    // A client area of 789 x 546 below the window's own title band.
    setFixedSize(789, 546 + 44);
    ui::frameWindow(this);
    // Eleven buttons, the page panel and the copies box share 789 pixels: slimmer padding
    // than the program's other buttons, the same 52-pixel touch squares.
    setStyleSheet(styleSheet() + QStringLiteral(
                                     "#TQRStandardPreview QPushButton { min-width: 46px; min-height: 46px; padding: 2px; }"
                                     "#Panel QLabel { font-size: 10pt; }"
                                     "#copias, #copias QLineEdit { min-height: 0px; font-size: 11pt; padding: 0px; }"));

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(3);
    toolbar->setContentsMargins(4, 4, 4, 2);
    // Each button's icon id also selects its click handler in makeButton.
    toolbar->addWidget(makeButton("AlTodo", QStringLiteral("Ver página completa"), kWhole));
    toolbar->addWidget(makeButton("Al100", QStringLiteral("Ver al tamaño normal"), kWidth));
    toolbar->addWidget(makeButton("AlAncho", QStringLiteral("Ver al ancho de pantalla"), kNormal));
    toolbar->addSpacing(4);
    toolbar->addWidget(makeButton("primera", QStringLiteral("Primero"), kFirst));
    toolbar->addWidget(makeButton("anterior", QStringLiteral("Anterior"), kPrior));

    auto* panelBox = new QWidget(this);
    panelBox->setObjectName("Panel");
    auto* panelLayout = new QVBoxLayout(panelBox);
    panelLayout->setContentsMargins(2, 0, 2, 0);
    panelLayout->setSpacing(0);
    panel_ = new QLabel(panelBox);
    panel_->setObjectName("PanelText");
    panel_->setToolTip(QStringLiteral("Página actual"));
    panel_->setAccessibleName(QStringLiteral("Página actual"));
    panel_->setAlignment(Qt::AlignCenter);
    panel_->setMinimumWidth(112);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->setSpacing(4);
    auto* copiesLabel = new QLabel(QStringLiteral("Nº Copias :"), panelBox);
    copias_ = new QSpinBox(panelBox);
    copias_->setObjectName("copias");
    copias_->setRange(1, 999);
    copias_->setValue(1);
    copias_->setToolTip(QStringLiteral("Nº de Copias a sacar"));
    copias_->setAccessibleName(QStringLiteral("Nº Copias"));
    copias_->setMinimumHeight(30);
    copias_->setMinimumWidth(58);
    copias_->setProperty(ui::kEnterAccepts, true);
    copiesLabel->setBuddy(copias_);
    copiesRow->addWidget(copiesLabel);
    copiesRow->addWidget(copias_);
    panelLayout->addWidget(panel_);
    panelLayout->addLayout(copiesRow);
    // The box drives the model's copy count; SetupClick writes the dialog's count back into the
    // box, and it reaches the model through this connection.
    connect(copias_, &QSpinBox::valueChanged, this, [this](int value) { model_.setCopies(value); });
    toolbar->addWidget(panelBox);

    toolbar->addWidget(makeButton("siguiente", QStringLiteral("Siguiente"), kNext));
    toolbar->addWidget(makeButton("ultima", QStringLiteral("Ultimo"), kLast));
    toolbar->addSpacing(4);
    toolbar->addWidget(makeButton("Setup", QStringLiteral("Configurar impresión"), kSetup));
    toolbar->addWidget(makeButton("exportar",
                                  QStringLiteral("Exportar/Grabar el Report actual en Fichero (Soporta Varios Formatos)"),
                                  kExport));
    toolbar->addWidget(makeButton("Imprimir", QStringLiteral("Imprimir"), kPrint));
    toolbar->addWidget(makeButton("Salir", QStringLiteral("Salir"), kExit));

    area_ = new QScrollArea(this);
    area_->setObjectName("PageArea");
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setBackgroundRole(QPalette::Dark);
    area_->setFocusPolicy(Qt::StrongFocus);
    area_->setAccessibleName(QStringLiteral("Vista de la página"));
    view_ = new PageView(area_);
    area_->setWidget(view_);
    // Key presses on the viewport, the scroll area and the copies box go through eventFilter, so
    // the shortcuts work whichever of them has focus; wheel events are taken from the viewport.
    area_->viewport()->installEventFilter(this);
    area_->installEventFilter(this);
    copias_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(model_.caption(), this));
    layout->addLayout(toolbar);
    layout->addWidget(area_, 1);

    // The dialogs and the printing call are kept in members, and the click handlers call these
    // members rather than the dialogs directly.
    printSetupDialog = [](QPrinter& printer, QWidget* owner) {
        QPrintDialog dialog(&printer, owner);
        dialog.setWindowTitle(QStringLiteral("Configurar impresión"));
        return dialog.exec() == QDialog::Accepted;
    };
    exportFileDialog = [](QWidget* owner, const QString& caption, QString* filter) {
        QFileDialog dialog(owner, caption);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(ExportFilters());
        // filter comes in as the entry to preselect and goes back out as the user's choice, which
        // decides the export type.
        dialog.selectNameFilter(*filter);
        dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        *filter = dialog.selectedNameFilter();
        return dialog.selectedFiles().front();
    };
    printRun = [](ReportRun& run, QPrinter& printer) { return PrintRun(run, printer); };

    builder_ = new QTimer(this);
    // With an interval of 0 the timer fires whenever the event loop is idle.
    builder_->setInterval(0);
    connect(builder_, &QTimer::timeout, this, &TQRStandardPreview::buildStep);
    // Page 1 straight away, the rest while the window is idle.
    model_.run().buildPages(1);
    refreshPanel();
    // The timer starts only when page 1 did not already finish the run.
    if (!model_.run().finished()) builder_->start();
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

TQRStandardPreview::~TQRStandardPreview() = default;

ui::TouchButton* TQRStandardPreview::makeButton(const char* name, const QString& hint, int icon) {
    auto* button = new ui::TouchButton(QString(), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(drawIcon(icon));
    button->setIconSize(QSize(34, 34));
    button->setFixedSize(52, 52);
    // The map is built once for all buttons; at() throws std::out_of_range for an icon id that has
    // no action.
    static const std::map<int, void (TQRStandardPreview::*)()> actions = {
        {kWhole, &TQRStandardPreview::AlTodoClick},   {kWidth, &TQRStandardPreview::Al100Click},
        {kNormal, &TQRStandardPreview::AlAnchoClick}, {kFirst, &TQRStandardPreview::primeraClick},
        {kPrior, &TQRStandardPreview::anteriorClick}, {kNext, &TQRStandardPreview::siguienteClick},
        {kLast, &TQRStandardPreview::ultimaClick},    {kSetup, &TQRStandardPreview::SetupClick},
        {kExport, &TQRStandardPreview::exportarClick}, {kPrint, &TQRStandardPreview::ImprimirClick},
        {kExit, &TQRStandardPreview::SalirClick}};
    connect(button, &QPushButton::clicked, this, actions.at(icon));
    return button;
}

ui::TouchButton* TQRStandardPreview::button(const QString& objectName) const {
    return findChild<ui::TouchButton*>(objectName);
}

void TQRStandardPreview::buildStep() {
    const int before = model_.pageCount();
    const bool done = model_.buildSome(kBuildSliceMs);
    // The first page is shown as soon as a tick produces it, when none existed before this slice.
    if (before == 0 && model_.pageCount() > 0) showPage();
    refreshPanel();
    if (done) builder_->stop();
}

void TQRStandardPreview::finishBuilding() {
    // Builds everything at once, leaving nothing for the timer.
    model_.run().buildAll();
    builder_->stop();
    refreshPanel();
}

void TQRStandardPreview::refreshPanel() { panel_->setText(model_.pageText()); }

void TQRStandardPreview::showPage(bool toBottom) {
    if (model_.pageCount() == 0) return;
    const QSize viewport = area_->maximumViewportSize() - QSize(2 * PageView::kBorder, 2 * PageView::kBorder);
    QSize room = viewport;
    // Outside whole-page zoom the page can be taller than the view, so room is kept for the
    // vertical scroll bar.
    if (model_.zoom() != ZoomMode::WholePage) room.rwidth() -= area_->verticalScrollBar()->sizeHint().width();
    const double dots = model_.dotsPerMm(room, logicalDpiX());
    // The image is rendered again only when the page or the scale has changed; showEvent and
    // resizeEvent set shownPage_ to -1 to force it.
    if (model_.page() != shownPage_ || dots != shownDots_) {
        PageRenderer renderer(model_.run().resources());
        // Dots per millimetre times 25.4 gives dots per inch, e.g. 3.78 dots/mm is 96 dpi.
        view_->setImage(renderer.image(model_.run().page(model_.page()), dots * 25.4));
        shownPage_ = model_.page();
        shownDots_ = dots;
    }
    QScrollBar* bar = area_->verticalScrollBar();
    // toBottom shows the page's end, which is what stepping back from the top of the following
    // page needs.
    bar->setValue(toBottom ? bar->maximum() : bar->minimum());
    refreshPanel();
}

void TQRStandardPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    shownPage_ = -1;
    showPage();
}

void TQRStandardPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible()) {
        shownPage_ = -1;
        showPage();
    }
}

void TQRStandardPreview::AlTodoClick() {
    model_.setZoom(ZoomMode::WholePage);
    showPage();
}

void TQRStandardPreview::Al100Click() {
    model_.setZoom(ZoomMode::PageWidth);
    showPage();
}

void TQRStandardPreview::AlAnchoClick() {
    model_.setZoom(ZoomMode::Normal);
    showPage();
}

void TQRStandardPreview::primeraClick() {
    if (model_.first()) showPage();
}

void TQRStandardPreview::anteriorClick() {
    if (model_.prior()) showPage();
}

void TQRStandardPreview::siguienteClick() {
    if (model_.next()) showPage();
}

void TQRStandardPreview::ultimaClick() {
    if (model_.last()) showPage();
}

void TQRStandardPreview::scrollUp() {
    QScrollBar* bar = area_->verticalScrollBar();
    // Inside the page the arrow scrolls one step; only at the top edge does the model decide
    // whether to move to the previous page.
    if (bar->value() > bar->minimum()) {
        bar->setValue(bar->value() - bar->singleStep());
        return;
    }
    if (model_.upAtTop() == PreviewModel::Edge::PreviousBottom) showPage(true);
    else bar->setValue(bar->minimum());
}

void TQRStandardPreview::scrollDown() {
    QScrollBar* bar = area_->verticalScrollBar();
    if (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->singleStep());
        return;
    }
    // At the bottom, a move to the next page shows that page from its top; otherwise nothing
    // changes.
    if (model_.downAtBottom() == PreviewModel::Edge::NextTop) showPage(false);
}

bool TQRStandardPreview::preparePrinter() {
    // The printer is created once and kept, so settings made in the set-up dialog survive later
    // prints.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // After the first successful choice, the printer and page set-up are not applied again, so the
    // dialog's changes are not overwritten. A failed choice leaves printerChosen_ false, so the
    // next click tries again.
    if (printerChosen_) return true;
    if (!PrepareReportPrinter(model_.report(), *printer_)) {
        messages_.information(QStringLiteral("Imprimir"),
                              QStringLiteral("No hay ninguna impresora instalada en este equipo.\n"
                                             "Puede grabar el listado en un fichero con el botón Exportar (F12)."));
        return false;
    }
    ApplyPageSetup(model_.report().layout().page, *printer_);
    printerChosen_ = true;
    return true;
}

void TQRStandardPreview::SetupClick() {
    if (!preparePrinter()) return;
    // The box's count goes into the printer first, so the dialog opens showing it.
    printer_->setCopyCount(model_.copies());
    if (printSetupDialog(*printer_, this)) {
        // The dialog's copies come back to the box, so both agree at the next print.
        copias_->setValue(std::clamp(printer_->copyCount(), 1, 999));
    }
}

void TQRStandardPreview::ImprimirClick() {
    if (!preparePrinter()) return;
    printer_->setCopyCount(model_.copies());
    printer_->setDocName(model_.report().title());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // PrintRun builds every missing page before printing, so the idle timer has no work left and
    // is stopped afterwards.
    const bool ok = printRun(model_.run(), *printer_);
    QApplication::restoreOverrideCursor();
    builder_->stop();
    refreshPanel();
    if (!ok)
        messages_.warning(QStringLiteral("Imprimir"),
                          QStringLiteral("No se ha podido imprimir en la impresora \"%1\".").arg(printer_->printerName()));
}

void TQRStandardPreview::exportarClick() {
    // The first export type is the one preselected in the dialog.
    QString filter = ExportTypes().front().filter();
    const QString chosen = exportFileDialog(this, QStringLiteral("Exportar/Grabar el listado"), &filter);
    if (chosen.isEmpty()) return;
    const ExportType* type = ExportTypeForFilter(filter);
    // An unrecognised filter falls back to the first export type.
    const QString path = CompleteExportName(chosen, type ? *type : ExportTypes().front());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportResult result = ExportReport(model_.run(), path);
    QApplication::restoreOverrideCursor();
    builder_->stop();
    refreshPanel();
    if (result.outcome != ExportOutcome::Written) messages_.warning(QStringLiteral("Exportar"), result.message);
}

void TQRStandardPreview::SalirClick() { close(); }

void TQRStandardPreview::reject() {
    // Like closeEvent, this path closes the window only when the model allows it.
    if (model_.mayClose()) QDialog::reject();
}

void TQRStandardPreview::closeEvent(QCloseEvent* event) {
    // The pages are still being built: the window stays until they are all there.
    if (!model_.mayClose()) {
        event->ignore();
        return;
    }
    builder_->stop();
    QDialog::closeEvent(event);
}

bool TQRStandardPreview::handleKey(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_F8: AlTodoClick(); return true;
    case Qt::Key_F9: Al100Click(); return true;
    case Qt::Key_F10: AlAnchoClick(); return true;
    case Qt::Key_Home: primeraClick(); return true;
    case Qt::Key_End: ultimaClick(); return true;
    // With Ctrl, Page Up and Page Down jump to the first or last page instead of moving one page.
    case Qt::Key_PageUp: ctrl ? primeraClick() : anteriorClick(); return true;
    case Qt::Key_PageDown: ctrl ? ultimaClick() : siguienteClick(); return true;
    case Qt::Key_Up: scrollUp(); return true;
    case Qt::Key_Down: scrollDown(); return true;
    case Qt::Key_F11: SetupClick(); return true;
    case Qt::Key_F12: exportarClick(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: ImprimirClick(); return true;
    case Qt::Key_Escape: SalirClick(); return true;
    default: return false;
    }
}

void TQRStandardPreview::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) QDialog::keyPressEvent(event);
}

bool TQRStandardPreview::eventFilter(QObject* watched, QEvent* event) {
    // A key the window handles is consumed before the watched child sees it; any other key goes on
    // as usual.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    if (event->type() == QEvent::Wheel && watched == area_->viewport()) {
        // The wheel pages through the report as Up and Down do.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // A positive vertical delta counts as a move up; a purely horizontal wheel does nothing
        // but is still consumed.
        if (wheel->angleDelta().y() > 0) scrollUp();
        else if (wheel->angleDelta().y() < 0) scrollDown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewReport(BandedReport& report, ui::MessageService& messages, QWidget* parent) {
    TQRStandardPreview preview(report, messages, parent);
    // exec blocks until the window closes; the preview is destroyed on return, and the report
    // stays with the caller.
    preview.exec();
}

}  // namespace korban::reports
