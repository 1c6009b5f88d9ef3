/*
 * Provides a quick price look-up by article code, plus a dialog around it. PriceCheck seeks the
 * code in the article table, keeps the description, price and formatted price from the last
 * look-up, and sends either that line or a paper feed to the ticket printer through
 * PrinterChannel. TFB_Articulo holds one PriceCheck and routes Enter, Tab, F11, F12 and Escape,
 * typed or clicked, into pressKey. It shows the look-up's two texts in large labels. The article
 * table is held through a TableUse from construction until done(). Look-ups and F11 are skipped
 * when that use failed, but F12 still feeds paper.
 */
#include "tfb_articulo.h"

#include "table_use.h"

#include "devices/device_texts.h"
#include "devices/printer_channel.h"
#include "devices/ticket_text.h"
#include "ui/dialog_frame.h"
#include "ui/number_format.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korban::catalogue {

namespace {

// These replace the description and the price after any look-up that finds nothing, including text
// that is not a code.
const QString kNotFound = QStringLiteral("NO EXISTE ESA REFERENCIA EN LA BASE DE DATOS");
const QString kError = QStringLiteral("!ERROR¡ ");

// A code is one to six characters, all digits. "12a" and "1234567" are both rejected before any
// seek.
bool isCode(const QString& text) {
    if (text.isEmpty() || text.size() > 6) return false;
    for (QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

}  // namespace

PriceCheck::PriceCheck(store::TTzDbf& articles, devices::PrinterChannel& channel, std::string ticketPort,
                       ui::MessageService& messages)
    : articles_(articles), channel_(channel), ticketPort_(std::move(ticketPort)), messages_(messages) {}

// The code tag for the seek; the order the caller had is put back.
bool PriceCheck::lookUp(const QString& text) {
    // Every call starts from not-found, so a failed look-up never leaves the previous article's
    // data behind.
    found_ = false;
    const QString code = text.trimmed();
    if (articles_.Active() && isCode(code)) {
        const std::string tag = articles_.ActiveTag();
        articles_.SetOrderToTag("DATOS_A1");
        // Going through toLongLong drops leading zeros, so "000123" seeks "123".
        found_ = articles_.FindExact(std::to_string(code.toLongLong()));
        if (found_) {
            description_ = QString::fromStdString(articles_.FieldByName("DESCRIPCIO").AsString());
            price_ = data::Money::parse(articles_.FieldByName("PVP0_EU").AsString());
            priceText_ = ui::formatN(price_.toDouble());
        }
        // The saved tag is put back only when there was one and it differs from DATOS_A1. With no
        // active tag before the call, the table stays on DATOS_A1.
        if (!tag.empty() && tag != "DATOS_A1") articles_.SetOrderToTag(tag);
    }
    if (!found_) {
        description_ = kNotFound;
        priceText_ = kError;
        // Money is reset to its default, so a print after a failed look-up sends the not-found
        // text with that default amount.
        price_ = {};
    }
    return found_;
}

std::string PriceCheck::lineBytes() const {
    // The stream takes the euro setting of the ticket port's target. The line is the description
    // fitted to 24 characters, followed by the price in 9 characters with 2 decimals.
    devices::PrinterStream line(channel_.target(ticketPort_).euro);
    line.line(devices::FitText(description_.toStdString(), 24) + devices::StreamNumber(price_, 9, 2));
    return line.bytes();
}

bool PriceCheck::send(const std::string& text, const QString& failure) {
    const devices::PortTarget target = channel_.target(ticketPort_);
    // A port that is undefined or set to nothing is reported before any stream is begun, and the
    // call returns false.
    if (target.kind == devices::PortKind::Undefined || target.kind == devices::PortKind::Nothing) {
        messages_.error(QStringLiteral("Puerto Impresora no definido"),
                        QString::fromStdString(devices::texts::PortNotDefined("Ticket")));
        return false;
    }
    devices::PrinterStream out = channel_.begin(target);
    out.code(text);
    // Targets without a ready check are sent to directly. Otherwise a printer that is not ready
    // counts as a failure, and because || short-circuits, the send is never attempted.
    const bool ready = !target.hasReadyCheck() || channel_.ready(target);
    if (!ready || !channel_.send(target, out).ok) {
        messages_.error(QString::fromUtf8(devices::texts::kPrinterErrorTitle), failure);
        return false;
    }
    return true;
}

// Prints whatever the last look-up left, the not-found texts included. The failure text breaks
// lines with \r.
bool PriceCheck::printLine() {
    return send(lineBytes(),
                QStringLiteral("No se puede imprimir el Ticket:\r\rCompruebe que la impresora de Ticket este \r"
                               "conectada, encendida y que el puerto seleccionado\rsea el correcto."));
}

// The five feeds are built without the port target's settings and then go through send like the
// ticket line.
bool PriceCheck::feed() {
    devices::PrinterStream paper;
    paper.feed(5);
    return send(paper.bytes(), QStringLiteral("Se ha producido un error al Imprimir el Ticket"));
}

// ---------------------------------------------------------------- the window

TFB_Articulo::TFB_Articulo(store::TTzDbf& articles, devices::PrinterChannel& channel, const std::string& ticketPort,
                           ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), check_(articles, channel, ticketPort, messages) {
    setObjectName("TFB_Articulo");
    const QString caption = QStringLiteral(" Búsqueda Provisional de Artículos");
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
    ui::frameWindow(this);

    auto* label = new QLabel(QStringLiteral("Referencia...:"), this);
    reference_ = new QLineEdit(this);
    reference_->setObjectName("Edit1");
    reference_->setAccessibleName(QStringLiteral("Referencia"));
    // Up to 15 characters can be typed, but only entries of one to six digits are ever sought.
    reference_->setMaxLength(15);
    // The dialog filters the box's own events; eventFilter below handles focus, "w" and the
    // look-up keys.
    reference_->installEventFilter(this);
    label->setBuddy(reference_);
    description_ = new QLabel(this);
    description_->setObjectName("Label2");
    description_->setAccessibleName(QStringLiteral("Descripción"));
    description_->setWordWrap(true);
    price_ = new QLabel(this);
    price_->setObjectName("Label3");
    price_->setAccessibleName(QStringLiteral("Precio"));
    QFont big = price_->font();
    big.setPointSize(20);
    big.setBold(true);
    price_->setFont(big);
    description_->setFont(big);

    struct Key {
        const char* name;
        const char* caption;
        int key;
    };
    // Each button replays its key through pressKey, so clicking and pressing behave the same.
    const Key keys[] = {{"btn_imprimir", "Imprimir (F11)", Qt::Key_F11},
                        {"btn_avance", "Avance papel (F12)", Qt::Key_F12},
                        {"btn_salir", "Salir", Qt::Key_Escape}};
    auto* buttons = new QHBoxLayout;
    for (const Key& k : keys) {
        auto* b = new ui::TouchButton(QString::fromUtf8(k.caption), this);
        b->setObjectName(QString::fromLatin1(k.name));
        const int key = k.key;
        connect(b, &QPushButton::clicked, this, [this, key] { pressKey(key); });
        // The stretch before Salir pushes it to the right-hand end of the row.
        if (key == Qt::Key_Escape) buttons->addStretch(1);
        buttons->addWidget(b);
    }

    auto* form = new QGridLayout;
    form->addWidget(label, 0, 0);
    form->addWidget(reference_, 0, 1);
    form->addWidget(description_, 1, 0, 1, 2);
    form->addWidget(price_, 2, 0, 1, 2, Qt::AlignRight);
    form->setColumnStretch(1, 1);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(14, 10, 14, 12);
    content->setSpacing(12);
    content->addLayout(form);
    content->addStretch(1);
    content->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(caption.trimmed(), this));
    layout->addLayout(content, 1);
    resize(600, 320);
    (new ui::WindowPin(this))->centerWhenShown(parent);

    // The TableUse result decides opened_. On failure the dialog is still built and shown, but
    // look-ups and F11 do nothing.
    articles_ = std::make_unique<TableUse>(articles);
    opened_ = articles_->ok();
    if (!opened_)
        messages.error(QStringLiteral("Operación Incompleta."),
                       QStringLiteral("Se ha producido un Error: No se puede abrir el Fichero de Articulos"));
}

// The destructor is defaulted here, where TableUse is a complete type, because unique_ptr needs
// the full type to delete it.
TFB_Articulo::~TFB_Articulo() = default;

// The article file is given back when the window closes, not when the caller frees it.
void TFB_Articulo::done(int result) {
    articles_.reset();
    QDialog::done(result);
}

// A failed look-up empties the box so the next code is typed fresh. The labels then show either
// the article or the not-found texts.
void TFB_Articulo::lookUp() {
    if (!opened_) return;
    if (!check_.lookUp(reference_->text())) reference_->clear();
    description_->setText(check_.description());
    price_->setText(check_.priceText());
}

// This is the single entry for keys and buttons. F11 requires the table use to have succeeded; F12
// does not.
void TFB_Articulo::pressKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: lookUp(); break;
        case Qt::Key_F11:
            if (opened_) check_.printLine();
            break;
        case Qt::Key_F12: check_.feed(); break;
        case Qt::Key_Escape: reject(); break;
        default: break;
    }
}

// The box looks up on Enter or Tab, refuses W and w, and empties itself when it takes the
// focus, so each look-up starts from a clean box.
bool TFB_Articulo::eventFilter(QObject* watched, QEvent* event) {
    // FocusIn clears the box but lets the event through. Because Tab is consumed after the
    // look-up, focus never leaves the box by Tab.
    if (watched == reference_) {
        if (event->type() == QEvent::FocusIn) reference_->clear();
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->text().compare(QStringLiteral("w"), Qt::CaseInsensitive) == 0) return true;
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                lookUp();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// These are the keys that reach the dialog itself. Return and Enter typed in the reference box are
// consumed earlier by eventFilter.
void TFB_Articulo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F11:
        case Qt::Key_F12:
        case Qt::Key_Escape: pressKey(event->key()); return;
        default: QDialog::keyPressEvent(event);
    }
}

}  // namespace korban::catalogue
