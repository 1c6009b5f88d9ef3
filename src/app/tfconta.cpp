/*
 * Builds the parameters editor window and binds each of its boxes to a ParametersModel that the
 * window owns. The constructor fills in default services, then lays out a header, ten scrollable
 * pages from the page builders, a notice line and a keyboard panel, and routes the model's change
 * and focus callbacks back into the window. Each box is created by box() and registered by name in
 * controls_; user edits go to model_->setValue, and refreshControl writes model values back with
 * signals blocked. The first showEvent activates the model and fills every control. acceptClicked
 * hands over the pending text and closes the window only if the model accepts.
 */
#include "tfconta.h"

#include "menu_pictures.h"
#include "tf_printers.h"

#include "ui/dialog_frame.h"
#include "ui/folder_chooser.h"
#include "ui/input_boxes.h"
#include "ui/keyboard_panel.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/touch_spin.h"
#include "ui/window_pin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScroller>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korban::app {

namespace {

// Converts the model's std::string values to QString.
QString q(const std::string& text) { return QString::fromStdString(text); }

// Every rule is scoped under #TFConta or the header's name, so it reaches only this window. The
// letterToggle, titulo, nota and impresora dynamic properties select the narrow toggles, page
// titles, device notes and printer buttons that the page builders mark.
const char* kStyle = R"(
#TFConta QTabBar::tab { min-height: 44px; padding: 0px 6px; font-size: 10pt; }
#TFConta QTabBar::tab:selected { font-weight: bold; color: #14205a; }
#TFConta QPushButton { min-height: 46px; padding: 0px 10px; }
#TFConta QPushButton[letterToggle="true"] { min-width: 64px; max-width: 64px; padding: 0px; }
#TFConta QLineEdit, #TFConta QComboBox { min-height: 38px; padding: 2px 6px; font-size: 12pt; }
#TFConta QComboBox QAbstractItemView { font-size: 13pt; }
#TFConta QComboBox QAbstractItemView::item { min-height: 44px; }
#TFConta QCheckBox, #TFConta QRadioButton { min-height: 42px; font-size: 11pt; spacing: 10px; }
#TFConta QCheckBox::indicator, #TFConta QRadioButton::indicator { width: 28px; height: 28px; }
#TFConta QLabel { font-size: 11pt; }
#TFConta QLabel[titulo="true"] { font-size: 10pt; font-weight: bold; color: #24386e; }
#TFConta QLabel[nota="true"] { color: #a01010; font-size: 10pt; }
#cabecera_conta { background: #24386e; }
#cabecera_conta QLabel { color: white; font-size: 12pt; font-weight: bold; }
#cabecera_conta QPushButton { min-width: 100px; }
#lb_aviso { color: #8a1010; font-weight: bold; font-size: 10pt; }
#TFConta #btn_carpeta, #TFConta #btn_sin_red { min-width: 180px; }
#TFConta #fcImageBtn2 { min-width: 280px; min-height: 56px; }
#TFConta #btn_ayuda, #TFConta #btn_copias, #TFConta #BitBtn1 { min-width: 150px; }
#TFConta QPushButton[impresora="true"] { min-width: 118px; padding: 0px 6px; }
)";

}  // namespace

TFConta::TFConta(Workstation& workstation, data::TDM_TABLAS& tables, ui::MessageService& messages,
                 TFContaServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      model_(std::make_unique<ParametersModel>(workstation, tables, messages)),
      services_(std::move(services)) {
    setObjectName("TFConta");
    ui::frameWindow(this);
    setStyleSheet(styleSheet() + QString::fromLatin1(kStyle));
    setWindowTitle(QStringLiteral(" Parámetros Generales de la Aplicación"));
    setAccessibleName(windowTitle().trimmed());
    // A missing printerNames becomes an empty list, so the default picker below can always call
    // it.
    if (!services_.printerNames) services_.printerNames = [] { return std::vector<std::string>{}; };
    // The default picker captures this and reads services_.printerNames when it is called, so it
    // uses whichever list function was finally stored. It returns an empty name when the dialog is
    // cancelled, and choosePrinter treats that as no change.
    if (!services_.choosePrinter)
        services_.choosePrinter = [this](QWidget* owner, int mode, const QString& task) {
            TF_Printers picker(services_.printerNames(), owner);
            picker.mode = mode;
            picker.task = task;
            picker.exec();
            return picker.chosenName;
        };
    if (!services_.chooseFolder) services_.chooseFolder = ui::FolderChooser::choose;

    auto* header = new QWidget(this);
    header->setObjectName("cabecera_conta");
    header->setAttribute(Qt::WA_StyledBackground);
    auto* title = new QLabel(windowTitle().trimmed(), header);
    title->setObjectName("banda_titulo");
    auto* keyboardButton = button("fcImageBtn1", QStringLiteral("Teclado"), QStringLiteral("Mostrar u ocultar el teclado"));
    keyboardButton->setIcon(QIcon(KeyboardPicture(40)));
    keyboardButton->setIconSize(QSize(34, 34));
    auto* accept = button("Btn_aceptar", QStringLiteral("Aceptar"), QStringLiteral("Guardar los cambios y salir"));
    auto* cancel = button("Btn_cancelar", QStringLiteral("Cancelar"), QStringLiteral("Salir sin guardar los cambios"));
    accept->setDefault(true);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 4, 6, 4);
    headerLayout->setSpacing(6);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(keyboardButton);
    headerLayout->addWidget(accept);
    headerLayout->addWidget(cancel);

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->setAccessibleName(QStringLiteral("Páginas de parámetros"));
    pages_->tabBar()->setExpanding(true);
    pages_->setUsesScrollButtons(false);
    pages_->setDocumentMode(true);
    using Builder = QWidget* (TFConta::*)();
    // The array holds ten builders, one per tab. The loop pairs builder i with caption
    // kParameterPages[i], so the two must stay in the same order.
    const Builder builders[] = {&TFConta::buildEmpresa,  &TFConta::buildOpciones, &TFConta::buildImpuestos,
                                &TFConta::buildContadores, &TFConta::buildTickets, &TFConta::buildTickets1,
                                &TFConta::buildPuertos,  &TFConta::buildRed,      &TFConta::buildEmpleados,
                                &TFConta::buildVarios};
    for (std::size_t i = 0; i < kParameterPages.size(); ++i) {
        // Each builder runs here, before notice_ and keyboard_ exist. Through box() and their own
        // code, builders fill controls_, notes_, scrolls_ (by way of page) and the two switch
        // buttons.
        QWidget* content = (this->*builders[i])();
        pages_->addTab(page(content), QString::fromUtf8(kParameterPages[i]));
    }

    // Its text is set only on the first show, after the model has been activated.
    notice_ = new QLabel(this);
    notice_->setObjectName("lb_aviso");
    notice_->setAlignment(Qt::AlignCenter);
    keyboard_ = new ui::KeyboardPanel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(pages_, 1);
    layout->addWidget(notice_);
    layout->addWidget(keyboard_);
    resize(800, 600);

    // The on-screen keyboard only toggles; layout position under the notice line keeps it below
    // the pages, which shrink when it appears.
    connect(keyboardButton, &QPushButton::clicked, keyboard_, &ui::KeyboardPanel::toggle);
    connect(accept, &QPushButton::clicked, this, &TFConta::acceptClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // With the keyboard up the page is shorter: the box being typed in stays in sight.
    connect(keyboard_, &ui::KeyboardPanel::shownChanged, this, [this] {
        // Only the scroll area whose page holds the focused widget scrolls; the margins of 10 and
        // 40 px leave room around the box.
        QWidget* focused = QApplication::focusWidget();
        for (QScrollArea* scroll : scrolls_)
            if (focused && scroll->widget()->isAncestorOf(focused)) scroll->ensureWidgetVisible(focused, 10, 40);
    });
    // The model reports changes by control name, and refreshControl redraws just that control. A
    // rule that rewrites a value other than the one typed therefore updates the matching box too.
    model_->onValueChanged = [this](const std::string& name) { refreshControl(name); };
    // The model can ask for a control by name; showControl switches to the page that holds it.
    model_->onFocusRequest = [this](const std::string& name) { showControl(name); };
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

TFConta::~TFConta() {
    // Hiding the window as it goes makes its focused box lose the focus, after this object's
    // members are gone: nothing of the box may reach them then.
    for (const auto& [name, widget] : controls_) widget->disconnect(this);
    // model_ is destroyed only after this body runs. Clearing the callbacks first keeps it from
    // calling into a window whose members are already going.
    model_->onValueChanged = nullptr;
    model_->onFocusRequest = nullptr;
}

// Returns null for names that no builder registered, and callers use that to skip controls that
// are not on the pages.
QWidget* TFConta::control(const std::string& name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

// The base showEvent runs first, then the one-time work. activated_ keeps later shows, for example
// after a hide, from reloading the model and overwriting what was typed.
void TFConta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    model_->activate();
    refreshAll();
    notice_->setText(q(model_->notice()));
    // Runs once per window. It disables each control whose field entry is non-empty while
    // controlAvailable() is false, and every zone control (names starting Mesas, Dmesas or Imesas)
    // while the model is in network mode.
    for (const ParamField& f : ParameterFields()) {
        QWidget* w = control(f.name);
        if (!w) continue;
        const std::string name = f.name;
        const bool zone = name.starts_with("Mesas") || name.starts_with("Dmesas") || name.starts_with("Imesas");
        if ((*f.field && !model_->controlAvailable()) || (zone && model_->networkMode())) w->setEnabled(false);
    }
    pages_->setCurrentIndex(0);
    // Opens on the first page with the focus on EMPRESA, when that box exists.
    if (QWidget* first = control("EMPRESA")) first->setFocus(Qt::OtherFocusReason);
}

// The loop makes current the page whose widget contains w. After that, the scroll area holding w
// scrolls it into view.
void TFConta::showControl(const std::string& name) {
    QWidget* w = control(name);
    if (!w) return;
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i)->isAncestorOf(w)) pages_->setCurrentIndex(i);
    w->setFocus(Qt::OtherFocusReason);
    for (QScrollArea* scroll : scrolls_)
        if (scroll->widget()->isAncestorOf(w)) scroll->ensureWidgetVisible(w);
}

// Wraps a page so that it scrolls only vertically and can be dragged with a finger. The scroll
// area is kept in scrolls_ for the keyboard and showControl scrolling.
QWidget* TFConta::page(QWidget* content) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    scrolls_.push_back(scroll);
    return scroll;
}

// Buttons start as children of the window; adding them to a page layout reparents them. A tooltip
// is set only when a hint is given.
ui::TouchButton* TFConta::button(const char* objectName, const QString& caption, const QString& hint) {
    auto* b = new ui::TouchButton(caption, this);
    b->setObjectName(objectName);
    b->setAccessibleName(caption.trimmed());
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// The label text falls back to the field table's label when none is given; an unknown name with no
// text gives an empty label. The object name is lb_ plus the control name, and the buddy lets the
// label's mnemonic focus the box.
QLabel* TFConta::label(const std::string& name, QWidget* buddy, const QString& text) {
    const ParamField* f = FindParameterField(name);
    auto* l = new QLabel(text.isEmpty() && f ? QString::fromUtf8(f->label) : text, this);
    l->setObjectName(QStringLiteral("lb_") + q(name));
    l->setBuddy(buddy);
    return l;
}

// The name must be in the field table, because the result of FindParameterField is dereferenced
// unchecked. The kind of widget comes from the field's input type.
QWidget* TFConta::box(const std::string& name, const QString& accessibleName) {
    const ParamField& f = *FindParameterField(name);
    QWidget* w = nullptr;
    switch (f.input) {
        case ParamInput::Text:
        case ParamInput::Password:
        case ParamInput::Folder: {
            // Folder boxes take up to 250 characters whatever the table says; other text boxes
            // take the field's length.
            auto* edit = new ui::TextBox(f.input == ParamInput::Folder ? 250 : f.length, false, this);
            if (f.input == ParamInput::Password) edit->setEchoMode(QLineEdit::Password);
            bindEdit(name, edit);
            w = edit;
            break;
        }
        case ParamInput::Digits:
        case ParamInput::DigitsCode: {
            auto* edit = new ui::NumericBox(f.length, 0, false, this);
            if (f.input == ParamInput::DigitsCode) edit->setEchoMode(QLineEdit::Password);
            // The width grows with the digit count: a 4-digit field gets 40 + 14 × 4 = 96 px.
            edit->setMaximumWidth(40 + 14 * f.length);
            bindEdit(name, edit);
            w = edit;
            break;
        }
        case ParamInput::Letters: {
            auto* toggle = new ui::LetterToggle(QString::fromLatin1(f.letters), this);
            toggle->setAutoDefault(false);
            toggle->setFixedSize(64, ui::kMinTouchSize);
            // The field's letters are split one per character for the tooltip, so letters "SN"
            // read "S / N".
            toggle->setToolTip(QStringLiteral("Toque para cambiar: %1").arg(QString::fromLatin1(f.letters).split(QString(), Qt::SkipEmptyParts).join(QStringLiteral(" / "))));
            connect(toggle, &ui::LetterToggle::valueChanged, this,
                    [this, name](const QString& v) { model_->setValue(name, v.toStdString()); });
            w = toggle;
            break;
        }
        case ParamInput::Check: {
            auto* check = new QCheckBox(QString::fromUtf8(f.label), this);
            connect(check, &QCheckBox::toggled, this,
                    [this, name](bool on) { model_->setValue(name, on ? "S" : "N"); });
            w = check;
            break;
        }
        // Printer boxes are for display only. Their values come only through choosePrinter or the
        // remove button, never from typing.
        case ParamInput::Printer: {
            auto* edit = new QLineEdit(this);
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            w = edit;
            break;
        }
        // Choice boxes start empty; the page builders add their items after box returns.
        case ParamInput::Choice: {
            auto* combo = new QComboBox(this);
            w = combo;
            break;
        }
    }
    w->setObjectName(q(name));
    QString accessible = accessibleName.isEmpty() ? QString::fromUtf8(f.label).trimmed() : accessibleName;
    // A trailing colon is dropped from the accessible name, so "Puerto:" becomes "Puerto".
    if (accessible.endsWith(QLatin1Char(':'))) accessible = accessible.chopped(1).trimmed();
    w->setAccessibleName(accessible);
    if (*f.hint) w->setToolTip(QString::fromUtf8(f.hint));
    // Registering by name is what lets refreshControl, showControl and acceptClicked find the
    // widget; a second box with the same name would replace the first here.
    controls_[name] = w;
    return w;
}

// Callers pass only line edits, which is why the static_cast holds. textEdited fires only when the
// user types, not on setText, so refreshControl's writes do not echo back into the model.
// editingFinished runs the model's leave rules and then shows the value the model kept.
void TFConta::bindEdit(const std::string& name, QWidget* edit) {
    auto* line = static_cast<QLineEdit*>(edit);
    connect(line, &QLineEdit::textEdited, this, [this, name](const QString& text) {
        model_->setValue(name, text.toStdString());
    });
    connect(line, &QLineEdit::editingFinished, this, [this, name] {
        model_->leave(name);
        refreshControl(name);
    });
}

void TFConta::refreshControl(const std::string& name) {
    QWidget* w = control(name);
    // Any name starting with dev_ redraws all device boxes through refreshDevices instead of a
    // single widget.
    if (name.starts_with("dev_")) {
        refreshDevices();
        return;
    }
    if (!w) return;
    const QString value = q(model_->value(name));
    // Signals are blocked in each branch so that a redraw does not write back into the model. The
    // IMPUESTO group is a QGroupBox and matches none of the casts, so it reaches the name test at
    // the end.
    if (auto* toggle = qobject_cast<ui::LetterToggle*>(w)) {
        const QSignalBlocker block(toggle);
        toggle->setValue(value);
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
        const QSignalBlocker block(check);
        check->setChecked(value == QLatin1String("S"));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const QSignalBlocker block(combo);
        int index = combo->findText(value.trimmed());
        // A table count outside the list selects nothing and is kept as it is; any other
        // foreign value (a port given as a device path) is shown as one more entry.
        if (index < 0 && !name.starts_with("Mesas") && !value.trimmed().isEmpty()) {
            combo->addItem(value.trimmed());
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
        // When no item matches, the placeholder shows the raw value so it stays visible with
        // nothing selected.
        combo->setPlaceholderText(index < 0 ? value.trimmed() : QString());
    } else if (auto* spin = qobject_cast<ui::TouchSpinBox*>(w)) {
        const QSignalBlocker block(spin);
        spin->setValue(value.toInt());
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // The text is set only when it differs, because setText on a box being typed in would move
        // its cursor to the end.
        if (line->text() != value) line->setText(value);
    } else if (name == "IMPUESTO") {
        for (QRadioButton* radio : w->findChildren<QRadioButton*>()) {
            const QSignalBlocker block(radio);
            // Auto-exclusivity is lifted for each change, because an auto-exclusive radio cannot
            // be unchecked by setChecked(false).
            radio->setAutoExclusive(false);
            radio->setChecked(radio->property("letra").toString() == value);
            radio->setAutoExclusive(true);
        }
    }
}

// Redraws every registered control, then the two switch buttons and the device boxes, which are
// drawn from the model's role queries.
void TFConta::refreshAll() {
    for (const auto& [name, widget] : controls_) refreshControl(name);
    refreshSwitches();
    refreshDevices();
}

// helpSwitch_ and copySwitch_ are created by buildEmpresa, so this must run only after the pages
// are built.
void TFConta::refreshSwitches() {
    const auto show = [](ui::TouchButton* b, bool on) {
        b->setCaption(on ? QStringLiteral("Activada") : QStringLiteral("Desactivada"));
        b->setStyleSheet(on ? QStringLiteral("QPushButton { color: #0d7a2a; }") : QStringLiteral("QPushButton { color: #c81e1e; }"));
    };
    show(helpSwitch_, model_->helpEnabled());
    show(copySwitch_, model_->dailyCopyEnabled());
    // The accessible name carries the state, for example "Ayuda en Linea: Activada".
    helpSwitch_->setAccessibleName(QStringLiteral("Ayuda en Linea: ") + helpSwitch_->text());
    copySwitch_->setAccessibleName(QStringLiteral("Copia Seguridad Diaria: ") + copySwitch_->text());
}

void TFConta::refreshDevices() {
    for (const PortRole& role : PortRoles()) {
        auto* edit = qobject_cast<QLineEdit*>(control(role.device));
        if (!edit) continue;
        // A device box is enabled only when the model says its port uses a device; otherwise the
        // box is emptied. Its placeholder reads "impresora del sistema" for the USB port and "sin
        // dispositivo" for any other.
        const bool device = model_->roleHasDevice(role.port);
        edit->setEnabled(device);
        const QString text = device ? q(model_->roleDevice(role.port)) : QString();
        if (edit->text() != text) edit->setText(text);
        const std::string port = model_->value(role.port);
        edit->setPlaceholderText(port == "USB" ? QStringLiteral("impresora del sistema") : QStringLiteral("sin dispositivo"));
        // operator[] yields null for a device with no note, and the if skips it.
        if (QLabel* note = notes_[role.device]) note->setText(q(model_->roleDeviceNote(role.port)));
    }
}

void TFConta::choosePrinter(const char* box, int mode, const QString& task) {
    const QString chosen = services_.choosePrinter(this, mode, task);
    // An empty choice (a cancel, or no printers) leaves the stored printer as it was; only the
    // remove button clears it.
    if (chosen.isEmpty()) return;
    model_->setValue(box, chosen.toStdString());
    refreshControl(box);
}

void TFConta::chooseFolder() {
    QString start = q(model_->value("Edit1"));
    // The chooser starts at the current Edit1 value, except that the local-mode text, which is not
    // a path, starts it at /mnt. A cancelled chooser returns nullopt and nothing changes.
    if (start.trimmed() == QLatin1String(kLocalModeText)) start = QStringLiteral("/mnt");
    if (const auto folder = services_.chooseFolder(this, QStringLiteral("Localización de la Carpeta Remota"), start))
        model_->chooseNetworkFolder(folder->toStdString());
}

void TFConta::setPasswordsShown(bool shown) {
    // Shows or hides every Password and DigitsCode box at once. Both "Ver" toggles call this, so
    // either one affects the codes on all pages, while each keeps its own checked state.
    for (const ParamField& f : ParameterFields())
        if (f.input == ParamInput::Password || f.input == ParamInput::DigitsCode)
            if (auto* edit = qobject_cast<QLineEdit*>(control(f.name)))
                edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

void TFConta::acceptClicked() {
    // The box with the focus holds what was typed last; the buttons take no focus, so it
    // was not left: its rules run in the acceptance's checks.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit))
        for (const auto& [name, widget] : controls_)
            if (widget == edit) model_->setValue(name, edit->text().toStdString());
    // The window closes only when the model's accept returns true; otherwise it stays open with
    // the values as typed.
    if (model_->accept()) accept();
}

}  // namespace korban::app
