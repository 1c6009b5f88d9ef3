/*
 * Implements the shared maintenance frame. A form constructs the dialog, then calls build() to lay
 * out its parts and setButtons() to add and wire the two buttons, in that order, because
 * setButtons fills the button row that build() creates. The busy_ flag, set by setBusy() around a
 * long run, is checked by the button handlers, done(), keyPressEvent() and closeEvent(), so
 * nothing can start a second action or close the window during the run. pump() and pause() keep
 * the window painting during that run without handing it user input.
 */
#include "maintenance_dialog.h"

#include "app/menu_pictures.h"
#include "maintenance_pictures.h"
#include "ui/dialog_frame.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace korban::maintenance {

MaintenanceDialog::MaintenanceDialog(const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(objectName);
    ui::frameWindow(this);
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
}

void MaintenanceDialog::build(const QString& explanation, QWidget* content, const QString& gaugeCaption,
                              bool statusLine, const QString& heading) {
    explanation_ = new QLabel(explanation, this);
    explanation_->setObjectName("lb_explicacion");
    explanation_->setWordWrap(true);
    explanation_->setAlignment(Qt::AlignCenter);
    QFont bold = explanation_->font();
    bold.setBold(true);
    explanation_->setFont(bold);

    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("gauge");
    // The gauge is always created, even when a form hides it or gives no caption, so gauge() is
    // never null after build().
    gauge_->setAccessibleName(gaugeCaption.isEmpty() ? QStringLiteral("Progreso") : gaugeCaption);
    gauge_->setFormat(QStringLiteral("%p%"));
    gauge_->setAlignment(Qt::AlignCenter);
    gauge_->setMinimumHeight(34);
    gauge_->setValue(0);

    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(16);

    body_ = new QVBoxLayout;
    body_->setContentsMargins(20, 14, 20, 14);
    body_->setSpacing(12);
    if (!heading.isEmpty()) {
        auto* title = new QLabel(heading, this);
        title->setObjectName("lb_titulo");
        QFont big = bold;
        big.setPointSize(16);
        title->setFont(big);
        title->setAlignment(Qt::AlignCenter);
        body_->addWidget(title);
    }
    body_->addWidget(explanation_);
    if (content) body_->addWidget(content, 1);
    else body_->addStretch(1);
    if (!gaugeCaption.isEmpty()) {
        gaugeCaption_ = new QLabel(gaugeCaption, this);
        gaugeCaption_->setObjectName("lb_proceso");
        gaugeCaption_->setAlignment(Qt::AlignCenter);
        gaugeCaption_->setFont(bold);
        body_->addWidget(gaugeCaption_);
    }
    body_->addWidget(gauge_);
    body_->addLayout(buttons_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The title band reads windowTitle(), so the constructor must have set the caption before
    // build() runs.
    layout->addWidget(ui::makeTitleBand(windowTitle().trimmed(), this));
    layout->addLayout(body_, 1);
    if (statusLine) {
        status_ = new QLabel(this);
        status_->setObjectName("StatusBar1");
        status_->setAccessibleName(QStringLiteral("Estado"));
        status_->setMinimumHeight(30);
        status_->setStyleSheet(QStringLiteral("background: #dde4ee; color: #1a2a55; padding: 4px 10px;"
                                              "border-top: 1px solid #9aa8c0;"));
        layout->addWidget(status_);
    }
    auto* pin = new ui::WindowPin(this);
    // Centering is tied to the parent given at construction.
    pin->centerWhenShown(parentWidget());
}

void MaintenanceDialog::setButtons(const QString& mainObject, const QString& mainCaption, const QString& exitObject,
                                   const QString& exitCaption, bool exitPicture) {
    main_ = new ui::TouchButton(mainCaption, this);
    main_->setObjectName(mainObject);
    main_->setIcon(QIcon(AcceptPicture(40)));
    main_->setIconSize(QSize(32, 32));
    main_->setMinimumSize(170, 58);
    exit_ = new ui::TouchButton(exitCaption, this);
    exit_->setObjectName(exitObject);
    exit_->setIcon(QIcon(exitPicture ? app::ExitPicture(40) : CancelPicture(40)));
    exit_->setIconSize(QSize(32, 32));
    exit_->setMinimumSize(170, 58);
    buttons_->addStretch(1);
    buttons_->addWidget(main_);
    buttons_->addWidget(exit_);
    buttons_->addStretch(1);
    // The handlers check busy_ as well as relying on the disabled buttons, so a click that reaches
    // them during a run starts nothing.
    connect(main_, &QPushButton::clicked, this, [this] {
        if (!busy_) mainAction();
    });
    connect(exit_, &QPushButton::clicked, this, [this] {
        if (!busy_) exitAction();
    });
}

// While busy, accept(), reject() and every other close path through done() are ignored, so a form
// must call setBusy(false) before it closes itself.
void MaintenanceDialog::done(int result) {
    if (busy_) return;
    QDialog::done(result);
}

void MaintenanceDialog::keyPressEvent(QKeyEvent* event) {
    if (busy_) return;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter runs the main action only when the button exists and is enabled, so a form
            // that disables its main button disables Enter too. Esc goes through the same
            // exitAction as the exit button.
            if (main_ && main_->isEnabled()) mainAction();
            return;
        case Qt::Key_Escape: exitAction(); return;
        // Return, Enter and Escape never reach QDialog, so its own default-button and reject
        // handling does not run for them.
        default: QDialog::keyPressEvent(event);
    }
}

void MaintenanceDialog::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MaintenanceDialog::setBusy(bool busy) {
    busy_ = busy;
    if (main_) main_->setEnabled(!busy);
    if (exit_) exit_->setEnabled(!busy);
    // Pumping at once paints the buttons in their new state before the run holds up the event
    // loop.
    pump();
}

void MaintenanceDialog::pump() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // This allows at most one round of event processing per 30 ms, so a run that reports progress
    // thousands of times spends little time painting.
    if (now - lastPump_ < 30) return;
    lastPump_ = now;
    // User input is left out of this processing, so touches do not act on the window while a run
    // goes on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MaintenanceDialog::pause() {
    // A zero or negative step pause, as in tests, does not wait; it only paints if a pump is due.
    if (stepPause_ <= 0) {
        pump();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(stepPause_, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void MaintenanceDialog::setStatus(const QString& text) {
    if (status_) status_->setText(text);
    // Resetting the last pump time lets the next pump run regardless of the 30 ms limit, so each
    // new status text paints at once.
    lastPump_ = 0;
    pump();
}

}  // namespace korban::maintenance
