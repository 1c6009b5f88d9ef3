// The six maintenance forms over the sample bar, driven as a user drives them: their texts and
// messages exactly, the gauges, the drive list ("D" writes COPIA.ZIP at the volume's root, a
// second copy replaces the first), the daily copies listed by date, restores asked for and
// refused, copies deleted, "Error de Bloqueo" while another workstation holds a table, the
// handles closed and shared however a form is left, and the menu's six entries opening them.
#include "app/daily_copy.h"
#include "app/form_launcher.h"
#include "maintenance/copy_forms.h"
#include "maintenance/maintenance_texts.h"
#include "maintenance/register_maintenance.h"
#include "maintenance/tf_cierre.h"
#include "maintenance/tf_sort.h"
#include "maintenance_fixture.h"
#include "ui/touch_button.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

using namespace korban;
using namespace korban::maintenance;
using korban::testing::CheckAllTables;
using korban::testing::readAll;
using korban::testing::run;
using korban::testing::Snapshot;
using korban::testing::TableHolder;
using korban::testing::writeAll;
using ui::MessageAnswer;

namespace fs = std::filesystem;

namespace {

// QApplication keeps references to argc and argv, so they live at namespace scope for the whole
// process.
int argc = 1;
char name[] = "maintenance_forms_test";
char* argv[] = {name, nullptr};
// Creates one QApplication on the first call and never destroys it, so every test in the process
// shares it.
QApplication& qtApp() {
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Gives the forms the fixture's shell state by reference; stateChanged does nothing, so any change
// a form makes shows up only in shell itself.
class TestWorkstation : public app::Workstation {
public:
    explicit TestWorkstation(app::WorkstationState& state) : state_(state) {}
    const app::WorkstationState& state() const override { return state_; }
    app::WorkstationState& editState() override { return state_; }
    void stateChanged() override {}

private:
    // Refers to the fixture's state, which must outlive this object.
    app::WorkstationState& state_;
};

// The text of each row of a list widget, in display order.
QStringList listed(QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

}  // namespace

class FormsTest : public korban::testing::MaintenanceTest {
protected:
    // The QApplication must exist before the base SetUp and before any widget is built; seed()
    // then writes the sample bar's data with four days of six tickets.
    void SetUp() override {
        qtApp();
        MaintenanceTest::SetUp();
        seed();
    }
    // Each message as "title / text"; the recorder is cleared, so every call returns only what was
    // shown since the previous one.
    QStringList shown() {
        QStringList out;
        for (const ui::Message& m : messages.shown()) out << m.title + " / " + m.text;
        messages.clear();
        return out;
    }
    // Every sort handle must be closed and no longer exclusive, however the form was left.
    void expectSortHandlesClosed() {
        for (const char* h : kSortHandles) {
            EXPECT_FALSE(tables->Handle(h).Active()) << h;
            EXPECT_FALSE(tables->Handle(h).Exclusive()) << h;
        }
    }
    // Copy services with a fixed list of volumes and a fixed current time, so the drive list does
    // not depend on the machine running the test.
    CopyServices services(std::vector<Volume> volumes = {}) {
        CopyServices s;
        s.volumes = [volumes] { return volumes; };
        s.now = [] { return std::time_t(1773492310); };
        return s;
    }
    // Built from shell, a base-class member already constructed when this member is initialised.
    TestWorkstation workstation{shell};
};

TEST_F(FormsTest, SortRunsToTwentySevenAndCloses) {
    Tf_sort form(*tables, workstation, probe, messages);
    // A zero pause between steps lets the whole run finish inside the key press.
    form.setStepPause(0);
    form.show();
    EXPECT_EQ(form.windowTitle(), "  Ordenación y Pack");
    // 27 steps in all; on success the gauge ends on the last one.
    EXPECT_EQ(form.gauge()->maximum(), 27);
    EXPECT_EQ(form.findChild<QLabel*>("lb_proceso")->text(), "Proceso General");
    // Return runs the sort, as the main button does; on success the form closes itself with no
    // message.
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.gauge()->value(), 27);
    EXPECT_EQ(form.runResult().outcome, SortOutcome::Done);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(form.isVisible());
    // Accepted is the result here, and the cancel test shows it is also the result when leaving
    // without running.
    EXPECT_EQ(form.QDialog::result(), QDialog::Accepted);
    expectSortHandlesClosed();
    // Every table in the data folder still passes the table check after the sort.
    EXPECT_EQ(CheckAllTables(dataPath()), "");
}

TEST_F(FormsTest, SortStopsWithErrorDeBloqueoAtTheHeldTable) {
    // A child process holds the articles file open, as another workstation would.
    TableHolder other(tables->FileOf(tables->TB_ARTICULOS).string());
    ASSERT_TRUE(other.held());
    Tf_sort form(*tables, workstation, probe, messages);
    form.setStepPause(0);
    form.show();
    form.mainButton()->click();
    // The run stops with the gauge at 6 of 27, one message is shown and the form closes.
    EXPECT_EQ(form.gauge()->value(), 6);
    EXPECT_EQ(shown(), QStringList{"Error de Bloqueo / Los ficheros no se pueden abrir en modo excluivo.\n"
                                   "Algun usuario esta trabajando con la aplicacion "});
    EXPECT_FALSE(form.isVisible());
    // Even after the failed run no sort handle is left open or exclusive.
    expectSortHandlesClosed();
}

TEST_F(FormsTest, SortCancelAndEscapeChangeNothing) {
    // A byte snapshot of the data folder before both runs, compared at the end.
    const auto before = Snapshot(dataPath());
    for (bool escape : {false, true}) {
        // The cash table is made exclusive before each form; leaving the form must reset that too.
        tables->TB_CAJA.SetExclusive(true);   // as a caller might have left it
        Tf_sort form(*tables, workstation, probe, messages);
        form.show();
        // Escape and the exit button both leave without sorting.
        if (escape) QTest::keyClick(&form, Qt::Key_Escape);
        else form.exitButton()->click();
        EXPECT_FALSE(form.isVisible());
        // Leaving without running still gives Accepted.
        EXPECT_EQ(form.QDialog::result(), QDialog::Accepted);
        expectSortHandlesClosed();
    }
    EXPECT_EQ(Snapshot(dataPath()), before);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(FormsTest, YearCloseRunsAtOnceAndRefusesWhileTheArticlesAreHeld) {
    {
        // While the holder lives the year close is refused; the block's end removes the holder
        // before the real run.
        TableHolder other(tables->FileOf(tables->TB_ARTICULOS).string());
        ASSERT_TRUE(other.held());
        TF_Cierre form(*tables, workstation, probe, messages);
        form.show();
        EXPECT_EQ(form.windowTitle(), " Cierre del Ejercicio Actual");
        EXPECT_EQ(form.gauge()->objectName(), "grealizado");
        // Return starts the close at once; with the articles held it shows its own wording of the
        // lock message and closes.
        QTest::keyClick(&form, Qt::Key_Return);
        EXPECT_EQ(shown(), QStringList{"Error de Bloqueo / Los ficheros no se pueden abrir en modo excluivo.\n"
                                       "Algún usuario esta trabajando con la aplicacion."});
        EXPECT_FALSE(form.isVisible());
        // After the refusal the articles handle is neither open nor exclusive.
        EXPECT_FALSE(tables->TB_ARTICULOS.Active());
        EXPECT_FALSE(tables->TB_ARTICULOS.Exclusive());
    }
    TF_Cierre form(*tables, workstation, probe, messages);
    form.show();
    // With no holder the close runs to its end.
    form.mainButton()->click();
    EXPECT_EQ(form.runResult().outcome, CloseOutcome::Done);
    EXPECT_GT(form.runResult().posted, 0);
    // The gauge ends on the count of records posted, which is more than zero.
    EXPECT_EQ(form.gauge()->value(), form.runResult().posted);
    EXPECT_TRUE(shown().isEmpty()) << "no message on success";
    // The articles and families tables are both closed afterwards.
    EXPECT_FALSE(tables->TB_ARTICULOS.Active());
    EXPECT_FALSE(tables->TB_FAMILIAS.Active());

    const auto before = Snapshot(dataPath());
    TF_Cierre leave(*tables, workstation, probe, messages);
    leave.show();
    // Escape leaves without closing the year, and no file in the data folder changes.
    QTest::keyClick(&leave, Qt::Key_Escape);
    EXPECT_FALSE(leave.isVisible());
    EXPECT_EQ(Snapshot(dataPath()), before);
}

TEST_F(FormsTest, SecurityCopyGoesToTheCopyFolderOrTheVolumeRoot) {
    const fs::path usb = folder.path() / "media" / "USBKEY";
    fs::create_directories(usb);
    // One removable volume is offered besides the program's copy folder.
    Tib_zip form(workstation, messages, services({{usb.string(), "USBKEY", "vfat", true}}));
    form.show();
    EXPECT_EQ(form.windowTitle(), "Realización de la Copia de Seguridad");
    // The copy folder is listed first as C: and the volume second as D:, each with its label and
    // path.
    EXPECT_EQ(listed(form.driveList()),
              (QStringList{QString::fromStdString("C: [COPIA]  " + shell.copyFolder()),
                           QString::fromStdString("D: [USBKEY]  " + usb.string())}));
    // Row 0, the copy folder, is chosen when the form opens, and the note says so.
    EXPECT_EQ(form.driveList()->currentRow(), 0);
    EXPECT_EQ(form.note()->text(), "*  La copia la realiza en la carpeta COPIA del programa");

    // Drive C, twice: the second copy replaces the first.
    form.mainButton()->click();
    // The first copy goes through the button and the second through Return after adding this file,
    // so the two archives can be told apart.
    writeAll(dataPath("2026/segunda.txt").string(), "second copy");
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(shown(), (QStringList{"Operación Completa. / Proceso de Copia de Seguridad Finalizado.",
                                    "Operación Completa. / Proceso de Copia de Seguridad Finalizado."}));
    EXPECT_EQ(form.statusLine()->text(), " Copia de Seguridad REALIZADA.");
    EXPECT_EQ(form.gauge()->value(), 100);
    // After success the button stays enabled for another copy.
    EXPECT_TRUE(form.mainButton()->isEnabled());
    const std::string onC = (fs::path(shell.copyFolder()) / "COPIA.ZIP").string();
    int status = -1;
    // The new file reads back from COPIA.ZIP with the copy password, so the second copy replaced
    // the first.
    EXPECT_EQ(run("unzip -p -P zbt4710 '" + onC + "' 2026/segunda.txt", &status), "second copy");
    // The first entry in the copy folder is the archive itself.
    EXPECT_EQ(fs::directory_iterator(shell.copyFolder())->path().filename(), "COPIA.ZIP") << "one archive";

    // Drive D: COPIA.ZIP at its root, read back whole by unzip.
    ASSERT_TRUE(form.chooseDrive("D"));
    // On drive D the note names the volume instead of the copy folder.
    EXPECT_EQ(form.note()->text(), QString::fromStdString("*  La copia la realiza en D: [USBKEY]  " + usb.string()));
    form.mainButton()->click();
    // The archive goes straight to the volume's root, with no COPIA folder made there.
    EXPECT_TRUE(fs::exists(usb / "COPIA.ZIP"));
    EXPECT_FALSE(fs::exists(usb / "COPIA"));
    const fs::path out = folder.path() / "leido";
    run("unzip -q -P zbt4710 '" + (usb / "COPIA.ZIP").string() + "' -d '" + out.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    // Unpacked whole, the archive matches the data folder file for file and byte for byte.
    EXPECT_EQ(Snapshot(out), Snapshot(dataPath()));
}

TEST_F(FormsTest, SecurityCopyThatCannotBeWrittenSaysSoAndKeepsTheButtonOff) {
    const fs::path gone = folder.path() / "desconectado";
    Tib_zip form(workstation, messages, services({{gone.string(), "USB", "vfat", true}}));
    form.show();
    // The volume's folder does not exist when the form opens; it is made afterwards and left
    // read-only for its owner.
    fs::create_directories(gone);
    fs::permissions(gone, fs::perms::owner_read | fs::perms::owner_exec);
    form.chooseDrive("D");
    // Choosing D and pressing the button tries to write into the read-only folder.
    form.mainButton()->click();
    // Write permission is given back so the temporary folder can be removed.
    fs::permissions(gone, fs::perms::owner_all);
    // File permissions do not stop root, so the checks are skipped when the archive got written
    // anyway.
    if (getuid() == 0 && fs::exists(gone / "COPIA.ZIP")) GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.last().text.startsWith("No se ha podido hacer la copia de seguridad en"));
    EXPECT_EQ(form.statusLine()->text(), " Error en la Copia de Seguridad.");
    // After a failed copy the button stays disabled.
    EXPECT_FALSE(form.mainButton()->isEnabled());
}

TEST_F(FormsTest, SecurityRestoreAsksAndRestoresFromTheChosenDrive) {
    const std::string copy = (fs::path(shell.copyFolder()) / "COPIA.ZIP").string();
    // A copy of the current data goes to the program's copy folder, then one file is changed after
    // it.
    ASSERT_TRUE(app::ZipFolder(shell.data_folder, copy, "zbt4710"));
    const auto copied = Snapshot(dataPath());
    writeAll(dataPath("datos_f.dbf").string(), "changed after the copy");
    const auto changed = Snapshot(dataPath());
    const QString question =
        "¡ AVISO - Restauración de copia de Seguridad ! : Este proceso nos borra los archivos de datos\n"
        "actuales y  nos  recupera la última copia de seguridad que tengamos realizada.\n"
        "¿Esta seguro de seguir adelante?";
    {
        Tib_unzip form(workstation, messages, services());
        form.show();
        EXPECT_EQ(form.note()->text(), "*  La copia la restaura de la carpeta COPIA del programa");
        // The first question is answered No.
        messages.scriptAnswer(MessageAnswer::No);
        form.mainButton()->click();
        EXPECT_EQ(shown(), QStringList{"Recuperación de la Copia de Seguridad / " + question});
        EXPECT_FALSE(form.isVisible()) << "No closes the form";
        // Answering No leaves the changed file in place.
        EXPECT_EQ(Snapshot(dataPath()), changed);
    }
    Tib_unzip form(workstation, messages, services());
    form.show();
    // Return starts the restore; the question takes the recorder's unscripted answer, which lets
    // the restore go ahead, since two messages follow and the data returns to the copy.
    QTest::keyClick(&form, Qt::Key_Return);
    const QStringList texts = shown();
    ASSERT_EQ(texts.size(), 2);
    // The data replaced by the restore is kept under a name beginning Antes de restaurar.
    EXPECT_TRUE(texts[1].startsWith("Operación Completa. / Proceso de Restauración Finalizado.\n\n"
                                    "Los datos de antes se han guardado en «Antes de restaurar "))
        << texts[1].toStdString();
    EXPECT_EQ(form.statusLine()->text(), " Copia de Seguridad RESTAURADA.");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.restoreResult().outcome, RestoreOutcome::Restored);
    // The data folder matches the copy again and all its tables pass the check.
    EXPECT_EQ(Snapshot(dataPath()), copied);
    EXPECT_EQ(CheckAllTables(dataPath()), "");

    // No COPIA.ZIP on the chosen drive: the error, and nothing changes.
    const fs::path empty = folder.path() / "vacio";
    fs::create_directories(empty);
    // A volume with no COPIA.ZIP: the question is asked, then the error follows and the data stays
    // as restored.
    Tib_unzip missing(workstation, messages, services({{empty.string(), "VACIO", "ext4", true}}));
    missing.show();
    missing.chooseDrive("D");
    EXPECT_EQ(missing.note()->text(), QString::fromStdString("*  La copia la restaura de D: [VACIO]  " + empty.string()));
    missing.mainButton()->click();
    const QStringList error = shown();
    ASSERT_EQ(error.size(), 2);
    EXPECT_TRUE(error[1].startsWith("Recuperación de la Copia de Seguridad / Se han detectado errores en el Proceso "
                                    "de Restauración.\n\nNo se encuentra el archivo de copia "))
        << error[1].toStdString();
    // The error ends by saying the current data is unchanged.
    EXPECT_TRUE(error[1].endsWith("Los datos actuales no se han modificado."));
    EXPECT_EQ(missing.statusLine()->text(), " Error en el proceso de RESTAURACION.");
    EXPECT_EQ(Snapshot(dataPath()), copied);
}

TEST_F(FormsTest, DailyCopiesAreListedByDateAndTheChosenOneRestores) {
    const fs::path diaria = shell.dailyCopyFolder();
    // The daily copy of 9 November 2026 is named 2026-11-9.zip, with no zero padding, as the list
    // below shows.
    ASSERT_TRUE(app::MakeDailyCopy(shell.data_folder, diaria.string(), store::Date::fromYmd(2026, 11, 9), "zbt4710"));
    // Beside it: a dated zip holding only text, an upper-case extension, a saved pre-restore copy,
    // an undated zip and a text file.
    for (const char* other : {"2026-11-10.zip", "2026-3-1.ZIP", "Antes de restaurar 2026-11-11 09.15.00.zip",
                              "otra copia.zip", "notas.txt"})
        writeAll((diaria / other).string(), "x");
    const auto copied = Snapshot(dataPath());
    writeAll(dataPath("datos_f.dbf").string(), "changed after the copy");

    TF_RCOPIA form(workstation, messages, services());
    form.show();
    EXPECT_EQ(form.windowTitle(), "Recuperación de Datos (Copias Internas)");
    EXPECT_EQ(form.findChild<QLabel*>("lb_titulo")->text(), "RECUPERACIÓN DE COPIAS");
    // Dated copies come newest first by date, so 2026-11-10 precedes 2026-11-9 although it sorts
    // lower as text; each carries its weekday and date, the pre-restore copy its date and time,
    // the undated zip comes last with no caption and notas.txt is left out.
    EXPECT_EQ(listed(form.copyList()),
              (QStringList{"2026-11-10.zip   martes, 10 de noviembre de 2026", "2026-11-9.zip   lunes, 9 de noviembre de 2026",
                           "2026-3-1.ZIP   domingo, 1 de marzo de 2026",
                           "Antes de restaurar 2026-11-11 09.15.00.zip   (datos anteriores a la restauración del "
                           "11/11/2026 a las 09:15)",
                           "otra copia.zip"}));
    // With no copy chosen the button does nothing.
    form.mainButton()->click();
    EXPECT_TRUE(shown().isEmpty()) << "nothing chosen, nothing asked";
    // Touching a row chooses that copy and shows its full path.
    ASSERT_TRUE(form.touchCopy("2026-11-9.zip"));
    EXPECT_EQ(form.findChild<QLabel*>("lb_fichero")->text(), QString::fromStdString((diaria / "2026-11-9.zip").string()));
    messages.scriptAnswer(MessageAnswer::No);
    // Answering No keeps this form open, unlike the security restore.
    form.mainButton()->click();
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(form.isVisible()) << "No does nothing";

    // No answer is scripted this time, so the restore goes ahead: the warning, then two
    // confirmations.
    form.mainButton()->click();
    const QStringList texts = shown();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "Recuperación de Datos (Copias Internas) / ¡AVISO - Restauración de copia de Seguridad! :\n"
                        " Este proceso  nos  rescupera  los  datos que\n"
                        " teniamos  en  la fecha seleccionada. Toda la\n"
                        " información posterior a esa fecha se perdera\n"
                        " de forma definitiva.\n"
                        " ¿Esta seguro de seguir adelante?");
    EXPECT_EQ(texts[1], "Recuperación de Datos (Copias Internas) / Copia Restaurada :\n"
                        "Acabamos de restaurar los datos a partir de la fecha seleccionada.");
    EXPECT_TRUE(texts[2].startsWith("Copia Restaurada. / Acabamos de restaurar los datos a partir de\n"
                                    "la fecha seleccionada.\n\nLos datos de antes se han guardado como «Antes de "
                                    "restaurar "));
    EXPECT_FALSE(form.isVisible());
    // The data folder matches the one the daily copy was made from.
    EXPECT_EQ(Snapshot(dataPath()), copied);

    // A copy that cannot be read: the error message, and nothing changes.
    TF_RCOPIA bad(workstation, messages, services());
    bad.show();
    // This file holds plain text, not an archive, so restoring from it fails after the question.
    bad.touchCopy("2026-11-10.zip");
    bad.mainButton()->click();
    const QStringList error = shown();
    ASSERT_EQ(error.size(), 2);
    EXPECT_TRUE(error[1].startsWith("Recuperación de Datos (Copias Internas) / Error de Proceso :\n"
                                    "No se ha podido restaurar la copia de seguridad seleccionada.\n\n"));
    // The data folder is still the one restored above.
    EXPECT_EQ(Snapshot(dataPath()), copied);
}

TEST_F(FormsTest, RestoreRefusedWhileAnotherWorkstationHasATableOpen) {
    tables->TB_MESAS1.Open();   // the zone's open tables file is made on its first opening
    tables->TB_MESAS1.Close();
    const fs::path diaria = shell.dailyCopyFolder();
    ASSERT_TRUE(app::MakeDailyCopy(shell.data_folder, diaria.string(), store::Date::fromYmd(2026, 3, 13), "zbt4710"));
    const auto before = Snapshot(dataPath());
    // A child process holds the zone's open tables file in the year folder.
    TableHolder terminal((dataPath() / "2026" / "DATOS_M1.dbf").string());
    ASSERT_TRUE(terminal.held());
    TF_RCOPIA form(workstation, messages, services());
    form.show();
    form.touchCopy("2026-3-13.zip");
    // After the question the restore is refused with the lock message, the second of two messages.
    form.mainButton()->click();
    const QStringList texts = shown();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1], "Error de Bloqueo / Los ficheros no se pueden abrir en modo excluivo.\n"
                        "Algun usuario esta trabajando con la aplicacion ");
    // Nothing in the data folder changes.
    EXPECT_EQ(Snapshot(dataPath()), before);
}

TEST_F(FormsTest, MarkedDailyCopiesAreDeleted) {
    const fs::path diaria = shell.dailyCopyFolder();
    // Three dated copy files, each holding one character.
    for (const char* f : {"2026-3-1.zip", "2026-3-2.zip", "2026-3-3.zip"}) writeAll((diaria / f).string(), "x");
    TF_BCOPIA form(workstation, messages);
    form.show();
    EXPECT_EQ(form.findChild<QLabel*>("lb_titulo")->text(), "BORRADO DE COPIAS");
    // Touching rows marks them: 1 and 3 stay marked, while 2 is touched twice.
    ASSERT_TRUE(form.touchCopy("2026-3-1.zip"));
    ASSERT_TRUE(form.touchCopy("2026-3-3.zip"));
    ASSERT_TRUE(form.touchCopy("2026-3-2.zip"));
    ASSERT_TRUE(form.touchCopy("2026-3-2.zip"));   // a second touch unmarks it
    messages.scriptAnswer(MessageAnswer::No);
    // Answering No shows the warning and deletes nothing.
    form.mainButton()->click();
    EXPECT_EQ(shown(), QStringList{"Borrado de Datos (Copias Internas) / ¡AVISO - Proceso irreversible! :\n"
                                   " Este proceso  nos  borra los archivos\n"
                                   " de copias que hemos seleccionado.    \n"
                                   " ¿Esta seguro de seguir adelante?"});
    EXPECT_EQ(fs::directory_iterator(diaria) == fs::directory_iterator(), false);
    EXPECT_TRUE(fs::exists(diaria / "2026-3-1.zip"));
    // With no answer scripted the marked files are deleted and the unmarked 2026-3-2.zip stays.
    form.mainButton()->click();
    EXPECT_EQ(shown().last(), "Copia Borrada. / Acabamos de borrar los fichero seleccionados.");
    EXPECT_FALSE(fs::exists(diaria / "2026-3-1.zip"));
    EXPECT_FALSE(fs::exists(diaria / "2026-3-3.zip"));
    EXPECT_TRUE(fs::exists(diaria / "2026-3-2.zip"));
    // The form closes after deleting.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormsTest, UserVolumesLeaveTheSystemsOwnMountsOut) {
    // Each volume with whether the form should offer it.
    const struct {
        Volume volume;
        bool offered;
    } cases[] = {
        {{"/", "", "ext4", true}, false},
        {{"/boot/efi", "", "vfat", true}, false},
        {{"/proc", "", "proc", true}, false},
        {{"/snap/core/1", "", "squashfs", true}, false},
        {{"/run/user/1000", "", "tmpfs", true}, false},
        {{"/var/lib/docker", "", "ext4", true}, false},
        {{"/run/media/ana/USB", "USB", "vfat", true}, true},
        {{fs::temp_directory_path().string(), "", "ext4", false}, false},
        {{folder.path().string(), "DISCO", "ext4", true}, folder.path().string().rfind("/tmp", 0) != 0},
    };
    // System mounts such as the root, the boot partition, /proc, snap images, per-user runtime
    // folders and container storage are left out; a removable drive under /run/media is offered; a
    // volume whose last field is false is not; the test folder is offered only when it lies
    // outside /tmp.
    for (const auto& c : cases) EXPECT_EQ(IsUserVolume(c.volume), c.offered) << c.volume.root;
    // Every volume this machine reports passes the same filter.
    for (const Volume& v : UserVolumes()) EXPECT_TRUE(IsUserVolume(v)) << v.root;
}

// The menu's six maintenance entries open their forms.
TEST_F(FormsTest, MenuEntriesOpenTheirForms) {
    // A launcher given the test workstation and tables, with the six maintenance forms registered
    // on it.
    app::ShellFormLauncher launcher(nullptr, messages, nullptr);
    launcher.setWorkstation(&workstation);
    launcher.setTables(tables.get());
    RegisterMaintenanceForms(launcher);
    const std::pair<app::FormId, const char*> entries[] = {
        {app::FormId::OrdenarPurgar, "Tf_sort"},      {app::FormId::Seguridad, "Tib_zip"},
        {app::FormId::Restaurar, "Tib_unzip"},        {app::FormId::CierreAnual, "TF_Cierre"},
        {app::FormId::RecuperarDiarias, "TF_RCOPIA"}, {app::FormId::BorrarDiarias, "TF_BCOPIA"}};
    for (const auto& [form, objectName] : entries) {
        QString opened;
        // The timer fires inside the modal dialog's own event loop, since open() blocks until the
        // dialog closes; it records the dialog's object name and presses Escape.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        // open() returns true once the dialog is left.
        EXPECT_TRUE(launcher.open(form)) << objectName;
        EXPECT_EQ(opened, objectName);
    }
    // After all six forms no sort handle is left open and no message was shown.
    expectSortHandlesClosed();
    EXPECT_TRUE(shown().isEmpty());
}

// The menu's own handles (the control record read at start-up, a function's tables left open)
// must not count as another workstation: a restore from the menu closes them first.
TEST_F(FormsTest, RestoreFromTheMenuIsNotStoppedByThisWorkstationsOwnHandles) {
    for (store::TTzDbf* handle : {&tables->TB_CONTROL, &tables->TB_CAJA}) {   // made on the first opening
        handle->Open();
        handle->Close();
    }
    // A copy is taken, then one file is changed after it, as in the restore test.
    ASSERT_TRUE(app::ZipFolder(shell.data_folder, (fs::path(shell.copyFolder()) / "COPIA.ZIP").string(), "zbt4710"));
    const auto copied = Snapshot(dataPath());
    writeAll(dataPath("datos_f.dbf").string(), "changed after the copy");
    app::ShellFormLauncher launcher(nullptr, messages, nullptr);
    launcher.setWorkstation(&workstation);
    launcher.setTables(tables.get());
    RegisterMaintenanceForms(launcher);
    // Both handles are left open, as this workstation would hold them when the entry is chosen.
    tables->TB_CONTROL.Open();
    tables->TB_CAJA.Open();
    // Return on the restore form starts it, and the question takes the recorder's unscripted
    // answer.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) QTest::keyClick(modal, Qt::Key_Return);
    });
    EXPECT_TRUE(launcher.open(app::FormId::Restaurar));
    const QStringList texts = shown();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith("Operación Completa. / Proceso de Restauración Finalizado.")) << texts[1].toStdString();
    EXPECT_TRUE(Snapshot(dataPath()) == copied) << "the copy's files are back";
    // The control table is left closed after the restore.
    EXPECT_FALSE(tables->TB_CONTROL.Active());
}
