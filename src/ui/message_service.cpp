#include "message_service.h"

#include "window_pin.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
    return show({title, text, MessageIcon::Question, MessageButtons::YesNo}) == MessageAnswer::Yes;
}

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: return QMessageBox::NoIcon;
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QPushButton* addButton(QMessageBox& box, const QString& caption, QMessageBox::ButtonRole role) {
    QPushButton* button = box.addButton(caption, role);
    button->setMinimumSize(130, 52);
    button->setAccessibleName(caption);
    return button;
}

}  // namespace

MessageAnswer QtMessageService::show(const Message& message) {
    QMessageBox box(boxIcon(message.icon), message.title, message.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName("message_box");
    box.setAccessibleName(message.title);
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    switch (message.buttons) {
        case MessageButtons::Ok:
            first = addButton(box, QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
            break;
        case MessageButtons::YesNo:
            first = addButton(box, QStringLiteral("Sí"), QMessageBox::YesRole);
            second = addButton(box, QStringLiteral("No"), QMessageBox::NoRole);
            break;
        case MessageButtons::OkCancel:
            first = addButton(box, QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
            second = addButton(box, QStringLiteral("Cancelar"), QMessageBox::RejectRole);
            break;
    }
    box.setDefaultButton(first);
    box.setEscapeButton(second ? second : first);
    WindowPin pin(&box);
    box.exec();
    const bool firstChosen = box.clickedButton() == first;
    switch (message.buttons) {
        case MessageButtons::Ok: return MessageAnswer::Ok;
        case MessageButtons::YesNo: return firstChosen ? MessageAnswer::Yes : MessageAnswer::No;
        case MessageButtons::OkCancel: return firstChosen ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    return MessageAnswer::Ok;
}

MessageAnswer RecordingMessageService::show(const Message& message) {
    shown_.push_back(message);
    if (!script_.empty()) {
        const MessageAnswer answer = script_.front();
        script_.pop_front();
        return answer;
    }
    return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

QStringList RecordingMessageService::titles() const {
    QStringList result;
    for (const Message& m : shown_) result << m.title;
    return result;
}

}  // namespace korban::ui
