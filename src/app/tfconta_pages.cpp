// The ten pages of the parameters editor: each lays out the boxes of its controls (built and
// bound by TFConta::box) and the page's own buttons.
#include "tfconta.h"

#include "module_hooks.h"

#include "menu_pictures.h"
#include "settings.h"

#include "ui/input_boxes.h"
#include "ui/touch_button.h"
#include "ui/touch_spin.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korban::app {

namespace {

// Converts std::string values to QString for this file's builders.
QString q(const std::string& text) { return QString::fromStdString(text); }

// WA_StyledBackground lets the window's style sheet paint this plain QWidget page.
QWidget* newPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setAttribute(Qt::WA_StyledBackground);
    return page;
}

// Every grid page shares these margins and spacings.
QGridLayout* grid(QWidget* page) {
    auto* g = new QGridLayout(page);
    g->setContentsMargins(14, 10, 14, 10);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(6);
    return g;
}

// Horizontal rule that separates groups on a page.
QFrame* line(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setStyleSheet(QStringLiteral("color: #b8c3d6;"));
    return f;
}

// Word-wrapped text label, made bold for column headings.
QLabel* text(const QString& words, QWidget* parent, bool bold = false) {
    auto* l = new QLabel(words, parent);
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Encodes a picture as BMP bytes held in a std::string. Converting to RGB888 first drops any alpha
// channel, and the byte string is what createGeneralSaleArticle receives.
std::string bmpOf(const QPixmap& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.toImage().convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes.toStdString();
}

}  // namespace

// Three full-width rows, then pairs of boxes over four columns: labels in columns 0 and 2, boxes
// in columns 1 and 3.
QWidget* TFConta::buildEmpresa() {
    QWidget* page = newPage(this);
    QGridLayout* g = grid(page);
    int row = 0;
    for (const char* name : {"EMPRESA", "DOMICILIO", "POBLACION"}) {
        QWidget* b = box(name);
        g->addWidget(label(name, b), row, 0);
        // Spans columns 1 to 3 so the company and address lines take the full width.
        g->addWidget(b, row++, 1, 1, 3);
    }
    // Lays out one row and advances row. A null right leaves columns 2 and 3 empty, as for CIF.
    const auto pair = [&](const char* left, const char* right) {
        QWidget* a = box(left);
        g->addWidget(label(left, a), row, 0);
        g->addWidget(a, row, 1);
        if (right) {
            QWidget* b = box(right);
            g->addWidget(label(right, b), row, 2);
            g->addWidget(b, row, 3);
        }
        ++row;
    };
    pair("COD_POSTAL", "PROVINCIA");
    pair("TELEFONO", "FAX");
    pair("CIF", nullptr);
    QWidget* password = box("ACCESO");
    // The label spans columns 0 and 1, right-aligned, so the password box and its Ver button sit
    // in columns 2 and 3.
    g->addWidget(label("ACCESO", password), row, 0, 1, 2, Qt::AlignRight);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(password, 1);
    auto* show = button("btn_ver_clave", QStringLiteral("Ver"), QStringLiteral("Mostrar u ocultar las claves"));
    show->setCheckable(true);
    // This toggle reveals every password and code box, not only ACCESO.
    connect(show, &QPushButton::toggled, this, &TFConta::setPasswordsShown);
    passwordRow->addWidget(show);
    g->addLayout(passwordRow, row++, 2, 1, 2);
    g->addWidget(line(page), row++, 0, 1, 4);

    // The captions are only a starting text; refreshSwitches sets the real state on the first
    // show.
    helpSwitch_ = button("btn_ayuda", QStringLiteral("Activada"), QStringLiteral("Mostrar u ocultar las ayudas de los controles"));
    copySwitch_ = button("btn_copias", QStringLiteral("Activada"), QStringLiteral("Hacer o no la copia diaria de los datos"));
    for (ui::TouchButton* b : {helpSwitch_, copySwitch_}) b->setMinimumWidth(150);
    auto* helpLabel = new QLabel(QStringLiteral("Ayuda en Linea :"), page);
    helpLabel->setObjectName("lb_ayuda");
    auto* copyLabel = new QLabel(QStringLiteral("Copia Seguridad Diaria :"), page);
    copyLabel->setObjectName("lb_copias");
    g->addWidget(helpLabel, row, 0);
    g->addWidget(helpSwitch_, row, 1, Qt::AlignLeft);
    g->addWidget(copyLabel, row, 2);
    g->addWidget(copySwitch_, row++, 3, Qt::AlignLeft);
    // A click flips the model's flag and then redraws both switches from the model; the button
    // itself holds no state.
    connect(helpSwitch_, &QPushButton::clicked, this, [this] {
        model_->toggleHelp();
        refreshSwitches();
    });
    connect(copySwitch_, &QPushButton::clicked, this, [this] {
        model_->toggleDailyCopy();
        refreshSwitches();
    });
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // Stretching the row after the last one keeps the rows packed at the top.
    g->setRowStretch(row, 1);
    return page;
}

QWidget* TFConta::buildOpciones() {
    QWidget* page = newPage(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    auto* options = new QGridLayout;
    options->setHorizontalSpacing(8);
    options->setVerticalSpacing(4);
    // Each inner array is one grid column: entry [c][r] puts its label in column 2c and its box in
    // 2c + 1, so "DEC_CANT" ([2][0]) lands in row 0, columns 4 and 5.
    const char* columns[3][4] = {{"OPERADOR", "OPE_FIJO", "PVP_FIJO", "MODO"},
                                 {"IMP_AUTO", "IMP_AUTOC", "IMP_AUTOB", "APERTURA_C"},
                                 {"DEC_CANT", "BUSQUEDA", "pantalla", "Agrupa"}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) {
            QWidget* b = box(columns[c][r]);
            // OPERADOR gets the same fixed size as a letter toggle.
            if (std::string(columns[c][r]) == "OPERADOR") b->setFixedSize(64, ui::kMinTouchSize);
            QLabel* l = label(columns[c][r], b);
            l->setWordWrap(true);
            options->addWidget(l, r, 2 * c);
            options->addWidget(b, r, 2 * c + 1);
            options->setColumnStretch(2 * c, 1);
        }
    layout->addLayout(options);
    layout->addWidget(line(page));

    auto* zones = new QGridLayout;
    zones->setHorizontalSpacing(8);
    zones->setVerticalSpacing(4);
    for (int zone = 1; zone <= 4; ++zone) {
        const QString z = QStringLiteral(" ZONA %1").arg(zone);
        // The count box is a Choice combo from box(), filled here with the allowed table counts.
        auto* count = static_cast<QComboBox*>(box(ZoneCountName(zone)));
        for (int tables : ZoneTableCounts()) count->addItem(QString::number(tables));
        count->setMinimumWidth(92);
        // activated fires only on a user pick, not on setCurrentIndex. When setZoneCount refuses
        // the pick, the combo is redrawn to show the stored count again.
        connect(count, &QComboBox::activated, this, [this, zone, count](int) {
            if (!model_->setZoneCount(zone, count->currentText().toStdString())) refreshControl(ZoneCountName(zone));
        });
        // Accessible names add the zone, for example "Descripción ZONA 2".
        QWidget* caption = box(ZoneCaptionName(zone), QStringLiteral("Descripción") + z);
        QWidget* increase = box(ZoneIncreaseName(zone), QStringLiteral("% Incremento") + z);
        zones->addWidget(label(ZoneCountName(zone), count), zone - 1, 0);
        zones->addWidget(count, zone - 1, 1);
        zones->addWidget(label(ZoneCaptionName(zone), caption), zone - 1, 2);
        zones->addWidget(caption, zone - 1, 3);
        zones->addWidget(label(ZoneIncreaseName(zone), increase), zone - 1, 4);
        zones->addWidget(increase, zone - 1, 5);
    }
    zones->setColumnStretch(3, 1);
    layout->addLayout(zones);
    layout->addStretch(1);
    return page;
}

// Four rates in columns 0 and 1, each followed by a % sign, and the IMPUESTO group spanning rows 0
// to 3 in column 2.
QWidget* TFConta::buildImpuestos() {
    QWidget* page = newPage(this);
    QGridLayout* g = grid(page);
    int row = 0;
    for (const char* name : {"IVA1", "IVA2", "iva3", "iva4"}) {
        QWidget* b = box(name);
        g->addWidget(label(name, b), row, 0);
        auto* percent = new QHBoxLayout;
        percent->addWidget(b);
        percent->addWidget(new QLabel(QStringLiteral("%"), page));
        percent->addStretch(1);
        g->addLayout(percent, row++, 1);
    }
    auto* group = new QGroupBox(QString::fromUtf8(FindParameterField("IMPUESTO")->label), page);
    group->setObjectName("IMPUESTO");
    group->setAccessibleName(QStringLiteral("Impuesto Aplicado"));
    auto* radios = new QVBoxLayout(group);
    // The captions are padded with spaces and shown in a fixed-width font so that the dashes and
    // tax names line up.
    const std::pair<const char*, const char*> regimes[] = {{"Peninsula           - I.V.A.", "P"},
                                                           {"Islas Canarias     - I.G.I.C.", "I"},
                                                           {"Ceuta y Melilla    - I.P.S.I.", "C"}};
    for (const auto& [caption, letter] : regimes) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), group);
        radio->setObjectName(QStringLiteral("IMPUESTO_") + QLatin1String(letter));
        radio->setProperty("letra", QString::fromLatin1(letter));
        radio->setAccessibleName(QString::fromUtf8(caption).simplified());
        QFont mono = radio->font();
        mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        radio->setFont(mono);
        const std::string value = letter;
        // Only the radio being checked writes to the model; the one that exclusivity turns off
        // sends toggled(false), which is ignored.
        connect(radio, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on) model_->setValue("IMPUESTO", value);
        });
        radios->addWidget(radio);
    }
    // Registered by hand instead of through box(), so refreshControl reaches its radios through
    // the IMPUESTO name test.
    controls_["IMPUESTO"] = group;
    g->addWidget(group, 0, 2, 4, 1, Qt::AlignTop);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 2);
    g->setRowStretch(row, 1);
    return page;
}

QWidget* TFConta::buildContadores() {
    QWidget* page = newPage(this);
    QGridLayout* g = grid(page);
    // Eight counters in two columns of four, with labels in columns 0 and 2 and boxes in columns 1
    // and 3.
    const char* columns[2][4] = {{"N_CREDITO", "N_FACT_CR", "N_PRESUP", "N_ARTICULO"},
                                 {"N_FAMILIAS", "N_CLIENTES", "N_PROVEEDO", "N_FPAGO"}};
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 4; ++r) {
            QWidget* b = box(columns[c][r]);
            g->addWidget(label(columns[c][r], b), r, 2 * c, Qt::AlignRight);
            g->addWidget(b, r, 2 * c + 1);
        }
    // The second ticket series is not used: its box and label stay hidden.
    QWidget* seriesB = box("N_CREDITOB");
    QLabel* seriesLabel = label("N_CREDITOB", seriesB);
    g->addWidget(seriesLabel, 4, 0);
    g->addWidget(seriesB, 4, 1);
    seriesB->hide();
    seriesLabel->hide();
    g->addWidget(line(page), 5, 0, 1, 4);
    auto* recount = button("BitBtn1", QStringLiteral("Actualizar"), QStringLiteral("Actualizamos los valores Reales de los contadores"));
    recount->setMinimumWidth(160);
    // The button only asks the model to recount the counters.
    connect(recount, &QPushButton::clicked, this, [this] { model_->recountCounters(); });
    g->addWidget(recount, 6, 0, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    g->addWidget(text(QStringLiteral("Cada contador guarda el último número dado. «Actualizar» pone en cada uno el "
                                     "número más alto que hay en su fichero."),
                      page),
                 6, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(7, 1);
    return page;
}

QWidget* TFConta::buildTickets() {
    QWidget* page = newPage(this);
    QGridLayout* g = grid(page);
    g->addWidget(text(QStringLiteral("Cabecera y pie del ticket: hasta 40 caracteres por línea, como se imprimen."), page), 0,
                 0, 1, 2);
    // A fixed-width font makes each typed line look as it does when printed.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(12);
    int row = 1;
    for (const char* name : {"CABECERA1", "CABECERA2", "FINAL1", "FINAL2", "FINAL3"}) {
        const std::string n = name;
        // The accessible name adds the last character of the name, so CABECERA2 gives its label
        // plus " 2".
        const QString accessible = QString::fromUtf8(FindParameterField(name)->label).trimmed() + QLatin1Char(' ') + q(n.substr(n.size() - 1));
        QWidget* b = box(name, accessible);
        b->setFont(mono);
        // The box is as wide as 40 'M' characters in this font plus 24 px, which fits one
        // 40-character line.
        b->setMaximumWidth(QFontMetrics(mono).horizontalAdvance(QString(40, QLatin1Char('M'))) + 24);
        g->addWidget(label(name, b), row, 0);
        g->addWidget(b, row++, 1);
    }
    g->setColumnStretch(1, 1);
    g->setRowStretch(row, 1);
    return page;
}

QWidget* TFConta::buildTickets1() {
    QWidget* page = newPage(this);
    QGridLayout* g = grid(page);
    g->setVerticalSpacing(2);
    // The checks fill columns of seven: check i goes to row i % 7, column i / 7, so the tenth (i =
    // 9) lands in row 2, column 1.
    const auto& checks = TicketLayoutChecks();
    for (std::size_t i = 0; i < checks.size(); ++i) {
        QWidget* check = box(checks[i], QString::fromUtf8(FindParameterField(checks[i])->label) +
                                            QStringLiteral(" (%1)").arg(i + 1));
        g->addWidget(check, static_cast<int>(i % 7), static_cast<int>(i / 7));
    }
    // Built here rather than by box(), with a range of 0 to 9. It is registered by hand so
    // refreshControl finds it through the spin-box cast.
    auto* lines = new ui::TouchSpinBox(0, 9, page);
    lines->setObjectName("TK_LN");
    lines->setAccessibleName(QStringLiteral("Lineas entre Tickets"));
    lines->box()->setAccessibleName(QStringLiteral("Lineas entre Tickets"));
    controls_["TK_LN"] = lines;
    connect(lines, &ui::TouchSpinBox::valueChanged, this,
            [this](int value) { model_->setValue("TK_LN", std::to_string(value)); });
    auto* linesRow = new QHBoxLayout;
    auto* linesLabel = new QLabel(QStringLiteral("Lineas entre Tickets"), page);
    linesLabel->setObjectName("lb_TK_LN");
    // The buddy is the inner box, so the label's mnemonic focuses the editable part.
    linesLabel->setBuddy(lines->box());
    linesRow->addWidget(linesLabel);
    linesRow->addWidget(lines);
    linesRow->addStretch(1);
    // The lines row sits in grid row 6, column 2; row 7 stretches to keep everything at the top.
    g->addLayout(linesRow, 6, 2);
    g->setRowStretch(7, 1);
    return page;
}

QWidget* TFConta::buildPuertos() {
    QWidget* page = newPage(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 6, 14, 6);
    layout->setSpacing(4);
    const auto title = [page](const QString& words) {
        auto* l = new QLabel(words, page);
        l->setProperty("titulo", true);
        return l;
    };

    auto* ports = new QGridLayout;
    ports->setHorizontalSpacing(8);
    ports->setVerticalSpacing(4);
    ports->addWidget(title(QStringLiteral("Impresoras de tickets y visor")), 0, 0);
    ports->addWidget(title(QStringLiteral("Puerto")), 0, 1);
    ports->addWidget(title(QStringLiteral("Emulación")), 0, 2);
    ports->addWidget(title(QStringLiteral("Dispositivo en este equipo")), 0, 3, 1, 2);
    int row = 1;
    // One row per port role: the port combo, the emulation combo for imp_port only, the device
    // path box and its note.
    for (const PortRole& role : PortRoles()) {
        auto* port = static_cast<QComboBox*>(box(role.port));
        // The visor_port role lists display port names; every other role lists printer port names.
        const auto& names = std::string(role.port) == "visor_port" ? DisplayPortNames() : PrinterPortNames();
        for (const std::string& name : names) port->addItem(q(name));
        port->setMinimumWidth(96);
        const std::string portName = role.port;
        // A user pick stores the port and redraws the device boxes, because whether a device box
        // is enabled depends on its port.
        connect(port, &QComboBox::activated, this, [this, portName, port](int) {
            model_->setValue(portName, port->currentText().toStdString());
            refreshDevices();
        });
        QLabel* portLabel = label(role.port, port);
        portLabel->setWordWrap(true);
        ports->addWidget(portLabel, row, 0);
        ports->addWidget(port, row, 1);
        if (portName == "imp_port") {
            auto* emulation = static_cast<QComboBox*>(box("emulacion", QStringLiteral("Emulación del ticket")));
            emulation->addItems({QStringLiteral("Normal"), QStringLiteral("A5")});
            emulation->setMinimumWidth(96);
            connect(emulation, &QComboBox::activated, this,
                    [this, emulation](int) { model_->setValue("emulacion", emulation->currentText().toStdString()); });
            ports->addWidget(emulation, row, 2);
        }
        // Device boxes are built here, not by box(), and registered under role.device so
        // refreshDevices finds them. They take up to 120 characters.
        auto* device = new ui::TextBox(120, false, page);
        device->setObjectName(role.device);
        device->setAccessibleName(QStringLiteral("Dispositivo de ") +
                                  QString::fromUtf8(FindParameterField(role.port)->label).remove(QLatin1Char(':')).trimmed());
        device->setToolTip(QStringLiteral("Ruta del dispositivo del puerto en este equipo, por ejemplo /dev/usb/lp0 o /dev/ttyUSB0"));
        controls_[role.device] = device;
        const std::string portControl = role.port;
        // Typing goes to setRoleDevice keyed by the port's name, not the device's.
        connect(device, &QLineEdit::textEdited, this,
                [this, portControl](const QString& text) { model_->setRoleDevice(portControl, text.toStdString()); });
        // On leaving the box, refreshDevices shows what the model kept, together with its note.
        connect(device, &QLineEdit::editingFinished, this, [this] { refreshDevices(); });
        auto* note = new QLabel(page);
        note->setProperty("nota", true);
        note->setWordWrap(true);
        note->setFixedWidth(92);
        note->setObjectName(QStringLiteral("nota_") + QLatin1String(role.device));
        // notes_ ties the note to its device name, and refreshDevices sets its text.
        notes_[role.device] = note;
        ports->addWidget(device, row, 3);
        ports->addWidget(note, row, 4);
        ++row;
    }
    ports->setColumnStretch(0, 2);
    ports->setColumnStretch(3, 3);
    layout->addLayout(ports);
    layout->addWidget(line(page));

    auto* printersGrid = new QGridLayout;
    printersGrid->setHorizontalSpacing(8);
    printersGrid->setVerticalSpacing(4);
    printersGrid->addWidget(title(QStringLiteral("Impresoras del sistema (puerto USB, informes y facturas)")), 0, 0, 1, 4);
    struct PrinterRow {
        const char* box;
        const char* select;
        const char* remove;
        int mode;
        const char* task;
    };
    // Kitchen and invoices both use picker mode 1 and share its title; the task tells them apart
    // in the explanation.
    const PrinterRow printers[] = {{"pre_ticket", "btn_sel_ticket", "btn_eli_ticket", 0, "Tickets"},
                                   {"pre_cocina", "btn_sel_cocina", "btn_eli_cocina", 1, "Cocina"},
                                   {"pre_barra", "btn_sel_barra", "btn_eli_barra", 2, "Barra"},
                                   {"pre_facturas", "btn_sel_facturas", "btn_eli_facturas", 1, "Facturas"}};
    row = 1;
    for (const PrinterRow& p : printers) {
        QWidget* b = box(p.box);
        printersGrid->addWidget(label(p.box, b), row, 0);
        printersGrid->addWidget(b, row, 1);
        auto* select = button(p.select, QStringLiteral(" Seleccionar"), QStringLiteral("Elegir entre las impresoras del sistema"));
        auto* remove = button(p.remove, QStringLiteral(" Elimiminar"), QStringLiteral("Dejar sin impresora"));
        for (ui::TouchButton* action : {select, remove}) action->setProperty("impresora", true);
        select->setAccessibleName(QStringLiteral("Seleccionar ") + QLatin1String(p.task));
        remove->setAccessibleName(QStringLiteral("Eliminar ") + QLatin1String(p.task));
        const std::string name = p.box;
        const int mode = p.mode;
        const QString task = QString::fromLatin1(p.task);
        // name is captured as a std::string and c_str() is taken at click time, so the pointer
        // stays valid for the whole call.
        connect(select, &QPushButton::clicked, this, [this, name, mode, task] { choosePrinter(name.c_str(), mode, task); });
        // Removing stores an empty string and then redraws the box.
        connect(remove, &QPushButton::clicked, this, [this, name] {
            model_->setValue(name, "");
            refreshControl(name);
        });
        printersGrid->addWidget(select, row, 2);
        printersGrid->addWidget(remove, row++, 3);
    }
    printersGrid->setColumnStretch(1, 1);
    layout->addLayout(printersGrid);
    layout->addStretch(1);
    return page;
}

QWidget* TFConta::buildRed() {
    QWidget* page = newPage(this);
    QGridLayout* g = grid(page);
    g->setVerticalSpacing(12);
    g->addWidget(text(QStringLiteral("Si este puesto trabaja con los datos de otro equipo (el servidor), indique aquí la "
                                     "carpeta del programa en el servidor, tal como está montada en este equipo "
                                     "(por ejemplo /mnt/korban/). Debe contener la carpeta Datos con control.dbf.\n\n"
                                     "«%1» significa que este puesto trabaja con sus propios datos.")
                          .arg(QLatin1String(kLocalModeText)),
                      page),
                 0, 0, 1, 3);
    // Edit1 holds either the remote folder path or the local-mode text.
    QWidget* folder = box("Edit1");
    g->addWidget(label("Edit1", folder), 1, 0, 1, 3);
    g->addWidget(folder, 2, 0, 1, 3);
    auto* choose = button("btn_carpeta", QStringLiteral(" Buscar carpeta"), QStringLiteral("Localización de la Carpeta Remota"));
    choose->setIcon(QIcon(FolderPicture(40)));
    choose->setIconSize(QSize(32, 32));
    auto* local = button("btn_sin_red", QStringLiteral(" Sin red"), QStringLiteral("Trabajar con los datos de este equipo"));
    for (ui::TouchButton* b : {choose, local}) b->setMinimumWidth(190);
    // Searching starts from the current value through chooseFolder; "Sin red" asks the model for
    // local mode directly.
    connect(choose, &QPushButton::clicked, this, &TFConta::chooseFolder);
    connect(local, &QPushButton::clicked, this, [this] { model_->useLocalMode(); });
    g->addWidget(choose, 3, 0);
    g->addWidget(local, 3, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(4, 1);
    return page;
}

QWidget* TFConta::buildEmpleados() {
    QWidget* page = newPage(this);
    QGridLayout* g = grid(page);
    g->setHorizontalSpacing(6);
    for (int c = 0; c < 2; ++c) {
        g->addWidget(text(QStringLiteral("Nombre en el ticket"), page, true), 0, 3 * c + 1);
        g->addWidget(text(QStringLiteral("Clave"), page, true), 0, 3 * c + 2);
    }
    for (int k = 1; k <= 10; ++k) {
        const std::string name = "EMP" + std::to_string(k);
        const std::string code = "DBEdit" + std::to_string(k);
        QWidget* nameBox = box(name, QStringLiteral("Operador %1").arg(k));
        QWidget* codeBox = box(code, QStringLiteral("Clave del operador %1").arg(k));
        codeBox->setFixedWidth(112);
        // Ten operators in two groups of five: operator k goes to row 1 + (k - 1) % 5, column
        // group 3 × ((k - 1) / 5), so k = 7 lands in row 2, columns 3 to 5.
        const int row = 1 + (k - 1) % 5;
        const int column = 3 * ((k - 1) / 5);
        g->addWidget(label(name, nameBox), row, column);
        g->addWidget(nameBox, row, column + 1);
        g->addWidget(codeBox, row, column + 2);
    }
    // This toggle and the one on Empresa call the same method, but each keeps its own checked
    // state.
    auto* show = button("btn_ver_claves", QStringLiteral("Ver claves"), QStringLiteral("Mostrar u ocultar las claves"));
    show->setCheckable(true);
    connect(show, &QPushButton::toggled, this, &TFConta::setPasswordsShown);
    g->addWidget(show, 6, 0, 1, 2, Qt::AlignLeft);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    g->setRowStretch(7, 1);
    return page;
}

QWidget* TFConta::buildVarios() {
    QWidget* page = newPage(this);
    QGridLayout* g = grid(page);
    g->setHorizontalSpacing(18);
    // The page shows the picture at 128 px, and the create button reuses it as its icon.
    const QPixmap picture = GeneralSalePicture(128);
    auto* pictureLabel = new QLabel(page);
    pictureLabel->setObjectName("Image1");
    pictureLabel->setPixmap(picture);
    g->addWidget(pictureLabel, 0, 0, 2, 1, Qt::AlignTop);
    auto* words = text(QStringLiteral("Artículo de VENTAS VARIAS\n\n"
                                      "El artículo con código 1 se crea automáticamente con este botón. Su descripción "
                                      "y su familia pueden cambiarse en el fichero de Artículos.\n\n"
                                      "Se vende como artículo de precio libre y se usa en las ventas para los anticipos "
                                      "y los préstamos de caja. No debe borrarse."),
                       page);
    words->setObjectName("lb_varios");
    g->addWidget(words, 0, 1);
    auto* create = button("fcImageBtn2", QStringLiteral(" Crear VENTAS VARIAS"),
                          QStringLiteral("Crear o rehacer el artículo 1, VENTAS VARIAS"));
    create->setIcon(QIcon(picture));
    create->setIconSize(QSize(40, 40));
    create->setMinimumSize(260, 60);
    // The stored picture is encoded once, when the page is built, at 96 px, and the lambda keeps
    // its own copy of the bytes.
    const std::string stored = bmpOf(GeneralSalePicture(96));
    connect(create, &QPushButton::clicked, this, [this, stored] { model_->createGeneralSaleArticle(stored); });
    g->addWidget(create, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    // The fiscal button exists only if the hook is set when the page is built; a click reads the
    // hook again at that moment.
    if (moduleHooks().fiscalSettings) {
        // The fiscal records' settings open from here, behind the editor's own guard.
        auto* fiscal = button("btn_verifactu", QStringLiteral(" VERI*FACTU..."),
                              QStringLiteral("Registros de facturación y envío a la Agencia Tributaria"));
        fiscal->setMinimumSize(260, 60);
        connect(fiscal, &QPushButton::clicked, this, [this] { moduleHooks().fiscalSettings(this, model_->workstation()); });
        g->addWidget(fiscal, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    }
    g->setColumnStretch(1, 1);
    g->setRowStretch(3, 1);
    return page;
}

}  // namespace korban::app
