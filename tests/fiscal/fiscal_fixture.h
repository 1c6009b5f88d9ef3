// A data folder with the fiscal records switched on for an issuer, and a clock the test moves.
#pragma once

#include "common/test_files.h"
#include "fiscal/verifactu.h"

#include <fstream>
#include <sys/wait.h>
#include <vector>

namespace korban::fiscal::testing {

// Writes verifactu.ini by plain concatenation, so `folder` must already end with a separator;
// callers pass a folder that does, or append "/". Each call overwrites the whole file, and
// `enabled = false` writes Activo=N, which the tests use to switch the records off for the same
// issuer.
inline void writeSettings(const std::string& folder, bool enabled = true) {
    std::ofstream out(folder + "verifactu.ini");
    out << "[VeriFactu]\nActivo=" << (enabled ? "S" : "N")
        << "\nEntorno=Pruebas\nNIF=B12345678\nNombre=BAR PEPE S.L.\nSerie=T\n"
           "[Productor]\nNombre=PRODUCTOR DE PRUEBA S.L.\nNIF=A00000000\n";
}

// Starts on 14 March 2026 at 21:30:00 with an offset of 3600 seconds, the same day `ticket` uses
// by default.
struct TestClock {
    LocalTime now{2026, 3, 14, 21, 30, 0, 3600};
    // The returned source captures `this` and reads `now` on every call, so later `advance` calls
    // reach any Verifactu already holding it; the clock must outlive those objects.
    TimeSource source() {
        return [this] { return now; };
    }
    void advance(int seconds) {
        // Only the time of day is recomputed; date and offset stay as they are. From 21:30:00,
        // advance(5) gives total 77405, so 21:30:05; advance(-120) gives 77280, so 21:28:00.
        const int total = now.hour * 3600 + now.minute * 60 + now.second + seconds;
        now.hour = total / 3600;
        now.minute = total / 60 % 60;
        now.second = total % 60;
    }
};

// Waits for child processes; each must have ended with status 0.
inline bool allSucceeded(const std::vector<pid_t>& children) {
    bool ok = true;
    // Every child is waited for even after one has failed, so none is left unreaped.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal fails WIFEXITED, so it counts as a failure like a non-zero
        // exit.
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

// Builds a ticket with one 10% tax line. Amounts are decimal strings given to Money::parse, and
// the fiscal year is taken from the date.
inline TicketDocument ticket(std::int64_t number, const char* base10, const char* tax10, const char* total,
                             store::Date date = store::Date::fromYmd(2026, 3, 14)) {
    TicketDocument t;
    t.year = date.year();
    t.number = number;
    t.date = date;
    t.taxes = {{10, data::Money::parse(base10), data::Money::parse(tax10)}};
    t.total = data::Money::parse(total);
    return t;
}

}  // namespace korban::fiscal::testing
