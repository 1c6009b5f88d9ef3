#include "novedades.h"

#include "ui/dialog_frame.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace korban::app {

QString Novedades::notes() {
    return QStringLiteral(
        "<h2>KORBAN — Novedades de esta versión</h2>"
        "<ul>"
        "<li>Menú principal táctil con doce grupos y sus funciones.</li>"
        "<li>Copia diaria automática de los datos al primer arranque de cada día, protegida con clave "
        "(carpeta <b>diaria</b>).</li>"
        "<li>Control de acceso con clave de administrador y claves de operador.</li>"
        "<li>Fecha y turno de trabajo desde el botón <b>Fecha Trabajo</b>; el cambio de año prepara el nuevo "
        "año de trabajo.</li>"
        "<li>Trabajo en red: varios puestos sobre la misma carpeta de datos.</li>"
        "</ul>"
        "<p>Las funciones que aún no están disponibles lo indican al tocarlas.</p>");
}

Novedades::Novedades(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("Novedades");
    ui::frameWindow(this);
    setWindowTitle(QStringLiteral("Novedades "));
    setAccessibleName(QStringLiteral("Novedades"));
    auto* text = new QTextBrowser(this);
    text->setObjectName("memo_novedades");
    text->setAccessibleName(QStringLiteral("Novedades de esta versión"));
    text->setHtml(notes());
    auto* close = new ui::TouchButton(QStringLiteral("Cerrar"), this);
    close->setObjectName("btn_cerrar");
    close->setMinimumWidth(140);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 10, 12, 12);
    content->addWidget(text, 1);
    content->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(QStringLiteral("Novedades"), this));
    layout->addLayout(content, 1);
    resize(560, 400);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
}

}  // namespace korban::app
