// TFlash: the splash window of start-up (221 x 135, no border, one stretched picture,
// centred on the main window). FlashSplash shows it before the activation step and, once
// that is done, keeps it on screen for its time and frees it. Owned by the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "shell_model.h"

namespace korban::app {

class TFlash : public QWidget {
    Q_OBJECT
public:
    explicit TFlash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class FlashSplash : public SplashScreen {
public:
    // holdMs: how long the splash stays after its activation step.
    FlashSplash(QWidget* mainWindow, int holdMs = 4000);
    ~FlashSplash() override;
    void show() override;
    void finish() override;

private:
    QPointer<QWidget> mainWindow_;
    int holdMs_;
    TFlash* splash_ = nullptr;
};

}  // namespace korban::app
