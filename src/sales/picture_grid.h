// The families and articles touch grids: buttons showing the picture stored in the record's
// memo, scaled smoothly to the button, with the short description over it; a record without a
// picture, or with one that cannot be read, shows its short description in large letters.
// A touch gives the record's code.
#pragma once

// moc cannot read the C++20 library headers these bring; it needs none of their types.
#ifndef Q_MOC_RUN
#include "touch_grids.h"
#endif

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

#include <map>
#include <vector>

namespace korban::sales {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);
    void setItem(const TouchItem& item, const QPixmap& picture);
    std::int64_t code() const { return code_; }
    bool hasPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t code_ = 0;
    QPixmap picture_;
};

class PictureGrid : public QWidget {
    Q_OBJECT
public:
    PictureGrid(const QString& objectName, int columns, int rows, QWidget* parent = nullptr);
    void setItems(const std::vector<TouchItem>& items);
    PictureButton* buttonAt(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    int cellCount() const { return static_cast<int>(buttons_.size()); }

signals:
    void touched(std::int64_t code);

private:
    QPixmap pictureOf(const std::string& bytes);
    std::vector<PictureButton*> buttons_;
    std::map<std::string, QPixmap> cache_;
};

}  // namespace korban::sales
