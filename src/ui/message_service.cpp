/*
 * Implements the message service. information, warning, error and askYesNo each build a Message
 * with a fixed icon and button set and pass it to the virtual show. QtMessageService::show builds
 * a frameless MessageDialog over the active window, runs it modally and returns the answer of the
 * button pressed, or the box's escape answer. RecordingMessageService::show stores each message
 * instead and answers from its script queue.
 */
#include "message_service.h"

#include "window_pin.h"

#include "dialog_frame.h"
#include "touch_button.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace korban::ui {

void MessageService::information(const QString& title, const QString& text) {
    show({title, text, MessageIcon::Information, MessageButtons::Ok});
}

void MessageService::warning(const QString& title, const QString& text) {
    show({title, text, MessageIcon::Warning, MessageButtons::Ok});
}

void MessageService::error(const QString& title, const QString& text) {
    show({title, text, MessageIcon::Error, MessageButtons::Ok});
}

bool MessageService::askYesNo(const QString& title, const QString& text) {
    // Only Yes gives true. No, and closing the box with Esc (which answers No for this box), both
    // give false.
    return show({title, text, MessageIcon::Question, MessageButtons::YesNo}) == MessageAnswer::Yes;
}

namespace {

// The box's colour band and symbol for each kind of message.
struct Look {
    QColor band;
    QString symbol;
};

// MessageIcon::None falls through to the information blue with an empty symbol, and the empty
// symbol hides the round symbol label in the dialog.
Look lookOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return {QColor(36, 64, 130), QStringLiteral("i")};
        case MessageIcon::Warning: return {QColor(200, 120, 0), QStringLiteral("!")};
        case MessageIcon::Error: return {QColor(180, 30, 30), QStringLiteral("✕")};
        case MessageIcon::Question: return {QColor(36, 110, 70), QStringLiteral("?")};
        case MessageIcon::None: break;
    }
    return {QColor(36, 64, 130), QString()};
}

// Texts keep the program's carriage returns; the screen wants line feeds.
QString displayText(QString text) {
    // The order matters: replacing "\r\n" first turns each pair into one break, while replacing
    // lone '\r' first would turn "\r\n" into two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

// A message window of our own: the title is drawn inside it (a touch terminal may run without
// window decorations), the buttons are large, and the window cannot be moved.
class MessageDialog : public QDialog {
public:
    MessageDialog(const Message& message, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
        setObjectName("message_box");
        setAccessibleName(message.title);
        setWindowTitle(message.title);
        const Look look = lookOf(message.icon);
        setStyleSheet(QStringLiteral("#message_symbol { background: %1; color: white; border-radius: 22px; }")
                          .arg(look.band.name()));
        frameWindow(this, look.band);
        QLabel* title = makeTitleBand(displayText(message.title), this, look.band);

        auto* symbol = new QLabel(look.symbol, this);
        symbol->setObjectName("message_symbol");
        symbol->setFixedSize(44, 44);
        symbol->setAlignment(Qt::AlignCenter);
        QFont symbolFont = symbol->font();
        symbolFont.setPointSize(18);
        symbolFont.setBold(true);
        symbol->setFont(symbolFont);
        symbol->setVisible(!look.symbol.isEmpty());

        auto* text = new QLabel(displayText(message.text), this);
        text->setObjectName("message_text");
        text->setTextFormat(Qt::PlainText);
        QFont textFont = text->font();
        textFont.setPointSize(12);
        text->setFont(textFont);
        // Lines keep their breaks; only a line wider than the screen allows is wrapped.
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        // The room for text is the available screen width minus 140 pixels for margins and symbol,
        // capped at 720. A 1024-pixel screen gives min(884, 720) = 720. With no screen, 800 is
        // assumed, which gives 660.
        const int room = std::min((screen ? screen->availableGeometry().width() : 800) - 140, 720);
        int widest = 0;
        for (const QString& line : text->text().split('\n'))
            widest = std::max(widest, QFontMetrics(textFont).horizontalAdvance(line));
        // Wrapping is switched on only when some line is wider than the room. Otherwise every line
        // keeps its own breaks, and the minimum width is the widest line plus 4 pixels.
        text->setWordWrap(widest > room);
        text->setMinimumWidth(std::min(widest, room) + 4);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto add = [&](const QString& caption, MessageAnswer answer) {
            auto* button = new TouchButton(caption, this);
            // Object names come from the caption, e.g. "btn_Aceptar" or "btn_No".
            button->setObjectName(QStringLiteral("btn_") + caption);
            button->setMinimumSize(140, 54);
            // Each button stores its own answer before accepting, so run returns the button
            // pressed rather than the escape answer.
            connect(button, &QPushButton::clicked, this, [this, answer] {
                answer_ = answer;
                accept();
            });
            buttons->addWidget(button);
            return button;
        };
        switch (message.buttons) {
            case MessageButtons::Ok:
                add(QStringLiteral("Aceptar"), MessageAnswer::Ok)->setDefault(true);
                escape_ = MessageAnswer::Ok;
                break;
            case MessageButtons::YesNo:
                add(QStringLiteral("Sí"), MessageAnswer::Yes)->setDefault(true);
                add(QStringLiteral("No"), MessageAnswer::No);
                escape_ = MessageAnswer::No;
                break;
            case MessageButtons::OkCancel:
                add(QStringLiteral("Aceptar"), MessageAnswer::Ok)->setDefault(true);
                add(QStringLiteral("Cancelar"), MessageAnswer::Cancel);
                escape_ = MessageAnswer::Cancel;
                break;
        }
        // The answer starts as the escape answer, so a close that passes through no button reports
        // the same answer as Esc.
        answer_ = escape_;

        auto* body = new QHBoxLayout;
        body->setContentsMargins(18, 16, 22, 8);
        body->setSpacing(16);
        body->addWidget(symbol, 0, Qt::AlignTop);
        body->addWidget(text, 1);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 12);
        layout->setSpacing(0);
        layout->addWidget(title);
        layout->addLayout(body, 1);
        buttons->setContentsMargins(18, 8, 18, 0);
        layout->addLayout(buttons);
        setMinimumWidth(380);
    }

    MessageAnswer run() {
        // Not adjustSize(): it would hold a window to two thirds of the screen and cut lines.
        resize(sizeHint().expandedTo(minimumSizeHint()));
        // The pin gets the parent widget, which may be null when the box has no visible active
        // window.
        auto* pin = new WindowPin(this);
        pin->centerWhenShown(parentWidget());
        exec();
        return answer_;
    }

protected:
    // Esc and the window close both come here and report the escape answer: Ok for an Ok box, No
    // for Yes/No, Cancel for Ok/Cancel.
    void reject() override {
        answer_ = escape_;
        QDialog::reject();
    }

private:
    MessageAnswer answer_ = MessageAnswer::Ok;
    MessageAnswer escape_ = MessageAnswer::Ok;
};

}  // namespace

MessageAnswer QtMessageService::show(const Message& message) {
    QWidget* parent = QApplication::activeWindow();
    // An active window that is not visible is not used as parent. The box then has no parent and
    // takes its width limit from the primary screen.
    if (parent && !parent->isVisible()) parent = nullptr;
    MessageDialog box(message, parent);
    return box.run();
}

MessageAnswer RecordingMessageService::show(const Message& message) {
    shown_.push_back(message);
    // Scripted answers are used in order, one per message, whatever the box's buttons are. Once
    // the script is used up, YesNo boxes get Yes, and Ok and OkCancel boxes get Ok.
    if (!script_.empty()) {
        const MessageAnswer answer = script_.front();
        script_.pop_front();
        return answer;
    }
    return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

// Titles come in the order the messages were shown, so a test can check a whole sequence at once.
QStringList RecordingMessageService::titles() const {
    QStringList result;
    for (const Message& m : shown_) result << m.title;
    return result;
}

}  // namespace korban::ui
