/*
 * Shows a LinePicker's rows as a scrolling column of finger-sized rows and turns each touch into a
 * signal that carries the row's 0-based index. showRows builds the row widgets only when the
 * number of lines differs from the last call. After that it rewrites every caption, style, enabled
 * state and chosen quantity in place, so the model can call it after each pick and only texts and
 * styles change.
 */
#include "line_pick_list.h"

#include "ui/number_format.h"
#include "ui/touch_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korban::sales {

// The inner widget follows the viewport's size. The stretch added last keeps the rows packed at
// the top, and showRows inserts each row before it by index.
LinePickList::LinePickList(QString wholeHint, QWidget* parent) : QScrollArea(parent), wholeHint_(std::move(wholeHint)) {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(this);
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(2, 2, 2, 2);
    rows_->setSpacing(4);
    rows_->addStretch(1);
    setWidget(rows);
}

void LinePickList::showRows(const std::vector<LinePicker::Row>& lines) {
    // A new count drops every row and builds them all again. The same count keeps the widgets and
    // their connections, so widget i always shows lines[i].
    if (widgets_.size() != lines.size()) {
        for (RowWidgets& r : widgets_) delete r.row;
        widgets_.clear();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            RowWidgets r;
            r.row = new QWidget(widget());
            // Object names count from 1 (the first row is linea_1), while the signals carry the
            // 0-based index.
            r.row->setObjectName(QStringLiteral("linea_%1").arg(i + 1));
            auto* h = new QHBoxLayout(r.row);
            h->setContentsMargins(0, 0, 0, 0);
            r.text = new ui::TouchButton(QString(), r.row);
            r.text->setObjectName(QStringLiteral("linea_todo_%1").arg(i + 1));
            r.text->setMinimumHeight(48);
            r.picked = new QLabel(r.row);
            r.picked->setObjectName(QStringLiteral("linea_elegido_%1").arg(i + 1));
            r.picked->setMinimumWidth(70);
            r.picked->setAlignment(Qt::AlignCenter);
            QFont pf = r.picked->font();
            pf.setPointSize(14);
            pf.setBold(true);
            r.picked->setFont(pf);
            r.minus = new ui::TouchButton(QStringLiteral("−"), r.row);
            r.minus->setObjectName(QStringLiteral("linea_menos_%1").arg(i + 1));
            r.minus->setAccessibleName(QStringLiteral("Una unidad menos"));
            r.plus = new ui::TouchButton(QStringLiteral("+"), r.row);
            r.plus->setObjectName(QStringLiteral("linea_mas_%1").arg(i + 1));
            r.plus->setAccessibleName(QStringLiteral("Una unidad más"));
            for (auto* b : {r.minus, r.plus}) b->setFixedSize(56, 56);
            // Each lambda captures its index by value. Because rows are rebuilt whenever the count
            // changes, a captured index never runs past the current lines.
            const int index = static_cast<int>(i);
            connect(r.text, &QPushButton::clicked, this, [this, index] { emit pickAllRequested(index); });
            connect(r.minus, &QPushButton::clicked, this, [this, index] { emit pickRequested(index, -1); });
            connect(r.plus, &QPushButton::clicked, this, [this, index] { emit pickRequested(index, +1); });
            h->addWidget(r.text, 1);
            h->addWidget(r.minus);
            h->addWidget(r.picked);
            h->addWidget(r.plus);
            r.row->setFixedHeight(60);   // the touch style makes buttons 56 high
            // Inserting at i, ahead of the constructor's stretch, keeps the rows in line order.
            rows_->insertWidget(static_cast<int>(i), r.row);
            widgets_.push_back(r);
        }
        // The list scrolls rather than squeezing its rows below a finger's size.
        widget()->setMinimumHeight(static_cast<int>(lines.size()) * 64 + 8);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LinePicker::Row& l = lines[i];
        RowWidgets& r = widgets_[i];
        // A whole quantity shows with no decimals and any other with two: 4 equals its rounding to
        // 0 places, so it prints as text(0); 1.5 does not, so it prints as text(2). The amount is
        // trimmed of the padding formatN may add.
        const QString caption = QStringLiteral("%1 x %2   %3 €")
                                    .arg(QString::fromStdString(l.quantity.text(l.quantity == l.quantity.rounded(0) ? 0 : 2)))
                                    .arg(l.description)
                                    .arg(ui::formatN(l.amount.toDouble()).trimmed());
        r.text->setCaption(caption);
        r.text->setAccessibleName(wholeHint_ + caption);
        // The style sheet is set on every call because rows are reused, so a row that is no longer
        // marked loses its red again.
        r.text->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 8px; %1 }")
                                  .arg(l.marked ? QStringLiteral("color: #b00000;") : QString()));
        // A row that cannot be picked stays visible, with all three of its buttons disabled.
        r.text->setEnabled(l.pickable);
        r.minus->setEnabled(l.pickable);
        r.plus->setEnabled(l.pickable);
        r.picked->setText(QString::fromStdString(l.picked.text(l.picked == l.picked.rounded(0) ? 0 : 2)));
        // An empty style sheet puts a row whose choice went back to zero in its default colour.
        r.picked->setStyleSheet(l.picked.isZero() ? QString() : QStringLiteral("color: #2e7d32;"));
    }
}

}  // namespace korban::sales
