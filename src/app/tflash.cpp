#include "tflash.h"

#include "menu_pictures.h"
#include "ui/window_pin.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

namespace korban::app {

TFlash::TFlash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("TFlash");
    setAccessibleName("KORBAN");
    setFixedSize(221, 135);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TFlash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), SplashPicture(size()));
}

FlashSplash::FlashSplash(QWidget* mainWindow, int holdMs) : mainWindow_(mainWindow), holdMs_(holdMs) {}

FlashSplash::~FlashSplash() { delete splash_; }

void FlashSplash::show() {
    splash_ = new TFlash();
    auto* pin = new ui::WindowPin(splash_);
    pin->centerOn(mainWindow_ && mainWindow_->isVisible() ? mainWindow_.data() : nullptr);
    splash_->show();
    splash_->repaint();
    QApplication::processEvents();
}

void FlashSplash::finish() {
    if (!splash_) return;
    QEventLoop wait;
    QTimer::singleShot(holdMs_, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    delete splash_;
    splash_ = nullptr;
}

}  // namespace korban::app
