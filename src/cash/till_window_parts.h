// What the two till windows share on screen: their picture buttons, the on-screen keypad that
// stands on the right of the window while a note or the vouchers are typed and on the left
// for a coin, and the wiring of the count tab to the till model (total label, checks on
// leaving a box). Owned by the window that makes them.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QString>

#include <vector>

class QLabel;
class QTabWidget;

namespace korban::ui {
class NumericKeypad;
class PictureButton;
}

namespace korban::cash {

class CountPanel;
class TillBox;
class TillSession;

// A picture button with its caption, the hint as tooltip, never taking the focus (a touch
// must not pull the cursor out of the box being typed).
ui::PictureButton* MakeTillButton(QWidget* parent, const char* objectName, const QString& caption,
                                  const QPixmap& picture, const QString& hint);

// The counted total shown beside the tabs ("Total contado : 63,5 €"): the corner widget, with
// the label the count writes to in `total`.
QWidget* MakeTotalCorner(QWidget* parent, QLabel*& total);

// The buttons both till windows have, with their pictures, captions and hints.
struct TillButtons {
    ui::PictureButton* abrir;      // btn_caja
    ui::PictureButton* cerrar;     // fcImageBtn4
    ui::PictureButton* imprimir;   // Btn_Imprimir
    ui::PictureButton* teclado;    // btn_keyboard
    ui::PictureButton* salir;      // btn_salir
};
TillButtons MakeTillButtons(QWidget* window);

// A till window's layout: its title band, the shift's name, the tabs, then a row of buttons
// with the exit apart on the right.
void LayOutTillWindow(QWidget* window, QLabel* shift, QTabWidget* pages, const std::vector<QWidget*>& buttons,
                      QWidget* exit);

class KeypadOverlay : public QFrame {
    Q_OBJECT
public:
    // Left edges in the window: on the right while notes are typed, on the left for coins.
    static constexpr int kRightEdge = 561;
    static constexpr int kLeftEdge = 30;

    KeypadOverlay(QWidget* window, int top);
    ui::NumericKeypad* keypad() const { return keypad_; }
    // The keypad types into `box`; it moves to the side that leaves the box in sight.
    void follow(TillBox* box, bool toTheRight);
    void moveToSide(bool toTheRight);
    void toggle();

private:
    ui::NumericKeypad* keypad_;
    int top_;
};

// After a change of tab: beside the count box that has the focus, else on the left.
void PlaceKeypadAfterTabChange(CountPanel* panel, KeypadOverlay* keypad);

// Connects the count boxes to the model: every change recomputes the total shown in `total`,
// leaving a box checks it (the message, and the box gets the focus back), a box taking the
// focus takes the keypad.
void WireCount(CountPanel* panel, TillSession& session, QLabel* total, KeypadOverlay* keypad);

}  // namespace korban::cash
