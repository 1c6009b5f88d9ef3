// PrinterStream: the bytes of one printout on a receipt printer, built line by line. Lines
// are UTF-8 text converted to the printer's OEM code page (850) and ended with CR LF; codes
// go out as given. The euro sign is written the way the printer's port is set up for (see
// EuroMode); a printout without one is the same bytes in every mode. The caller sends the
// finished bytes through a PrinterChannel. A value type, owned by whoever builds the printout.
#pragma once

#include <string>
#include <string_view>

namespace korban::devices {

enum class EuroMode {
    CodePage858,   // select code page 858 after the initialisation, € as 0xD5 (default)
    Letters,       // "EUR" written out
    Byte80,        // the Windows-1252 byte 0x80, unchanged
};

// The KORBAN.INI spelling of a mode ("858", "EUR", "0x80") and back; unknown text gives the default.
EuroMode ParseEuroMode(std::string_view text);
const char* EuroModeName(EuroMode mode);

class PrinterStream {
public:
    explicit PrinterStream(EuroMode euro = EuroMode::CodePage858) : euro_(euro) {}

    // Text in the OEM code page, then CR LF.
    void line(std::string_view utf8);
    // Control bytes, no line end.
    void code(std::string_view bytes);
    // count empty lines (CR LF each); none for count < 1.
    void feed(int count);

    EuroMode euroMode() const { return euro_; }
    bool empty() const { return body_.empty(); }
    // The printout as it goes to the printer. In code page 858 mode a printout that holds a €
    // gets ESC t 19 right after its leading initialisation (or first, when it has none).
    std::string bytes() const;

    // UTF-8 text as this stream's printer takes it (OEM code page, € by the euro mode).
    std::string printerText(std::string_view utf8);

private:
    EuroMode euro_;
    std::string body_;
    bool euroWritten_ = false;
};

}  // namespace korban::devices
