/*
 * Builds pieces of 40-column receipt text. HalfRoom gives the blanks that Centred puts before
 * trimmed text, and StreamNumber right-aligns money values; StreamQuantity calls it with width 6.
 */
#include "ticket_text.h"

#include "app/text_helpers.h"

namespace korban::devices {

int HalfRoom(int room) {
    if (room <= 0) return 0;
    const int half = room / 2;
    // An odd room leaves half + 0.5: round to the even neighbour.
    if (room % 2 == 1 && half % 2 == 1) return half + 1;
    return half;
}

std::string Centred(std::string_view text) {
    const std::string trimmed = app::Trim(text);
    // Example: a 10-character text leaves room 30, so 15 blanks. A text of 40 or more characters
    // gives a zero or negative room, which HalfRoom turns into no blanks.
    return std::string(static_cast<std::size_t>(HalfRoom(kPaperColumns - app::CharCount(trimmed))), ' ') + trimmed;
}

std::string StreamNumber(data::Money value, int width, int decimals) {
    std::string text = value.text(decimals);
    // Only padding happens here: a text already at `width` or wider is returned as it is.
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string StreamQuantity(data::Money quantity, bool withDecimals) {
    return StreamNumber(quantity, 6, withDecimals ? 2 : 0);
}

std::string FitText(std::string_view text, int width) { return app::PadRight(text, width, " "); }

}  // namespace korban::devices
