/*
 * Turns text into a QR module grid with libqrencode, and a grid into ESC/POS bytes or a picture.
 * QrModuleDots picks one module size for both printer paths. The native path sends the text itself
 * and lets the printer encode it, while the raster path draws the grid dot by dot.
 */
#include "devices/qr_symbol.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace korban::devices {

namespace {

constexpr int kDotsPerMm = 8;
constexpr double kTargetMm = 35.0;

std::string gsk(std::string_view function, std::string_view data) {
    // GS ( k pL pH cn fn [data]: the length counts cn, fn and the data.
    const std::size_t length = data.size() + 2;
    std::string out = "\x1D\x28\x6B";
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>((length >> 8) & 0xFF);
    out += '\x31';
    out += function;
    out += data;
    return out;
}

}  // namespace

QrMode ParseQrMode(std::string_view text) {
    std::string upper;
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Case-insensitive; any other text, empty included, means the printer's own command.
    return upper == "RASTER" ? QrMode::Raster : QrMode::Native;
}

const char* QrModeName(QrMode mode) { return mode == QrMode::Raster ? "Raster" : "GS"; }

std::optional<QrSymbol> EncodeQr(std::string_view text) {
    const std::string copy(text);
    // Version 0 lets the library pick the smallest symbol; a null result means the text does not
    // fit.
    QRcode* code = QRcode_encodeString8bit(copy.c_str(), 0, QR_ECLEVEL_M);
    if (!code) return std::nullopt;
    QrSymbol symbol;
    symbol.width = code->width;
    symbol.modules.resize(static_cast<std::size_t>(code->width * code->width));
    // Only the low bit of each library byte marks a dark module.
    for (std::size_t i = 0; i < symbol.modules.size(); ++i) symbol.modules[i] = code->data[i] & 1;
    QRcode_free(code);
    return symbol;
}

int QrModuleDots(const QrSymbol& symbol) {
    if (symbol.width <= 0) return 1;
    // Width 25 gives 280 / 25 = 11.2, rounded to 11: 275 dots, about 34 mm, already in range.
    const double dots = kTargetMm * kDotsPerMm / symbol.width;
    int n = static_cast<int>(std::lround(dots));
    // Keep the printed side within 30..40 mm.
    while (n > 1 && n * symbol.width > 40 * kDotsPerMm) --n;
    while (n * symbol.width < 30 * kDotsPerMm && (n + 1) * symbol.width <= 40 * kDotsPerMm) ++n;
    return std::clamp(n, 1, 16);
}

std::string EscPosQrNative(std::string_view text, int moduleDots) {
    std::string out;
    out += gsk("\x41", std::string_view("\x32\x00", 2));                 // model 2
    out += gsk("\x43", std::string(1, static_cast<char>(std::clamp(moduleDots, 1, 16))));   // module size
    out += gsk("\x45", "\x31");                                           // level M
    out += gsk("\x50", std::string("\x30") + std::string(text));          // store
    out += gsk("\x51", "\x30");                                           // print
    return out;
}

std::string EscPosQrRaster(const QrSymbol& symbol, int moduleDots, int quietModules) {
    // Width 25 at 11 dots with 4 quiet modules gives a side of 363 dots and rows of (363 + 7) / 8
    // = 46 bytes.
    const int side = (symbol.width + 2 * quietModules) * moduleDots;
    const int rowBytes = (side + 7) / 8;
    std::string out = "\x1D\x76\x30";
    out += '\0';
    out += static_cast<char>(rowBytes & 0xFF);
    out += static_cast<char>((rowBytes >> 8) & 0xFF);
    out += static_cast<char>(side & 0xFF);
    out += static_cast<char>((side >> 8) & 0xFF);
    for (int y = 0; y < side; ++y) {
        const int my = y / moduleDots - quietModules;
        std::string row(static_cast<std::size_t>(rowBytes), '\0');
        for (int x = 0; x < side; ++x) {
            const int mx = x / moduleDots - quietModules;
            const bool on = mx >= 0 && my >= 0 && mx < symbol.width && my < symbol.width && symbol.dark(mx, my);
            // Dots pack most significant bit first, so x = 0 is bit 0x80 of byte 0; padding bits
            // stay 0.
            if (on) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        }
        out += row;
    }
    return out;
}

QImage QrImage(const QrSymbol& symbol, int pixelsPerModule, int quietModules) {
    const int side = (symbol.width + 2 * quietModules) * pixelsPerModule;
    QImage image(side, side, QImage::Format_Mono);
    // Index 0 is black and 1 white, so filling with 1 clears the square before dark modules are
    // set to 0.
    image.fill(1);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < symbol.width; ++y)
        for (int x = 0; x < symbol.width; ++x)
            if (symbol.dark(x, y))
                for (int dy = 0; dy < pixelsPerModule; ++dy)
                    for (int dx = 0; dx < pixelsPerModule; ++dx)
                        image.setPixel((x + quietModules) * pixelsPerModule + dx,
                                       (y + quietModules) * pixelsPerModule + dy, 0);
    return image;
}

}  // namespace korban::devices
