// Enter moves to the next field: an application-wide filter that turns a key press of Enter in
// a text edit box, a spin or date box or a grid into Tab. A widget that must see Enter itself
// (a password box that accepts on Enter) sets the property kEnterAccepts to true.
// Installed once on the application by the main window.
#pragma once

#include <QObject>

namespace korban::ui {

inline constexpr const char* kEnterAccepts = "korbanEnterAccepts";

class EnterAsTab : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace korban::ui
