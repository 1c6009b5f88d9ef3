/*
 * Holds the fixed tables of the statistics chooser and turns the selected option into a window
 * run. Each mode maps to a caption and an ordered option list, and each option names a form.
 * SummaryChooser keeps the mode and a selected index, and looks the option's form name up in the
 * SummaryWindows map it was given; that map is held by reference and must outlive the chooser. An
 * option whose name is absent, or whose function is empty, shows the not-available message
 * instead.
 */
#include "summary_chooser.h"

#include "app/shell_model.h"

namespace korban::cash {

QString SummaryCaption(SummaryMode mode) {
    switch (mode) {
        case SummaryMode::Day: return QStringLiteral("Estadísticas del Día");
        case SummaryMode::Month: return QStringLiteral("Estadísticas del Més");
        case SummaryMode::Year: return QStringLiteral("Estadísticas del Año");
        case SummaryMode::Dates: return QStringLiteral("Estadísticas por Fechas");
    }
    // Reached only by a value cast from outside the four enumerators, and gives an empty caption.
    return {};
}

const std::vector<SummaryOption>& SummaryOptions(SummaryMode mode) {
    // The lists are built once on the first call, so the returned references stay valid for the
    // whole run. The day list has six options with no '&' accelerators; month and year have four
    // and dates three.
    static const std::vector<SummaryOption> day = {{QStringLiteral("Totales"), "Tf_caja"},
                                                   {QStringLiteral("Por Operador"), "Tf_cajav"},
                                                   {QStringLiteral("Por Familias"), "Tf_cajafm"},
                                                   {QStringLiteral("(Z) de Dia"), "Tf_cajaz"},
                                                   {QStringLiteral("Por Impuestos"), "Tf_cajai"},
                                                   {QStringLiteral("Por Mesas"), "Tf_cajams"}};
    static const std::vector<SummaryOption> month = {{QStringLiteral("&Totales"), "Tf_cajam"},
                                                     {QStringLiteral("Por &Operador"), "Tf_cajavm"},
                                                     {QStringLiteral("Por &Familias"), "Tf_cajamfm"},
                                                     {QStringLiteral("Por &Mesas"), "Tf_cajamsm"}};
    static const std::vector<SummaryOption> year = {{QStringLiteral("&Totales"), "Tf_cajaa"},
                                                    {QStringLiteral("Por &Operador"), "Tf_cajava"},
                                                    {QStringLiteral("Por &Familias"), "Tf_cajaafm"},
                                                    {QStringLiteral("Por &Mesas"), "Tf_cajamsa"}};
    static const std::vector<SummaryOption> dates = {{QStringLiteral("&Totales"), "Tf_cajaf"},
                                                     {QStringLiteral("Por &Familias"), "Tf_cajaffm"},
                                                     {QStringLiteral("Z &Resumen"), "Tf_cajafz"}};
    switch (mode) {
        case SummaryMode::Month: return month;
        case SummaryMode::Year: return year;
        case SummaryMode::Dates: return dates;
        case SummaryMode::Day: break;
    }
    return day;
}

SummaryMode SummaryModeOf(int kind) {
    // For example, 3 gives Year, while 0 or 5 give Day.
    return kind >= 1 && kind <= 4 ? static_cast<SummaryMode>(kind) : SummaryMode::Day;
}

void SummaryChooser::select(int option) {
    // An out-of-range index leaves the selection as it was, so openSelected's at() always gets an
    // index inside the list.
    if (option >= 0 && option < static_cast<int>(options().size())) selected_ = option;
}

bool SummaryChooser::openSelected(QWidget* parent) {
    const SummaryOption& option = options().at(static_cast<std::size_t>(selected_));
    const auto it = windows_.find(option.formName);
    if (it == windows_.end() || !it->second) {
        QString caption = option.caption;
        // For example, '&Totales' appears as 'Totales' in the message.
        caption.remove(QLatin1Char('&'));
        app::TellNotAvailable(messages_, caption.toStdString());
        return false;
    }
    it->second(parent);
    return true;
}

}  // namespace korban::cash
