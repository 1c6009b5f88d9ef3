// TF_resultado, "Resumenes de las Operaciones de Cajas": the manager's till window. Four tabs:
// "Resumen" (the list of tills, dbg_cajas, with first/prior/next/last), "Dia Seleccionado"
// (the selected till's figures and the refresh button), "Formas de Cobro" (its sales by
// payment method, after a refresh) and "Cuadre Caja" (the drawn count, vouchers included).
// Buttons to open the working date's till, close the selected one, print "RESUMEN CAJA", list
// the tills between two dates, show the keypad and leave. A thin window over TillManager.
#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class QGridLayout;
class QLabel;
class QTabWidget;

namespace korban::reports {
class BandedReport;
}
namespace korban::ui {
class PictureButton;
}

namespace korban::cash {

class CountPanel;
class KeypadOverlay;
class TillGrid;
class TillManager;
class TO_CAJA;
struct TillContext;

class TF_resultado : public QDialog {
    Q_OBJECT
public:
    TF_resultado(TillContext context, QWidget* parent = nullptr);
    ~TF_resultado() override;

    TillManager& model() { return *model_; }
    TillGrid* grid() const { return grid_; }
    QTabWidget* pages() const { return pages_; }
    CountPanel* countPanel() const { return count_; }
    KeypadOverlay* keypadPanel() const { return keypad_; }
    // The value shown for a field of the selected till ("CREDITO_EU"), or a payment label ("fp_2").
    QLabel* shown(const QString& objectName) const;

    // The dialogs the window opens, replaceable by tests: the dates (TO_CAJA runs modally by
    // default) and the preview of the list of tills.
    std::function<void(TO_CAJA&)> askDates;
    std::function<void(reports::BandedReport&)> previewReport;

    void btn_cajaClick();
    void fcImageBtn4Click();
    void fcImageBtn1Click();
    void Btn_ImprimirClick();
    void BOTON_PREVIEWClick();
    void btn_keyboardClick();
    void btn_salirClick();
    void btn_upClick();
    void fcImageBtn2Click();
    void btn_downClick();
    void fcImageBtn3Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    QWidget* listPage();
    QWidget* dayPage();
    QWidget* methodsPage();
    void showSelected();
    void showMethods();
    void markTab(int index);

    std::unique_ptr<TillManager> model_;
    QLabel* turno_ = nullptr;
    QTabWidget* pages_ = nullptr;
    TillGrid* grid_ = nullptr;
    std::map<QString, QLabel*> fields_;
    QWidget* methodsBox_ = nullptr;
    QGridLayout* methodsGrid_ = nullptr;
    QLabel* methodsHint_ = nullptr;
    CountPanel* count_ = nullptr;
    QLabel* total_ = nullptr;
    KeypadOverlay* keypad_ = nullptr;
};

}  // namespace korban::cash
