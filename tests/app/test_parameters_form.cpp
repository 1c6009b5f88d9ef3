// The parameters editor's window and the two printer dialogs through their controls, off
// screen at 800 x 600: every control named and a finger wide, no page overflowing, typing and
// touches reaching the model, the keyboard panel, the printer and folder choosers, and the
// menu's guarded entry opening the editor (also by itself at the first start of a new year).
#include "app/clock.h"
#include "app/tf_menu.h"
#include "app/tf_pimpre.h"
#include "app/tf_printers.h"
#include "app/tfconta.h"
#include "data/table_defs.h"
#include "parameters_fixture.h"
#include "ui/input_boxes.h"
#include "ui/keyboard_panel.h"
#include "ui/touch_button.h"
#include "ui/touch_keyboard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

using namespace korban;
using namespace korban::app;
using korban::testing::ParametersTest;
namespace fs = std::filesystem;

namespace {

// QApplication keeps references to argc and argv for its whole lifetime, so they are
// namespace-scope objects; argv ends with a null pointer.
int argc = 1;
char name[] = "app_parameters_form_test";
char* argv[] = {name, nullptr};

class ParametersFormTest : public ParametersTest {
protected:
    // Never destroyed: a QApplication torn down among the static destructors crashes at exit.
    static void SetUpTestSuite() {
        // Created once per process; later suites find qApp and reuse it.
        if (!qApp) new QApplication(argc, argv);
    }
    std::unique_ptr<TFConta> openForm() {
        // services is read when the form is built, so a test sets its choosers before openForm.
        auto form = std::make_unique<TFConta>(ws, *tables, messages, services);
        form->setFixedSize(800, 600);
        form->show();
        // Waiting for exposure ensures geometry and visibility checks see a laid-out window.
        // EXPECT is used because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    template <typename T>
    T* control(TFConta& form, const char* name) {
        // qobject_cast gives null if the name is unknown or the control is of another type.
        return qobject_cast<T*>(form.control(name));
    }
    // The accessible action assistive technology would take on a control.
    static void accessibleAction(QWidget* widget) {
        // The ASSERTs here only leave this helper; the calling test goes on running. The first
        // action offered is the one taken.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(a && a->actionInterface());
        const QStringList actions = a->actionInterface()->actionNames();
        ASSERT_FALSE(actions.isEmpty());
        a->actionInterface()->doAction(actions.first());
    }

    TFContaServices services;
};

TEST_F(ParametersFormTest, EveryControlIsNamedAFingerWideAndEveryPageFitsTheScreen) {
    auto form = openForm();
    // Every field the model knows must have a control with that exact object name and a non-empty
    // accessible name.
    for (const ParamField& f : ParameterFields()) {
        QWidget* w = form->control(f.name);
        ASSERT_NE(w, nullptr) << f.name;
        EXPECT_EQ(w->objectName().toStdString(), f.name);
        EXPECT_FALSE(w->accessibleName().isEmpty()) << f.name;
    }
    // N_CREDITOB exists but is never shown to the user.
    EXPECT_FALSE(form->control("N_CREDITOB")->isVisibleTo(form.get()));
    QTabBar* tabs = form->pages()->tabBar();
    // The tab bar's preferred width must fit the 800-pixel form.
    EXPECT_LE(tabs->sizeHint().width(), form->width()) << "all ten pages are reachable without scrolling the tabs";
    ASSERT_EQ(form->pages()->count(), 10);
    for (int i = 0; i < form->pages()->count(); ++i) {
        EXPECT_EQ(form->pages()->tabText(i).toStdString(), kParameterPages[i]);
        form->pages()->setCurrentIndex(i);
        // Processing events after switching lets the page lay out before its sizes are read.
        QApplication::processEvents();
        // Each page widget is taken to be a QScrollArea. Its content's minimum height must fit the
        // viewport, so no page needs scrolling.
        auto* scroll = static_cast<QScrollArea*>(form->pages()->widget(i));
        EXPECT_LE(scroll->widget()->minimumSizeHint().height(), scroll->viewport()->height())
            << "page " << kParameterPages[i] << " overflows";
        for (QWidget* w : scroll->widget()->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            const bool touch = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w);
            if (touch || qobject_cast<QLineEdit*>(w)) {
                EXPECT_FALSE(w->accessibleName().isEmpty())
                    << w->metaObject()->className() << " " << w->objectName().toStdString() << " in "
                    << w->parentWidget()->objectName().toStdString();
            }
            // Check boxes and radio buttons are exempt from the touch size; every other visible
            // button must be at least kMinTouchSize in both directions.
            if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QCheckBox*>(w) && !w->inherits("QRadioButton")) {
                EXPECT_GE(w->height(), ui::kMinTouchSize) << w->objectName().toStdString();
                EXPECT_GE(w->width(), ui::kMinTouchSize) << w->objectName().toStdString();
            }
        }
    }
    // These buttons sit outside the pages, so the page loop never reaches them; only their height
    // is checked.
    for (const char* header : {"fcImageBtn1", "Btn_aceptar", "Btn_cancelar"}) {
        auto* b = form->findChild<ui::TouchButton*>(header);
        ASSERT_NE(b, nullptr) << header;
        EXPECT_GE(b->height(), ui::kMinTouchSize) << header;
    }
    EXPECT_EQ(form->findChild<QLabel*>("lb_aviso")->text().toStdString(),
              "* * * * * * Para modifica estos valores cierre los otros terminales  * * * * * * ");
    // The last page visited by the loop is still the current one.
    EXPECT_EQ(form->pages()->currentIndex(), 9);
}

TEST_F(ParametersFormTest, TypingAndTouchesReachTheModelAndAcceptStores) {
    {   // zone 2 holds a count the list does not offer, as a record of an older version may
        // Writes 12 straight into the 2026 record through a handle built from the table's
        // definition, and sets the state to match, since the editor lists only certain counts.
        const data::TableDef& def = data::tableDef("TB_CONTROL");
        store::TTzDbf control("TB_CONTROL");
        control.DbfFileName = ws.state_.data_folder + "/control.dbf";
        control.DbfFields = def.fields;
        control.IndexList = def.tags;
        control.Open();
        ASSERT_TRUE(control.FindExact("2026"));
        control.Edit();
        control.FieldByName("MESAS2").SetAsInteger(12);
        control.Post();
        control.Close();
        ws.state_.zone_tables[1] = "12";
    }
    auto form = openForm();
    EXPECT_EQ(form->pages()->currentIndex(), 0) << "opens on \"Empresa\"";
    EXPECT_EQ(QApplication::focusWidget(), form->control("EMPRESA"));

    auto* postcode = control<ui::NumericBox>(*form, "COD_POSTAL");
    // The spy records each emission of refused with its message as the first argument.
    QSignalSpy refused(postcode, &ui::RestrictedEdit::refused);
    postcode->clear();
    // The ten keys are 0 8 a 0 x 0 1 9 9 9: the box keeps 0, 8, 0, 0, 1 and refuses a, x and the
    // three 9s, five refusals.
    QTest::keyClicks(postcode, "08a0x01999");
    EXPECT_EQ(postcode->text(), QStringLiteral("08001"));
    EXPECT_EQ(refused.count(), 5) << "two letters and three digits past the fifth";
    EXPECT_EQ(refused.first().first().toString(), QStringLiteral("Solo cifras, como máximo 5."));

    // OPERADOR is on page 1, which must be shown before the box can take focus.
    form->pages()->setCurrentIndex(1);
    auto* op = control<QLineEdit>(*form, "OPERADOR");
    op->setFocus();
    op->selectAll();
    QTest::keyClicks(op, "15");
    // Moving focus away runs the leave check, so "15" becomes "0" with the message.
    control<QWidget>(*form, "Dmesas1")->setFocus();   // leaving the box
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.last().text, QStringLiteral("El operador debe ser (1-10)."));
    EXPECT_EQ(op->text(), QStringLiteral("0"));

    auto* fixedOperator = control<ui::LetterToggle>(*form, "OPE_FIJO");
    EXPECT_EQ(fixedOperator->value(), QStringLiteral("S"));
    // A mouse click and the accessible action both flip the same value. The second accessible
    // action leaves OPE_FIJO at "N".
    QTest::mouseClick(fixedOperator, Qt::LeftButton);
    EXPECT_EQ(form->model().value("OPE_FIJO"), "N");
    accessibleAction(fixedOperator);
    EXPECT_EQ(form->model().value("OPE_FIJO"), "S") << "the accessible action is a touch";
    accessibleAction(fixedOperator);

    auto* tables1 = control<QComboBox>(*form, "Mesas1");
    tables1->setCurrentIndex(tables1->findText(QStringLiteral("30")));
    // setCurrentIndex does not emit activated, so the test emits it to copy a user's choice.
    emit tables1->activated(tables1->currentIndex());
    EXPECT_EQ(form->model().value("Mesas1"), "30");
    // A count missing from the list leaves no entry selected and shows it as placeholder text
    // instead.
    EXPECT_EQ(control<QComboBox>(*form, "Mesas2")->currentIndex(), -1) << "12 is not in the list";
    EXPECT_EQ(control<QComboBox>(*form, "Mesas2")->placeholderText(), QStringLiteral("12"));

    form->pages()->setCurrentIndex(5);
    auto* red = control<QCheckBox>(*form, "TK_R");
    accessibleAction(red);
    EXPECT_EQ(form->model().value("TK_R"), "S");

    auto* company = control<QLineEdit>(*form, "EMPRESA");
    company->setFocus();
    company->selectAll();
    QTest::keyClicks(company, "Meson ");
    // A key event that has text but no key code, as an input method may send; the box must insert
    // the text "Ñ".
    QKeyEvent enye(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ñ"));
    QApplication::sendEvent(company, &enye);
    QTest::mouseClick(form->findChild<ui::TouchButton*>("Btn_aceptar"), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted) << messages.last().text.toStdString();
    EXPECT_FALSE(form->isVisible());
    const auto record = controlByPython();
    EXPECT_EQ(record.at("EMPRESA"), "Meson Ñ");
    // The record is read back by the Python reader; "Meson Ñ" checks the typed letter survived
    // into the file.
    EXPECT_EQ(record.at("MESAS1"), "30");
    EXPECT_EQ(record.at("COD_POSTAL"), "8001");
    EXPECT_EQ(tableList(1).size(), 30u);
    // The "0" left in OPERADOR is stored as 1, as in the model tests.
    EXPECT_EQ(iniValue("Opciones", "Operador_Asignado"), "1");
    EXPECT_EQ(iniValue("Ticket", "Config_Impresion"), "SSSSSSSSSSSSSSSSSSSS5");
}

TEST_F(ParametersFormTest, ANetworkWorkstationDoesNotEditTheZones) {
    // Any non-empty network folder puts the editor in network mode; here it is just the test's own
    // folder.
    ws.state_.network_folder = folder.folder();
    auto form = openForm();
    EXPECT_EQ(form->findChild<QLabel*>("lb_aviso")->text().toStdString(),
              "* * * * * * Modifique estos parámetros desde el Servidor * * * * * * ");
    // The count, caption and increase controls of zones 1 to 4 are all disabled, while the company
    // box stays editable.
    for (int zone = 1; zone <= 4; ++zone)
        for (const std::string& name : {ZoneCountName(zone), ZoneCaptionName(zone), ZoneIncreaseName(zone)})
            EXPECT_FALSE(form->control(name)->isEnabled()) << name;
    EXPECT_TRUE(form->control("EMPRESA")->isEnabled());
}

TEST_F(ParametersFormTest, EscapeLeavesEverythingAsItWas) {
    const std::string before = korban::testing::readAll(ws.state_.data_folder + "/control.dbf");
    auto form = openForm();
    auto* company = control<QLineEdit>(*form, "EMPRESA");
    QTest::keyClicks(company, "XX");
    // Escape rejects the dialog even though "XX" was typed into a box.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    form.reset();
    EXPECT_EQ(korban::testing::readAll(ws.state_.data_folder + "/control.dbf"), before);
    EXPECT_FALSE(fs::exists(ini()));
    // Rejecting also closes the control table, not just the window.
    EXPECT_FALSE(tables->TB_CONTROL.Active());
}

TEST_F(ParametersFormTest, TheKeyboardPanelTypesIntoTheBoxWithTheFocus) {
    auto form = openForm();
    ui::KeyboardPanel* panel = form->keyboardPanel();
    // The panel stays hidden until fcImageBtn1 is pressed, and then it types into the box that had
    // the focus.
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(form->findChild<ui::TouchButton*>("fcImageBtn1"), Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->target(), form->control("EMPRESA"));
    EXPECT_FALSE(panel->numericShown());
    auto* company = control<QLineEdit>(*form, "EMPRESA");
    company->clear();
    // Clicks every button in the container whose caption matches, so a caption shown twice would
    // type twice.
    const auto key = [](QWidget* keys, const QString& caption) {
        for (ui::TouchButton* k : keys->findChildren<ui::TouchButton*>())
            if (k->text() == caption) QTest::mouseClick(k, Qt::LeftButton);
    };
    key(panel->keyboard(), QStringLiteral("b"));
    key(panel->keyboard(), QStringLiteral("ñ"));
    EXPECT_EQ(company->text(), QStringLiteral("bñ"));
    // The keys never take focus, so each one types into the box that had it.
    EXPECT_EQ(QApplication::focusWidget(), company) << "keys never take the focus";
    QTest::mouseClick(panel->findChild<ui::TouchButton*>("btn_siguiente"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), form->control("DOMICILIO"));

    // showControl switches to the control's page. The panel swaps to the keypad because N_CREDITO
    // takes a whole number, and the comma key does nothing.
    form->showControl("N_CREDITO");
    EXPECT_EQ(form->pages()->currentIndex(), 3);
    EXPECT_TRUE(panel->numericShown());
    auto* counter = control<QLineEdit>(*form, "N_CREDITO");
    counter->clear();
    key(panel->keypad(), QStringLiteral("7"));
    key(panel->keypad(), QStringLiteral(","));
    EXPECT_EQ(counter->text(), QStringLiteral("7")) << "the comma is greyed for a whole number";
    QTest::mouseClick(panel->findChild<ui::TouchButton*>("btn_ocultar_teclado"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ParametersFormTest, PrintersFoldersSwitchesAndDevicesFromTheirButtons) {
    std::vector<std::pair<int, QString>> asked;
    QString answer = QStringLiteral("Star Cocina");
    // Each call records the chooser mode and task, then returns `answer`, read at call time, so
    // clearing it below makes later calls choose nothing.
    services.choosePrinter = [&](QWidget*, int mode, const QString& task) {
        asked.emplace_back(mode, task);
        return answer;
    };
    const std::string server = folder.file("servidor");
    fs::create_directories(server + "/Datos");
    // The copied control file makes the chosen folder pass the network folder check.
    fs::copy_file(ws.state_.data_folder + "/control.dbf", server + "/Datos/control.dbf");
    services.chooseFolder = [&](QWidget*, const QString& title, const QString&) -> std::optional<QString> {
        EXPECT_EQ(title, QStringLiteral("Localización de la Carpeta Remota"));
        return QString::fromStdString(server);
    };
    // form is declared after the locals the choosers capture by reference, so it is destroyed
    // before them.
    auto form = openForm();
    form->pages()->setCurrentIndex(6);
    const auto click = [&](const char* objectName) {
        auto* b = form->findChild<ui::TouchButton*>(objectName);
        ASSERT_NE(b, nullptr) << objectName;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    click("btn_sel_cocina");
    EXPECT_EQ(control<QLineEdit>(*form, "pre_cocina")->text(), QStringLiteral("Star Cocina"));
    answer.clear();
    click("btn_sel_facturas");
    click("btn_sel_ticket");
    click("btn_sel_barra");
    // The buttons use modes 1 for kitchen and invoices, 0 for tickets and 2 for the bar, the same
    // modes whose picker titles are checked in the next test.
    EXPECT_EQ(asked, (std::vector<std::pair<int, QString>>{{1, "Cocina"}, {1, "Facturas"}, {0, "Tickets"}, {2, "Barra"}}));
    EXPECT_EQ(control<QLineEdit>(*form, "pre_cocina")->text(), QStringLiteral("Star Cocina")) << "nothing chosen: unchanged";
    click("btn_eli_cocina");
    EXPECT_EQ(control<QLineEdit>(*form, "pre_cocina")->text(), QString());

    auto* port = control<QComboBox>(*form, "imp_port");
    auto* device = form->findChild<QLineEdit*>("dev_imp_port");
    // With port "Nada" the device box is disabled.
    EXPECT_FALSE(device->isEnabled()) << "\"Nada\" has no device";
    port->setCurrentIndex(port->findText(QStringLiteral("LPT1")));
    // After emitting LPT1 the box opens with the default device /dev/lp0.
    emit port->activated(port->currentIndex());
    EXPECT_TRUE(device->isEnabled());
    EXPECT_EQ(device->text(), QStringLiteral("/dev/lp0"));
    device->setFocus();
    device->selectAll();
    // The model takes the typed device at once, without the box being left.
    QTest::keyClicks(device, "/dev/usb/lp0");
    EXPECT_EQ(form->model().roleDevice("imp_port"), "/dev/usb/lp0");

    form->pages()->setCurrentIndex(7);
    click("btn_carpeta");
    // The chosen folder is shown with its trailing separator added.
    EXPECT_EQ(control<QLineEdit>(*form, "Edit1")->text().toStdString(), server + "/");
    // Switching back to local mode before accepting keeps this acceptance from moving the data to
    // the server folder.
    click("btn_sin_red");
    EXPECT_EQ(control<QLineEdit>(*form, "Edit1")->text(), QStringLiteral("FUNCIONAMIENTO SIN RED"));

    form->pages()->setCurrentIndex(0);
    auto* help = form->findChild<ui::TouchButton*>("btn_ayuda");
    EXPECT_EQ(help->text(), QStringLiteral("Activada"));
    accessibleAction(help);
    EXPECT_EQ(help->text(), QStringLiteral("Desactivada"));
    // The help switch writes the INI at once, before any accept.
    EXPECT_EQ(iniValue("Ayudas", "Activar Ayuda"), "No");

    QTest::mouseClick(form->findChild<ui::TouchButton*>("Btn_aceptar"), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(PortDevice(IniFile(ini()), "LPT1"), "/dev/usb/lp0");
    // The cleared kitchen printer is stored as an empty value.
    EXPECT_EQ(iniValue("Impresora", "Cocina"), "");
}

TEST_F(ParametersFormTest, ThePrinterPickerListsTheSystemsPrinters) {
    struct Case {
        int mode;
        const char* title;
    } titles[] = {{0, "Seleccion Impresora Tickets"}, {1, "Seleccion Impresora Facturas"}, {2, "Selección de Impresora"}};
    for (const Case& c : titles) {
        // The list holds "Cocina" twice; chosenIndex tells the copies apart where chosenName
        // cannot.
        TF_Printers picker({"Barra", "Cocina", "Cocina"});
        // The mode is set before show, and the title checked after show follows it: 0 tickets, 1
        // invoices, 2 the general title.
        picker.mode = c.mode;
        picker.show();
        EXPECT_EQ(picker.windowTitle().toStdString(), c.title);
        EXPECT_EQ(picker.list()->count(), 3);
        EXPECT_EQ(picker.list()->currentIndex(), 0) << "the first printer is preselected";
        picker.list()->setCurrentIndex(2);
        QTest::mouseClick(picker.findChild<ui::TouchButton*>("btn_aceptar"), Qt::LeftButton);
        EXPECT_EQ(picker.chosenName, QStringLiteral("Cocina"));
        EXPECT_EQ(picker.chosenIndex, 2);
    }
    // With no printers the list is empty and the label explains why; accepting then returns an
    // empty name.
    TF_Printers none({});
    none.show();
    EXPECT_EQ(none.list()->count(), 0);
    EXPECT_THAT(none.findChild<QLabel*>("lb_explicacion")->text().toStdString(),
                ::testing::HasSubstr("No hay ninguna impresora instalada"));
    QTest::mouseClick(none.findChild<ui::TouchButton*>("btn_aceptar"), Qt::LeftButton);
    EXPECT_EQ(none.chosenName, QString());
    TF_Printers cancelled({"Barra"});
    cancelled.show();
    // Cancelling clears the name and sets the index to -1.
    QTest::mouseClick(cancelled.findChild<ui::TouchButton*>("btn_cancelar"), Qt::LeftButton);
    EXPECT_EQ(cancelled.chosenName, QString());
    EXPECT_EQ(cancelled.chosenIndex, -1);
}

TEST_F(ParametersFormTest, PrintingSwitchesShowTheirStateAndWriteOnLeaving) {
    ws.state_.ticket_port = "LPT1";
    // A kitchen port of "Nada" makes its line read as undefined, in red, with its button disabled.
    ws.state_.kitchen_port = "Nada";
    ws.state_.bar_port = "COM1";
    ws.state_.auto_ticket = "S";
    ws.state_.auto_kitchen = "N";
    ws.state_.auto_bar = "N";
    TF_Pimpre form(ws, messages);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configuración automática de Impresion de Tickets"));
    EXPECT_EQ(form.statusLine(0)->text(), QStringLiteral("Impresión de Ticket ACTIVADA"));
    EXPECT_EQ(form.statusLine(1)->text(), QStringLiteral("Impresora de Ticket COCINA sin DEFINIR"));
    EXPECT_THAT(form.statusLine(1)->styleSheet().toStdString(), ::testing::HasSubstr("#c81e1e"));
    EXPECT_FALSE(form.printerButton(1)->isEnabled()) << "the \"Cocina\" button cannot be touched";
    // Texts are compared exactly as the form shows them.
    EXPECT_EQ(form.statusLine(2)->text(), QStringLiteral("Impresión de Ticket BARRA DEACTIVADA"));

    QTest::mouseClick(form.printerButton(0), Qt::LeftButton);
    EXPECT_EQ(form.statusLine(0)->text(), QStringLiteral("Impresión de Ticket DESACTIVADA"));
    accessibleAction(form.printerButton(0));
    EXPECT_EQ(form.statusLine(0)->text(), QStringLiteral("Impresión de Ticket ACTIVADA"));
    QTest::mouseClick(form.printerButton(2), Qt::LeftButton);
    EXPECT_EQ(form.statusLine(2)->text(), QStringLiteral("Impresión de Ticket BARRA ACTIVADA"));
    // The form writes when it is left, so even Cancel stores all three switches; the undefined
    // kitchen printer goes in as "S".
    QTest::mouseClick(form.findChild<ui::TouchButton*>("btn_cancelar"), Qt::LeftButton);
    EXPECT_EQ(iniValue("Opciones", "Imp_ Automatica"), "S");
    EXPECT_EQ(iniValue("Opciones", "Imp_ Automaticac"), "S") << "an undefined printer is written as S";
    EXPECT_EQ(iniValue("Opciones", "Imp_ Automaticab"), "S");
    EXPECT_EQ(ws.state_.auto_bar, "S");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ParametersFormTest, PrintingSwitchesOnAReadOnlySettingsFileHoldForThisRun) {
    korban::testing::writeAll(ini(), "[Opciones]\nImp_ Automatica=S\n");
    fs::permissions(ini(), fs::perms::owner_read);
    ws.state_.ticket_port = "LPT1";
    ws.state_.auto_ticket = "S";
    TF_Pimpre form(ws, messages);
    form.show();
    QTest::mouseClick(form.printerButton(0), Qt::LeftButton);
    // Escape leaves the form, which tries to write the setting.
    QTest::keyClick(&form, Qt::Key_Escape);
    // The switched-off value still holds in the state for this run, while the read-only INI keeps
    // "S" and one message says why.
    EXPECT_EQ(ws.state_.auto_ticket, "N");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_THAT(messages.last().text.toStdString(), ::testing::HasSubstr("el fichero es de solo lectura"));
    EXPECT_EQ(iniValue("Opciones", "Imp_ Automatica"), "S");
}

// The main menu: its group buttons answer assistive technology as a touch, and "Parametros"
// opens the editor through the exclusive test, also by itself on the first start of a year.
class MenuParametersTest : public ParametersFormTest {
protected:
    // armEditor runs before startUp because startUp may open the editor modally by itself and only
    // return once the timer has accepted it.
    std::unique_ptr<TfMenu> startMenu(const std::function<void(TFConta&)>& inEditor = {}) {
        auto menu = std::make_unique<TfMenu>(ShellSetup{folder.folder(), {}, "test", "0.1.0.0"}, clock, messages,
                                             menuTables.get(), 0);
        // The menu's model reports to menuView, the same view menuTables was built with in SetUp.
        menuView.attach(&menu->model());
        editorAction = inEditor;
        armEditor();
        menu->startUp();
        return menu;
    }
    // Acts in the editor when it shows modally, then accepts it.
    void armEditor() {
        // Polls every 50 ms for a modal TFConta and gives up after 100 tries. The timers only fire
        // while an event loop runs, such as the editor's modal one. Once an editor is found it
        // does not re-arm, so each armEditor handles a single editor.
        QTimer::singleShot(50, [this] {
            auto* editor = qobject_cast<TFConta*>(QApplication::activeModalWidget());
            if (!editor) {
                if (++waits < 100) armEditor();
                return;
            }
            ++editorsShown;
            if (editorAction) editorAction(*editor);
            // Pressing accept ends the modal run, so the code that opened the editor carries on.
            QTest::mouseClick(editor->findChild<ui::TouchButton*>("Btn_aceptar"), Qt::LeftButton);
        });
    }
    void SetUp() override {
        ParametersFormTest::SetUp();
        // menuTables is built after the base SetUp and reset in TearDown before the base TearDown,
        // so its tables are closed before the base fixture's cleanup runs.
        menuTables = std::make_unique<data::TDM_TABLAS>(menuView);
    }
    void TearDown() override {
        menuTables.reset();
        ParametersFormTest::TearDown();
    }

    // The clock stands in 2026, the year of the record the fixture provides.
    FixedClock clock{store::Date::fromYmd(2026, 3, 14)};
    DataStateView menuView;
    std::unique_ptr<data::TDM_TABLAS> menuTables;
    std::function<void(TFConta&)> editorAction;
    int editorsShown = 0;
    // Counts the polls spent waiting for an editor, across all arming in one test.
    int waits = 0;
};

TEST_F(MenuParametersTest, GroupButtonsAnswerTheirAccessibleActionAsATouch) {
    auto menu = startMenu();
    // Each accessible action must select the group and mark its button checked, both on the button
    // and in what it reports to assistive technology.
    for (int group : {3, 9, 1}) {
        accessibleAction(menu->groupButton(group));
        EXPECT_EQ(menu->model().menu().group, group);
        EXPECT_TRUE(menu->groupButton(group)->isChecked());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu->groupButton(group));
        EXPECT_TRUE(a->state().checked);
    }
    menu->model().chooseGroup(8);
    // The accessible action opens the editor just as a touch does, which the armed timer then
    // accepts.
    accessibleAction(menu->subButton(1));   // "Parametros"
    EXPECT_EQ(editorsShown, 1);
}

TEST_F(MenuParametersTest, ParametrosOpensTheEditorAndTheMenuTakesWhatItStored) {
    auto menu = startMenu([](TFConta& editor) {
        editor.model().setValue("Mesas3", "15");
        editor.model().setValue("pre_barra", "Impresora B");
        editor.model().setValue("EMPRESA", "BAR NUEVO");
    });
    messages.clear();
    menu->model().chooseGroup(8);
    // The click returns once the editor has been accepted; the menu state checked next is what the
    // menu took from the editor.
    QTest::mouseClick(menu->subButton(1), Qt::LeftButton);
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(menu->model().state().zone_tables[2], "15");
    EXPECT_EQ(menu->model().state().bar_printer, "Impresora B");
    EXPECT_EQ(menu->model().status().lb_empresa, "BAR NUEVO");
    EXPECT_FALSE(menu->model().timerEnabled()) << "the housekeeping tick stays stopped";
    // Once the editor closes, the menu's own handles on both tables must no longer be exclusive.
    EXPECT_FALSE(menuTables->TB_CONTROL.Exclusive());
    EXPECT_FALSE(menuTables->TB_CMESAS1.Exclusive());
}

TEST_F(MenuParametersTest, TheFirstStartOfANewYearOpensTheEditorByItself) {
    // Last year's record only: this year's is copied from it and the editor opens.
    {
        // The store and its scope live only in this block, which ends before the menu starts.
        app::DbfControlRecordStore store(ws.state_.data_folder);
        app::ControlRecordScope scope(store);
        ControlRecord previous = *store.find(2026);
        previous["REFERENCIA"] = "2025";
        previous["N_CREDITO"] = "4711";
        store.append(previous);
    }
    // Moving the clock to January 2027 and creating its folder makes this start the first of a new
    // year.
    clock = FixedClock{store::Date::fromYmd(2027, 1, 2)};
    fs::create_directories(ws.state_.data_folder + "/2027");
    auto menu = startMenu([](TFConta& editor) {
        EXPECT_EQ(editor.model().value("EMPRESA"), "BAR LA PLAZA");
        // The company is copied from the earlier record, but document counters start again at 0.
        EXPECT_EQ(editor.model().value("N_CREDITO"), "0") << "document numbers start again";
        editor.model().setValue("Mesas1", "24");
    });
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(menu->model().state().work_year, 2027);
    EXPECT_EQ(menu->model().state().zone_tables[0], "24");
    // The store is opened again after the menu to read the 2027 record the editor wrote.
    app::DbfControlRecordStore store(ws.state_.data_folder);
    app::ControlRecordScope scope(store);
    const auto record = store.find(2027);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->at("MESAS1"), "24");
    EXPECT_EQ(record->at("EMPRESA"), "BAR LA PLAZA");
    // Zone 1's list of 20 tables stays, while the 2027 zone file is created.
    EXPECT_EQ(tableList(1).size(), 20u) << "2026's tables stay";
    EXPECT_TRUE(fs::exists(ws.state_.data_folder + "/2027/datos_ms1.dbf"));
}

}  // namespace
