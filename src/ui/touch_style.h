// The look of every window: one palette and style sheet for the whole application, with fonts
// and controls large enough for a finger on an 800x600 or 1024x768 touch screen.
#pragma once

class QApplication;

namespace korban::ui {

void applyTouchStyle(QApplication& app);

}  // namespace korban::ui
