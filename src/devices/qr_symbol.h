// QR codes on tickets: the symbol of a text (libqrencode, error correction M), the ESC/POS
// bytes that print it on a receipt printer, either with the printer's own QR command
// (GS ( k) or as a raster image (GS v 0) for printers without it, and a picture of it for the
// page tickets of the report engine. Plain functions of their inputs.
#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korban::devices {

// How a receipt printer prints a QR code ([QR] of KORBAN.INI by port text: "GS" or "Raster").
enum class QrMode { Native, Raster };
QrMode ParseQrMode(std::string_view text);
const char* QrModeName(QrMode mode);

struct QrSymbol {
    int width = 0;                       // modules per side
    std::vector<std::uint8_t> modules;   // row by row, 1 = dark
    bool dark(int x, int y) const { return modules[static_cast<std::size_t>(y * width + x)] != 0; }
};

// nullopt when the text does not fit a QR code.
std::optional<QrSymbol> EncodeQr(std::string_view text);

// Printer dots per module so that the symbol is about 35 mm wide (30 to 40 mm) at 8 dots per
// millimetre (203 dpi, every roll printer a bar uses).
int QrModuleDots(const QrSymbol& symbol);

// GS ( k: model 2, module size, level M, store the text, print it.
std::string EscPosQrNative(std::string_view text, int moduleDots);
// GS v 0: the symbol as a raster image with `quietModules` light modules around it.
std::string EscPosQrRaster(const QrSymbol& symbol, int moduleDots, int quietModules = 4);

// The symbol as a black and white picture, `pixelsPerModule` pixels per module, with a
// `quietModules` light margin.
QImage QrImage(const QrSymbol& symbol, int pixelsPerModule, int quietModules = 4);

}  // namespace korban::devices
