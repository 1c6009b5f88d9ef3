// korban-fiscal-shots OUTDIR [DATOS]: the pictures of the fiscal QR code on tickets for the docs: a
// sale's ticket as a receipt printer prints it (its byte stream drawn line by line, the QR from
// the printer's command and from the raster image), the roll ticket of a "USB" port (PDF and
// its picture), and the VERI*FACTU settings window. Works on a temporary data folder. With
// DATOS (the data folder of a seeded application folder, korban-seed), it also turns the records
// on there, leaves three unsent and pictures the main menu with its warning.
#include "app/clock.h"
#include "app/module_hooks.h"
#include "app/tf_menu.h"
#include "devices/sale_ticket.h"
#include "devices/ticket_reports.h"
#include "fiscal/tf_verifactu.h"
#include "fiscal/sender.h"
#include "fiscal/verifactu.h"
#include "reports/report_output.h"
#include "store/codepage.h"
#include "ui/message_service.h"
#include "ui/touch_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace korban;

namespace {

constexpr int kPrinterDots = 576;   // 72 mm at 8 dots per millimetre

// Draws a receipt printer's byte stream the way the printer prints it: text lines in CP850 in a
// 42-column font, centring from ESC a, the raster image of GS v 0, the QR of GS ( k.
QImage renderStream(const std::string& bytes) {
    QImage page(kPrinterDots, 2400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(24);
    p.setFont(font);
    p.setPen(Qt::black);
    int y = 10, align = 0, qrModule = 3;
    std::string line, qrData;
    const auto flush = [&] {
        const QString decoded = QString::fromStdString(store::fromFileText(line, store::TableLanguage::tlOem));
        p.drawText(QRect(0, y, kPrinterDots, 28), align == 1 ? Qt::AlignHCenter : Qt::AlignLeft, decoded);
        y += 28;
        line.clear();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B && i + 1 < bytes.size()) {
            const char k = bytes[i + 1];
            if (k == 'a' && i + 2 < bytes.size()) { align = bytes[i + 2]; i += 2; }
            else if (k == 't' || k == 'r' || k == '!') i += 2;
            else if (k == 'p') i += 4;
            else i += 1;
        } else if (c == 0x1D && i + 3 < bytes.size() && bytes[i + 1] == 'v' && bytes[i + 2] == '0') {
            const auto u = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
            const int rowBytes = u(4) | (u(5) << 8), rows = u(6) | (u(7) << 8);
            QImage image(rowBytes * 8, rows, QImage::Format_RGB32);
            for (int yy = 0; yy < rows; ++yy)
                for (int x = 0; x < rowBytes * 8; ++x)
                    image.setPixel(x, yy, (u(8 + yy * rowBytes + x / 8) & (0x80 >> (x % 8))) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            p.drawImage((kPrinterDots - image.width()) / 2, y, image);
            y += rows;
            i += 7 + static_cast<std::size_t>(rowBytes * rows);
        } else if (c == 0x1D && i + 7 < bytes.size() && bytes[i + 1] == '(' && bytes[i + 2] == 'k') {
            const std::size_t length = static_cast<unsigned char>(bytes[i + 3]) | (static_cast<unsigned char>(bytes[i + 4]) << 8);
            const char fn = bytes[i + 6];
            if (fn == 'C') qrModule = bytes[i + 7];
            if (fn == 'P') qrData = bytes.substr(i + 8, length - 3);
            if (fn == 'Q') {
                if (const auto symbol = devices::EncodeQr(qrData)) {
                    const QImage image = devices::QrImage(*symbol, qrModule, 0);
                    p.drawImage((kPrinterDots - image.width()) / 2, y, image);
                    y += image.height();
                }
            }
            i += 4 + length;
        } else if (c == '\r') {
        } else if (c == '\n') {
            flush();
        } else if (c >= 0x20) {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) flush();
    p.end();
    return page.copy(0, 0, kPrinterDots, y + 20);
}

devices::SaleTicket sampleSale(const std::string& qr, const std::string& number) {
    devices::SaleTicket s;
    s.company.EMPRESA = "BAR LA PLAZA";
    s.company.DOMICILIO = "Plaza Mayor, 3";
    s.company.POBLACION = "Salamanca";
    s.company.CIF = "B12345678";
    s.company.FINAL = {"Gracias por su visita", "", ""};
    s.company.EMP[0] = "Lucía";
    s.header.N_ALBARAN = 123;
    s.header.C_ALBARAN = "123";
    s.header.ZONA = "A";
    s.header.MESA = 7;
    s.header.OPERADOR = 1;
    s.header.FECHA = store::Date::fromYmd(2026, 12, 14);
    s.header.TOTAL_EU = data::Money::parse("13.53");
    s.lines.push_back({});
    auto& l = s.lines.back();
    l.CODIGO = 21;
    l.DESCRIPCIO = "Caña de cerveza";
    l.CANTIDAD = data::Money::parse("3");
    l.PVP_EU = l.PVPN_EU = data::Money::parse("2.20");
    l.IMPORTE_EU = l.IMPORTEN_E = data::Money::parse("6.60");
    devices::TicketLine tapa = l;
    tapa.CODIGO = 31;
    tapa.DESCRIPCIO = "Tapa de tortilla";
    tapa.CANTIDAD = data::Money::parse("3");
    tapa.PVP_EU = tapa.PVPN_EU = data::Money::parse("2.31");
    tapa.IMPORTE_EU = tapa.IMPORTEN_E = data::Money::parse("6.93");
    s.lines.push_back(tapa);
    s.fiscalQr = qr;
    s.fiscalNumber = number;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::applyTouchStyle(app);
    if (argc < 2) {
        std::fprintf(stderr, "uso: korban-fiscal-shots CARPETA_SALIDA [CARPETA_DATOS]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    const bool keep = argc > 2;
    const std::filesystem::path data = keep ? std::filesystem::path(argv[2])
                                            : std::filesystem::temp_directory_path() / "korban-fiscal-shots";
    if (!keep) std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::ofstream(data / "verifactu.ini") << "[VeriFactu]\nActivo=S\nEntorno=Pruebas\nNIF=B12345678\nNombre=BAR LA PLAZA S.L.\n"
                                             "Serie=T\n[Productor]\nNombre=PRODUCTOR DE PRUEBA S.L.\nNIF=A00000000\n";
    fiscal::Verifactu vf(data.string(), 2026);
    fiscal::TicketDocument t;
    t.year = 2026;
    t.number = 123;
    t.date = store::Date::fromYmd(2026, 12, 14);
    t.taxes = {{10, data::Money::parse("12.30"), data::Money::parse("1.23")}};
    t.total = data::Money::parse("13.53");
    const fiscal::IssueResult r = vf.issueTicket(t);
    for (int n = 124; keep && n <= 125; ++n) {
        t.number = n;
        vf.issueTicket(t);
    }
    const devices::SaleTicket sale = sampleSale(r.qrUrl, r.record->record.numSerie);

    for (const auto& [mode, name] : {std::pair{devices::QrMode::Native, "ticket-qr-gs.png"},
                                     std::pair{devices::QrMode::Raster, "ticket-qr-raster.png"}}) {
        devices::TicketLayout layout;
        layout.qr = mode;
        layout.printTime = "21:30";
        devices::PrinterStream stream;
        devices::WriteSaleTicket(stream, sale, layout);
        renderStream(stream.bytes()).save(QString::fromStdString(out + "/" + name));
    }
    devices::PageTicketSetup setup;
    setup.printTime = "21:30";
    devices::TicketRollReport roll(sale, sale.lines, setup);
    const std::string pdf = out + "/ticket-roll-qr.pdf";
    reports::WriteReportPdf(roll, QString::fromStdString(pdf));
    const std::string convert = "pdftoppm -r 110 -png -singlefile '" + pdf + "' '" + out + "/ticket-roll-qr'";
    if (std::system(convert.c_str()) != 0) std::fprintf(stderr, "pdftoppm falló\n");

    ui::RecordingMessageService messages;
    fiscal::TF_Verifactu settings(data.string(), 2026, messages);
    settings.resize(780, 560);
    settings.grab().save(QString::fromStdString(out + "/verifactu-ajustes.png"));
    if (keep) {
        // The main menu of the application folder around DATOS, after the status bar has asked
        // for the unsent records (its first tick).
        app::moduleHooks().statusNotice = [](const app::WorkstationState& state) {
            return fiscal::UnsentNotice(state.data_folder);
        };
        // Never closed: closing the menu runs the program's way out (the exit questions, the
        // daily copy), which a picture has no business with.
        static app::SystemClock clock;
        auto* menu = new app::TfMenu(app::ShellSetup{data.parent_path().string() + "/", {}, "korban", "0.1.0.0"}, clock,
                                     messages, nullptr, 0);
        menu->startUp();
        menu->resize(800, 600);
        menu->show();
        QEventLoop wait;
        QTimer::singleShot(1500, &wait, &QEventLoop::quit);
        wait.exec();
        menu->grab().save(QString::fromStdString(out + "/menu-verifactu-sin-enviar.png"));
        menu->hide();
    }
    if (!keep) std::filesystem::remove_all(data);
    std::printf("%s\n", r.qrUrl.c_str());
    return 0;
}
