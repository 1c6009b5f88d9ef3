// The calculator the forms open with F10 on an amount or quantity box: a four-operation
// calculator with keys large enough for a finger. Calculation is its own small class, so tests
// press keys without a window. The dialog answers the value shown when "Aceptar" is touched
// (Enter), nothing when it is left (Escape).
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;

namespace korban::ui {

class Calculation {
public:
    explicit Calculation(double start = 0);
    // "0".."9", ",", "+", "-", "*", "/", "=", "C" (clear), "<" (last digit).
    void press(QChar key);
    double value() const;
    QString display() const;

private:
    void apply();
    QString entry_;
    double accumulator_ = 0;
    QChar pending_;
    bool fresh_ = true;
    bool error_ = false;
};

class Calculator : public QDialog {
    Q_OBJECT
public:
    explicit Calculator(double start, QWidget* parent = nullptr);
    // Shows it modally: the result, or nothing when it was left.
    static std::optional<double> ask(double start, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void press(QChar key);
    Calculation calculation_;
    QLabel* display_ = nullptr;
};

}  // namespace korban::ui
