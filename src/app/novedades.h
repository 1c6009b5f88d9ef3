// The "Novedades " window (Ctrl+A in the main menu): the release notes of this version, read
// only, with a close button.
#pragma once

#include <QDialog>

namespace korban::app {

class Novedades : public QDialog {
    Q_OBJECT
public:
    explicit Novedades(QWidget* parent = nullptr);
    static QString notes();
};

}  // namespace korban::app
