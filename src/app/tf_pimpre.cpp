#include "tf_pimpre.h"

#include "menu_pictures.h"
#include "ui/dialog_frame.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korban::app {

TF_Pimpre::TF_Pimpre(Workstation& workstation, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      workstation_(workstation),
      messages_(messages),
      switches_(workstation.state()) {
    setObjectName("TF_Pimpre");
    ui::frameWindow(this);
    setWindowTitle(QStringLiteral("Configuración automática de Impresion de Tickets"));
    setAccessibleName(windowTitle());
    setProperty("helpTopic", 4);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);
    for (int i = 0; i < 3; ++i) {
        const QString caption = QString::fromStdString(switches_.lines()[i].caption);
        auto* button = new ui::PictureButton(PrinterPicture(64), caption, this);
        button->setObjectName(caption);
        button->setToolTip(QStringLiteral("Activar o desactivar la impresión automática: %1").arg(caption));
        button->setFixedSize(130, 100);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            switches_.toggle(i);
            refresh();
        });
        auto* line = new QLabel(this);
        line->setObjectName(QStringLiteral("LB%1").arg(i + 1));
        line->setAccessibleName(QStringLiteral("Estado %1").arg(caption));
        QFont f = line->font();
        f.setPointSize(14);
        f.setBold(true);
        line->setFont(f);
        buttons_[i] = button;
        lines_[i] = line;
        grid->addWidget(button, i, 0);
        grid->addWidget(line, i, 1);
    }
    grid->setColumnStretch(1, 1);

    auto* exit = new ui::TouchButton(QStringLiteral(" Salir"), this);
    exit->setObjectName("btn_cancelar");
    exit->setAccessibleName(QStringLiteral("Salir"));
    exit->setIcon(QIcon(ExitPicture(40)));
    exit->setIconSize(QSize(32, 32));
    exit->setMinimumSize(140, 56);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exit);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(18, 14, 18, 14);
    content->setSpacing(14);
    content->addLayout(grid);
    content->addStretch(1);
    content->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(windowTitle(), this));
    layout->addLayout(content, 1);
    resize(640, 470);
    auto* pin = new ui::WindowPin(this);
    pin->centerWhenShown(parent);
    refresh();
}

void TF_Pimpre::refresh() {
    for (int i = 0; i < 3; ++i) {
        const AutoPrintLine& line = switches_.lines()[i];
        buttons_[i]->setEnabled(line.defined);
        lines_[i]->setText(QString::fromStdString(line.text));
        lines_[i]->setStyleSheet(line.red ? QStringLiteral("color: #c81e1e;")
                                          : line.off ? QStringLiteral("color: #6a4a00;")
                                                     : QStringLiteral("color: #14682a;"));
    }
}

// Every way out writes the switches, once.
void TF_Pimpre::done(int result) {
    if (!saved_) {
        saved_ = true;
        std::string reason;
        if (!switches_.save(workstation_.editState(), IniFile(workstation_.state().settingsFile()), &reason))
            messages_.warning(windowTitle(),
                              QStringLiteral("Los cambios valen hasta que se cierre KORBAN, pero no se han podido "
                                             "guardar en\n%1:\n%2.")
                                  .arg(QString::fromStdString(workstation_.state().settingsFile()),
                                       QString::fromStdString(reason)));
        workstation_.stateChanged();
    }
    QDialog::done(result);
}

}  // namespace korban::app
