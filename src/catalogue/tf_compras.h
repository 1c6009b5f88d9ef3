// TF_Compras, "Entrada de Mercancias": the goods receipt form. A thin window over
// PurchaseNotes: the button bar, the note header panel (pn_op1), the line panel with its state
// pictures, the not-found notice (pn_Ref), the lines grid (p_datos) and the status bar. Keys,
// character filters and the order of the boxes live here; every rule is the model's.
#pragma once

#include "purchase_notes.h"
#include "tone_player.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QWidget;

namespace korban::ui {
class KeyboardPanel;
class RecordGrid;
class TouchButton;
}  // namespace korban::ui

namespace korban::catalogue {

class TF_Compras : public QDialog {
    Q_OBJECT
public:
    TF_Compras(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
               QWidget* parent = nullptr);
    ~TF_Compras() override;

    bool opened() const { return model_.opened(); }
    PurchaseNotes& model() { return model_; }
    // Tests put in a player that records; the form plays the not-found tone through it.
    void setTonePlayer(std::unique_ptr<TonePlayer> player) { tone_ = std::move(player); }
    // The searches and nested forms answer through these (tests replace them): the article's
    // code, the provider's code, the note's number; empty when nothing was chosen.
    std::function<QString()> chooseArticle, createArticle, chooseProvider, createProvider, chooseNote;
    // The print key; by default the preview of Tprn_alb_compra.
    std::function<void()> printNote;

    QLineEdit* box(const char* name) const;
    QWidget* notice() const { return notice_; }
    ui::RecordGrid* grid() const { return grid_; }
    QLabel* statePicture() const;   // the one shown
    QString statusText() const;
    // Esc and the exit button: refused with its message while a note is edited.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* addBox(QWidget* panel, const char* name, const QString& accessible, int maxLength);
    void buildButtons(QWidget* bar);
    void showState();
    void showHeader();
    void showLine();
    void focusLater(QLineEdit* box);
    bool handleKey(QLineEdit* box, QKeyEvent* event);
    bool filterCharacter(QLineEdit* box, QKeyEvent* event);
    void leaveBox(QLineEdit* box, QWidget* next);
    void referenceLeft(QWidget* next);
    void showNotFound();
    void escape(QLineEdit* box);
    void calculator();
    void articleChosen(const QString& code);

    PurchaseNotes model_;
    std::unique_ptr<TonePlayer> tone_;
    QWidget* header_ = nullptr;
    QWidget* linePanel_ = nullptr;
    QWidget* notice_ = nullptr;
    QLabel* pictures_[3] = {};
    QLabel* total_ = nullptr;
    QLabel* statusPosition_ = nullptr;
    QLabel* statusState_ = nullptr;
    ui::RecordGrid* grid_ = nullptr;
    ui::KeyboardPanel* keyboard_ = nullptr;
    std::vector<ui::TouchButton*> browseButtons_;
    QLineEdit *date_ = nullptr, *number_ = nullptr, *provider_ = nullptr, *providerName_ = nullptr, *cif_ = nullptr;
    QLineEdit *quantity_ = nullptr, *reference_ = nullptr, *description_ = nullptr, *cost_ = nullptr,
              *costTotal_ = nullptr, *price_ = nullptr;
    int listener_ = -1;
    bool leaving_ = false;   // a leave rule is running: focus moves it makes are not leaves
};

}  // namespace korban::catalogue
