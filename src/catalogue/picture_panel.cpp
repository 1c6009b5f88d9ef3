/*
 * Shows a record's PICTURE memo with three buttons. They replace the memo with a chosen file,
 * empty it, or replace it with the button designer's output. Every change goes through store,
 * which writes the memo and refreshes the view. setEditing shows or hides the buttons, but each
 * action checks the table's own state again, so calling one while the record is only browsed does
 * nothing. chooseFile and runDesigner get defaults here that tests can overwrite after
 * construction.
 */
#include "picture_panel.h"

#include "picture_file.h"
#include "tudiseno.h"

#include "ui/db_picture.h"
#include "ui/touch_button.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QStandardPaths>

namespace korban::catalogue {

PicturePanel::PicturePanel(store::TTzDbf& table, ui::MessageService& messages, PicturePanelSetup setup, QWidget* parent)
    : QWidget(parent), table_(table), messages_(messages), setup_(std::move(setup)) {
    setObjectName("pn_imagen");
    view_ = new ui::DbPicture(this);
    view_->setObjectName("PICTURE");
    view_->setAccessibleName(QStringLiteral("Imagen del botón"));
    view_->bind(&table_, QStringLiteral("PICTURE"));
    const auto button = [this](const QString& name, const QString& caption, const QString& accessible) {
        auto* b = new ui::TouchButton(caption, this);
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        b->setToolTip(accessible);
        b->setStyleSheet(QStringLiteral("QPushButton { font-size: 11pt; padding: 2px 4px; min-width: 40px; }"));
        return b;
    };
    load_ = button(setup_.loadName, QStringLiteral("Cargar"), QStringLiteral("Cargar una imagen"));
    clear_ = button(setup_.clearName, QStringLiteral("Quitar"), QStringLiteral("Quitar la imagen"));
    design_ = button(setup_.designName, QStringLiteral("Diseño"), QStringLiteral("Diseñar el botón"));
    connect(load_, &QPushButton::clicked, this, &PicturePanel::loadPicture);
    connect(clear_, &QPushButton::clicked, this, &PicturePanel::clearPicture);
    connect(design_, &QPushButton::clicked, this, &PicturePanel::designPicture);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The picture spans the three columns above its row of buttons, and the stretch on row 0 gives
    // it all the spare height.
    layout->addWidget(view_, 0, 0, 1, 3);
    layout->addWidget(load_, 1, 0);
    layout->addWidget(clear_, 1, 1);
    layout->addWidget(design_, 1, 2);
    layout->setRowStretch(0, 1);

    // The filter accepts any file; LoadPictureFile decides afterwards whether it is a picture.
    chooseFile = [](QWidget* parent, const QString& title) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        return QFileDialog::getOpenFileName(parent, title, pictures, QStringLiteral("All (*)"), nullptr,
                                            QFileDialog::DontUseNativeDialog);
    };
    runDesigner = [](TUDiseno& designer) { return designer.exec() == QDialog::Accepted; };
    // The buttons start hidden until the form reports that the record is being added or edited.
    setEditing(false);
}

bool PicturePanel::editing() const {
    // Active is checked first, so a closed table never counts as being edited.
    return table_.Active() &&
           (table_.State() == store::DataSetState::Insert || table_.State() == store::DataSetState::Edit);
}

void PicturePanel::setEditing(bool editing) {
    for (ui::TouchButton* b : {load_, clear_, design_}) b->setVisible(editing);
}

void PicturePanel::store(const QByteArray& bytes) {
    // The bytes go into the memo unchanged; an empty array leaves the memo empty, which is how
    // clearPicture removes the picture.
    table_.FieldByName("PICTURE").SetAsBytes(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    view_->reload();
}

void PicturePanel::loadPicture() {
    if (!editing()) return;
    const QString path = chooseFile(window(), setup_.fileDialogTitle);
    // An empty path means no file was picked, and the record stays as it was.
    if (path.isEmpty()) return;
    const PictureLoad picture = LoadPictureFile(path);
    if (!picture.ok()) {
        messages_.warning(picture.title, picture.text);
        return;
    }
    store(picture.bytes);
}

void PicturePanel::clearPicture() {
    if (editing()) store({});
}

void PicturePanel::designPicture() {
    if (!editing()) return;
    const QString file = DesignFile(setup_.appFolder);
    // Without designText the designer starts with an empty text.
    TUDiseno designer(setup_.designCaption, designText ? designText() : QString(), designFontSize, setup_.designSize,
                      file, messages_, window());
    if (!runDesigner(designer)) return;
    const QByteArray bytes = ReadDesignedPicture(file);
    // An unreadable or empty designer file leaves the record's picture as it was, even after the
    // designer was accepted.
    if (!bytes.isEmpty()) store(bytes);
}

}  // namespace korban::catalogue
