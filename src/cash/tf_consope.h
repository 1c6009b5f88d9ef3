// TF_Consope, the operations query ("ZENTAL [Consulta Operaciones Realizadas]"): three pages
// with their tabs on the right. "Operaciones" shows the sale header in view, its lines
// coloured by their marks with the legend, and the buttons to browse, search and reprint;
// "C.Interno" and "Invitaciones" the day lists with their totals; the chosen day, its two
// buttons and the day summary's print button show on "Invitaciones" only. The window only
// forwards to ConsopeModel.
#pragma once

#include "consope_model.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace korban::ui {
class RecordGrid;
class TouchButton;
}

namespace korban::cash {

class RowsGrid;

class TF_Consope : public QDialog {
    Q_OBJECT
public:
    TF_Consope(ConsopeServices services, QWidget* parent = nullptr);
    ~TF_Consope() override;

    ConsopeModel& model() { return model_; }
    // False when a table could not be opened at creation: do not show the window.
    bool created() const { return created_; }

    QTabWidget* pages() const { return pages_; }
    ui::RecordGrid* linesGrid() const { return lines_; }
    RowsGrid* consumptionGrid() const { return consumption_; }
    RowsGrid* invitationsGrid() const { return invitations_; }
    QLabel* headerValue(const char* field) const;
    QLabel* consumptionTotal() const { return consumptionTotal_; }
    QLabel* invitationsTotal() const { return invitationsTotal_; }
    QLineEdit* dayBox() const { return day_; }
    QWidget* dayControls() const { return dayControls_; }

    // The colour of a line's marks on the screen.
    static QColor ColourOf(LineColour colour);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildOperations();
    QWidget* buildDayList(bool consumption);
    QWidget* buildHeaderPanel();
    QWidget* buildLegend();
    QWidget* buildDayControls();
    void pageChanged(int index);
    void refresh();
    void refreshHeader();
    void refreshDayLists();

    ConsopeModel model_;
    bool created_ = false;
    bool shown_ = false;
    QTabWidget* pages_ = nullptr;
    ui::RecordGrid* lines_ = nullptr;
    RowsGrid* consumption_ = nullptr;
    RowsGrid* invitations_ = nullptr;
    QLabel* consumptionTotal_ = nullptr;
    QLabel* invitationsTotal_ = nullptr;
    QLineEdit* day_ = nullptr;
    QWidget* dayControls_ = nullptr;
    std::vector<std::pair<const char*, QLabel*>> headerValues_;
    int headerListener_ = 0;
};

}  // namespace korban::cash
