// TUDiseno: the button designer. The owner paints a picture for an article or family button
// without a drawing program: a sample panel of the button's size holding the button's text,
// word-wrapped, with a background colour, a text colour and a text size to choose. Accepting
// saves the panel, as it shows, as a JPEG of quality 60 in IMAGEN.JPG of the application
// folder; the caller then copies that file into the record's picture. Opened modally by the
// article and family forms; owned by the caller for one design.
#pragma once

#include <QColor>
#include <QDialog>
#include <QSize>
#include <QString>

class QLabel;

namespace korban::ui {
class MessageService;
class TouchSpinBox;
}  // namespace korban::ui

namespace korban::catalogue {

class TUDiseno : public QDialog {
    Q_OBJECT
public:
    // `imageFile`: where accepting writes the picture (IMAGEN.JPG of the application folder).
    TUDiseno(const QString& caption, const QString& text, int fontSize, QSize panelSize, const QString& imageFile,
             ui::MessageService& messages, QWidget* parent = nullptr);

    QWidget* Panel4 = nullptr;   // the sample button
    QLabel* Label4 = nullptr;    // its text
    ui::TouchSpinBox* spinSize() const { return size_; }

    void setBackground(const QColor& color);
    void setTextColor(const QColor& color);
    void setFontSize(int points);
    QColor background() const { return background_; }
    QColor textColor() const { return textColor_; }

    // The panel's pixels as shown, saved as the JPEG; false (after a message) when the file
    // cannot be written. Accept runs it and closes only when it succeeded.
    bool save();
    void accept() override;

    static constexpr int kJpegQuality = 60;

private:
    void chooseColor(bool forBackground);
    void repaintSample();

    QString imageFile_;
    ui::MessageService& messages_;
    QColor background_{20, 60, 140};
    QColor textColor_{Qt::white};
    ui::TouchSpinBox* size_ = nullptr;
};

// The button designer's file in an application folder.
QString DesignFile(const QString& appFolder);

}  // namespace korban::catalogue
