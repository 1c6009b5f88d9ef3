#include "codepage.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace korban::store {
namespace {

// Both directions for one single-byte code page, built once through iconv.
struct CodePage {
    std::array<std::string, 256> toUtf8;            // byte -> UTF-8 sequence
    std::unordered_map<char32_t, char> fromUnicode;  // code point -> byte (non-ASCII only)
    std::array<char, 256> upper{};
    std::array<char, 256> lower{};

    explicit CodePage(const char* name) {
        iconv_t cd = iconv_open("UTF-8", name);
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: no code page");
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[8] = {};
            char* ip = &in;
            char* op = out;
            size_t il = 1, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
                toUtf8[b] = std::string(1, static_cast<char>(b < 128 ? b : '?'));
            } else {
                toUtf8[b] = std::string(out, op - out);
            }
        }
        iconv_close(cd);
        for (int b = 128; b < 256; ++b) {
            char32_t cp = decodeOne(toUtf8[b]);
            if (cp >= 128 && !fromUnicode.count(cp)) fromUnicode[cp] = static_cast<char>(b);
        }
        for (int b = 0; b < 256; ++b) {
            upper[b] = lower[b] = static_cast<char>(b);
        }
        for (int b = 'a'; b <= 'z'; ++b) {
            upper[b] = static_cast<char>(b - 32);
            lower[b - 32] = static_cast<char>(b);
        }
        // Accented letters: pair each byte with the byte of its case partner, when the code
        // page has both (Latin-1 Supplement letters differ by 0x20 in Unicode).
        for (int b = 128; b < 256; ++b) {
            char32_t cp = decodeOne(toUtf8[b]);
            if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {
                auto it = fromUnicode.find(cp - 0x20);
                if (it != fromUnicode.end()) {
                    upper[b] = it->second;
                    lower[static_cast<unsigned char>(it->second)] = static_cast<char>(b);
                }
            }
        }
    }

    static char32_t decodeOne(const std::string& s) {
        size_t i = 0;
        return next(s, i);
    }

    // Decodes one UTF-8 sequence at s[i], advancing i; a malformed byte stands for itself
    // read as Latin-1, so no input is ever lost silently.
    static char32_t next(std::string_view s, size_t& i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c < 0x80 || extra == 0 || i + extra >= s.size()) {
            ++i;
            return c;
        }
        char32_t cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ++i;
                return c;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += extra + 1;
        return cp;
    }
};

const CodePage& page(TableLanguage language) {
    static const CodePage oem("CP850");
    static const CodePage ansi("CP1252");
    return language == TableLanguage::tlOem ? oem : ansi;
}

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string toFileText(std::string_view utf8, TableLanguage language) {
    if (isAscii(utf8)) return std::string(utf8);
    const CodePage& cp = page(language);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = CodePage::next(utf8, i);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            auto it = cp.fromUnicode.find(c);
            out.push_back(it == cp.fromUnicode.end() ? '?' : it->second);
        }
    }
    return out;
}

std::string fromFileText(std::string_view bytes, TableLanguage language) {
    if (isAscii(bytes)) return std::string(bytes);
    const CodePage& cp = page(language);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (char c : bytes) out += cp.toUtf8[static_cast<unsigned char>(c)];
    return out;
}

char upperByte(char c, TableLanguage language) {
    return page(language).upper[static_cast<unsigned char>(c)];
}

char lowerByte(char c, TableLanguage language) {
    return page(language).lower[static_cast<unsigned char>(c)];
}

}  // namespace korban::store
