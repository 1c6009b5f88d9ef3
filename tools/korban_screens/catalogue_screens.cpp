#include "catalogue_screens.h"

#include "catalogue/component_panel.h"
#include "catalogue/party_forms.h"
#include "catalogue/picture_panel.h"
#include "catalogue/tf_articulos.h"
#include "catalogue/tf_familias.h"
#include "catalogue/tf_borrado.h"
#include "catalogue/tfe_estadisticas.h"
#include "catalogue/tm_tarifa.h"
#include "catalogue/tudiseno.h"
#include "data/tdm_tablas.h"
#include "ui/input_boxes.h"
#include "ui/keyboard_panel.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"

#include <QApplication>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <cstdio>

using namespace korban;

namespace {

void shoot(QWidget& window, const QString& file) {
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(file)) std::fprintf(stderr, "korban-screens: cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

// A composite article of the sample bar made of two of its beers, for the panel.
void addComposite(data::TDM_TABLAS& t) {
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
        tables.TB_ARTICULOS.MoveBy(4);
        shoot(form, out + "/articulos-800.png");
        form.pageTabs()->setCurrentIndex(1);
        shoot(form, out + "/articulos-800-existencias.png");
        form.pressKey(Qt::Key_F4);
        shoot(form, out + "/articulos-800-editar.png");
        form.pageTabs()->setCurrentIndex(2);
        shoot(form, out + "/articulos-800-imagen.png");
        form.picture()->runDesigner = [&](catalogue::TUDiseno& designer) {
            designer.setBackground(QColor(150, 30, 40));
            designer.setFontSize(22);
            shoot(designer, out + "/diseno-800.png");
            designer.accept();
            return true;
        };
        form.picture()->designButton()->click();
        form.pressKey(Qt::Key_F6);
        tables.TB_ARTICULOS.Last();
        form.runComponents = [&](catalogue::ComponentPanel& panel) {
            shoot(panel, out + "/articulos-800-enlaces.png");
        };
        form.pressKey(Qt::Key_F8);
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
        double best = -1;
        std::uint32_t bestRecord = 0;
        store::TTzDbf& clients = tables.TB_CLIENTES;
        for (clients.First(); !clients.Eof(); clients.Next()) {
            const double total = catalogue::ClientPurchases(tables, clients.FieldByName("CODIGO").AsInteger()).total.toDouble();
            if (total > best) best = total, bestRecord = clients.RecNo();
        }
        clients.Go(bestRecord);
        form.query();
        shoot(form, out + "/estadisticas-clientes-800.png");
    }
    {
        catalogue::TM_Tarifa form(tables, settings, messages);
        form.fromPrice()->setChecked(true);
        form.raise()->setChecked(true);
        form.value()->setText(QStringLiteral("5"));
        shoot(form, out + "/tm-tarifa.png");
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
}
