/*
 * A frameless dialog for designing a button picture. It holds a sample panel (Panel4 with Label4
 * inside), two buttons that open a ColorChooser for the background and the text, and a spin box
 * for the text size. Each change goes through repaintSample, which rebuilds the style sheets and
 * the font from background_, textColor_ and the spin box value. accept runs save, which renders
 * the panel into a pixmap and writes it as a JPEG to imageFile_. The dialog closes only when that
 * write succeeds.
 */
#include "tudiseno.h"

#include "ui/dialog_frame.h"
#include "ui/message_service.h"
#include "ui/touch_button.h"
#include "ui/touch_spin.h"
#include "ui/window_pin.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace korban::catalogue {

namespace {

// Colours that read well on a touch screen, in rows of light, strong and dark.
const QColor kColors[] = {
    {255, 255, 255}, {255, 240, 160}, {255, 205, 150}, {255, 190, 200}, {210, 235, 180}, {190, 225, 250},
    {230, 210, 250}, {210, 210, 210}, {230, 40, 40},   {250, 140, 0},   {240, 200, 0},   {40, 160, 60},
    {0, 150, 200},   {30, 80, 200},   {140, 60, 180},  {120, 120, 120}, {120, 20, 20},   {140, 70, 20},
    {90, 90, 0},     {20, 90, 40},    {0, 80, 100},    {20, 40, 110},   {70, 20, 90},    {0, 0, 0},
};

// A grid of colour buttons; a touch chooses one.
class ColorChooser : public QDialog {
public:
    // A modal grid of the 24 colours, eight to a row; chosen stays an invalid QColor unless a
    // colour button is touched.
    ColorChooser(const QString& title, QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
        setObjectName("elegir_color");
        setAccessibleName(title);
        ui::frameWindow(this);
        auto* grid = new QGridLayout;
        grid->setSpacing(6);
        int i = 0;
        for (const QColor& c : kColors) {
            auto* b = new ui::TouchButton(QString(), this);
            // QColor::name gives "#rrggbb". Dropping the '#' turns, for example, {230, 40, 40}
            // into "color_e62828".
            b->setObjectName(QStringLiteral("color_%1").arg(c.name().mid(1)));
            b->setAccessibleName(QStringLiteral("Color %1").arg(c.name()));
            b->setFixedSize(64, 52);
            b->setStyleSheet(QStringLiteral("background: %1;").arg(c.name()));
            // The colour is captured by value, so each button keeps its own colour after the loop
            // moves on.
            connect(b, &QPushButton::clicked, this, [this, c] {
                chosen = c;
                accept();
            });
            // Eight per row: index 9 goes to row 1, column 1, so the 24 colours fill three rows.
            grid->addWidget(b, i / 8, i % 8);
            ++i;
        }
        auto* cancel = new ui::TouchButton(QStringLiteral("Cancelar"), this);
        cancel->setObjectName("btn_cancelar");
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto* content = new QVBoxLayout;
        content->setContentsMargins(10, 10, 10, 10);
        content->addLayout(grid);
        content->addWidget(cancel, 0, Qt::AlignRight);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        layout->addWidget(ui::makeTitleBand(title, this));
        layout->addLayout(content);
        (new ui::WindowPin(this))->centerWhenShown(parent);
    }
    QColor chosen;
};

}  // namespace

// The file name is joined to the folder as given, whether or not that folder exists.
QString DesignFile(const QString& appFolder) { return QDir(appFolder).filePath(QStringLiteral("IMAGEN.JPG")); }

TUDiseno::TUDiseno(const QString& caption, const QString& text, int fontSize, QSize panelSize, const QString& imageFile,
                   ui::MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), imageFile_(imageFile), messages_(messages) {
    setObjectName("TUDiseno");
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
    ui::frameWindow(this);

    auto* explanation = new QLabel(
        QStringLiteral("Diseñe el botón: elija el color de fondo, el color y el tamaño del texto.\n"
                       "Al aceptar, el botón se guarda como la imagen del registro."),
        this);
    explanation->setObjectName("lb_explicacion");
    explanation->setWordWrap(true);

    Panel4 = new QWidget(this);
    Panel4->setObjectName("Panel4");
    Panel4->setAccessibleName(QStringLiteral("Muestra del botón"));
    // A plain QWidget paints a style-sheet background only with this attribute; without it the
    // sample would show no background colour.
    Panel4->setAttribute(Qt::WA_StyledBackground);
    Panel4->setFixedSize(panelSize);
    Label4 = new QLabel(text, Panel4);
    Label4->setObjectName("Label4");
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignCenter);
    // Plain text, so characters such as '<' in the record's text are shown as typed rather than
    // read as markup.
    Label4->setTextFormat(Qt::PlainText);
    auto* panelLayout = new QVBoxLayout(Panel4);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addWidget(Label4);

    auto* backgroundButton = new ui::TouchButton(QStringLiteral("COLOR DE FONDO"), this);
    backgroundButton->setObjectName("btn_fondo");
    connect(backgroundButton, &QPushButton::clicked, this, [this] { chooseColor(true); });
    auto* textButton = new ui::TouchButton(QStringLiteral("COLOR DEL TEXTO"), this);
    textButton->setObjectName("btn_texto");
    connect(textButton, &QPushButton::clicked, this, [this] { chooseColor(false); });

    auto* sizeLabel = new QLabel(QStringLiteral("TAMAÑO TEXTO"), this);
    // Text sizes from 6 to 72 points.
    size_ = new ui::TouchSpinBox(6, 72, this);
    size_->setObjectName("SpinEdit1");
    size_->setAccessibleName(QStringLiteral("TAMAÑO TEXTO"));
    size_->setValue(fontSize);
    // Connected after the initial setValue; the first paint is done by the explicit repaintSample
    // at the end of the constructor.
    connect(size_, &ui::TouchSpinBox::valueChanged, this, [this](int) { repaintSample(); });

    auto* ok = new ui::TouchButton(QStringLiteral("Aceptar"), this);
    ok->setObjectName("btn_aceptar");
    connect(ok, &QPushButton::clicked, this, &TUDiseno::accept);
    auto* cancel = new ui::TouchButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName("btn_cancelar");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* controls = new QGridLayout;
    controls->setSpacing(8);
    controls->addWidget(backgroundButton, 0, 0, 1, 4);
    controls->addWidget(textButton, 1, 0, 1, 4);
    controls->addWidget(sizeLabel, 2, 0);
    controls->addWidget(size_, 2, 1, 1, 3);
    controls->setRowStretch(3, 1);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(16);
    middle->addWidget(Panel4, 0, Qt::AlignCenter);
    middle->addLayout(controls);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(14, 10, 14, 12);
    content->setSpacing(10);
    content->addWidget(explanation);
    content->addLayout(middle, 1);
    content->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(ui::makeTitleBand(caption.trimmed(), this));
    layout->addLayout(content, 1);
    // First paint with the defaults: a background of (20, 60, 140) and white text.
    repaintSample();
    (new ui::WindowPin(this))->centerWhenShown(parent);
}

void TUDiseno::setBackground(const QColor& color) {
    background_ = color;
    repaintSample();
}

void TUDiseno::setTextColor(const QColor& color) {
    textColor_ = color;
    repaintSample();
}

// The size is kept only in the spin box, which is the value repaintSample reads.
void TUDiseno::setFontSize(int points) { size_->setValue(points); }

void TUDiseno::repaintSample() {
    // The #Panel4 selector keeps the background on the panel alone. The label is set to a
    // transparent background so the panel colour shows through its text.
    Panel4->setStyleSheet(QStringLiteral("#Panel4 { background: %1; }").arg(background_.name()));
    Label4->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(textColor_.name()));
    QFont font = Label4->font();
    font.setPointSize(size_->value());
    // The sample text is always bold, whatever size is chosen.
    font.setBold(true);
    Label4->setFont(font);
}

void TUDiseno::chooseColor(bool forBackground) {
    ColorChooser chooser(forBackground ? QStringLiteral("COLOR DE FONDO") : QStringLiteral("COLOR DEL TEXTO"), this);
    // On Cancel, or when no colour came back, both colours stay as they were.
    if (chooser.exec() != QDialog::Accepted || !chooser.chosen.isValid()) return;
    if (forBackground) setBackground(chooser.chosen);
    else setTextColor(chooser.chosen);
}

bool TUDiseno::save() {
    // Rendered at the panel's own size, whatever the screen's pixel density.
    QPixmap pixels(Panel4->size());
    // The pixmap is filled with the background colour first, so any area the render leaves
    // unpainted already has that colour.
    pixels.fill(background_);
    // Draws the panel with its label, as they stand now, into the pixmap.
    Panel4->render(&pixels);
    if (pixels.toImage().save(imageFile_, "JPG", kJpegQuality)) return true;
    messages_.error(QStringLiteral("Operación Incompleta."),
                    QStringLiteral("No se puede guardar la imagen del botón en\r%1").arg(imageFile_));
    return false;
}

void TUDiseno::accept() {
    // When the save fails, the message has been shown and the dialog stays open, so another try
    // can be made.
    if (save()) QDialog::accept();
}

}  // namespace korban::catalogue
