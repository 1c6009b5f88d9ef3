// The record search: the component's refusals, typing by the kind of each column, the nearest
// seek as the user types, the reference column's seek on accept, the next search column that
// skips untagged columns, the filter, what an accepted or cancelled search returns, and the
// window driven by keys.
#include "ui/message_service.h"
#include "ui/record_grid.h"
#include "ui/record_search.h"
#include "ui/tfrm_visor.h"

#include "common/test_files.h"
#include "store/errors.h"
#include "store/tzdbf.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korban;
using namespace korban::ui;
using store::TTzDbf;
using korban::testing::TempFolder;

namespace {

int argc = 1;
char name[] = "ui_record_search_test";
char* argv[] = {name, nullptr};
QApplication& app() {
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

struct Client {
    int code;
    const char* name;
    const char* reference;
    const char* date;
};

class RecordSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        store::setErrorMode(store::ErrorMode::Catch);
        TTzDbf t("clients");
        t.DbfFileName = folder.file("datos_c.dbf");
        t.DbfFields = {"CODIGO, N, 6, 0", "NOMBRE, C, 30, 0", "REFER, C, 13, 0", "ALTA, D, 8, 0", "NOTA, C, 10, 0"};
        t.IndexList = {"DATOS_C1,F,F,codigo", "", "DATOS_C2,F,F,nombre", "", "DATOS_C3,F,F,refer", "",
                       "DATOS_C4,F,F,alta", ""};
        t.Open();
        for (const Client& c : kClients) {
            t.Append();
            t.FieldByName("CODIGO").SetAsInteger(c.code);
            t.FieldByName("NOMBRE").SetAsString(c.name);
            t.FieldByName("REFER").SetAsString(c.reference);
            t.FieldByName("ALTA").SetAsDate(store::Date::fromDmy(c.date));
            t.Post();
        }
        t.Close();
        busca.Path = QString::fromStdString(folder.path().string());
        busca.Tabla = QStringLiteral("DATOS_C.DBF");   // the files are lower case on disk
        busca.Indice = QStringLiteral("DATOS_C.MDX");
        busca.Titulo = QStringLiteral("Busqueda en el Fichero de Clientes");
        busca.Columns = {{"NOMBRE", "CODIGO", "REFER", "ALTA", "NOTA"},
                         {"Cliente", "Código", "Referencia", "Alta", "Nota"},
                         {"C", "N", "R", "D", "C"},
                         {"300", "75", "100", "", ""},
                         {"Datos_c2", "Datos_c1", "Datos_c3", "Datos_c4", ""}};
    }

    // Runs the search with `drive` playing the user; answers whether it was accepted.
    void run(std::function<bool(RecordSearch&)> drive) {
        busca.runViewer = [drive](RecordSearch& s, const QString&) { return drive(s); };
        busca.Execute();
    }

    static constexpr Client kClients[] = {{7, "PEPE", "120-A", "01/02/2026"},
                                          {12, "ANA", "990", "15/01/2026"},
                                          {3, "LUIS", "121", "03/03/2026"},
                                          {40, " ROSA", "12", "10/10/2025"}};
    TempFolder folder;
    RecordingMessageService messages;
    TFBusca1 busca{messages};
};

std::string current(RecordSearch& s, const char* field) { return s.table().FieldByName(field).AsString(); }

TEST_F(RecordSearchTest, ComponentRefusesAMissingTableOrUnequalListsAndKeepsRegistro) {
    busca.Registro = QStringList{"previo"};
    busca.Tabla = QStringLiteral("  ");
    run([](RecordSearch&) { return true; });
    EXPECT_EQ(messages.last().text, QStringLiteral(" Debe indicar a que Tabla hacemos referencia"));
    busca.Tabla = QStringLiteral("DATOS_C.DBF");
    busca.Columns.indices.removeLast();
    run([](RecordSearch&) { return true; });
    EXPECT_EQ(messages.last().text, QStringLiteral(" Hay un error en el componente: \n"
                                                   "Nº Lineas en la Propiedad Campo   :5\n"
                                                   "Nº Lineas en la Propiedad Columnas:5\n"
                                                   "Nº Lineas en la Propiedad Tipos   :5\n"
                                                   "Nº Lineas en la Propiedad Indices :4\n"
                                                   "Nº Lineas en la Propiedad Longitud:5"));
    EXPECT_EQ(busca.Registro, QStringList{"previo"});
}

TEST_F(RecordSearchTest, TypingFollowsTheKindOfTheColumn) {
    struct Case {
        int column;
        const char* kind;
        const char* accepted;
        const char* refused;
    };
    const Case cases[] = {{0, "C", "aZ9 *W/", ""}, {1, "N", "0123456789*", "aW/ -."},
                          {2, "R", "aZ9-*/", "Ww"}, {3, "D", "0189/", "a*-. "}};
    run([&](RecordSearch& s) {
        for (const Case& c : cases) {
            while (s.currentColumn() != c.column) s.nextColumn();
            EXPECT_EQ(s.currentKind(), QString::fromLatin1(c.kind));
            for (char ch : std::string(c.accepted)) EXPECT_TRUE(s.accepts(QChar(ch))) << c.kind << " takes " << ch;
            for (char ch : std::string(c.refused)) EXPECT_FALSE(s.accepts(QChar(ch))) << c.kind << " refuses " << ch;
        }
        return false;
    });
}

TEST_F(RecordSearchTest, EachKindSeeksTheNearestKeyAsTheUserTypes) {
    struct Case {
        int column;
        const char* typed;
        const char* field;
        const char* expected;
    };
    const Case cases[] = {{0, "LU", "NOMBRE", "LUIS"},  {0, "B", "NOMBRE", "LUIS"},   // B: the next name after it
                          {1, "12", "CODIGO", "12"},    {1, "8", "CODIGO", "12"},
                          {2, "12", "REFER", "12"},     {2, "121", "REFER", "121"},
                          {3, "01/02/2026", "NOMBRE", "PEPE"}, {3, "20/01/2026", "NOMBRE", "PEPE"}};
    run([&](RecordSearch& s) {
        for (const Case& c : cases) {
            while (s.currentColumn() != c.column) s.nextColumn();
            s.searchChanged(QString::fromLatin1(c.typed));
            EXPECT_EQ(current(s, c.field), c.expected) << "typed " << c.typed;
        }
        s.searchChanged(QStringLiteral("1*"));   // a seek that cannot be made is ignored
        return false;
    });
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(RecordSearchTest, AcceptReturnsTheFieldOrTheRecordNumberAndNothingOnCancelOrEmptyTable) {
    busca.Retorno = QStringLiteral("CODIGO");
    run([](RecordSearch& s) {
        s.searchChanged(QStringLiteral("PE"));
        return true;
    });
    EXPECT_EQ(busca.Registro, QStringList{"7"});
    EXPECT_EQ(busca.chosen(), QStringLiteral("7"));

    busca.Retorno.clear();
    run([](RecordSearch& s) {
        s.searchChanged(QStringLiteral("LUIS"));
        return true;
    });
    EXPECT_EQ(busca.Registro, QStringList{"3"}) << "LUIS is the third record of the file";

    run([](RecordSearch&) { return false; });
    EXPECT_TRUE(busca.Registro.isEmpty());

    TTzDbf t("empty");
    t.DbfFileName = folder.file("vacia.dbf");
    t.DbfFields = {"NOMBRE, C, 10, 0"};
    t.IndexList = {"VACIA1,F,F,nombre", ""};
    t.Open();
    t.Close();
    busca.Tabla = QStringLiteral("vacia.dbf");
    busca.Indice = QStringLiteral("vacia.mdx");
    busca.Columns = {{"NOMBRE"}, {"Nombre"}, {"C"}, {""}, {"VACIA1"}};
    run([](RecordSearch&) { return true; });
    EXPECT_TRUE(busca.Registro.isEmpty());
}

TEST_F(RecordSearchTest, AReferenceColumnSeeksWhatWasTypedOnAccept) {
    busca.Retorno = QStringLiteral("NOMBRE");
    run([](RecordSearch& s) {
        s.nextColumn();
        s.nextColumn();
        EXPECT_EQ(s.currentKind(), QStringLiteral("R"));
        EXPECT_TRUE(s.repeatButtonVisible());
        s.searchChanged(QStringLiteral("12"));
        s.table().Last();   // moved by hand after typing
        s.prepareAccept(QStringLiteral("12"));
        return true;
    });
    EXPECT_EQ(busca.chosen(), QStringLiteral("ROSA")) << "the first key beginning with 12";
}

TEST_F(RecordSearchTest, NextColumnSkipsColumnsWithoutATagAndShowsItsTitles) {
    busca.Columns.indices = QStringList{"Datos_c2", "Datos_c1", "", " ", ""};
    run([](RecordSearch& s) {
        EXPECT_EQ(s.groupCaption(), QStringLiteral(" Buscar Cliente :"));
        EXPECT_EQ(s.indexStatus(), QStringLiteral(" Indice Activo: Cliente"));
        std::vector<int> visited;
        for (int i = 0; i < 4; ++i) {
            s.nextColumn();
            visited.push_back(s.currentColumn());
        }
        EXPECT_EQ(visited, (std::vector<int>{1, 0, 1, 0})) << "from column 1 straight back to column 0";
        EXPECT_EQ(s.table().ActiveTag(), "DATOS_C2");
        return false;
    });
}

TEST_F(RecordSearchTest, FilterKeepsRecordsContainingTheTextAsTypedOnlyOnTextColumns) {
    run([&](RecordSearch& s) {
        s.nextColumn();
        EXPECT_FALSE(s.applyFilter(QStringLiteral("1")));
        EXPECT_EQ(messages.last().text,
                  QStringLiteral("Imposible Filtrar :\rSolo se pueden Filtrar campos de tipo Caracter."));
        while (s.currentColumn() != 0) s.nextColumn();
        EXPECT_FALSE(s.applyFilter(QStringLiteral("   "))) << "blank text does nothing";
        EXPECT_TRUE(s.applyFilter(QStringLiteral(" R")));
        EXPECT_EQ(s.table().Filter(), "AT(' R',NOMBRE)<>0") << "the leading blank stays";
        EXPECT_EQ(s.filterStatus(), QStringLiteral(" TABLA FILTRADA"));
        EXPECT_EQ(current(s, "NOMBRE"), " ROSA");
        EXPECT_EQ(s.table().GetFilteredCount(), 1u);
        s.nextColumn();
        EXPECT_TRUE(s.filtered()) << "the filter stays when the column changes";
        s.removeFilter();
        EXPECT_EQ(s.table().GetFilteredCount(), 4u);
        EXPECT_EQ(s.filterStatus(), RecordSearch::banner());
        return false;
    });
}

TEST_F(RecordSearchTest, TheWindowTakesKeysTypesByKindAndAcceptsOnEnter) {
    busca.Retorno = QStringLiteral("CODIGO");
    busca.runViewer = nullptr;
    busca.runViewer = [&](RecordSearch& s, const QString& title) {
        TfrmVisor1 viewer(s, messages);
        viewer.setWindowTitle(title);
        QTimer::singleShot(0, &viewer, [&] {
            QLineEdit* box = viewer.searchBox();
            EXPECT_EQ(viewer.grid()->rowCount(), 4);
            EXPECT_EQ(viewer.grid()->cellText(0, 0), QStringLiteral(" ROSA")) << "name order";
            QTest::keyClick(box, Qt::Key_F10);   // to the code column
            QTest::keyClicks(box, QStringLiteral("1x2"));
            EXPECT_EQ(box->text(), QStringLiteral("12")) << "a letter never reaches a numeric column";
            EXPECT_EQ(viewer.grid()->cellText(viewer.grid()->currentRow(), 1), QStringLiteral("12"));
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Return);
        });
        return viewer.exec() == QDialog::Accepted;
    };
    busca.Execute();
    EXPECT_EQ(busca.chosen(), QStringLiteral("40"));
}

}  // namespace
