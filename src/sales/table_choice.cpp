/*
 * Builds one table-choice widget and reports user input through signals. The constructor lays out
 * a caption, a three-digit number box, a 2×2 grid of checkable zone buttons and a status label.
 * Typing raises numberEdited and touching a zone raises zoneClicked(z). show writes the model's
 * values back.
 */
#include "table_choice.h"

#include "ui/touch_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace korban::sales {

TableChoiceBox::TableChoiceBox(const QString& caption, const QString& numberName,
                               const std::function<QString(int)>& zoneButtonName,
                               const std::function<QString(int)>& zoneName, QWidget* parent)
    : QWidget(parent) {
    // Child object names are derived from numberName, so two boxes on one form need different
    // numberName values.
    setObjectName(numberName + "_box");
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    auto* title = new QLabel(caption, this);
    QFont bold = title->font();
    bold.setPointSize(13);
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    number_ = new QLineEdit(this);
    number_->setObjectName(numberName);
    number_->setAccessibleName(caption);
    number_->setMaxLength(3);
    // The pattern allows an empty box, so clearing the number is valid input.
    number_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), number_));
    number_->setAlignment(Qt::AlignCenter);
    number_->setMinimumHeight(52);
    QFont big = number_->font();
    big.setPointSize(22);
    big.setBold(true);
    number_->setFont(big);
    // Qt emits textEdited only for user edits, not for setText, so show does not echo back as a
    // new edit.
    connect(number_, &QLineEdit::textEdited, this, &TableChoiceBox::numberEdited);
    column->addWidget(number_);

    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    for (int z = 1; z <= 4; ++z) {
        auto* b = new ui::TouchButton(zoneName(z), this);
        b->setObjectName(zoneButtonName(z));
        b->setAccessibleName(QStringLiteral("Zona ") + zoneName(z));
        b->setMinimumHeight(52);
        // The button of a zone whose name is empty is created but hidden, so zoneButton still
        // returns a widget for every zone from 1 to 4.
        b->setVisible(!zoneName(z).isEmpty());
        b->setCheckable(true);
        // Clicking toggles the button's checked state on its own. Only a later show makes it match
        // the model.
        connect(b, &QPushButton::clicked, this, [this, z] { emit zoneClicked(z); });
        // Zones 1 and 2 form the first row and zones 3 and 4 the second.
        grid->addWidget(b, (z - 1) / 2, (z - 1) % 2);
        zones_[static_cast<std::size_t>(z - 1)] = b;
    }
    column->addLayout(grid);

    label_ = new QLabel(this);
    label_->setObjectName(numberName + "_lb");
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumHeight(44);
    column->addWidget(label_);
    column->addStretch(1);
}

void TableChoiceBox::show(const QString& number, const QString& label, int zone) {
    // The text is only set when it differs, because setText would otherwise move the cursor while
    // the user is typing.
    if (number_->text() != number) number_->setText(number);
    label_->setText(label);
    // A zone outside 1 to 4, such as 0, unchecks every button.
    for (int z = 1; z <= 4; ++z) zones_[static_cast<std::size_t>(z - 1)]->setChecked(z == zone);
}

}  // namespace korban::sales
