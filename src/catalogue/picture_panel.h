// The picture of a touch button on the article and family forms: the view of the record's
// PICTURE memo with its buttons to load a picture file, to clear the picture and to open the
// button designer. The buttons act only while the record is being added or edited. Loading
// refuses, with a message, what is not a picture or is too large for a button
// (picture_file.h); the designer's picture replaces the record's on OK. The file dialog and
// the designer can be replaced by tests. Owned by its form.
#pragma once

#include "ui/message_service.h"

#include "store/tzdbf.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace korban::ui {
class DbPicture;
class TouchButton;
}  // namespace korban::ui

namespace korban::catalogue {

class TUDiseno;

struct PicturePanelSetup {
    QString loadName, clearName, designName;   // object names of the three buttons
    QString fileDialogTitle;                    // "Artículos - Localización del Gráfico"
    QString designCaption;                      // the designer's caption
    QSize designSize;                           // its sample panel
    QString appFolder;                          // where the designer writes IMAGEN.JPG
};

class PicturePanel : public QWidget {
    Q_OBJECT
public:
    PicturePanel(store::TTzDbf& table, ui::MessageService& messages, PicturePanelSetup setup,
                 QWidget* parent = nullptr);

    ui::DbPicture* view() const { return view_; }
    ui::TouchButton* loadButton() const { return load_; }
    ui::TouchButton* clearButton() const { return clear_; }
    ui::TouchButton* designButton() const { return design_; }

    // The actions of the three buttons (nothing happens unless the record is being edited).
    void loadPicture();
    void clearPicture();
    void designPicture();
    // The designer's text and starting size (the article's description, the family's short one).
    std::function<QString()> designText;
    int designFontSize = 20;

    // Replaceable for tests: the file the user picks (empty: none) and the designer run (true
    // when it was accepted and wrote its file).
    std::function<QString(QWidget* parent, const QString& title)> chooseFile;
    std::function<bool(TUDiseno& designer)> runDesigner;

    // Shows the buttons for the form's state.
    void setEditing(bool editing);

private:
    bool editing() const;
    void store(const QByteArray& bytes);

    store::TTzDbf& table_;
    ui::MessageService& messages_;
    PicturePanelSetup setup_;
    ui::DbPicture* view_ = nullptr;
    ui::TouchButton* load_ = nullptr;
    ui::TouchButton* clear_ = nullptr;
    ui::TouchButton* design_ = nullptr;
};

}  // namespace korban::catalogue
