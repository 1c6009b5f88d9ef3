/*
 * Helpers the catalogue forms use to lay out data-bound boxes. AddBox puts a caption label and a
 * DbEdit bound to a table field on a grid row. The Make functions set which keys a box accepts,
 * its case and its alignment. CompactPanel styles a panel's boxes and labels, and AddNote adds a
 * bold note label to a grid.
 */
#include "form_fields.h"

#include "ui/db_edit.h"

#include <QGridLayout>
#include <QLabel>

namespace korban::catalogue {

using ui::DbEdit;

DbEdit* AddBox(QGridLayout* grid, BoxPlace place, const QString& caption, store::TTzDbf& table, const QString& field,
               QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    // The label and box are named after the field (lb_CANTIDAD and CANTIDAD), which is how
    // buttonNamed-style findChild lookups reach them.
    label->setObjectName(QStringLiteral("lb_") + field);
    auto* box = new DbEdit(parent);
    box->setObjectName(field);
    QString name = caption;
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
    box->setAccessibleName(name.simplified());
    box->bind(&table, field);
    // A width of 0 leaves the box's width free, and it then takes its span with no alignment.
    if (place.width > 0) box->setFixedWidth(place.width);
    label->setBuddy(box);
    grid->addWidget(label, place.row, place.column, Qt::AlignRight | Qt::AlignVCenter);
    // The box goes in the column after its caption and spans place.span columns.
    grid->addWidget(box, place.row, place.column + 1, 1, place.span, place.width > 0 ? Qt::AlignLeft : Qt::Alignment());
    return box;
}

void MakeReadOnly(DbEdit* box) {
    box->setReadOnly(true);
    // NoFocus also keeps Tab from stopping on the box.
    box->setFocusPolicy(Qt::NoFocus);
}

void MakeText(DbEdit* box) { box->setUpperCase(true); }

void MakeAmount(DbEdit* box) {
    box->setKeyTransform(DbEdit::pointAsComma);
    // Amounts take digits, a minus and a comma; the comma is the only decimal separator the filter
    // lets through.
    box->setKeyFilter([](QChar c, const QString&) { return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char(','); });
    box->setAlignment(Qt::AlignRight);
}

void MakeWhole(DbEdit* box) {
    box->setKeyFilter(DbEdit::digitsOnly);
    box->setAlignment(Qt::AlignRight);
}

void MakeStock(DbEdit* box, bool decimals) {
    box->setKeyTransform(DbEdit::pointAsComma);
    box->setKeyFilter([decimals](QChar c, const QString&) {
        // Without decimals, a stock box takes only digits and a minus.
        return c.isDigit() || c == QLatin1Char('-') || (decimals && c == QLatin1Char(','));
    });
    box->setAlignment(Qt::AlignRight);
}

void MakeDate(DbEdit* box) {
    // Dates take digits and slashes only; the format is not checked here.
    box->setKeyFilter([](QChar c, const QString&) { return c.isDigit() || c == QLatin1Char('/'); });
}

void CompactPanel(QWidget* panel) {
    panel->setStyleSheet(QStringLiteral("QLineEdit { min-height: 28px; max-height: 32px; font-size: 12pt; padding: 0px 4px; }"
                                        "QLabel { font-size: 10pt; }"));
}

QLabel* AddNote(QGridLayout* grid, int row, int column, int span, QWidget* parent, const QString& name) {
    auto* note = new QLabel(parent);
    note->setObjectName(name);
    note->setStyleSheet(QStringLiteral("color: #14205a; font-weight: bold;"));
    grid->addWidget(note, row, column, 1, span);
    return note;
}

}  // namespace korban::catalogue
