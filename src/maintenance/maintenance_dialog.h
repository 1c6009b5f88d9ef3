// The frame the maintenance forms share: a fixed window pinned over the main window with its
// title band, a bold explanation, the content of each form, a progress gauge, an optional
// status line and the row of big buttons. Enter runs the main button and Esc the way out; while
// a run is busy the window keeps painting but takes no touch and cannot be closed.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class QHBoxLayout;

namespace korban::ui {
class TouchButton;
}

namespace korban::maintenance {

class MaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    QProgressBar* gauge() const { return gauge_; }
    QLabel* statusLine() const { return status_; }
    ui::TouchButton* mainButton() const { return main_; }
    ui::TouchButton* exitButton() const { return exit_; }
    bool busy() const { return busy_; }
    // The pause between the tables of a run, 0 in tests.
    void setStepPause(int milliseconds) { stepPause_ = milliseconds; }

    void done(int result) override;

protected:
    MaintenanceDialog(const QString& objectName, const QString& caption, QWidget* parent);

    // Builds the frame: the heading (when given) and the explanation on top, `content` (may be
    // null) below them, then the gauge (with its caption above it when given), the buttons and
    // the status line.
    void build(const QString& explanation, QWidget* content, const QString& gaugeCaption, bool statusLine,
               const QString& heading = {});
    // The two buttons: the main one (with the accept picture) and the way out.
    void setButtons(const QString& mainObject, const QString& mainCaption, const QString& exitObject,
                    const QString& exitCaption, bool exitPicture);
    QLabel* explanation() const { return explanation_; }

    virtual void mainAction() = 0;
    virtual void exitAction() { accept(); }

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    void setBusy(bool busy);
    // Lets the window paint without taking touches; cheap to call often.
    void pump();
    // Waits the step pause, painting.
    void pause();
    void setStatus(const QString& text);

private:
    QLabel* explanation_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* gaugeCaption_ = nullptr;
    QLabel* status_ = nullptr;
    ui::TouchButton* main_ = nullptr;
    ui::TouchButton* exit_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    bool busy_ = false;
    int stepPause_ = 100;
    qint64 lastPump_ = 0;
};

}  // namespace korban::maintenance
