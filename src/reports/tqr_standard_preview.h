// TQRStandardPreview: the preview window every page report opens in. A fixed window with a
// toolbar (three zooms, paging, the page panel and the copies box, print set-up, export,
// print, exit) over the page view. Page 1 shows as soon as it is built; the rest is built
// while the window is idle, and the window refuses to close until the report is complete.
// The keys: F8/F9/F10 zooms, Home End PgUp PgDn (Ctrl+PgUp/PgDn) paging, Up/Down and the
// wheel scroll across pages, F11 set-up, F12 export, Enter print, Esc close.
#pragma once

#include "preview_model.h"

#include <QDialog>
#include <QImage>
#include <QPrinter>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace korban::ui {
class MessageService;
class TouchButton;
}

namespace korban::reports {

class PageView;

class TQRStandardPreview : public QDialog {
    Q_OBJECT
public:
    TQRStandardPreview(BandedReport& report, ui::MessageService& messages, QWidget* parent = nullptr);
    ~TQRStandardPreview() override;

    PreviewModel& model() { return model_; }
    ui::TouchButton* button(const QString& objectName) const;
    QScrollArea* pageArea() const { return area_; }
    QSpinBox* copiesBox() const { return copias_; }
    QLabel* pagePanel() const { return panel_; }
    // Runs the building to the end (tests, and printing or exporting before it finished).
    void finishBuilding();

    // The dialogs the window opens, replaceable by tests: the print set-up (true when
    // confirmed) and the export file choice (the chosen file, empty when cancelled; the chosen
    // filter is written back).
    std::function<bool(QPrinter& printer, QWidget* parent)> printSetupDialog;
    std::function<QString(QWidget* parent, const QString& caption, QString* filter)> exportFileDialog;
    // Where printing goes; tests replace it. Defaults to the printer chosen for the report.
    std::function<bool(ReportRun& run, QPrinter& printer)> printRun;

    void AlTodoClick();
    void Al100Click();
    void AlAnchoClick();
    void primeraClick();
    void anteriorClick();
    void siguienteClick();
    void ultimaClick();
    void SetupClick();
    void exportarClick();
    void ImprimirClick();
    void SalirClick();
    void scrollUp();
    void scrollDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ui::TouchButton* makeButton(const char* name, const QString& hint, int icon);
    bool handleKey(QKeyEvent* event);
    void buildStep();
    void showPage(bool toBottom = false);
    void refreshPanel();
    bool preparePrinter();

    PreviewModel model_;
    ui::MessageService& messages_;
    QScrollArea* area_ = nullptr;
    PageView* view_ = nullptr;
    QLabel* panel_ = nullptr;
    QSpinBox* copias_ = nullptr;
    QTimer* builder_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    bool printerChosen_ = false;
    int shownPage_ = -1;
    double shownDots_ = 0;
};

// Shows the report in the preview window, modally; returns when the window is closed.
void PreviewReport(BandedReport& report, ui::MessageService& messages, QWidget* parent = nullptr);

}  // namespace korban::reports
