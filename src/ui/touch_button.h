// Buttons sized for a finger. TouchButton is a caption button of at least 48 px that does not
// take the keyboard focus (so a touch never pulls the cursor out of an edit box);
// PictureButton shows a picture above its caption, as the main menu's group buttons do (it
// stays down only when made checkable). Both belong to the form that creates them; their
// accessible action clicks them, as a touch does (touch_accessibility.h).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPushButton>

namespace korban::ui {

constexpr int kMinTouchSize = 48;

class TouchButton : public QPushButton {
    Q_OBJECT
public:
    explicit TouchButton(const QString& caption, QWidget* parent = nullptr);
    // Sets the caption and keeps the accessible name equal to it.
    void setCaption(const QString& caption);
};

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QPixmap& picture, const QString& caption, QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    void setCaptionColor(const QColor& color);
    QColor captionColor() const { return captionColor_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QColor captionColor_;
};

}  // namespace korban::ui
