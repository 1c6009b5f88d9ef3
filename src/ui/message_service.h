// The one way the program talks to the user in a box: every message goes through a
// MessageService, so tests swap in RecordingMessageService and answer the boxes themselves.
// The main window owns the service for the run; forms borrow it.
#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class QWidget;

namespace korban::ui {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, OkCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

struct Message {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer show(const Message& message) = 0;

    void information(const QString& title, const QString& text);
    void warning(const QString& title, const QString& text);
    void error(const QString& title, const QString& text);
    // A Yes/No question; true when the answer is Yes.
    bool askYesNo(const QString& title, const QString& text);
};

// Real boxes: large Spanish buttons for a finger, pinned in place, parented on the active window.
class QtMessageService : public MessageService {
public:
    MessageAnswer show(const Message& message) override;
};

// Test double: records every message and answers from a script. With the script empty it
// answers the first button of the box (Ok or Yes).
class RecordingMessageService : public MessageService {
public:
    MessageAnswer show(const Message& message) override;

    void scriptAnswer(MessageAnswer answer) { script_.push_back(answer); }
    const std::vector<Message>& shown() const { return shown_; }
    QStringList titles() const;
    const Message& last() const { return shown_.back(); }
    void clear() { shown_.clear(); }

private:
    std::vector<Message> shown_;
    std::deque<MessageAnswer> script_;
};

}  // namespace korban::ui
