// The statistics chooser TF_G_Esta without its window: the four modes the main menu's
// "Resumen Dia", "Resumen Mes", "Resumen Año" and "Resumen Fechas" open it in, the caption and
// the options of each, and the summary window each option opens. Windows register themselves
// by their form name (SummaryWindows); an option whose window is not built yet says so with
// the shell's not-available message.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace korban::ui {
class MessageService;
}

namespace korban::cash {

enum class SummaryMode { Day = 1, Month = 2, Year = 3, Dates = 4 };

struct SummaryOption {
    QString caption;         // as the radio group shows it, with its "&" accelerator
    const char* formName;    // the window it opens ("Tf_cajaz")
};

// The chooser's caption for a mode ("Estadísticas del Día").
QString SummaryCaption(SummaryMode mode);
// The options of a mode, in order.
const std::vector<SummaryOption>& SummaryOptions(SummaryMode mode);
// The menu's summary kind (1..4) as a mode; anything else is the day mode.
SummaryMode SummaryModeOf(int kind);

// The summary windows this build has, by form name: each runs its window modally over the
// parent and returns when it closes.
using SummaryWindows = std::map<std::string, std::function<void(QWidget* parent)>>;

class SummaryChooser {
public:
    SummaryChooser(SummaryMode mode, const SummaryWindows& windows, ui::MessageService& messages)
        : mode_(mode), windows_(windows), messages_(messages) {}

    SummaryMode mode() const { return mode_; }
    QString caption() const { return SummaryCaption(mode_); }
    const std::vector<SummaryOption>& options() const { return SummaryOptions(mode_); }
    int selected() const { return selected_; }
    void select(int option);
    // Activation selects the first option.
    void activate() { selected_ = 0; }
    // Btn_aceptar / Enter: the selected option's window, or the not-available message. False
    // when nothing opened.
    bool openSelected(QWidget* parent);

private:
    SummaryMode mode_;
    const SummaryWindows& windows_;
    ui::MessageService& messages_;
    int selected_ = 0;
};

}  // namespace korban::cash
