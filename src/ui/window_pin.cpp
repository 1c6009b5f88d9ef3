#include "window_pin.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace korban::ui {

WindowPin::WindowPin(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
    if (window_->isVisible()) {
        pinned_ = window_->pos();
        pinnedSet_ = true;
    }
}

void WindowPin::moveTo(const QPoint& topLeft) {
    pinned_ = topLeft;
    pinnedSet_ = true;
    restoring_ = true;
    window_->move(topLeft);
    restoring_ = false;
}

void WindowPin::centerOn(const QWidget* other) {
    QRect area;
    if (other && other != window_ && other->window()->isVisible())
        area = other->window()->frameGeometry();
    else if (QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect frame = window_->frameGeometry();
    frame.moveCenter(area.center());
    moveTo(frame.topLeft());
}

void WindowPin::centerWhenShown(const QWidget* other) {
    centerTarget_ = other;
    centerPending_ = true;
    pinnedSet_ = false;
}

bool WindowPin::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    if (event->type() == QEvent::Show && centerPending_) {
        centerPending_ = false;
        centerOn(centerTarget_);
    } else if (event->type() == QEvent::Show && !pinnedSet_) {
        pinned_ = window_->pos();
        pinnedSet_ = true;
    } else if (event->type() == QEvent::Move && pinnedSet_ && !restoring_ && window_->isVisible()) {
        const bool free = window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        if (!free && window_->pos() != pinned_)
            QTimer::singleShot(0, this, [this] { restore(); });
    }
    return false;
}

void WindowPin::restore() {
    if (window_->pos() == pinned_) return;
    restoring_ = true;
    window_->move(pinned_);
    restoring_ = false;
}

}  // namespace korban::ui
