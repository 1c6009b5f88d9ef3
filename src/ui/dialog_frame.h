// The frame every window of the program draws for itself: a border and a coloured title band
// inside the window, so a touch terminal running without window decorations still shows what
// each window is. Used by the dialogs of src/app and the message boxes.
#pragma once

#include <QColor>
#include <QString>

class QDialog;
class QLabel;
class QWidget;

namespace korban::ui {

// Gives the window a border of the band's colour (the window needs an object name).
void frameWindow(QWidget* window, const QColor& band = QColor(36, 56, 110));
// A title band for the top of a framed window's layout.
QLabel* makeTitleBand(const QString& title, QWidget* parent, const QColor& band = QColor(36, 56, 110));

}  // namespace korban::ui
