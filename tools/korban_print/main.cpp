// korban-print: for whoever installs the hardware of a workstation. Prints a test ticket on
// the ticket printer, sends a test message to the customer display or opens the cash drawer,
// all with the workstation's KORBAN.INI, exactly as the terminal would; --dump writes the
// bytes to a file instead of the port.
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/device_set.h"
#include "devices/sale_ticket_reader.h"
#include "devices/ticket_printer.h"
#include "devices/ticket_reports.h"

#include "app/drawer_report.h"
#include "app/ini_file.h"
#include "app/settings.h"
#include "app/text_helpers.h"
#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "ui/message_service.h"

#include <QDate>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace korban;

namespace {

// The help text is in Spanish, like the terminal; the English aliases --port and --data are
// accepted by parse but not listed here.
void usage() {
    std::fprintf(stderr,
                 "uso: korban-print [opciones] ORDEN\n"
                 "  ORDEN:\n"
                 "    ticket    imprime un ticket de prueba en la impresora de tickets\n"
                 "    visor     envía un mensaje de prueba al visor del cliente\n"
                 "    cajon     abre el cajón (impulso por el puerto del ticket; informe si es USB)\n"
                 "  opciones:\n"
                 "    --ini FICHERO   KORBAN.INI del puesto (por omisión $KORBAN_HOME/KORBAN.INI o ./KORBAN.INI)\n"
                 "    --puerto TEXTO  usa este puerto en lugar del de KORBAN.INI (LPT1, COM2, TCP:10.0.0.9, /dev/usb/lp0)\n"
                 "    --datos CARPETA carpeta de datos para la cabecera del ticket (por omisión la del puesto)\n"
                 "    --dump FICHERO  escribe los bytes exactos en FICHERO en lugar de enviarlos al puerto\n"
                 "                    (con el puerto USB, el ticket en PDF)\n");
}

// Messages go to the terminal's standard error, one line per line of the box.
class ConsoleMessages : public ui::MessageService {
public:
    // CRLF is replaced before lone CR; doing it the other way round would turn each CRLF into two
    // newlines. Every message is answered Ok and counted.
    ui::MessageAnswer show(const ui::Message& message) override {
        QString text = message.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
        std::fprintf(stderr, "[%s]\n%s\n", message.title.toUtf8().constData(), text.toUtf8().constData());
        ++shown;
        return ui::MessageAnswer::Ok;
    }
    // openDrawer treats any message shown during the opening as a failure.
    int shown = 0;
};

// The display's bytes into the dump file.
class DumpLine : public devices::SerialLine {
public:
    // Each write reopens the file in append mode, so the display's bytes add up after main has
    // emptied the file once.
    explicit DumpLine(std::string path) : path_(std::move(path)) {}
    bool isOpen() const override { return open_; }
    // The port name is ignored; opening always succeeds.
    bool open(const std::string&) override { return open_ = true; }
    bool write(std::string_view bytes) override {
        std::ofstream out(path_, std::ios::binary | std::ios::app);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The result reflects the stream's state after the write, so a file that cannot be opened
        // or written reports false.
        return static_cast<bool>(out);
    }
    void close() override { open_ = false; }

private:
    std::string path_;
    bool open_ = false;
};

struct Options {
    std::string command, ini, port, data, dump;
};

// The first bare word is the command; a second bare word, an unknown option or an option with no
// value makes the parse fail. For example, "--dump out.bin ticket" sets dump and command, while
// "ticket visor" fails.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* value = nullptr;
        if (arg == "--ini") value = &o.ini;
        else if (arg == "--puerto" || arg == "--port") value = &o.port;
        else if (arg == "--datos" || arg == "--data") value = &o.data;
        else if (arg == "--dump") value = &o.dump;
        else if (arg.rfind("--", 0) != 0 && o.command.empty()) {
            o.command = arg;
            continue;
        }
        if (!value || i + 1 >= argc) return false;
        *value = argv[++i];
    }
    return o.command == "ticket" || o.command == "visor" || o.command == "cajon";
}

// The order of precedence is --ini, then $KORBAN_HOME when it is set and non-empty, then
// KORBAN.INI in the current folder.
std::string settingsFile(const Options& o) {
    if (!o.ini.empty()) return o.ini;
    const char* home = std::getenv("KORBAN_HOME");
    if (home && *home) return (fs::path(home) / "KORBAN.INI").string();
    return "KORBAN.INI";
}

store::Date today() {
    const QDate d = QDate::currentDate();
    return store::Date::fromYmd(d.year(), d.month(), d.day());
}

// The workstation as the terminal would see it: its settings and folders.
app::WorkstationState loadState(const Options& o) {
    app::WorkstationState state;
    // The path is made absolute so that parent_path gives a real folder for program_folder.
    const fs::path ini = fs::absolute(settingsFile(o));
    state.program_folder = ini.parent_path().string() + "/";
    const app::IniFile file(ini.string());
    // A problem with the settings is printed but does not stop the run; defaults fill in what
    // could not be read.
    if (const auto problem = app::ReadStartupSettings(file, state)) std::fprintf(stderr, "%s\n", problem->c_str());
    const std::string network = app::Trim(state.network_folder == "ERROR" ? "" : state.network_folder);
    // A network folder of "ERROR" counts as none. A non-empty folder gets a trailing slash, so
    // "/srv/k" becomes "/srv/k/"; with no network folder, the program folder is used.
    state.app_folder = network.empty() ? state.program_folder : network + (network.back() == '/' ? "" : "/");
    state.data_folder = o.data.empty() ? state.app_folder + "Datos" : o.data;
    state.setWorkDate(today());
    // sampleSale indexes EMP with operator_number − 1, so operators outside 1..10 are reset to 1.
    if (state.operator_number < 1 || state.operator_number > 10) state.operator_number = 1;
    return state;
}

devices::TicketLine item(std::int64_t code, const char* description, const char* quantity, const char* price) {
    devices::TicketLine l;
    l.CODIGO = code;
    l.DESCRIPCIO = description;
    l.CANTIDAD = data::Money::parse(quantity);
    l.PVP_EU = l.PVPN_EU = data::Money::parse(price);
    // Both amount fields are the quantity times the price, rounded to two decimals; for example, 2
    // × 1.40 gives 2.80.
    l.IMPORTE_EU = l.IMPORTEN_E = l.CANTIDAD.times(l.PVP_EU).rounded(2);
    return l;
}

// A counter sale of three lines; the header block of the work year's control record when the
// data folder has one, otherwise a test block whose footer shows accented letters and the euro.
devices::SaleTicket sampleSale(const app::WorkstationState& state, const std::string& port) {
    devices::SaleTicket sale;
    sale.header.N_ALBARAN = 1;
    sale.header.C_ALBARAN = "1";
    sale.header.ZONA = "A";
    sale.header.MESA = 1;
    sale.header.OPERADOR = state.operator_number;
    sale.header.FECHA = state.work_date;
    sale.lines = {item(24, "Chupito de orujo", "1", "1.50"), item(23, "Tostada con tomate", "1", "2.20"),
                  item(22, "Caña de cerveza", "1", "1.80"), item(21, "Café con leche", "2", "1.40")};
    sale.lines.front().INVITACION = "S";   // never on the stream; dashes on the roll ticket
    // The invitation line is left out of the total: 2.20 + 1.80 + 2.80 = 6.80.
    for (const auto& l : sale.lines)
        if (!l.invitation()) sale.header.TOTAL_EU += l.IMPORTE_EU;
    sale.header.IVA = {10, 21, 4, 0};
    // Only the first rate, 10, carries tax: it is taken from the gross total and rounded to two
    // decimals.
    sale.header.IVA_EU[0] = data::taxInGross(sale.header.TOTAL_EU, 10).rounded(2);
    // The company is read only when the data folder has control.dbf, through a plain state that
    // carries the same folders and date.
    if (fs::exists(fs::path(state.data_folder) / "control.dbf")) {
        data::PlainWorkstationState dataState;
        dataState.app_folder = state.app_folder;
        dataState.data_folder = state.data_folder;
        dataState.setWorkDate(state.work_date);
        data::TDM_TABLAS dm(dataState);
        sale.company = devices::ReadTicketCompany(dm, state.work_year);
    }
    // A blank company name, whether none was read or the record was empty, falls back to the test
    // block.
    if (app::Trim(sale.company.EMPRESA).empty()) {
        sale.company.EMPRESA = "PRUEBA DE IMPRESORA";
        sale.company.DOMICILIO = "KORBAN - Terminal Punto de Venta";
        sale.company.FINAL = {"Letras: áéíóú ÁÉÍÓÚ ñÑ çÇ ºª ü", "Euro: " + app::FormatFixed(0, 2, sale.header.TOTAL_EU.toDouble()) + " €",
                              "Puerto: " + app::Trim(port)};
        sale.company.EMP[static_cast<std::size_t>(state.operator_number - 1)] = "Técnico";
    }
    return sale;
}

int printTicket(app::WorkstationState& state, devices::Devices& devices) {
    const devices::TicketOutcome outcome = devices.tickets().print(sampleSale(state, state.ticket_port), state);
    switch (outcome) {
        case devices::TicketOutcome::Streamed:
        // Both a streamed ticket and a page report count as sent; "Nada" and every other outcome
        // exit with 1.
        case devices::TicketOutcome::Report: std::fprintf(stderr, "Ticket de prueba enviado a %s.\n", state.ticket_port.c_str()); return 0;
        case devices::TicketOutcome::Nothing: std::fprintf(stderr, "El puerto del ticket es \"Nada\": no se imprime.\n"); return 1;
        default: return 1;
    }
}

int testDisplay(const app::WorkstationState& state, const Options& o) {
    // With --dump, the display writes into the dump file through DumpLine instead of a real serial
    // line.
    auto line = o.dump.empty() ? devices::MakeSerialLine() : std::make_unique<DumpLine>(o.dump);
    devices::CustomerDisplay display(state.display_port, devices::PortMap(state.settingsFile()), std::move(line));
    if (!display.enabled()) {
        std::fprintf(stderr, "No hay visor: \"Pto. Visor\" es \"%s\".\n", state.display_port.c_str());
        return 1;
    }
    display.showOpening(state.work_date);
    // The port is checked after showOpening, so a port that failed to open during the message is
    // reported.
    if (!display.portOpen()) {
        std::fprintf(stderr, "No se puede escribir en el visor de %s.\n", state.display_port.c_str());
        return 1;
    }
    std::fprintf(stderr, "Mensaje de prueba enviado al visor de %s.\n", state.display_port.c_str());
    return 0;
}

int openDrawer(const app::WorkstationState& state, const std::vector<std::string>& printers, devices::Devices& devices,
               const ConsoleMessages& messages, bool dump) {
    // With --dump, a USB port's drawer report is replaced by a note, so nothing reaches the
    // printer.
    if (dump)
        devices.drawer().printReport = [](const app::WorkstationState&, const std::vector<std::string>&) {
            std::fprintf(stderr, "Puerto USB: el cajón se abre imprimiendo el informe del cajón; con --dump no se imprime.\n");
        };
    const devices::PortKind kind = devices::ClassifyPort(state.ticket_port);
    // Without a usable ticket port there is no pulse to send, so the run stops before opening
    // anything.
    if (kind == devices::PortKind::Nothing || kind == devices::PortKind::Undefined) {
        std::fprintf(stderr, "El puerto del ticket es \"%s\": no hay cajón que abrir.\n", state.ticket_port.c_str());
        return 1;
    }
    devices.drawer().open(state, printers);
    // Any message shown while opening means the drawer reported a problem.
    if (messages.shown > 0) return 1;
    std::fprintf(stderr, "Cajón abierto por %s.\n", state.ticket_port.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    // With no display and no chosen platform, offscreen is set before the application is built,
    // because the platform is picked when it is constructed; this lets the tool run from a bare
    // console.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    store::setErrorMode(store::ErrorMode::Catch);

    app::WorkstationState state = loadState(o);
    // --puerto replaces the display port for visor and the ticket port for the other commands.
    if (!o.port.empty()) (o.command == "visor" ? state.display_port : state.ticket_port) = o.port;
    ConsoleMessages messages;
    std::unique_ptr<devices::PortWriter> writer;
    if (!o.dump.empty()) {
        // The dump file is emptied once here; the writer and DumpLine then add to it.
        std::ofstream(o.dump, std::ios::binary | std::ios::trunc);
        writer = std::make_unique<devices::DumpPortWriter>(o.dump);
    }
    // The CUPS printers, by the positions the workstation's printer names have among them.
    const std::vector<std::string> printers = app::SystemPrinterNames();
    // The workstation's printer names become positions in the list the system reports.
    state.setPrinterIndexes(printers);
    // The page tickets of a "USB" port: printed on CUPS, or written as a PDF with --dump.
    devices::EngineTicketReports reports(printers);
    // Without --dump the PDF file name stays empty.
    reports.pdfFile = QString::fromStdString(o.dump);
    // Building the devices and running any command may throw; the error is printed and the exit
    // code is 1, against 2 for bad usage and 0 for success.
    try {
        devices::Devices devices(state, messages, std::move(writer), &reports);
        if (o.command == "ticket") return printTicket(state, devices);
        if (o.command == "visor") return testDisplay(state, o);
        return openDrawer(state, printers, devices, messages, !o.dump.empty());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
        return 1;
    }
}
