/*
 * Builds the families maintenance form on the shared MaintenanceForm over TB_FAMILIAS. A field
 * panel with the read-only code, the name and the short description sits beside a PicturePanel,
 * and the constructor also sets the grid columns, the listing print and the search dialog. The
 * short description is filled from the name both when its box is left and before a record is
 * accepted. The base form reports the browse/edit state through stateShown, which only forwards it
 * to the picture panel.
 */
#include "tf_familias.h"

#include "article_rules.h"
#include "form_fields.h"
#include "picture_panel.h"

#include "data/tdm_tablas.h"
#include "reports/report_forms.h"
#include "ui/db_edit.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace korban::catalogue {

namespace {

// Texts handed to MaintenanceForm; deleteField names the field whose value follows the delete
// question.
ui::MaintenanceTexts texts() {
    ui::MaintenanceTexts t;
    t.emptyTable = QStringLiteral("Tabla de Familias Vacia.");
    t.deleteQuestion = QStringLiteral("Esta seguro de Borrar la familia : ");
    t.deleteField = QStringLiteral("FAMILIA");
    t.listing = QStringLiteral("Relación de Familias de Artículos");
    return t;
}

// An empty short description takes the name's first 14 letters: the text of the family's
// button on the terminal.
void completeShort(store::TTzDbf& t) {
    store::TTzField& shortText = t.FieldByName("FAM_CTA");
    // Whitespace-only counts as empty, so a short text the user typed is never overwritten.
    if (!QString::fromStdString(shortText.AsString()).trimmed().isEmpty()) return;
    shortText.SetAsString(ShortDescription(QString::fromStdString(t.FieldByName("FAMILIA").AsString())).toStdString());
}

}  // namespace

TF_Familias::TF_Familias(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                         bool nested, QWidget* parent)
    : MaintenanceForm(QStringLiteral("TF_Familias"), QStringLiteral(" Mantenimiento del Fichero de Familias (ArtÍculos)"),
                      tables.TB_FAMILIAS, messages, texts(), nested, parent) {
    store::TTzDbf& t = tables.TB_FAMILIAS;
    auto* fields = new QWidget(recordPanel());
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    codigo_ = AddBox(grid, {0, 0, 1, 90}, QStringLiteral("Código :"), t, QStringLiteral("CODIGO_F"), fields);
    MakeReadOnly(codigo_);
    codigo_->setAlignment(Qt::AlignRight);
    familia_ = AddBox(grid, {1, 0, 1, 0}, QStringLiteral("Descripción :"), t, QStringLiteral("FAMILIA"), fields);
    MakeText(familia_);
    corta_ = AddBox(grid, {2, 0, 1, 230}, QStringLiteral("Desc. Corta :"), t, QStringLiteral("FAM_CTA"), fields);
    MakeText(corta_);
    // The lambda holds a reference to tables.TB_FAMILIAS, which must outlive the form; filling on
    // leave shows the short text at once while editing.
    connect(corta_, &ui::DbEdit::left, this, [&t] { completeShort(t); });
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    PicturePanelSetup setup;
    setup.loadName = QStringLiteral("btn_cargar");
    setup.clearName = QStringLiteral("Btn_2");
    setup.designName = QStringLiteral("btn_1");
    setup.fileDialogTitle = QStringLiteral("Familias - Localización del Gráfico");
    setup.designCaption = QStringLiteral("Carteleria / Botones de Familias - Diseño Libre");
    setup.designSize = QSize(334, 124);
    setup.appFolder = settings.appFolder;
    picture_ = new PicturePanel(t, messages, setup, recordPanel());
    picture_->designFontSize = 32;
    // Read each time the designer paints, so it uses the current short description, trimmed, not
    // the one at construction.
    picture_->designText = [&t] { return QString::fromStdString(t.FieldByName("FAM_CTA").AsString()).trimmed(); };
    picture_->setFixedSize(260, 170);

    auto* layout = new QHBoxLayout(recordPanel());
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(fields, 1);
    layout->addWidget(picture_);
    // Editing starts on the name because the code box is read-only.
    setFirstEdit(familia_);

    setGridColumns({{QStringLiteral("CODIGO_F"), QStringLiteral("Código"), 90, Qt::AlignRight | Qt::AlignVCenter, {}},
                    {QStringLiteral("FAMILIA"), QStringLiteral("Descripción"), 0, Qt::AlignLeft | Qt::AlignVCenter, {}},
                    {QStringLiteral("FAM_CTA"), QStringLiteral("Desc. Corta"), 200, Qt::AlignLeft | Qt::AlignVCenter, {}}});
    // Covers records accepted without ever leaving the short box, so FAM_CTA is filled before the
    // record is stored.
    model().beforeAccept = [](store::TTzDbf& table) { completeShort(table); };
    printListing = [this, &tables, &messages] { reports::PrintFamilias(tables, messages, this); };

    ui::TFBusca1& s = search();
    s.Titulo = QStringLiteral("Busqueda en el Fichero de Familias");
    s.Path = settings.dataFolder;
    s.Tabla = QStringLiteral("DATOS_F.DBF");
    s.Indice = QStringLiteral("DATOS_F.MDX");
    s.Retorno = QStringLiteral("CODIGO_F");
    // Five parallel rows, one entry per shown column: field, title, type letter, width and a
    // further name.
    s.Columns = {{QStringLiteral("FAMILIA"), QStringLiteral("CODIGO_F")},
                 {QStringLiteral("Familia"), QStringLiteral("Código")},
                 {QStringLiteral("C"), QStringLiteral("N")},
                 {QStringLiteral("450"), QStringLiteral("75")},
                 {QStringLiteral("DATOS_2"), QStringLiteral("DATOS_1")}};
    // Puts the picture panel into its browsing state once it exists.
    stateShown(false);
}

void TF_Familias::stateShown(bool editing) {
    // picture_ stays null until the constructor creates it, so a call before then does nothing.
    if (picture_) picture_->setEditing(editing);
}

}  // namespace korban::catalogue
