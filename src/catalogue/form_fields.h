// The edit boxes of the catalogue forms: a caption and a box bound to a field, placed on the
// record panel's grid, and the key rules the boxes share (amounts, whole numbers, stock with or
// without decimals, dates, upper-case text). Used by the article, family, client and provider
// forms.
#pragma once

#include "store/tzdbf.h"

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace korban::ui {
class DbEdit;
}

namespace korban::catalogue {

struct BoxPlace {
    int row = 0;
    int column = 0;       // the caption's column; the box goes in the next one
    int span = 1;         // columns the box takes
    int width = 0;        // fixed width in pixels; 0 lets the grid decide
};

// A caption "Código :" and its box (objectName = field, accessibleName = the caption).
ui::DbEdit* AddBox(QGridLayout* grid, BoxPlace place, const QString& caption, store::TTzDbf& table,
                   const QString& field, QWidget* parent);
// A box the user reads but never types in, and that the tab key passes by.
void MakeReadOnly(ui::DbEdit* box);
// Upper-case text, as every text of the catalogue is typed.
void MakeText(ui::DbEdit* box);
// Amounts (prices, costs): digits, "-" and a decimal comma; a typed "." is the comma.
void MakeAmount(ui::DbEdit* box);
// Whole numbers (codes, tax class): digits only.
void MakeWhole(ui::DbEdit* box);
// Stock: digits and "-", and the decimal comma only when quantities take decimals.
void MakeStock(ui::DbEdit* box, bool decimals);
// Dates: digits and "/".
void MakeDate(ui::DbEdit* box);
// Boxes a little lower than elsewhere, so a whole record fits above the browse grid at 800x600.
void CompactPanel(QWidget* panel);
// A caption beside a box that shows a looked-up name or a unit.
QLabel* AddNote(QGridLayout* grid, int row, int column, int span, QWidget* parent, const QString& name);

}  // namespace korban::catalogue
