// TF_resultado1, "Apertura / Cierre de Caja": the waiter's till window for the working date
// and shift. Two tabs ("Dia Seleccionado" with the date, the float and the stored count;
// "Cuadre Caja" with the drawn count), the buttons to open, close and print the till, the
// on-screen keypad and the exit. A thin window over TillDesk: each handler forwards to the
// model and shows what it then holds. Modal; cannot be moved.
#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace korban::ui {
class PictureButton;
class TouchButton;
}

namespace korban::cash {

class CountPanel;
class KeypadOverlay;
class TillBox;
class TillDesk;
struct TillContext;

class TF_resultado1 : public QDialog {
    Q_OBJECT
public:
    TF_resultado1(TillContext context, QWidget* parent = nullptr);
    ~TF_resultado1() override;

    TillDesk& model() { return *model_; }
    QTabWidget* pages() const { return pages_; }
    CountPanel* countPanel() const { return count_; }
    KeypadOverlay* keypadPanel() const { return keypad_; }

    void btn_cajaClick();
    void Btn_aceptarClick();
    void btn_cancelarClick();
    void fcImageBtn4Click();
    void Btn_ImprimirClick();
    void btn_keyboardClick();
    void btn_salirClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* dayPage();
    void showModel();

    std::unique_ptr<TillDesk> model_;
    QLabel* turno_ = nullptr;
    QLabel* estado_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QLineEdit* fecha_ = nullptr;
    TillBox* cambio_ = nullptr;
    QLineEdit* recuentoc_ = nullptr;
    QLabel* recuentoLabel_ = nullptr;
    ui::TouchButton* aceptar_ = nullptr;
    ui::TouchButton* cancelar_ = nullptr;
    CountPanel* count_ = nullptr;
    QLabel* total_ = nullptr;
    ui::PictureButton* abrir_ = nullptr;
    ui::PictureButton* cerrar_ = nullptr;
    KeypadOverlay* keypad_ = nullptr;
};

}  // namespace korban::cash
