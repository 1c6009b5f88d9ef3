// The pattern every file form follows (payment methods, families, articles, clients,
// providers...): a browse state and an edit state over one table handle, the keys F2 new, F3
// delete, F4 edit, F5 accept, F6 cancel, F7 on-screen keyboard, F10 search, F12 print, Esc
// close, the status texts, closing refused while a record is being inserted or edited, and the
// nested mode in which a form opened from another form uses the caller's open table as it is.
//
// MaintenanceModel holds the states, the messages and the table work without a window (tests
// drive it); MaintenanceForm is the window every file form derives from: button bar, record
// panel (the derived form puts its edit boxes in recordPanel()), browse grid with navigation,
// keyboard panel and status bar. A derived form gives its texts, grid columns, search and
// focus rules; everything else is here once.
#pragma once

#include "message_service.h"
#include "record_grid.h"
#include "record_search.h"

#include "store/tzdbf.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;
class QLabel;

namespace korban::ui {

class TouchButton;
class TouchKeyboard;

// The texts a file form shows besides the shared ones.
struct MaintenanceTexts {
    QString emptyTable;                                      // "Tabla de Formas de Pago Vacia."
    QString deleteQuestion;                                  // "Esta seguro de Borrar la Forma de Pago : "
    QString deleteField;                                     // the field named after the question
    QString deleteEmptyTitle = QStringLiteral("No hay registros que borrar.");
    QString listing;                                         // the F12 report's name
    // When set, a record is locked while it is modified and when it is deleted: another
    // workstation's lock refuses the change with these texts, and a deletion that fails is said
    // instead of passing in silence.
    QString lockedTitle;                                     // "Registro Bloqueado."
    QString lockedEdit;                                      // modify refused
    QString lockedDelete;                                    // delete refused
    bool locksRecords() const { return !lockedEdit.isEmpty(); }
};

// The shared texts, exactly as the forms show them.
namespace maintenance {
inline const QString kBrowsing = QStringLiteral(" Consultando un registro");
inline const QString kInserting = QStringLiteral(" Añadiendo un registro");
inline const QString kEditing = QStringLiteral(" Modificando un registro");
inline const QString kTableClosed = QStringLiteral(" Error: Tabla cerrada");
inline const QString kIncomplete = QStringLiteral("Operación Incompleta.");
inline const QString kOpenFailed = QStringLiteral("Se ha producido un Error: No se puede abrir el Fichero.");
inline const QString kCloseRefused =
    QStringLiteral("No se puede cerrar la ventana. Se está insertando/editando un registro.");
inline const QString kEditEmpty = QStringLiteral("No se puede Modificar: No hay ningun registro en la tabla.");
inline const QString kEditEmptyTitle = QStringLiteral("Tabla vacia.");
inline const QString kSearchEmptyTitle = QStringLiteral("No hay registros que buscar.");
inline const QString kPrintEmptyTitle = QStringLiteral("No hay registros que Imprimir.");
}  // namespace maintenance

class MaintenanceModel {
public:
    MaintenanceModel(store::TTzDbf& table, MessageService& messages, MaintenanceTexts texts, bool nested);

    store::TTzDbf& table() { return table_; }
    bool nested() const { return nested_; }
    const MaintenanceTexts& texts() const { return texts_; }

    // Opening: unless nested, the table is opened with deleted records hidden. False (after the
    // message) when it cannot be opened.
    bool open();
    // Tables the form reads beside its own (names looked up for calculated fields, detail
    // rows). Each one that is closed is opened now, deleted records hidden, and closed again
    // when the form closes; one that is already open (the caller's, in nested mode) is left
    // as it is. False (after the opening message) when one cannot be opened: the form then
    // counts as not opened and what it opened is closed again.
    bool openCompanions(const std::vector<store::TTzDbf*>& tables);
    // Closing: refused (with the message) while inserting or editing; the table is closed
    // unless nested, and the companions this form opened are closed. True when the form may
    // close.
    bool close();

    bool editing() const;   // inserting or editing
    bool opened() const { return opened_; }
    QString stateText() const { return stateText_; }
    // "%d : %d " — record number and record count; empty when the table is closed.
    QString positionText();

    // The actions of the keys and buttons. Each one that cannot act says why and returns false.
    bool insert();          // F2
    bool edit();            // F4
    bool accept();          // F5: false leaves the record in edit (the refusal was shown)
    void cancel();          // F6
    bool remove();          // F3: after the Yes/No question
    bool canSearch();       // F10 on an empty table: the message
    bool canPrint();        // F12 on an empty table: the message
    // Positions the table on a record found by the search: an exact seek of the value on the
    // table's code tag (its first tag), leaving the table in that order.
    bool showRecord(const QString& value);
    // Positions the table on a record number (a search whose Retorno is empty answers one).
    bool showRecordNumber(std::uint32_t recno);

    // Hooks of the derived form: defaults of a new record, completion before it is stored.
    std::function<void(store::TTzDbf&)> onNewRecord;
    std::function<void(store::TTzDbf&)> beforeAccept;
    // Called after every state or position change, so the window shows it.
    std::function<void()> changed;

private:
    void setStateText(const QString& text);
    void notify();
    void openFailed();
    void closeCompanions();
    void releaseLock();

    store::TTzDbf& table_;
    MessageService& messages_;
    MaintenanceTexts texts_;
    bool nested_ = false;
    bool opened_ = false;
    QString stateText_;
    std::vector<store::TTzDbf*> companions_;   // opened by this form, closed with it
    std::uint32_t lockedRecord_ = 0;           // the record this form locked for a change
};

class MaintenanceForm : public QDialog {
    Q_OBJECT
public:
    MaintenanceForm(const QString& objectName, const QString& caption, store::TTzDbf& table,
                    MessageService& messages, MaintenanceTexts texts, bool nested, QWidget* parent);
    ~MaintenanceForm() override;

    MaintenanceModel& model() { return *model_; }
    // False when the table could not be opened (the form then only lets itself be closed).
    bool opened() const { return model_->opened(); }
    RecordGrid* grid() const { return grid_; }
    QWidget* recordPanel() const { return recordPanel_; }
    QLabel* positionPane() const { return positionPane_; }
    QLabel* statePane() const { return statePane_; }
    TouchButton* buttonNamed(const QString& objectName) const;

    // Runs the F-key or Esc action, as the window's key handler does.
    void pressKey(int key);
    // The search F10 runs; the derived form sets its columns and returned field.
    TFBusca1& search() { return *search_; }

    // When a button of the form's own is shown in the bar.
    enum class Shown { Browsing, Editing, Always };

protected:
    // A button of the form's own in the bar, before the exit button, with the key that
    // presses it (0: none; the key acts in the states the button is shown in).
    TouchButton* addBarButton(const QString& objectName, const QString& caption, const QString& keyText, int key,
                              Shown shown, std::function<void()> action);
    // Called after the window shows a new state or record, for the form's own controls.
    virtual void stateShown(bool editing) { (void)editing; }
    void showEvent(QShowEvent* event) override;
    void setGridColumns(std::vector<GridColumn> columns);
    // A strip between the button bar and the record panel that stays usable in both states (the
    // page tabs of a record too large for one screen).
    void setRecordHeader(QWidget* header);
    // Where the focus goes when a record is added or edited.
    void setFirstEdit(QWidget* edit) { firstEdit_ = edit; }
    // What F12 does once there is a listing; until then it says that the listing is not ready.
    std::function<void()> printListing;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void showState();
    void doSearch();
    void doPrint();
    bool ownKey(int key);
    void watchEdits();

    std::unique_ptr<MaintenanceModel> model_;
    std::unique_ptr<TFBusca1> search_;
    MessageService& messages_;
    RecordGrid* grid_ = nullptr;
    QWidget* recordPanel_ = nullptr;
    QWidget* browsePanel_ = nullptr;
    TouchKeyboard* keyboard_ = nullptr;
    QLabel* positionPane_ = nullptr;
    QLabel* statePane_ = nullptr;
    QPointer<QWidget> firstEdit_;
    int tableListener_ = 0;
    QMetaObject::Connection focusWatch_;
    std::vector<TouchButton*> browseButtons_, editButtons_;
    QHBoxLayout* bar_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    struct OwnKey {
        TouchButton* button;
        Shown shown;
        std::function<void()> action;
    };
    std::map<int, OwnKey> ownKeys_;
    bool invalidSeen_ = false;
};

}  // namespace korban::ui
