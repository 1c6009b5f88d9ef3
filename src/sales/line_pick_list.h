// LinePickList: the rows of a LinePicker as a finger-sized scrolling list, one row per line
// ("4 x Caña   5,40 €", − , the quantity chosen, +). It only shows the rows and reports the
// touches; the window's model changes the picker. Used by Tf_unifica ("Mover líneas") and the
// terminal's split panel.
#pragma once

#ifndef Q_MOC_RUN
#include "line_picker.h"
#endif

#include <QScrollArea>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace korban::ui {
class TouchButton;
}

namespace korban::sales {

class LinePickList : public QScrollArea {
    Q_OBJECT
public:
    // `wholeHint` starts the accessible name of a row's button ("Mover entera: ").
    LinePickList(QString wholeHint, QWidget* parent = nullptr);
    // Rows are made again only when the number of lines changes.
    void showRows(const std::vector<LinePicker::Row>& rows);

signals:
    void pickAllRequested(int row);
    void pickRequested(int row, int delta);

private:
    QString wholeHint_;
    QVBoxLayout* rows_ = nullptr;
    struct RowWidgets {
        QWidget* row = nullptr;
        ui::TouchButton* text = nullptr;
        QLabel* picked = nullptr;
        ui::TouchButton* minus = nullptr;
        ui::TouchButton* plus = nullptr;
    };
    std::vector<RowWidgets> widgets_;
};

}  // namespace korban::sales
