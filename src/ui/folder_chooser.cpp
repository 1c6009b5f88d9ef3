#include "folder_chooser.h"

#include "dialog_frame.h"
#include "touch_button.h"
#include "window_pin.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScroller>
#include <QStyle>
#include <QVBoxLayout>

namespace korban::ui {

namespace {

// The nearest existing folder at or above `path`; the root when none is.
QString existingFolder(QString path) {
    path = QDir::fromNativeSeparators(path.trimmed());
    if (path.isEmpty()) return QDir::rootPath();
    path = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo(path).isDir() && path != QDir::rootPath()) path = QFileInfo(path).path();
    return path;
}

}  // namespace

FolderChooser::FolderChooser(const QString& title, const QString& start, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), start_(existingFolder(start)) {
    setObjectName("FolderChooser");
    frameWindow(this);
    setStyleSheet(styleSheet() + QStringLiteral("QPushButton { min-width: 130px; }"));
    setWindowTitle(title);
    setAccessibleName(title);

    path_ = new QLabel(this);
    path_->setObjectName("lb_carpeta");
    path_->setAccessibleName(QStringLiteral("Carpeta actual"));
    QFont pathFont = path_->font();
    pathFont.setPointSize(13);
    pathFont.setBold(true);
    path_->setFont(pathFont);
    path_->setWordWrap(true);
    note_ = new QLabel(this);
    note_->setObjectName("lb_nota");
    note_->setStyleSheet(QStringLiteral("color: #a01010;"));

    list_ = new QListWidget(this);
    list_->setObjectName("lista_carpetas");
    list_->setAccessibleName(QStringLiteral("Carpetas"));
    list_->setStyleSheet(QStringLiteral("QListWidget { font-size: 14pt; } QListWidget::item { min-height: 52px; "
                                        "border-bottom: 1px solid #d0d8e4; padding-left: 6px; }"));
    list_->setIconSize(QSize(32, 32));
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScroller::grabGesture(list_->viewport(), QScroller::LeftMouseButtonGesture);
    connect(list_, &QListWidget::itemClicked, this, &FolderChooser::touched);

    up_ = new TouchButton(QStringLiteral("Subir"), this);
    up_->setObjectName("btn_subir");
    up_->setToolTip(QStringLiteral("Ir a la carpeta que contiene a esta"));
    auto* home = new TouchButton(QStringLiteral("Inicio"), this);
    home->setObjectName("btn_inicio");
    home->setToolTip(QStringLiteral("Volver a la carpeta de partida"));
    auto* accept = new TouchButton(QStringLiteral("Aceptar"), this);
    accept->setObjectName("btn_aceptar");
    accept->setToolTip(QStringLiteral("Elegir la carpeta mostrada arriba"));
    auto* cancel = new TouchButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName("btn_cancelar");
    for (TouchButton* b : {up_, home, accept, cancel}) b->setMinimumSize(130, 54);
    connect(up_, &QPushButton::clicked, this, &FolderChooser::goUp);
    connect(home, &QPushButton::clicked, this, &FolderChooser::goToStart);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(up_);
    buttons->addWidget(home);
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(14, 10, 14, 12);
    content->setSpacing(8);
    content->addWidget(path_);
    content->addWidget(note_);
    content->addWidget(list_, 1);
    content->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(makeTitleBand(title, this));
    layout->addLayout(content, 1);
    resize(700, 520);
    auto* pin = new WindowPin(this);
    pin->centerWhenShown(parent);
    showFolder(start_);
}

std::optional<QString> FolderChooser::choose(QWidget* parent, const QString& title, const QString& start) {
    FolderChooser chooser(title, start, parent);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.folder();
}

QStringList FolderChooser::subfolders() const {
    QStringList names;
    for (int i = 0; i < list_->count(); ++i) names << list_->item(i)->text();
    return names;
}

bool FolderChooser::openSubfolder(const QString& name) {
    QDir dir(folder_);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !dir.cd(name)) return false;
    showFolder(dir.absolutePath());
    return true;
}

void FolderChooser::goUp() {
    QDir dir(folder_);
    if (dir.cdUp()) showFolder(dir.absolutePath());
}

void FolderChooser::goToStart() { showFolder(start_); }

void FolderChooser::showFolder(const QString& folder) {
    folder_ = folder;
    path_->setText(QDir::toNativeSeparators(folder));
    list_->clear();
    const QDir dir(folder);
    const QFileInfo info(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const QFileInfo& entry : entries) {
        auto* item = new QListWidgetItem(icon, entry.fileName(), list_);
        item->setSizeHint(QSize(0, 52));
    }
    if (!info.isReadable() || !info.isExecutable()) note_->setText(QStringLiteral("No se puede leer esta carpeta."));
    else if (entries.isEmpty()) note_->setText(QStringLiteral("Esta carpeta no contiene otras carpetas."));
    else note_->clear();
    note_->setVisible(!note_->text().isEmpty());
    up_->setEnabled(!dir.isRoot());
}

void FolderChooser::touched(QListWidgetItem* item) {
    if (item) openSubfolder(item->text());
}

}  // namespace korban::ui
