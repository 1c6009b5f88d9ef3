// korban-verifactu: the fiscal records of a data folder for the owner, the adviser or an
// inspector. Checks the chain (every hash recomputed, the first break reported), lists the
// records not yet sent, exports a period's records as XML, sends the queue once, shows the
// state and issues the follow-up of a rejected record.
#include "fiscal/message.h"
#include "fiscal/sender.h"
#include "fiscal/verifactu.h"

#include "store/types.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using namespace korban;
using namespace korban::fiscal;

namespace {

// Printed to stderr. Every path that calls it exits with 2.
void usage() {
    std::fprintf(stderr,
                 "uso: korban-verifactu [--datos CARPETA] ORDEN\n"
                 "  ORDEN:\n"
                 "    verificar [--xml]          recalcula todas las huellas y dice el primer registro roto\n"
                 "    pendientes                 lista los registros sin enviar a la Agencia Tributaria\n"
                 "    exportar DESDE HASTA [--salida FICHERO]\n"
                 "                               los registros de un periodo (fechas dd/mm/aaaa) en XML\n"
                 "    estado                     registros sin enviar, rechazados, espera del próximo envío\n"
                 "    enviar                     envía ahora los registros pendientes (un mensaje)\n"
                 "    subsanar POSICION          genera la subsanación de un registro rechazado o con errores\n"
                 "  --datos: carpeta de datos (por omisión $KORBAN_HOME/Datos o ./Datos)\n");
}

// Spanish label for each send state. Any value outside the four cases gets an empty string.
const char* stateName(SendState s) {
    switch (s) {
        case SendState::Pending: return "sin enviar";
        case SendState::Accepted: return "aceptado";
        case SendState::AcceptedWithErrors: return "aceptado con errores";
        case SendState::Rejected: return "rechazado";
    }
    return "";
}

// Cancellation records show as ANULACION. Every other record shows its invoice type code.
std::string kindOf(const FiscalRecord& r) {
    return r.kind == RecordKind::Anulacion ? "ANULACION" : std::string(InvoiceTypeCode(r.type));
}

// The local calendar year: tm_year counts from 1900, so 126 becomes 2026. It selects which year's
// fiscal settings are loaded.
int currentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Exits with 1 and the reason of the first broken record, or with 0 and the record count. Clock
// warnings are reported but do not change the exit code.
int verify(FiscalChain& chain, bool xml) {
    const ChainVerdict v = VerifyChain(chain, xml);
    if (!v.sound()) {
        std::printf("Cadena rota en el %s\n", v.reason.c_str());
        return 1;
    }
    std::printf("Cadena correcta: %u registros.\n", v.records);
    if (v.clockWarnings)
        std::printf("Aviso: %u registros tienen una hora anterior en más de un minuto a la del registro previo.\n",
                    v.clockWarnings);
    return 0;
}

// The callback returns true so the walk goes on past every record. Only records still in the
// Pending state are printed and counted. Columns: position, kind, series number, issue date, total
// and generation time. Always returns 0.
int pending(FiscalChain& chain) {
    std::uint32_t n = 0;
    chain.forEach([&](const ChainEntry& e) {
        if (e.state != SendState::Pending) return true;
        ++n;
        std::printf("%8u  %-9s  %-24s  %s  %12s  %s\n", e.position, kindOf(e.record).c_str(), e.record.numSerie.c_str(),
                    e.record.issueDate.c_str(), e.record.importeTotal.c_str(), e.record.generatedAt.c_str());
        return true;
    }, 1, false);
    std::printf("%u registros sin enviar.\n", n);
    return 0;
}

// Blank or reversed dates exit with 2. The period includes both ends, since a record is skipped
// only when its date is before first or after last: from 01/02 to 28/02 keeps records dated on
// either day. Each kept record's stored XML is appended inside a root element that carries the
// period and the namespace.
int exportPeriod(FiscalChain& chain, const std::string& from, const std::string& to, const std::string& output) {
    const store::Date first = store::Date::fromDmy(from), last = store::Date::fromDmy(to);
    if (first.isBlank() || last.isBlank() || last < first) {
        std::fprintf(stderr, "El periodo %s - %s no es válido (fechas dd/mm/aaaa).\n", from.c_str(), to.c_str());
        return 2;
    }
    std::string out = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RegistrosFacturacion desde=\"") +
                      FormatDate(first) + "\" hasta=\"" + FormatDate(last) + "\" xmlns:sum1=\"" + kNamespaceInfo +
                      "\">\n";
    std::uint32_t n = 0;
    chain.forEach([&](const ChainEntry& e) {
        const store::Date d = ParseFormattedDate(e.record.issueDate);
        if (d < first || last < d) return true;
        out += e.xml + "\n";
        ++n;
        return true;
    });
    out += "</RegistrosFacturacion>\n";
    if (output.empty()) {
        std::fwrite(out.data(), 1, out.size(), stdout);
    } else {
        // A file that cannot be opened leaves the stream failed, so the check after the write
        // covers both opening and writing.
        std::ofstream file(output, std::ios::binary | std::ios::trunc);
        file << out;
        if (!file) {
            std::fprintf(stderr, "No se puede escribir %s.\n", output.c_str());
            return 1;
        }
    }
    // The count goes to stderr so that stdout holds only XML when no output file is given.
    std::fprintf(stderr, "%u registros exportados.\n", n);
    return 0;
}

int status(const std::string& folder) {
    const SettingsStore store(folder);
    const FiscalSettings settings = store.load(currentYear());
    // A transport with an empty certificate and password is enough here, because status only reads
    // the counts and the sender state and sends nothing.
    HttpsTransport none("", "");
    Sender sender(folder, none);
    const ChainCounts c = sender.counts(true);
    const SenderState s = sender.state();
    std::printf("VERI*FACTU: %s, entorno de %s\n", settings.enabled ? "activado" : "desactivado",
                settings.environment == Environment::Production ? "producción" : "pruebas");
    std::printf("Emisor: %s %s\n", settings.nif.c_str(), settings.name.c_str());
    std::printf("Sin enviar: %u   Rechazados sin subsanar: %u   Aceptados con errores sin subsanar: %u\n", c.unsent,
                c.rejected, c.acceptedWithErrors);
    std::printf("Tiempo de espera entre envíos: %d s\n", s.waitSeconds);
    if (!s.lastError.empty()) std::printf("Último error: %s\n", s.lastError.c_str());
    return 0;
}

int send(const std::string& folder) {
    const SettingsStore store(folder);
    const FiscalSettings settings = store.load(currentYear());
    // A certificate that fails to load ends with 1 before any Sender is built or anything is sent.
    HttpsTransport transport(settings.certificatePath, store.certificatePassword());
    if (!transport.loadError().empty()) {
        std::fprintf(stderr, "%s\n", transport.loadError().c_str());
        return 1;
    }
    Sender sender(folder, transport);
    const Sender::Result r = sender.runOnce(true);
    // NotDue exits with 0 and prints nothing. Off, Busy and Failed exit with 1.
    switch (r.outcome) {
        case Sender::Outcome::Off: std::printf("VERI*FACTU no está activado.\n"); return 1;
        case Sender::Outcome::Nothing: std::printf("No hay registros sin enviar.\n"); return 0;
        case Sender::Outcome::Busy: std::printf("Otro puesto está enviando ahora.\n"); return 1;
        case Sender::Outcome::NotDue: return 0;
        case Sender::Outcome::Failed: std::printf("%s\n", r.error.c_str()); return 1;
        case Sender::Outcome::Sent:
            std::printf("Enviados %u: aceptados %u, con errores %u, rechazados %u.\n", r.sent, r.accepted, r.withErrors,
                        r.rejected);
            return 0;
    }
    return 0;
}

}  // namespace

// The data folder defaults to $KORBAN_HOME/Datos, or else ./Datos relative to the working
// directory.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string folder;
    if (const char* home = std::getenv("KORBAN_HOME")) folder = std::string(home) + "/Datos";
    else folder = "Datos";
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // --datos may appear anywhere and takes the next argument. A --datos with nothing after it
        // is kept as an ordinary word, so it may end up as the command.
        if (a == "--datos" && i + 1 < argc) folder = argv[++i];
        else args.push_back(a);
    }
    if (args.empty()) {
        usage();
        return 2;
    }
    const std::string command = args[0];
    try {
        FiscalChain chain(folder);
        // Only the reading commands need the chain file to exist. estado, enviar and subsanar go
        // on without it.
        const bool reads = command == "verificar" || command == "pendientes" || command == "exportar";
        if (reads && !std::filesystem::exists(chain.path())) {
            std::fprintf(stderr, "No hay registros fiscales en %s.\n", folder.c_str());
            return 1;
        }
        // --xml is recognised only right after verificar.
        if (command == "verificar") return verify(chain, args.size() > 1 && args[1] == "--xml");
        if (command == "pendientes") return pending(chain);
        // exportar needs both dates. --salida counts only in fourth place and followed by a file
        // name; otherwise the XML goes to stdout.
        if (command == "exportar" && args.size() >= 3) {
            std::string output;
            if (args.size() >= 5 && args[3] == "--salida") output = args[4];
            return exportPeriod(chain, args[1], args[2], output);
        }
        if (command == "estado") return status(folder);
        if (command == "enviar") return send(folder);
        // The position is parsed in base 10. Text that is not a number gives 0.
        if (command == "subsanar" && args.size() == 2) {
            Verifactu vf(folder, currentYear());
            const ChainEntry e = vf.followUp(static_cast<std::uint32_t>(std::strtoul(args[1].c_str(), nullptr, 10)));
            std::printf("Subsanación generada: registro %u (%s).\n", e.position, e.record.numSerie.c_str());
            return 0;
        }
    } catch (const ChainError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // An unknown command, or a known one with the wrong number of words, falls through to the
    // usage text and exit code 2.
    usage();
    return 2;
}
