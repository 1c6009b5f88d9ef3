/*
 * Pairs a browse-and-edit model for one store table with the frameless dialog that shows it.
 * MaintenanceModel keeps the table in browse, insert or edit state, opens it and any companion
 * tables, takes and frees record locks, and calls its changed callback after each change. The form
 * builds a bar of function-key buttons, a record panel, a grid with navigation buttons, a keyboard
 * and a status line. Clicks and key presses both go through pressKey, which asks the model to act;
 * the callback then runs showState, which enables the panels and swaps the visible buttons.
 */
#include "maintenance_form.h"

#include "db_edit.h"
#include "dialog_frame.h"
#include "touch_button.h"
#include "touch_keyboard.h"
#include "window_pin.h"

#include "store/errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace korban::ui {

using namespace maintenance;
using store::DataSetState;
using store::ErrorMode;
using store::ErrorModeScope;

// ---------------------------------------------------------------- the model

MaintenanceModel::MaintenanceModel(store::TTzDbf& table, MessageService& messages, MaintenanceTexts texts,
                                   bool nested)
    : table_(table), messages_(messages), texts_(std::move(texts)), nested_(nested) {}

void MaintenanceModel::setStateText(const QString& text) { stateText_ = text; }

// changed is optional; the form sets it to showState before the first open.
void MaintenanceModel::notify() {
    if (changed) changed();
}

// Insert and Edit both count as editing, and most actions below check this first.
bool MaintenanceModel::editing() const {
    return table_.State() == DataSetState::Insert || table_.State() == DataSetState::Edit;
}

bool MaintenanceModel::open() {
    // A nested model only reports whether the caller's table is already open; it never opens the
    // table or closes it.
    if (nested_) {
        opened_ = table_.Active();
    } else {
        // Under the Catch error mode, an open that throws std::exception leaves the model closed
        // and reports the failure.
        ErrorModeScope catching(ErrorMode::Catch);
        try {
            table_.HideDeletedRecs = true;
            if (!table_.Active()) table_.Open();
            opened_ = true;
        } catch (const std::exception&) {
            opened_ = false;
        }
    }
    if (!opened_) {
        openFailed();
        return false;
    }
    setStateText(kBrowsing);
    notify();
    return true;
}

void MaintenanceModel::openFailed() {
    messages_.error(kIncomplete, kOpenFailed);
    setStateText(kTableClosed);
    notify();
}

bool MaintenanceModel::openCompanions(const std::vector<store::TTzDbf*>& tables) {
    if (!opened_) return false;
    ErrorModeScope catching(ErrorMode::Catch);
    try {
        for (store::TTzDbf* t : tables) {
            // Tables that are already open are skipped and not recorded, so closeCompanions closes
            // only what was opened here.
            if (t->Active()) continue;
            t->HideDeletedRecs = true;
            t->Open();
            companions_.push_back(t);
        }
    } catch (const std::exception&) {
        // Any failure undoes everything: the companions opened so far, the main table unless
        // nested, and the opened flag.
        closeCompanions();
        if (!nested_ && table_.Active()) table_.Close();
        opened_ = false;
        openFailed();
        return false;
    }
    // The current record's looked-up names need the tables just opened.
    if (table_.Active() && !table_.IsEmpty()) table_.Refresh();
    notify();
    return true;
}

void MaintenanceModel::closeCompanions() {
    // Tables close in reverse opening order; a close that throws is ignored so the rest still
    // close.
    for (auto it = companions_.rbegin(); it != companions_.rend(); ++it) {
        try {
            (*it)->Close();
        } catch (const std::exception&) {
        }
    }
    companions_.clear();
}

bool MaintenanceModel::close() {
    // Closing is refused with a warning while a record is inserted or edited; closeEvent and
    // reject rely on this.
    if (editing()) {
        messages_.warning(kIncomplete, kCloseRefused);
        return false;
    }
    // A nested model leaves the main table open for its owner.
    if (!nested_ && table_.Active()) table_.Close();
    closeCompanions();
    opened_ = false;
    return true;
}

QString MaintenanceModel::positionText() {
    if (!table_.Active()) return {};
    // Example: the third of ten records gives "3 : 10 "; an empty table gives "0 : 0 "; a closed
    // table gives an empty text.
    const std::uint32_t at = table_.IsEmpty() ? 0 : table_.RecNo();
    return QStringLiteral("%1 : %2 ").arg(at).arg(table_.RecordCount());
}

bool MaintenanceModel::insert() {
    if (!opened_ || editing()) return false;
    setStateText(kInserting);
    // The record is appended first, so onNewRecord works on the new record.
    table_.Append();
    if (onNewRecord) onNewRecord(table_);
    notify();
    return true;
}

bool MaintenanceModel::edit() {
    if (!opened_ || editing()) return false;
    if (table_.IsEmpty()) {
        messages_.information(kEditEmptyTitle, kEditEmpty);
        return false;
    }
    // The record is refreshed before it is locked and edited, so the edit starts from the stored
    // values.
    table_.Refresh();
    if (texts_.locksRecords()) {
        ErrorModeScope catching(ErrorMode::Catch);
        // A refused lock leaves the table browsing; the locked record number is kept so
        // releaseLock can free it later.
        if (!table_.RLock()) {
            messages_.information(texts_.lockedTitle, texts_.lockedEdit);
            return false;
        }
        lockedRecord_ = table_.RecNo();
    }
    table_.Edit();
    setStateText(kEditing);
    notify();
    return true;
}

// A refused post (a duplicate code, a record another workstation holds) keeps the record in
// edit with what was typed; the user corrects it or cancels.
bool MaintenanceModel::accept() {
    if (!editing()) return false;
    ErrorModeScope catching(ErrorMode::Catch);
    try {
        // An AbortOperation thrown from beforeAccept or Post stops the accept without a message,
        // while other exceptions are shown. The lock is freed only after a successful post.
        if (beforeAccept) beforeAccept(table_);
        if (!table_.Post()) return false;
        releaseLock();
    } catch (const store::AbortOperation&) {
        return false;
    } catch (const std::exception& e) {
        messages_.error(kIncomplete, QString::fromStdString(e.what()));
        return false;
    }
    setStateText(kBrowsing);
    // The record is refreshed after posting, and notify runs last so the panes show the stored
    // record.
    table_.Refresh();
    notify();
    return true;
}

void MaintenanceModel::cancel() {
    if (!editing()) return;
    setStateText(kBrowsing);
    table_.Cancel();
    releaseLock();
    // An insert cancelled on an empty table leaves nothing to refresh.
    if (!table_.IsEmpty()) table_.Refresh();
    notify();
}

bool MaintenanceModel::remove() {
    if (!opened_ || editing()) return false;
    if (table_.IsEmpty()) {
        messages_.information(texts_.deleteEmptyTitle, texts_.emptyTable);
        return false;
    }
    QString name;
    // When the deleteField field exists, its value is appended to the question so the user sees
    // which record goes.
    if (store::TTzField* f = table_.FindField(texts_.deleteField.toStdString()))
        name = QString::fromStdString(f->AsString());
    if (!messages_.askYesNo(QStringLiteral("Aviso de Borrado"), texts_.deleteQuestion + name)) return false;
    // A delete the store refuses (a lock held too long elsewhere) leaves the record as it was.
    ErrorModeScope catching(ErrorMode::Catch);
    try {
        if (texts_.locksRecords()) {
            if (!table_.RLock()) {
                messages_.information(texts_.lockedTitle, texts_.lockedDelete);
                return false;
            }
            lockedRecord_ = table_.RecNo();
        }
        table_.Delete();
        releaseLock();
        table_.Refresh();
    } catch (const std::exception& e) {
        // Once a lock is taken, the method returns true whether the delete went through or threw;
        // any lock is freed, and the error text is shown only for tables that lock records.
        releaseLock();
        if (texts_.locksRecords())
            messages_.error(kIncomplete, QStringLiteral("No se ha podido borrar el registro: %1").arg(QString::fromStdString(e.what())));
    }
    notify();
    return true;
}

void MaintenanceModel::releaseLock() {
    // Zero means no lock is held; an unlock that throws is ignored and the mark is cleared either
    // way.
    if (!lockedRecord_) return;
    try {
        table_.UnLock(lockedRecord_);
    } catch (...) {
    }
    lockedRecord_ = 0;
}

bool MaintenanceModel::showRecordNumber(std::uint32_t recno) {
    ErrorModeScope catching(ErrorMode::Catch);
    bool found = false;
    try {
        // Record 0 is never looked up, and found also needs the table to land on exactly that
        // record.
        found = recno != 0 && table_.Go(recno) && table_.RecNo() == recno;
    } catch (const std::exception&) {
    }
    notify();
    return found;
}

bool MaintenanceModel::canSearch() {
    if (!opened_ || editing()) return false;
    if (!table_.IsEmpty()) return true;
    // An empty table tells the user why the search is refused; an unopened or editing one refuses
    // silently.
    messages_.information(kSearchEmptyTitle, texts_.emptyTable);
    return false;
}

bool MaintenanceModel::canPrint() {
    if (!opened_ || editing()) return false;
    if (!table_.IsEmpty()) return true;
    messages_.information(kPrintEmptyTitle, texts_.emptyTable);
    return false;
}

bool MaintenanceModel::showRecord(const QString& value) {
    const std::vector<std::string> tags = table_.TagNames();
    // Without an index or with a blank value nothing is looked up and notify does not run.
    if (tags.empty() || value.trimmed().isEmpty()) return false;
    // The first index becomes the table's order and stays so after the search.
    table_.SetOrderToTag(tags.front());
    const bool found = table_.FindExact(value.trimmed().toStdString());
    notify();
    return found;
}

// ---------------------------------------------------------------- the window

namespace {

// One built-in bar button: its object name, its caption, the key label for its tooltip and the key
// code that pressKey receives.
struct KeyButton {
    const char* name;
    const char* caption;
    const char* key;
    int code;
    bool editState;   // shown while editing (else while browsing); the keyboard shows always
};

// The array's order is the bar's order; only Aceptar and Cancelar are edit-state buttons.
const KeyButton kButtons[] = {
    {"btn_insertar", "Nuevo", "F2", Qt::Key_F2, false},   {"btn_borrar", "Borrar", "F3", Qt::Key_F3, false},
    {"btn_modificar", "Modificar", "F4", Qt::Key_F4, false}, {"Btn_aceptar", "Aceptar", "F5", Qt::Key_F5, true},
    {"Btn_cancelar", "Cancelar", "F6", Qt::Key_F6, true}, {"btn_keyboard", "Teclado", "F7", Qt::Key_F7, false},
    {"btn_busca", "Buscar", "F10", Qt::Key_F10, false},   {"btn_imprimir", "Imprimir", "F12", Qt::Key_F12, false},
    {"btn_salir", "Salir", "Esc", Qt::Key_Escape, false},
};

}  // namespace

MaintenanceForm::MaintenanceForm(const QString& objectName, const QString& caption, store::TTzDbf& table,
                                 MessageService& messages, MaintenanceTexts texts, bool nested, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), messages_(messages) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
    frameWindow(this);
    model_ = std::make_unique<MaintenanceModel>(table, messages, std::move(texts), nested);
    search_ = std::make_unique<TFBusca1>(messages);
    search_->parent = this;

    auto* bar = new QHBoxLayout;
    bar_ = bar;
    bar->setSpacing(4);
    for (const KeyButton& k : kButtons) {
        auto* b = new TouchButton(QString::fromUtf8(k.caption), this);
        b->setObjectName(QString::fromLatin1(k.name));
        b->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(k.caption), QString::fromLatin1(k.key)));
        b->setMinimumWidth(72);
        const int code = k.code;
        // A touch takes the same pressKey path as the function key.
        connect(b, &QPushButton::clicked, this, [this, code] { pressKey(code); });
        // The stretch before Esc pushes Salir to the right end; addBarButton inserts in front of
        // that stretch.
        if (code == Qt::Key_Escape) bar->addStretch(1);
        bar->addWidget(b);
        // Teclado and Salir join neither list, so showState never hides them.
        if (code == Qt::Key_F7 || code == Qt::Key_Escape) continue;
        (k.editState ? editButtons_ : browseButtons_).push_back(b);
    }

    recordPanel_ = new QWidget(this);
    recordPanel_->setObjectName("PN_DATOS");
    recordPanel_->setAccessibleName(QStringLiteral("Datos del registro"));

    browsePanel_ = new QWidget(this);
    browsePanel_->setObjectName("pn_browse");
    grid_ = new RecordGrid(browsePanel_);
    grid_->setObjectName("DBGrid1");
    grid_->setAccessibleName(QStringLiteral("Registros"));
    auto* nav = new QVBoxLayout;
    nav->setSpacing(4);
    // moves, arrows and keys are matched by index: button i sends keys[i].
    const std::pair<const char*, const char*> moves[] = {
        {"btn_primero", "Primero"}, {"btn_anterior", "Anterior"}, {"btn_siguiente", "Siguiente"}, {"btn_ultimo", "Ultimo"}};
    const char* arrows[] = {"▲▲", "▲", "▼", "▼▼"};
    const int keys[] = {Qt::Key_Home, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End};
    for (int i = 0; i < 4; ++i) {
        auto* b = new TouchButton(QString::fromUtf8(arrows[i]), browsePanel_);
        b->setObjectName(QString::fromLatin1(moves[i].first));
        b->setAccessibleName(QString::fromUtf8(moves[i].second));
        b->setToolTip(QString::fromUtf8(moves[i].second));
        // Touch size but no taller: four of them set the least height of the browse grid,
        // and a whole record must fit above it on an 800x600 screen.
        b->setStyleSheet(QStringLiteral("QPushButton { min-height: 40px; max-height: 40px; }"));
        const int key = keys[i];
        connect(b, &QPushButton::clicked, this, [this, key] { pressKey(key); });
        nav->addWidget(b);
    }
    nav->addStretch(1);
    auto* browseLayout = new QHBoxLayout(browsePanel_);
    browseLayout->setContentsMargins(0, 0, 0, 0);
    browseLayout->addWidget(grid_, 1);
    browseLayout->addLayout(nav);

    keyboard_ = new TouchKeyboard(this);
    keyboard_->setObjectName("teclado");
    // The built-in keyboard is at least four 50-pixel rows high and stays hidden until F7.
    keyboard_->setMinimumHeight(4 * 50);
    keyboard_->hide();
    // Every focus change to a line edit inside this form retargets the keyboard; the connection is
    // kept so the destructor can drop it.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (auto* edit = qobject_cast<QLineEdit*>(now); edit && isAncestorOf(edit)) keyboard_->setTarget(edit);
    });

    positionPane_ = new QLabel(this);
    positionPane_->setObjectName("StatusBar_pane0");
    positionPane_->setFrameShape(QFrame::StyledPanel);
    positionPane_->setAccessibleName(QStringLiteral("Posición"));
    statePane_ = new QLabel(this);
    statePane_->setObjectName("StatusBar_pane1");
    statePane_->setFrameShape(QFrame::StyledPanel);
    statePane_->setAccessibleName(QStringLiteral("Estado"));
    auto* status = new QHBoxLayout;
    status->addWidget(positionPane_, 1);
    status->addWidget(statePane_, 2);

    auto* content = new QVBoxLayout;
    content_ = content;
    content->setContentsMargins(8, 6, 8, 6);
    content->addLayout(bar);
    content->addWidget(recordPanel_);
    content->addWidget(browsePanel_, 1);
    content->addWidget(keyboard_);
    content->addLayout(status);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(makeTitleBand(caption.trimmed(), this));
    layout->addLayout(content, 1);
    resize(780, 560);
    auto* pin = new WindowPin(this);
    pin->centerWhenShown(parent);

    // The callback is set before open, so open's notify already fills the panes and sets the
    // button states.
    model_->changed = [this] { showState(); };
    grid_->setDataSet(&table);
    // Navigation moves the table without notify, so this listener keeps the position pane current
    // on scrolls and data-set changes.
    tableListener_ = table.AddDataListener([this](store::DataEvent e) {
        if (e == store::DataEvent::Scrolled || e == store::DataEvent::DataSetChanged) positionPane_->setText(model_->positionText());
    });
    model_->open();
}

MaintenanceForm::~MaintenanceForm() {
    // qApp and the table may outlive the form, so the focus watch, the listener and the grid's
    // data set are removed here.
    disconnect(focusWatch_);
    model_->table().RemoveDataListener(tableListener_);
    grid_->setDataSet(nullptr);
}

void MaintenanceForm::setGridColumns(std::vector<GridColumn> columns) { grid_->setColumns(std::move(columns)); }

void MaintenanceForm::setRecordHeader(QWidget* header) {
    header->setParent(this);
    content_->insertWidget(content_->indexOf(recordPanel_), header);
}

TouchButton* MaintenanceForm::buttonNamed(const QString& objectName) const {
    return findChild<TouchButton*>(objectName);
}

// Browse: the record panel is disabled and the grid, navigation and browse buttons act. Edit:
// the reverse, with accept and cancel.
void MaintenanceForm::showState() {
    const bool editing = model_->editing();
    recordPanel_->setEnabled(editing);
    browsePanel_->setEnabled(!editing && model_->opened());
    for (TouchButton* b : browseButtons_) b->setVisible(!editing);
    for (TouchButton* b : editButtons_) b->setVisible(editing);
    statePane_->setText(model_->stateText());
    positionPane_->setText(model_->positionText());
    // Buttons from addBarButton follow the same rule unless they are shown Always.
    for (auto& [key, own] : ownKeys_)
        if (own.shown != Shown::Always) own.button->setVisible((own.shown == Shown::Editing) == editing);
    stateShown(editing);
}

TouchButton* MaintenanceForm::addBarButton(const QString& objectName, const QString& caption, const QString& keyText,
                                           int key, Shown shown, std::function<void()> action) {
    auto* b = new TouchButton(caption, this);
    b->setObjectName(objectName);
    b->setToolTip(keyText.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, keyText));
    b->setMinimumWidth(72);
    // Before the stretch that keeps the exit button at the right end.
    bar_->insertWidget(std::max(0, bar_->count() - 2), b);
    connect(b, &QPushButton::clicked, this, [this, b] {
        // The click finds the action by button, so it also works for buttons registered without a
        // key.
        for (auto& [k, own] : ownKeys_)
            if (own.button == b) {
                own.action();
                return;
            }
    });
    // A key of 0 gets a negative entry, -(size) - 1, for example -3 with two entries. This keeps
    // the entries distinct, while ownKey, which ignores keys of 0 or less, never runs such an
    // entry from a key.
    ownKeys_[key != 0 ? key : -static_cast<int>(ownKeys_.size()) - 1] = OwnKey{b, shown, std::move(action)};
    if (shown != Shown::Always) b->setVisible((shown == Shown::Editing) == model_->editing());
    return b;
}

bool MaintenanceForm::ownKey(int key) {
    auto it = ownKeys_.find(key);
    // A registered key is consumed even when its button is hidden for the current state; the
    // action runs only when the shown state matches.
    if (key <= 0 || it == ownKeys_.end()) return false;
    const bool editing = model_->editing();
    const Shown shown = it->second.shown;
    if (shown == Shown::Always || (shown == Shown::Editing) == editing) it->second.action();
    return true;
}

// A box left holding what its field cannot take says so; the field kept its value.
void MaintenanceForm::watchEdits() {
    for (DbEdit* edit : findChildren<DbEdit*>()) {
        // The property marks boxes that are already connected, so showing the form again adds no
        // second connection, while boxes created after construction are still picked up.
        if (edit->property("korbanWatched").toBool()) continue;
        edit->setProperty("korbanWatched", true);
        connect(edit, &DbEdit::invalidValue, this, [this, edit](const QString& text) {
            store::TTzDbf* t = edit->dataSet();
            store::TTzField* f = t ? t->FindField(edit->field().toStdString()) : nullptr;
            // Date fields get a message naming the dd/mm/aaaa format; other fields get a general
            // one.
            const bool date = f && f->DataType() == store::FieldType::Date;
            // invalidSeen_ lets the F5 branch of pressKey see that a box rejected its text.
            invalidSeen_ = true;
            messages_.warning(QStringLiteral("Valor Incorrecto."),
                              date ? QStringLiteral("'%1' no es una fecha válida (dd/mm/aaaa).").arg(text)
                                   : QStringLiteral("'%1' no es un valor válido para este campo.").arg(text));
            edit->setFocus();
        });
    }
}

void MaintenanceForm::showEvent(QShowEvent* event) {
    // Connected at show time, after the owning form has added its DbEdit boxes.
    watchEdits();
    QDialog::showEvent(event);
}

void MaintenanceForm::pressKey(int key) {
    if (ownKey(key)) return;
    const bool editing = model_->editing();
    store::TTzDbf& t = model_->table();
    switch (key) {
        case Qt::Key_F2:
            // Focus moves to firstEdit_ only when the model actually started the insert or edit.
            if (!editing && model_->insert() && firstEdit_) firstEdit_->setFocus();
            break;
        case Qt::Key_F3:
            if (!editing) model_->remove();
            break;
        case Qt::Key_F4:
            if (!editing && model_->edit() && firstEdit_) firstEdit_->setFocus();
            break;
        case Qt::Key_F5:
            if (editing) {
                // Leaving the box being typed in completes it before the record is stored; a
                // box left with what its field cannot take stops the accept.
                invalidSeen_ = false;
                // Moving the focus to Aceptar makes the edited box lose it; invalidValue is
                // handled during setFocus, so invalidSeen_ is already set when it is tested next.
                if (TouchButton* b = buttonNamed(QStringLiteral("Btn_aceptar"))) b->setFocus();
                if (invalidSeen_) break;
                if (model_->accept()) {
                    // After the record is stored the focus goes to Nuevo; after a refused post it
                    // goes back to firstEdit_ with the typed values kept.
                    if (TouchButton* b = buttonNamed(QStringLiteral("btn_insertar"))) b->setFocus();
                } else if (firstEdit_) {
                    firstEdit_->setFocus();
                }
            }
            break;
        case Qt::Key_F6:
            if (editing) model_->cancel();
            break;
        case Qt::Key_F7: keyboard_->setVisible(!keyboard_->isVisible()); break;
        case Qt::Key_F10:
            if (!editing) doSearch();
            break;
        case Qt::Key_F12:
            if (!editing) doPrint();
            break;
        // Esc goes through reject, which keeps the form open while a record is being edited.
        case Qt::Key_Escape: reject(); break;
        case Qt::Key_Home:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
            // Navigation does nothing while editing or on a closed or empty table.
            if (editing || !t.Active() || t.IsEmpty()) break;
            if (key == Qt::Key_Home) t.First();
            else if (key == Qt::Key_End) t.Last();
            else if (key == Qt::Key_PageUp) t.Prior();
            else t.Next();
            break;
        default: break;
    }
}

void MaintenanceForm::doSearch() {
    if (!model_->canSearch()) return;
    search_->Execute();
    const QString value = search_->chosen();
    if (value.isEmpty()) return;
    // An empty Retorno means the chosen value is a record number; text that is not a number gives
    // 0, which showRecordNumber never finds. Otherwise the value is looked up in the first index.
    if (search_->Retorno.isEmpty()) model_->showRecordNumber(value.trimmed().toUInt());
    else model_->showRecord(value);
}

void MaintenanceForm::doPrint() {
    if (!model_->canPrint()) return;
    // printListing, when the owning form sets it, replaces the not-available message.
    if (printListing) {
        printListing();
        return;
    }
    messages_.information(model_->texts().listing,
                          QStringLiteral("El listado «%1» todavía no está disponible en esta versión de KORBAN.")
                              .arg(model_->texts().listing));
}

void MaintenanceForm::keyPressEvent(QKeyEvent* event) {
    if (ownKey(event->key())) return;
    switch (event->key()) {
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F4:
        case Qt::Key_F5:
        case Qt::Key_F6:
        case Qt::Key_F7:
        case Qt::Key_F10:
        case Qt::Key_F12:
        case Qt::Key_Escape: pressKey(event->key()); return;
        case Qt::Key_Home:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
            // While editing, navigation keys go to QDialog's handling instead of moving the table.
            if (!model_->editing()) {
                pressKey(event->key());
                return;
            }
            break;
        default: break;
    }
    QDialog::keyPressEvent(event);
}

void MaintenanceForm::closeEvent(QCloseEvent* event) {
    // A form whose model never opened closes at once; otherwise the model's close must succeed,
    // and it refuses while editing.
    if (model_->opened() && !model_->close()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MaintenanceForm::reject() {
    // Same rule as closeEvent, for Esc and Salir.
    if (model_->opened() && !model_->close()) return;
    QDialog::reject();
}

}  // namespace korban::ui
