/*
 * Drives the catalogue forms on the sample bar's tables and saves each one as a PNG, mostly at 800
 * x 600 and some again at 1024 x 768. Each form is made in its own block and moved through its
 * pages and modes with the keys and tabs a user would press. shoot grabs it, and the form is left
 * with Escape or destroyed at the end of the block. All forms share one TDM_TABLAS, so record
 * moves and appended records carry over from one block to the next; the composite article added
 * for the articles form stays in the table for the forms after it. The goods receipt comes last
 * and builds its note only when the file does not hold it yet.
 */
#include "catalogue_screens.h"

#include "catalogue/component_panel.h"
#include "catalogue/party_forms.h"
#include "catalogue/picture_panel.h"
#include "catalogue/tf_articulos.h"
#include "catalogue/tf_familias.h"
#include "catalogue/tf_borrado.h"
#include "catalogue/tf_compras.h"
#include "catalogue/tprn_alb_compra.h"
#include "catalogue/tfe_estadisticas.h"
#include "catalogue/tm_tarifa.h"
#include "catalogue/tudiseno.h"
#include "data/tdm_tablas.h"
#include "reports/tqr_standard_preview.h"
#include "ui/input_boxes.h"
#include "ui/keyboard_panel.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <cstdio>

using namespace korban;

namespace {

void shoot(QWidget& window, const QString& file) {
    window.show();
    // Events are processed after show, so the widget has laid out and painted. grab takes only
    // this widget, not the screen.
    QApplication::processEvents();
    if (!window.grab().save(file)) std::fprintf(stderr, "korban-screens: cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

// A composite article of the sample bar made of two of its beers, for the panel.
void addComposite(data::TDM_TABLAS& t) {
    // Appends one article and then two component links, to articles 23 (1 unit) and 24 (0.25
    // units). Amounts and prices are set as strings.
    store::TTzDbf& a = t.TB_ARTICULOS;
    a.Append();
    a.FieldByName("DESCRIPCIO").SetAsString("RONDA DE CERVEZAS");
    a.FieldByName("DESC_CTA").SetAsString("RONDA");
    a.FieldByName("FAMILIA").SetAsInteger(1);
    a.FieldByName("IVA").SetAsInteger(1);
    a.FieldByName("PVP0_EU").SetAsString("2.50");
    a.FieldByName("PVP_EU").SetAsString("2.27");
    a.FieldByName("SIMPLE").SetAsString("C");
    a.FieldByName("MOSTRAR").SetAsString("S");
    a.Post();
    for (const auto& [code, units] : std::vector<std::pair<int, const char*>>{{23, "1"}, {24, "0.25"}}) {
        t.TB_ENLACES.Append();
        t.TB_ENLACES.FieldByName("ENLAZADO").SetAsInteger(code);
        t.TB_ENLACES.FieldByName("CANTIDAD").SetAsString(units);
        t.TB_ENLACES.Post();
    }
}

}  // namespace

void SaveCatalogueForms(data::TDM_TABLAS& tables, const catalogue::CatalogueSettings& settings, const QString& out) {
    ui::RecordingMessageService messages;
    const QSize screen(800, 600);
    {
        catalogue::TF_Articulos form(tables, settings, messages, false);
        form.resize(screen);
        addComposite(tables);
        tables.TB_ARTICULOS.First();
        // The fifth record (First, then four steps) is current for the first pictures.
        tables.TB_ARTICULOS.MoveBy(4);
        shoot(form, out + "/articulos-800.png");
        form.pageTabs()->setCurrentIndex(1);
        shoot(form, out + "/articulos-800-existencias.png");
        form.pressKey(Qt::Key_F4);
        shoot(form, out + "/articulos-800-editar.png");
        form.pageTabs()->setCurrentIndex(2);
        shoot(form, out + "/articulos-800-imagen.png");
        // Replacing the designer hook lets the design button run without waiting on a user. The
        // lambda sets a colour and font size, saves the designer's picture, accepts it and reports
        // success.
        form.picture()->runDesigner = [&](catalogue::TUDiseno& designer) {
            designer.setBackground(QColor(150, 30, 40));
            designer.setFontSize(22);
            shoot(designer, out + "/diseno-800.png");
            designer.accept();
            return true;
        };
        form.picture()->designButton()->click();
        form.pressKey(Qt::Key_F6);
        // The last record is made current before F8, and the components hook grabs the panel
        // instead of leaving it open.
        tables.TB_ARTICULOS.Last();
        form.runComponents = [&](catalogue::ComponentPanel& panel) {
            shoot(panel, out + "/articulos-800-enlaces.png");
        };
        form.pressKey(Qt::Key_F8);
        // The same form is grabbed again at 1024 x 768 before it is left with Escape.
        form.resize(1024, 768);
        shoot(form, out + "/articulos-1024.png");
        form.pressKey(Qt::Key_Escape);
    }
    {
        catalogue::TF_Familias form(tables, settings, messages, false);
        form.resize(screen);
        tables.TB_FAMILIAS.First();
        form.pressKey(Qt::Key_F4);
        shoot(form, out + "/familias-800-editar.png");
        form.pressKey(Qt::Key_F6);
        form.pressKey(Qt::Key_Escape);
    }
    {
        catalogue::TF_Clientes form(tables, settings, messages, false);
        form.resize(screen);
        shoot(form, out + "/clientes-800.png");
        form.pressKey(Qt::Key_F4);
        shoot(form, out + "/clientes-800-editar.png");
        form.pressKey(Qt::Key_F6);
        form.resize(1024, 768);
        shoot(form, out + "/clientes-1024.png");
        form.pressKey(Qt::Key_Escape);
    }
    {
        catalogue::TF_Proveedores form(tables, settings, messages, false);
        form.resize(screen);
        shoot(form, out + "/proveedores-800.png");
        form.pressKey(Qt::Key_Escape);
    }
    {
        // The client with the most purchases, so the chart has bars to show.
        catalogue::TFE_Clientes form(tables, settings, messages);
        form.resize(screen);
        form.show();
        // best starts below zero, so a client with a zero total is still chosen. Only a strictly
        // larger total replaces the best, so ties keep the first client in file order.
        double best = -1;
        std::uint32_t bestRecord = 0;
        store::TTzDbf& clients = tables.TB_CLIENTES;
        for (clients.First(); !clients.Eof(); clients.Next()) {
            const double total = catalogue::ClientPurchases(tables, clients.FieldByName("CODIGO").AsInteger()).total.toDouble();
            if (total > best) best = total, bestRecord = clients.RecNo();
        }
        // The clients table is left on the chosen record when query is called.
        clients.Go(bestRecord);
        form.query();
        shoot(form, out + "/estadisticas-clientes-800.png");
    }
    {
        catalogue::TM_Tarifa form(tables, settings, messages);
        // The options and the value 5 are set before the first picture. The second picture shows
        // the same form with the on-screen keyboard toggled.
        form.fromPrice()->setChecked(true);
        form.raise()->setChecked(true);
        form.value()->setText(QStringLiteral("5"));
        shoot(form, out + "/tm-tarifa.png");
        // The window is activated and events are run before the value box takes focus; the
        // keyboard is then toggled with that box focused.
        form.activateWindow();
        QApplication::processEvents();
        form.value()->setFocus();
        form.keyboard()->toggle();
        shoot(form, out + "/tm-tarifa-teclado.png");
    }
    {
        catalogue::TF_Borrado form(tables, messages);
        form.resize(700, 520);
        shoot(form, out + "/borrado-stock.png");
    }
    SaveGoodsReceipt(tables, settings, out);
}

// The goods receipt: a note of the sample bar's first provider with a few lines, browsed at
// both screen sizes, typed with the not-found notice showing, and its printout in the preview.
void SaveGoodsReceipt(data::TDM_TABLAS& tables, const catalogue::CatalogueSettings& settings, const QString& out) {
    ui::RecordingMessageService messages;
    catalogue::TF_Compras form(tables, settings, messages);
    // A form that did not open leaves no pictures.
    if (!form.opened()) return;
    struct Silent : catalogue::TonePlayer {
        void play(int, int, int) override {}
    };
    // The installed tone player does nothing, so any tone the form plays is silent.
    form.setTonePlayer(std::make_unique<Silent>());
    catalogue::PurchaseNotes& notes = form.model();
    // The note is built only when A-2041 is not found, so a later run on the same data reuses it.
    if (!notes.findNote(QStringLiteral("A-2041"))) {
        notes.newNote();
        notes.leaveNumber(QStringLiteral("A-2041"));
        tables.TB_PROVEEDORES.First();
        notes.leaveProvider(QString::number(tables.TB_PROVEEDORES.FieldByName("CODIGO").AsInteger()));
        int n = 0;
        // Seven lines, taken from the articles at positions 0, 3, ..., 18 in the DATOS_A1 order.
        // The order is set and the table rewound on every pass, not only once.
        for (store::TTzDbf& a = tables.TB_ARTICULOS; n < 7; ++n) {
            a.SetOrderToTag("DATOS_A1");
            a.First();
            a.MoveBy(n * 3);
            const auto code = a.FieldByName("CODIGO").AsInteger();
            const QString cost = QString::fromStdString(a.FieldByName("PVP0_EU").AsString()).trimmed();
            catalogue::LineEntry& lines = notes.lines();
            // Quantities cycle 6, 12, 18: n = 4 gives 6 × (4 % 3 + 1) = 12.
            lines.setQuantity(QString::number(6 * (n % 3 + 1)));
            lines.enterReference();
            lines.chooseArticle(code);
            // The unit cost is 40% of PVP0_EU with two decimals: a price of 2.50 gives 1.00.
            lines.setAmount("COSTOI_EU", QStringLiteral("Costo Uds."),
                            QString::number(data::Money::parse(cost.toStdString()).toDouble() * 0.4, 'f', 2));
            notes.completeLine();
        }
        notes.finishNote();
    }
    form.resize(800, 600);
    shoot(form, out + "/compras-800.png");
    form.resize(1024, 768);
    shoot(form, out + "/compras-1024.png");

    form.resize(800, 600);
    form.activateWindow();
    // The stored note is reopened for change, and focus is walked box by box as a user would, with
    // events processed between steps so each box's leave handling runs.
    notes.modifyNote();
    QApplication::processEvents();
    form.box("PROVEEDOR")->setFocus();
    QApplication::processEvents();
    form.box("CANTIDAD")->setFocus();   // leaving the provider puts the lines in edit
    QApplication::processEvents();
    notes.lines().newLine();
    form.box("CANTIDAD")->setText(QStringLiteral("12"));
    // setText clears a line edit's modified flag, so the flag is set back by hand for the form to
    // treat the text as typed.
    form.box("CANTIDAD")->setModified(true);
    QLineEdit* reference = form.box("REFERENCIA");
    reference->setFocus();
    QApplication::processEvents();
    reference->setText(QStringLiteral("9999"));
    reference->setModified(true);
    // Focus moves on from the reference box holding 9999 before the grab, which is how the picture
    // gets the not-found notice.
    form.box("COSTOI_EU")->setFocus();
    QApplication::processEvents();
    shoot(form, out + "/compras-800-no-existe.png");
    // The edit is finished before the header fields are read for the printout.
    notes.finishNote();
    QApplication::processEvents();

    catalogue::PurchaseNoteHead head;
    // The printed head comes from the purchase header table's current record, with its text fields
    // trimmed.
    store::TTzDbf& h = tables.TB_COMPRAS_CAB;
    head.number = QString::fromStdString(h.FieldByName("N_ALBARAN").AsString()).trimmed();
    head.date = h.FieldByName("FECHA").AsDate();
    head.provider = h.FieldByName("PROVEEDOR").AsInteger();
    head.providerName = QString::fromStdString(h.FieldByName("NOMBRE").AsString()).trimmed();
    head.providerCif = QString::fromStdString(h.FieldByName("CIF").AsString()).trimmed();
    catalogue::Tprn_alb_compra report(tables.TB_COMPRAS_DET, head, settings.quantityDecimals,
                                      catalogue::ProgramLogo(settings.programFolder));
    reports::TQRStandardPreview preview(report, messages);
    preview.resize(1024, 768);
    // Building is finished before the grab, so the picture shows the drawn page.
    preview.finishBuilding();
    shoot(preview, out + "/compras-albaran.png");
}
