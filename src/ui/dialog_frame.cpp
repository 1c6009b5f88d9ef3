#include "dialog_frame.h"

#include <QLabel>
#include <QWidget>

namespace korban::ui {

void frameWindow(QWidget* window, const QColor& band) {
    window->setAttribute(Qt::WA_StyledBackground);
    window->setStyleSheet(window->styleSheet() + QStringLiteral("#%1 { background: #eef2f8; border: 2px solid %2; }")
                                                     .arg(window->objectName(), band.name()));
}

QLabel* makeTitleBand(const QString& title, QWidget* parent, const QColor& band) {
    auto* label = new QLabel(title, parent);
    label->setObjectName("banda_titulo");
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 8px 14px;").arg(band.name()));
    QFont font = label->font();
    font.setPointSize(14);
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace korban::ui
