// The shared text helpers of ticket, slip and report output: trimming, padding, searching,
// fixed-point numbers, the Spanish long date, the OEM conversion and the parallel-port ready
// test. Plain C++ over UTF-8 text (no Qt), so any layer may use them; widths and positions
// count characters, not bytes. Positions are 1-based as in the rest of the program.
#pragma once

#include "store/types.h"

#include <string>
#include <string_view>

namespace korban::app {

// Removes leading and trailing blanks and control characters.
std::string Trim(std::string_view text);
// Upper case, accented Spanish letters included (á -> Á, ñ -> Ñ, ü -> Ü).
std::string Upper(std::string_view text);
// Position of the upper-cased part in the upper-cased text; 0 when absent or when part is empty.
int ContainsText(std::string_view text, std::string_view part);
// The text is not empty and its first character is a digit.
bool IsDigitText(std::string_view text);
// After trimming: not empty, and every character is a digit, "+" or "-".
bool IsIntegerText(std::string_view text);
// Pads the text to width characters with pad (width <= 0 means 80; an empty or NUL pad means
// a blank); a text of the width or longer is cut to its first width characters.
std::string PadLeft(std::string_view text, int width, std::string_view pad = " ");
std::string PadRight(std::string_view text, int width, std::string_view pad = " ");
// count copies of one character (a UTF-8 sequence); empty for count < 1.
std::string Repeat(std::string_view character, int count);
// count characters from position from (1-based); empty when the text is shorter than from;
// count below 1 means the rest of the text.
std::string Substring(std::string_view text, int from, int count);
int MonthOf(store::Date date);
// The number with the given decimals, decimal comma, rounded half away from zero on its
// 15-digit decimal form (2.675 gives "2,68"), right-aligned in width characters.
std::string FormatFixed(int width, int decimals, double number);
// "domingo, 1 de marzo de 2026": the long date of every caption and status line.
std::string LongDate(store::Date date);
// Length in characters of a UTF-8 text.
int CharCount(std::string_view text);
// UTF-8 text to the receipt printers' OEM code page (850).
std::string ToOemText(std::string_view text);

// Parallel-port readiness from the status byte the port reports: not busy, selected, paper
// present and no fault.
bool LptStatusReady(int status);
// For "LPT1".."LPT4" asks the device's status and answers LptStatusReady; any other port, a
// device that is not a parallel port or a status that cannot be read passes as ready.
bool LptReady(std::string_view port, const std::string& devicePath);

}  // namespace korban::app
