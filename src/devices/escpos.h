// The control bytes written to receipt printers and to the customer display, each spelled
// once. Receipt printers of every brand a bar buys today understand these ESC/POS commands;
// the display speaks its own small set (initialise, clear, upper and lower line).
#pragma once

#include <string_view>

namespace korban::devices::escpos {

using namespace std::string_view_literals;

inline constexpr std::string_view kLineEnd = "\r\n"sv;
inline constexpr std::string_view kInitialise = "\x1B\x40"sv;       // ESC @, first of every printout
inline constexpr std::string_view kEmphasized = "\x1B\x45"sv;       // ESC E, written with a line end
inline constexpr std::string_view kSecondColourOn = "\x1B\x34"sv;   // ESC 4: red printing starts
inline constexpr std::string_view kSecondColourOff = "\x1B\x35"sv;  // ESC 5: red printing ends
inline constexpr std::string_view kBeforeLines = "\x1B\x4D"sv;      // ESC M, just before the detail lines
inline constexpr std::string_view kCut = "\x1B\x69"sv;              // ESC i, last of every printout
inline constexpr std::string_view kAlignCentre = "\x1B\x61\x01"sv;  // ESC a 1: the fiscal QR code, centred
inline constexpr std::string_view kAlignLeft = "\x1B\x61\x00"sv;    // ESC a 0
inline constexpr std::string_view kSelectSecondColour = "\x1B\x72\x01"sv;   // ESC r 1
// ESC p, pin 0, 60 and 240 as on and off times; written with a line end.
inline constexpr std::string_view kDrawerPulse = "\x1B\x70\x00\x3C\xF0"sv;
// ESC t 19: character table PC858, the code page 850 with the euro sign at 0xD5.
inline constexpr std::string_view kSelectCodePage858 = "\x1B\x74\x13"sv;
inline constexpr char kEuro858 = '\xD5';
// Where Windows-1252 keeps the euro sign; a printer left in code page 850 prints it as "Ç".
inline constexpr char kEuro1252 = '\x80';

// The customer display.
inline constexpr std::string_view kDisplayClear = "\x0C"sv;
inline constexpr std::string_view kDisplayUpper = "\x1BQA"sv;
inline constexpr std::string_view kDisplayLower = "\x1BQB"sv;
inline constexpr std::string_view kDisplayLineEnd = "\r"sv;

}  // namespace korban::devices::escpos
