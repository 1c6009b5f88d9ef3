#include "tf_menu.h"

#include "module_hooks.h"

#include "data_bridge.h"
#include "drawer_report.h"
#include "menu_pictures.h"
#include "text_helpers.h"
#include "ui/enter_as_tab.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/window_pin.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScroller>
#include <QShortcut>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <malloc.h>

namespace korban::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

const char* kMenuStyle = R"(
#TfMenuCentral { background: #e9eef5; }
#cabecera { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #24386e, stop:1 #16244a); }
#cabecera QLabel { color: white; }
#lb_turno { color: #ffd76a; }
#pn_menu, #pn_informacion { background: white; border: 1px solid #b8c3d6; border-radius: 10px; }
#titulo_grupo { color: #16244a; }
QPushButton[menuItem="true"] {
    font-size: 16pt; min-height: 54px; text-align: left; padding-left: 22px;
}
#btn_cancelar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6d2cc, stop:1 #e29a8e);
                color: #6a130a; border: 1px solid #9a3a2a; }
#Panel_no { background: rgba(255, 255, 255, 235); border: 3px solid #c81e1e; border-radius: 12px; }
#Panel_no QLabel { color: #a01010; }
QStatusBar { background: #d9e1ee; }
QStatusBar QLabel { padding: 0 3px; font-size: 10pt; }
#statusp_0 { border-right: 1px solid #8d9bb5; padding-right: 12px; }
)";

QWidget* indicator(QWidget* parent, const char* name, const QPixmap& picture, const QString& text,
                   const QString& hint) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setAccessibleName(hint);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    auto* icon = new QLabel(box);
    icon->setPixmap(picture);
    auto* label = new QLabel(text, box);
    layout->addWidget(icon);
    layout->addWidget(label);
    box->setToolTip(hint);
    return box;
}

}  // namespace

TfMenu::TfMenu(ShellSetup setup, Clock& clock, ui::MessageService& messages, data::TDM_TABLAS* tables, int splashMs)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), messages_(messages) {
    setObjectName("TfMenu");
    setWindowTitle(q(texts::kAppTitle));
    setAccessibleName(QStringLiteral("Menú principal"));
    ShellFormLauncher::StoreFactory storeFactory;
    if (tables) {
        storeFactory = [tables](const std::string&) -> std::unique_ptr<ControlRecordStore> {
            return std::make_unique<TableControlRecordStore>(tables->TB_CONTROL);
        };
        probe_ = std::make_unique<TdmExclusiveAccessProbe>(*tables);
    } else {
        storeFactory = [](const std::string& data) -> std::unique_ptr<ControlRecordStore> {
            return std::make_unique<DbfControlRecordStore>(data);
        };
        probe_ = std::make_unique<DbfExclusiveAccessProbe>();
    }
    forms_ = std::make_unique<ShellFormLauncher>(this, messages_, storeFactory);
    forms_->setTables(tables);
    splash_ = std::make_unique<FlashSplash>(this, splashMs);

    ShellServices services;
    services.clock = &clock;
    services.messages = &messages_;
    services.forms = forms_.get();
    services.splash = splash_.get();
    services.exclusive = probe_.get();
    services.controlStore = storeFactory;
    services.printerNames = SystemPrinterNames;
    services.drawerReport = [this](const WorkstationState& state) { PrintDrawerReport(state, model_->printers()); };
    services.trimMemory = [] { malloc_trim(0); };
    model_ = std::make_unique<ShellModel>(std::move(setup), std::move(services));
    forms_->setWorkstation(model_.get());

    auto* central = new QWidget(this);
    central->setObjectName("TfMenuCentral");
    setStyleSheet(QString::fromLatin1(kMenuStyle));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(10);
    body->addWidget(buildGroups(), 0);
    body->addWidget(buildSubMenu(), 1);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addLayout(body, 1);
    setCentralWidget(central);
    buildStatusBar();

    panelNo_ = new QWidget(central);
    panelNo_->setObjectName("Panel_no");
    panelNo_->setAccessibleName(QStringLiteral("Acceso no permitido"));
    auto* noLayout = new QVBoxLayout(panelNo_);
    auto* noPicture = new QLabel(panelNo_);
    noPicture->setPixmap(NotAllowedPicture(120));
    noPicture->setAlignment(Qt::AlignCenter);
    auto* noText = new QLabel(QStringLiteral("Función no permitida\npara este operador"), panelNo_);
    QFont noFont = noText->font();
    noFont.setPointSize(16);
    noFont.setBold(true);
    noText->setFont(noFont);
    noText->setAlignment(Qt::AlignCenter);
    noLayout->addWidget(noPicture);
    noLayout->addWidget(noText);
    panelNo_->resize(320, 230);
    panelNo_->hide();
    notAllowedTimer_ = new QTimer(this);
    notAllowedTimer_->setSingleShot(true);
    connect(notAllowedTimer_, &QTimer::timeout, panelNo_, &QWidget::hide);

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, [this] { model_->tick(); });

    qApp->installEventFilter(new ui::EnterAsTab(this));
    qApp->installEventFilter(this);   // hints off when help is disabled
    auto* news = new QShortcut(QKeySequence(QStringLiteral("Ctrl+A")), this);
    connect(news, &QShortcut::activated, this, [this] { forms_->open(FormId::Novedades); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TfMenu::openHelp);
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });

    model_->onChanged = [this] { refresh(); };
    resize(798, 565);
    refresh();
}

TfMenu::~TfMenu() {
    model_->onChanged = nullptr;
}

QWidget* TfMenu::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName("cabecera");
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(62);
    auto* brand = new QLabel(QStringLiteral("KORBAN"), header);
    QFont brandFont = brand->font();
    brandFont.setPointSize(12);
    brandFont.setBold(true);
    brand->setFont(brandFont);
    brand->setStyleSheet(QStringLiteral("color: #ffd76a;"));
    lbEmpresa_ = new QLabel(header);
    lbEmpresa_->setObjectName("lb_empresa");
    lbEmpresa_->setAccessibleName(QStringLiteral("Empresa"));
    QFont big = lbEmpresa_->font();
    big.setPointSize(17);
    big.setBold(true);
    lbEmpresa_->setFont(big);
    lbTurno_ = new QLabel(header);
    lbTurno_->setObjectName("lb_turno");
    lbTurno_->setAccessibleName(QStringLiteral("Turno"));
    QFont shift = lbTurno_->font();
    shift.setPointSize(14);
    shift.setBold(true);
    lbTurno_->setFont(shift);
    exit_ = new ui::TouchButton(QStringLiteral(" Salir"), header);
    exit_->setObjectName("btn_cancelar");
    exit_->setAccessibleName(QStringLiteral("Salir"));
    exit_->setToolTip(QStringLiteral("Salir del módulo de ventas"));
    exit_->setIcon(QIcon(ExitPicture(40)));
    exit_->setIconSize(QSize(32, 32));
    exit_->setMinimumSize(120, 50);
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(14, 4, 6, 4);
    layout->setSpacing(14);
    layout->addWidget(brand);
    layout->addWidget(lbEmpresa_, 1);
    layout->addWidget(lbTurno_);
    layout->addWidget(exit_);
    return header;
}

QWidget* TfMenu::buildGroups() {
    auto* panel = new QWidget(this);
    panel->setObjectName("pn_grupos");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(7);
    for (int group = 1; group <= kGroupCount; ++group) {
        auto* button = new ui::PictureButton(GroupPicture(group, 64), q(GroupName(group)), panel);
        button->setObjectName(QStringLiteral("BTN_%1").arg(group));
        button->setCheckable(group <= 10);
        button->setMinimumSize(104, 96);
        QFont f = button->font();
        f.setPointSize(10);
        button->setFont(f);
        connect(button, &QAbstractButton::clicked, this, [this, group] { groupTouched(group); });
        groupButtons_[group - 1] = button;
        grid->addWidget(button, (group - 1) / 3, (group - 1) % 3);
    }
    groupButtons_[10]->setToolTip(QStringLiteral("Abrir el cajón"));
    groupButtons_[11]->setToolTip(QStringLiteral("Cambiar la fecha y el turno de trabajo"));
    panel->setFixedWidth(3 * 104 + 2 * 7);
    return panel;
}

QWidget* TfMenu::buildSubMenu() {
    subPanel_ = new QWidget(this);
    subPanel_->setObjectName("pn_menu");
    subPanel_->setAttribute(Qt::WA_StyledBackground);
    auto* stack = new QStackedLayout;

    auto* list = new QWidget(subPanel_);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 10, 16, 12);
    column->setSpacing(7);
    groupTitle_ = new QLabel(list);
    groupTitle_->setObjectName("titulo_grupo");
    QFont title = groupTitle_->font();
    title.setPointSize(19);
    title.setBold(true);
    groupTitle_->setFont(title);
    column->addWidget(groupTitle_);
    for (int slot = 1; slot <= kSubButtonCount; ++slot) {
        auto* button = new ui::TouchButton(QString(), list);
        button->setObjectName(QStringLiteral("SBTN_%1").arg(slot));
        button->setProperty("menuItem", true);
        connect(button, &QPushButton::clicked, this, [this, slot] { subTouched(slot); });
        subButtons_[slot - 1] = button;
        column->addWidget(button);
    }
    column->addStretch(1);

    information_ = new QWidget(subPanel_);
    information_->setObjectName("pn_informacion");
    information_->setAccessibleName(QStringLiteral("Información del programa"));
    information_->installEventFilter(this);
    auto* info = new QHBoxLayout(information_);
    info->setContentsMargins(18, 14, 18, 14);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(QStringLiteral("KORBAN"), information_);
    QFont nameFont = name->font();
    nameFont.setPointSize(26);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: #16244a;"));
    auto* product = new QLabel(QStringLiteral("Terminal Punto de Venta"), information_);
    QFont productFont = product->font();
    productFont.setPointSize(14);
    product->setFont(productFont);
    lbVersion_ = new QLabel(information_);
    lbVersion_->setObjectName("lb_version");
    lbVersion_->setFont(productFont);
    informationText_ = new QLabel(information_);
    informationText_->setObjectName("lb_detalle");
    informationText_->setWordWrap(true);
    informationText_->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* close = new QLabel(QStringLiteral("Toque el panel para cerrarlo."), information_);
    close->setStyleSheet(QStringLiteral("color: #6a7a94;"));
    for (QLabel* l : {name, product, lbVersion_, informationText_, close}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(product);
    texts->addWidget(lbVersion_);
    texts->addSpacing(10);
    texts->addWidget(informationText_);
    texts->addStretch(1);
    // The producer's declaration of the invoicing system, when the fiscal module lends it.
    declaration_ = new ui::TouchButton(QStringLiteral("Declaración responsable"), information_);
    declaration_->setObjectName("btn_declaracion");
    declaration_->setAccessibleName(QStringLiteral("Declaración responsable"));
    declaration_->setVisible(false);
    connect(declaration_, &QPushButton::clicked, this, [this] { showDeclaration(); });
    texts->addWidget(declaration_, 0, Qt::AlignLeft);
    texts->addWidget(close);
    lbTorre_ = new QLabel(information_);
    lbTorre_->setObjectName("LB_TORRE");
    lbTorre_->setPixmap(TowerPicture(150));
    lbTorre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    info->addLayout(texts, 1);
    info->addWidget(lbTorre_, 0, Qt::AlignBottom);

    stack->addWidget(list);
    stack->addWidget(information_);
    subPanel_->setLayout(stack);
    return subPanel_;
}

void TfMenu::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    statusp0_ = new QLabel(bar);
    statusp0_->setObjectName("statusp_0");
    statusp0_->setAccessibleName(QStringLiteral("Operador"));
    statusp1_ = new QLabel(bar);
    statusp1_->setObjectName("statusp_1");
    statusp1_->setAccessibleName(QStringLiteral("Fecha y turno"));
    bar->addWidget(statusp0_);
    bar->addWidget(statusp1_, 1);
    cpSi_ = indicator(bar, "CP_SI", CopyDonePicture(16), QStringLiteral("Copia diaria"),
                      QStringLiteral("Copia de Seguridad automática Activada"));
    cpNo_ = indicator(bar, "CP_NO", CopyMissingPicture(16), QStringLiteral("Sin copia diaria"),
                      QStringLiteral("Copia de Seguridad automática Desactivada"));
    cpRed_ = indicator(bar, "CP_RED", NetworkPicture(16), QStringLiteral("RED LOCAL"),
                       QStringLiteral("Equipo funcionando en modo RED LOCAL"));
    notice_ = new QLabel(bar);
    notice_->setObjectName("lb_aviso");
    notice_->setAccessibleName(QStringLiteral("Aviso"));
    notice_->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold; padding: 0 8px;"));
    notice_->setVisible(false);
    bar->addPermanentWidget(notice_);
    for (QWidget* w : {cpSi_, cpNo_, cpRed_}) bar->addPermanentWidget(w);
}

void TfMenu::showDeclaration() {
    if (!moduleHooks().declarationText) return;
    QDialog dialog(this);
    dialog.setObjectName("TF_Declaracion");
    dialog.setWindowTitle(QStringLiteral("Declaración responsable"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QTextBrowser(&dialog);
    text->setObjectName("texto_declaracion");
    text->setAccessibleName(QStringLiteral("Declaración responsable"));
    text->setPlainText(QString::fromStdString(moduleHooks().declarationText(model_->state())));
    QScroller::grabGesture(text->viewport(), QScroller::LeftMouseButtonGesture);
    layout->addWidget(text, 1);
    auto* close = new ui::TouchButton(QStringLiteral("Cerrar"), &dialog);
    close->setObjectName("btn_cerrar");
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog.resize(760, 520);
    dialog.exec();
}

void TfMenu::startUp() {
    model_->start();
    refresh();
}

void TfMenu::showOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    if (size == QSize(800, 600)) {
        setGeometry(screen->availableGeometry());
        showMaximized();
        return;
    }
    setFixedSize(798, 565);
    auto* pin = new ui::WindowPin(this);
    pin->centerOn(nullptr);
    show();
}

void TfMenu::groupTouched(int group) {
    if (group == 11) {
        model_->openDrawer();
    } else if (group == 12) {
        model_->openDateShift();
    } else {
        model_->chooseGroup(group);
    }
    refresh();
}

void TfMenu::subTouched(int slot) {
    if (model_->touchSubButton(slot) == TouchResult::NotAllowed) showNotAllowed();
}

void TfMenu::showNotAllowed() {
    QWidget* central = centralWidget();
    panelNo_->move((central->width() - panelNo_->width()) / 2 + 150, (central->height() - panelNo_->height()) / 2);
    panelNo_->raise();
    panelNo_->show();
    notAllowedTimer_->start(2000);
}

void TfMenu::openHelp() {
    const QString file = q(model_->state().program_folder) + QStringLiteral("KORBAN.html");
    if (QFileInfo::exists(file) && QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return;
    messages_.information(QStringLiteral("Ayuda"),
                          QStringLiteral("No se encuentra el fichero de ayuda:\n") + file);
}

bool TfMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && model_ && !model_->status().hints) return true;
    if (watched == information_ && event->type() == QEvent::MouseButtonPress) {
        model_->hideInformation();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfMenu::refreshInformation() {
    const WorkstationState& s = model_->state();
    const ShellStatus& st = model_->status();
    QStringList lines;
    lines << QStringLiteral("Puesto: %1").arg(q(s.workstation_tag));
    lines << QStringLiteral("Modo: %1").arg(s.isNetwork() ? QStringLiteral("RED LOCAL") : QStringLiteral("datos locales"));
    lines << QStringLiteral("Datos: %1").arg(q(s.data_folder));
    if (!s.isNetwork())
        lines << (st.cp_si ? QStringLiteral("Copia diaria de hoy: hecha") : QStringLiteral("Copia diaria de hoy: no hecha"));
    informationText_->setText(lines.join('\n'));
}

void TfMenu::refresh() {
    if (!model_) return;
    const ShellStatus& st = model_->status();
    const MenuView& menu = model_->menu();
    lbEmpresa_->setText(q(st.lb_empresa));
    lbTurno_->setText(q(st.lb_turno));
    statusp0_->setText(q(st.statusp_0));
    statusp1_->setText(q(st.statusp_1));
    cpSi_->setVisible(st.cp_si);
    cpNo_->setVisible(st.cp_no);
    cpRed_->setVisible(st.cp_red);
    notice_->setText(q(st.module_notice));
    // A warning is never cut short: the date beside it gives way first.
    notice_->setMinimumWidth(notice_->sizeHint().width());
    notice_->setVisible(!st.module_notice.empty());
    declaration_->setVisible(static_cast<bool>(moduleHooks().declarationText));
    lbVersion_->setText(q(st.lb_version));

    groupTitle_->setText(q(GroupName(menu.group)));
    for (int slot = 0; slot < kSubButtonCount; ++slot) {
        subButtons_[slot]->setCaption(q(menu.captions[slot]));
        subButtons_[slot]->setVisible(menu.visible[slot]);
    }
    for (int group = 1; group <= kGroupCount; ++group) {
        ui::PictureButton* button = groupButtons_[group - 1];
        const bool chosen = group == menu.group;
        if (button->isCheckable()) button->setChecked(chosen);
        button->setCaptionColor(chosen ? (button->hasFocus() ? QColor(200, 20, 20) : QColor(16, 30, 110))
                                       : QColor(40, 52, 80));
    }
    static_cast<QStackedLayout*>(subPanel_->layout())->setCurrentIndex(menu.information ? 1 : 0);
    lbTorre_->setVisible(menu.torre);
    if (menu.information) refreshInformation();

    if (model_->timerEnabled() && !timer1_->isActive()) timer1_->start();
    if (!model_->timerEnabled() && timer1_->isActive()) timer1_->stop();
}

}  // namespace korban::app
