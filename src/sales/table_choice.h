// TableChoiceBox: one table chosen by number and zone, as the move/join and the re-open forms
// ask for it: a caption, the number box (three digits), one button per zone with tables
// (captioned with the zone's name) and the label that says what is chosen or missing. It only
// reports what is typed and touched; the form's model decides.
#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;

namespace korban::ui {
class TouchButton;
}

namespace korban::sales {

class TableChoiceBox : public QWidget {
    Q_OBJECT
public:
    // `zoneButtonName(z)` gives zone z's button object name; `zoneName(z)` its caption, empty for
    // a zone without tables (no button).
    TableChoiceBox(const QString& caption, const QString& numberName, const std::function<QString(int)>& zoneButtonName,
                   const std::function<QString(int)>& zoneName, QWidget* parent = nullptr);

    QLineEdit* numberBox() const { return number_; }
    ui::TouchButton* zoneButton(int zone) const { return zones_[static_cast<std::size_t>(zone - 1)]; }
    QLabel* label() const { return label_; }
    // Shows the model's values (the box keeps its cursor when the text is the same).
    void show(const QString& number, const QString& label, int zone);

signals:
    void numberEdited(const QString& text);
    void zoneClicked(int zone);

private:
    QLineEdit* number_ = nullptr;
    QLabel* label_ = nullptr;
    std::array<ui::TouchButton*, 4> zones_{};
};

}  // namespace korban::sales
