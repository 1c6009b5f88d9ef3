// The tables of one zone as touch buttons, laid out by the zone's number of tables: each
// button shows the table's number over a table picture, coloured by its state (red open, green
// being opened or served), and its note below (red when reserved). A touch anywhere on a
// button is a touch on that table. Each button's accessible name is its number and state.
#pragma once

#include "zone_layout.h"

#include <QAbstractButton>
#include <QWidget>

#include <string>
#include <vector>

namespace korban::sales {

struct TableButton;

class TableButtonWidget : public QAbstractButton {
    Q_OBJECT
public:
    explicit TableButtonWidget(QWidget* parent = nullptr);
    void setTable(int number, const QString& note, const std::string& letter, bool reserved);
    void setFonts(int numberPixels, int notePixels);
    int number() const { return number_; }
    const std::string& letter() const { return letter_; }
    // "libre", "abierta", "en uso".
    static QString stateName(const std::string& letter);
    const QString& note() const { return note_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_ = 0;
    QString note_;
    std::string letter_;
    bool reserved_ = false;
    int numberPixels_ = 11, notePixels_ = 13;
};

class ZoneGrid : public QWidget {
    Q_OBJECT
public:
    // `scale`: font scale of the larger screen.
    ZoneGrid(int zone, double scale, QWidget* parent = nullptr);
    void setTables(int count, const std::vector<TableButton>& buttons);
    TableButtonWidget* button(int number) const;

signals:
    void touched(int zone, int number);

private:
    int zone_;
    double scale_;
    std::vector<TableButtonWidget*> buttons_;
};

}  // namespace korban::sales
