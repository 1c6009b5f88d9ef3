// What assistive technology may do with a button is what a finger does: its one action
// ("Press" for a plain button, "Toggle" for one that stays down) clicks it, so the handlers a
// touch runs run too. Qt's own action for a button that stays down only flips its state and
// skips those handlers. Covers the program's buttons (TouchButton, PictureButton and what
// derives from them) and Qt's check boxes and radio buttons. Installed once, by the first of
// those buttons created, or by the application at start.
#pragma once

namespace korban::ui {

void installTouchAccessibility();

}  // namespace korban::ui
