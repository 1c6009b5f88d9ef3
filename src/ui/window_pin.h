// Keeps a top-level window where the program put it: the user cannot drag it away. The pin
// records the window's place when it is shown; a later move that the program did not make
// through moveTo() is undone. Maximised and full-screen windows are left to the system.
// A pin is a child object of its window and lives as long as the window.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace korban::ui {

class WindowPin : public QObject {
    Q_OBJECT
public:
    explicit WindowPin(QWidget* window);

    // Moves the window and pins it there.
    void moveTo(const QPoint& topLeft);
    // Centres the window on another widget's window, or on its screen when there is none.
    void centerOn(const QWidget* other);
    // The same, done when the window is shown, once its layout has given it its real size.
    void centerWhenShown(const QWidget* other);
    QPoint pinnedAt() const { return pinned_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();

    QWidget* window_;
    const QWidget* centerTarget_ = nullptr;
    bool centerPending_ = false;
    QPoint pinned_;
    bool pinnedSet_ = false;
    bool restoring_ = false;
};

}  // namespace korban::ui
