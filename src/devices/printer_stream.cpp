/*
 * Builds printout bytes from UTF-8 lines, writing each € in the form the port's euro mode asks
 * for. In code page 858 mode the code page selection is added only when a € was written.
 */
#include "printer_stream.h"

#include "escpos.h"

#include "app/text_helpers.h"

namespace korban::devices {

namespace {
constexpr std::string_view kEuroSign = "€";
}

EuroMode ParseEuroMode(std::string_view text) {
    // Trimmed and upper-cased first, so " eur " gives Letters; empty or unknown text falls back to
    // code page 858.
    const std::string t = app::Upper(app::Trim(text));
    if (t == "EUR") return EuroMode::Letters;
    if (t == "0X80" || t == "80") return EuroMode::Byte80;
    return EuroMode::CodePage858;
}

const char* EuroModeName(EuroMode mode) {
    switch (mode) {
        case EuroMode::Letters: return "EUR";
        case EuroMode::Byte80: return "0x80";
        case EuroMode::CodePage858: break;
    }
    return "858";
}

std::string PrinterStream::printerText(std::string_view utf8) {
    std::string out;
    for (;;) {
        // Each pass converts the text before the next € to OEM and then writes the euro; with no €
        // left, substr with npos takes the rest, so "5 €" gives "5 ", the euro, then an empty
        // tail.
        const std::size_t at = utf8.find(kEuroSign);
        out += app::ToOemText(utf8.substr(0, at));
        if (at == std::string_view::npos) break;
        euroWritten_ = true;
        switch (euro_) {
            case EuroMode::CodePage858: out += escpos::kEuro858; break;
            case EuroMode::Letters: out += "EUR"; break;
            case EuroMode::Byte80: out += escpos::kEuro1252; break;
        }
        utf8.remove_prefix(at + kEuroSign.size());
    }
    return out;
}

void PrinterStream::line(std::string_view utf8) {
    body_ += printerText(utf8);
    body_ += escpos::kLineEnd;
}

void PrinterStream::code(std::string_view bytes) { body_ += bytes; }

void PrinterStream::feed(int count) {
    for (int i = 0; i < count; ++i) body_ += escpos::kLineEnd;
}

std::string PrinterStream::bytes() const {
    // Printouts with no €, or in the other modes, go out exactly as built.
    if (!euroWritten_ || euro_ != EuroMode::CodePage858) return body_;
    std::string out = body_;
    // The selection goes right after a leading initialisation, never before it; with none it goes
    // at the very start.
    const std::size_t at = out.compare(0, escpos::kInitialise.size(), escpos::kInitialise) == 0
                               ? escpos::kInitialise.size()
                               : 0;
    out.insert(at, escpos::kSelectCodePage858);
    return out;
}

}  // namespace korban::devices
