#include "touch_style.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace korban::ui {

namespace {

const char* kStyleSheet = R"(
QPushButton {
    min-height: 48px; min-width: 48px; font-size: 13pt; font-weight: bold;
    border: 1px solid #7888a0; border-radius: 8px; padding: 4px 10px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #d6dfeb);
    color: #14205a;
}
QPushButton:pressed, QPushButton:checked { background: #f8dc8a; border: 2px solid #c87800; }
QPushButton:disabled { color: #8a8a8a; }
QPushButton[letterToggle="true"] { min-width: 64px; max-width: 64px; padding: 0px; font-size: 15pt; }
QLineEdit, QDateEdit { min-height: 40px; font-size: 14pt; padding: 2px 6px; lineedit-password-character: 42; }
QLineEdit[readOnly="true"] { background: #e2e4e8; color: #202020; }
QStatusBar QLabel { font-size: 11pt; }
QToolTip { font-size: 11pt; }
)";

}  // namespace

void applyTouchStyle(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = app.palette();
    palette.setColor(QPalette::Window, QColor(236, 240, 246));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(40, 80, 160));
    app.setPalette(palette);
    QFont font = app.font();
    font.setPointSize(11);
    app.setFont(font);
    app.setStyleSheet(QString::fromLatin1(kStyleSheet));
}

}  // namespace korban::ui
