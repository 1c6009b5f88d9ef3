/*
 * Builds the touch-screen settings window over a VerifactuSettingsModel: a scrolling grid of
 * labelled controls, an on-screen keyboard and a row of buttons. The on/off toggle and the
 * environment list write into the model as soon as they change; the text boxes are read only when
 * Aceptar is pressed. acceptClicked copies the boxes into the model, hands over the password, and
 * closes the dialog only if the model accepts. Each control is kept under its object name in
 * controls_, where acceptClicked and other callers find it through control(). Archivar pruebas
 * goes straight to the model, which asks and reports by itself.
 */
#include "fiscal/tf_verifactu.h"

#include "ui/dialog_frame.h"
#include "ui/input_boxes.h"
#include "ui/keyboard_panel.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korban::fiscal {

namespace {

// fromStdString reads the bytes as UTF-8, so the accented texts of the settings come through
// intact.
QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// model_ is built in the initializer list, so the settings file has been read before any widget
// takes its first value from model_.values().
TF_Verifactu::TF_Verifactu(const std::string& dataFolder, int year, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent), model_(dataFolder, year, messages) {
    setObjectName("TF_Verifactu");
    setWindowTitle(QStringLiteral("VERI*FACTU"));
    ui::frameWindow(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ui::makeTitleBand(QStringLiteral(" Registros de facturación VERI*FACTU"), this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    // grid_ and row_ are shared with addText: each control placed takes the current row and
    // advances row_, so rows appear in the order they are added.
    grid_ = new QGridLayout(body);
    grid_->setContentsMargins(16, 10, 16, 10);
    grid_->setVerticalSpacing(6);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    FiscalSettings& v = model_.values();
    auto* enabled = new ui::LetterToggle(QStringLiteral("SN"), body);
    enabled->setObjectName("Activo");
    enabled->setAccessibleName(QStringLiteral("Activado"));
    enabled->setValue(v.enabled ? QStringLiteral("S") : QStringLiteral("N"));
    // Only "S" turns the records on. The change reaches the model at once, not on Aceptar.
    connect(enabled, &ui::LetterToggle::valueChanged, this, [this](const QString& value) { model_.values().enabled = value == "S"; });
    grid_->addWidget(new QLabel(QStringLiteral("Activado (cada ticket genera su registro) :"), body), row_, 0);
    grid_->addWidget(enabled, row_++, 1, Qt::AlignLeft);
    controls_["Activo"] = enabled;

    auto* environment = new QComboBox(body);
    environment->setObjectName("Entorno");
    environment->setAccessibleName(QStringLiteral("Entorno"));
    environment->addItems({QStringLiteral("Pruebas"), QStringLiteral("Producción")});
    // Index 1 means Production and every other index Test, both when showing and when writing
    // back. The model refuses, on accept, any environment change the chain does not allow.
    environment->setCurrentIndex(v.environment == Environment::Production ? 1 : 0);
    environment->setMinimumHeight(48);
    connect(environment, &QComboBox::currentIndexChanged, this, [this](int i) {
        model_.values().environment = i == 1 ? Environment::Production : Environment::Test;
    });
    grid_->addWidget(new QLabel(QStringLiteral("Entorno de la Agencia Tributaria :"), body), row_, 0);
    grid_->addWidget(environment, row_++, 1, Qt::AlignLeft);
    controls_["Entorno"] = environment;

    // The NIF boxes allow 9 capitals and the series 10, the same shapes validNif and validSeries
    // require; the other boxes only limit length.
    addText("NIF", QStringLiteral("NIF del emisor (vacío: el de la empresa) :"), 9, true, v.nif);
    addText("Nombre", QStringLiteral("Nombre o razón social (vacío: el de la empresa) :"), 120, false, v.name);
    addText("Serie", QStringLiteral("Serie de los tickets (se añade el año) :"), 10, true, v.series);
    addText("Certificado", QStringLiteral("Certificado (fichero PKCS#12) :"), 250, false, v.certificatePath);
    // The box starts empty and is never filled from the stored secret. Left empty, it keeps the
    // stored password, as its placeholder says.
    QLineEdit* password = addText("Clave", QStringLiteral("Contraseña del certificado :"), 100, false, {});
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("(sin cambiar)"));
    addText("ProdNombre", QStringLiteral("Productor del sistema, nombre :"), 120, false, v.system.producerName);
    addText("ProdNIF", QStringLiteral("Productor, NIF :"), 9, true, v.system.producerNif);
    addText("ProdDomicilio", QStringLiteral("Productor, dirección postal :"), 200, false, v.producerAddress);
    addText("Lugar", QStringLiteral("Lugar de la declaración :"), 60, false, v.declarationPlace);
    addText("Fecha", QStringLiteral("Fecha de la declaración :"), 30, false, v.declarationDate);
    // Read once when the window opens, from the stored settings; it is not refreshed while the
    // window stays open.
    auto* installation = new QLabel(q(model_.installation().empty() ? std::string("(se asigna al activar)")
                                                                     : model_.installation()), body);
    installation->setObjectName("Instalacion");
    grid_->addWidget(new QLabel(QStringLiteral("Número de instalación :"), body), row_, 0);
    grid_->addWidget(installation, row_++, 1);
    // Worked out once when the window opens. Edits to NIF or name are not shown here until the
    // window is opened again.
    auto* issuer = new QLabel(QStringLiteral("Emisor de los registros: ") + q(model_.effectiveIssuer()), body);
    issuer->setObjectName("lb_emisor");
    grid_->addWidget(issuer, row_++, 0, 1, 2);
    grid_->setColumnStretch(1, 1);
    // The row after the last control takes the spare height, keeping the rows packed at the top of
    // the scroll area.
    grid_->setRowStretch(row_, 1);

    auto* keyboard = new ui::KeyboardPanel(this);
    outer->addWidget(keyboard);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 6, 16, 10);
    auto* keys = new ui::TouchButton(QStringLiteral("Teclado"), this);
    keys->setObjectName("btn_teclado");
    keys->setAccessibleName(QStringLiteral("Teclado"));
    connect(keys, &QPushButton::clicked, keyboard, &ui::KeyboardPanel::toggle);
    auto* ok = new ui::TouchButton(QStringLiteral("Aceptar"), this);
    ok->setObjectName("btn_aceptar");
    ok->setAccessibleName(QStringLiteral("Aceptar"));
    connect(ok, &QPushButton::clicked, this, &TF_Verifactu::acceptClicked);
    auto* cancel = new ui::TouchButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName("btn_cancelar");
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    // Cancelar only rejects the dialog and nothing is saved, though the toggle and list have
    // already changed the model's values in memory.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* archive = new ui::TouchButton(QStringLiteral("Archivar pruebas"), this);
    archive->setObjectName("btn_archivar");
    archive->setAccessibleName(QStringLiteral("Archivar la cadena de pruebas"));
    archive->setToolTip(QStringLiteral("Archivar la cadena de registros de pruebas antes de pasar a producción"));
    // The result is not used here; the model shows every outcome itself.
    connect(archive, &QPushButton::clicked, this, [this] { model_.archiveTestChain(); });
    buttons->addWidget(keys);
    buttons->addWidget(archive);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    resize(780, 560);
    auto* pin = new ui::WindowPin(this);
    pin->centerOn(parent);
}

// Creates a TextBox limited to length characters, in capitals when asked. It puts its label in
// column 0 and the box in column 1 of the next row, and registers the box under name.
QLineEdit* TF_Verifactu::addText(const char* name, const QString& caption, int length, bool capitals,
                                 const std::string& value) {
    QWidget* body = grid_->parentWidget();
    auto* box = new ui::TextBox(length, capitals, body);
    box->setObjectName(name);
    // Drops the last two characters, the " :" that ends every caption, so "Productor, NIF :"
    // becomes "Productor, NIF".
    box->setAccessibleName(caption.left(caption.size() - 2));
    box->setText(q(value));
    box->setMinimumHeight(40);
    grid_->addWidget(new QLabel(caption, body), row_, 0);
    grid_->addWidget(box, row_++, 1);
    controls_[name] = box;
    return box;
}

QWidget* TF_Verifactu::control(const std::string& name) const {
    // Uses find rather than operator[], so an unknown name gives nullptr without adding an empty
    // entry to the map.
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

void TF_Verifactu::acceptClicked() {
    FiscalSettings& v = model_.values();
    const auto text = [this](const char* name) {
        // Each name read here was made by addText, whose TextBox is returned as a QLineEdit.
        // Surrounding spaces are trimmed, so " B12345678 " reaches validNif as "B12345678".
        return static_cast<QLineEdit*>(control(name))->text().trimmed().toStdString();
    };
    v.nif = text("NIF");
    v.name = text("Nombre");
    v.series = text("Serie");
    v.certificatePath = text("Certificado");
    v.system.producerName = text("ProdNombre");
    v.system.producerNif = text("ProdNIF");
    v.producerAddress = text("ProdDomicilio");
    v.declarationPlace = text("Lugar");
    v.declarationDate = text("Fecha");
    // The password box is read, handed over and emptied: it is never shown again.
    auto* password = static_cast<QLineEdit*>(control("Clave"));
    // Unlike the other boxes the password is not trimmed, so spaces typed in it are kept.
    model_.setNewPassword(password->text().toStdString());
    password->clear();
    // The dialog closes only when the model accepts. On refusal it stays open with the edits, but
    // the password box is now empty and must be typed again.
    if (model_.accept()) accept();
}

}  // namespace korban::fiscal
