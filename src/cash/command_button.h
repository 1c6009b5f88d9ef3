#pragma once

#include "ui/touch_button.h"

#include <QString>

namespace korban::cash {

// The command buttons of the summary windows (query, print, close): one size and one naming, so
// the windows of the Z and of the cash summaries read alike.
inline ui::TouchButton* commandButton(const char* name, const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new ui::TouchButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setMinimumSize(130, 52);
    return b;
}

}  // namespace korban::cash
