// The "Cuadre Caja" count: the euro notes drawn in their colours with their values on the
// left, the coins as discs on the right, each with its box of pieces and what those pieces
// are worth, and the card vouchers' box under the notes. Drawn here, no photographs. The
// boxes are named by their letter (objectName "O".."A", "P") and by their denomination
// (accessibleName "Billetes 500 €"). Owned by its tab; the window connects its signals to
// the till model.
#pragma once

#include <QWidget>

#include <array>

class QLabel;

namespace korban::cash {

class TillBox;

// One denomination drawn: a note or a coin, by box index (0 = 500 € .. 14 = 0.01 €).
class DenominationPicture : public QWidget {
    Q_OBJECT
public:
    explicit DenominationPicture(int box, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {104, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int box_;
};

class CountPanel : public QWidget {
    Q_OBJECT
public:
    explicit CountPanel(QWidget* parent = nullptr);

    TillBox* box(int index) const { return boxes_.at(static_cast<std::size_t>(index)); }
    // The box's index, -1 for any other widget.
    int indexOf(const QWidget* widget) const;
    // Whether a box is a note (or the vouchers): the keypad then stands on the right.
    static bool onTheLeft(int index);

signals:
    void changed(int box, const QString& text);
    void left(int box);
    void focused(int box);

private:
    void showWorth(int box);

    std::array<TillBox*, 16> boxes_{};
    std::array<QLabel*, 15> worth_{};
};

}  // namespace korban::cash
