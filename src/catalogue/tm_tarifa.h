// TM_Tarifa, "Modificación de los Precios de Venta al Público": the choices of a price run
// (the price to change, its base, raise or lower, the percentage), their checks with the
// form's messages, and the gauge while PriceRun rewrites the article file.
#pragma once

#include "catalogue_settings.h"
#include "price_run.h"

#include <QDialog>

#include <optional>

class QProgressBar;
class QRadioButton;

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class KeyboardPanel;
class MessageService;
class NumericBox;
class TouchButton;
}  // namespace korban::ui

namespace korban::catalogue {

class TM_Tarifa : public QDialog {
    Q_OBJECT
public:
    TM_Tarifa(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
              QWidget* parent = nullptr);

    QRadioButton* target() const { return target_; }
    QRadioButton* fromPrice() const { return fromPrice_; }
    QRadioButton* fromCost() const { return fromCost_; }
    QRadioButton* raise() const { return raise_; }
    QRadioButton* lower() const { return lower_; }
    ui::NumericBox* value() const { return value_; }
    QProgressBar* gauge() const { return gauge_; }
    ui::KeyboardPanel* keyboard() const { return keyboard_; }
    PriceRun& run() { return run_; }

    // The checks of accept with their messages; the change when every choice is made.
    std::optional<PriceChange> choices();
    // Accept: the checks, then the run; the dialog closes unless a check failed.
    void acceptChanges();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ui::MessageService& messages_;
    PriceRun run_;
    QRadioButton* target_ = nullptr;
    QRadioButton* fromPrice_ = nullptr;
    QRadioButton* fromCost_ = nullptr;
    QRadioButton* raise_ = nullptr;
    QRadioButton* lower_ = nullptr;
    ui::NumericBox* value_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    ui::KeyboardPanel* keyboard_ = nullptr;
    bool running_ = false;
};

}  // namespace korban::catalogue
