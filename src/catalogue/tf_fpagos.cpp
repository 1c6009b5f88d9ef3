/*
 * Builds the payment-methods maintenance form on top of ui::MaintenanceForm, bound to the
 * TB_FPAGOS table. The constructor lays out three bound edit boxes in a grid on the record panel,
 * declares the browse grid's columns, sets the listing print action and fills in the search
 * dialog's settings. Browsing, editing and deleting are left to the base form, which receives the
 * table, the window texts and the nested flag. The code box can be neither typed in nor focused,
 * so record editing starts at the description.
 */
#include "tf_fpagos.h"

#include "data/tdm_tablas.h"
#include "reports/report_forms.h"
#include "ui/db_edit.h"

#include <QGridLayout>
#include <QLabel>

namespace korban::catalogue {

namespace {

// Texts handed to the base form. The delete question is paired with FPAGO, the description column,
// rather than with the code.
ui::MaintenanceTexts texts() {
    ui::MaintenanceTexts t;
    t.emptyTable = QStringLiteral("Tabla de Formas de Pago Vacia.");
    t.deleteQuestion = QStringLiteral("Esta seguro de Borrar la Forma de Pago : ");
    t.deleteField = QStringLiteral("FPAGO");
    t.listing = QStringLiteral("Relación de Formas de Pago");
    return t;
}

// Adds a caption and a DbEdit bound to table.field on one grid row, with the caption right-aligned
// in column 0 and the box in column 1. The accessible name drops the caption's last two characters
// and trims, so "Código :" gives "Código". Row 1 spans columns 1 and 2. The other rows leave
// column 2 free, and row 2 uses it for the hint label.
ui::DbEdit* edit(QGridLayout* grid, int row, const QString& label, const QString& name, store::TTzDbf& table,
                 const QString& field, QWidget* parent) {
    auto* caption = new QLabel(label, parent);
    caption->setObjectName(QStringLiteral("lb_") + field);
    auto* box = new ui::DbEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(label.chopped(2).trimmed());
    box->bind(&table, field);
    caption->setBuddy(box);
    grid->addWidget(caption, row, 0, Qt::AlignRight);
    grid->addWidget(box, row, 1, 1, row == 1 ? 2 : 1);
    return box;
}

}  // namespace

TF_Fpagos::TF_Fpagos(data::TDM_TABLAS& tables, const QString& dataFolder, ui::MessageService& messages, bool nested,
                     QWidget* parent)
    : MaintenanceForm(QStringLiteral("TF_Fpagos"), QStringLiteral(" Mantenimiento del Fichero de Formas de Pago"),
                      tables.TB_FPAGOS, messages, texts(), nested, parent) {
    store::TTzDbf& t = tables.TB_FPAGOS;
    auto* grid = new QGridLayout(recordPanel());
    // Column 2 takes the spare width, so the description box on row 1 grows with the window while
    // the fixed-width code and cash boxes stay narrow.
    grid->setColumnStretch(2, 1);
    codigo_ = edit(grid, 0, QStringLiteral("Código :"), QStringLiteral("CODIGO"), t, QStringLiteral("CODIGO"), recordPanel());
    codigo_->setReadOnly(true);
    codigo_->setFocusPolicy(Qt::NoFocus);
    codigo_->setKeyFilter(ui::DbEdit::digitsOnly);
    codigo_->setFixedWidth(110);
    fpago_ = edit(grid, 1, QStringLiteral("Descripción :"), QStringLiteral("FPAGO"), t, QStringLiteral("FPAGO"), recordPanel());
    incrementa_ = edit(grid, 2, QStringLiteral("Efectivo :"), QStringLiteral("INCREMENTA"), t, QStringLiteral("INCREMENTA"),
                       recordPanel());
    // Only keys accepted by the yesNo filter reach the box, and they are upper-cased, so a
    // lower-case "s" is stored as "S".
    incrementa_->setKeyFilter(ui::DbEdit::yesNo);
    incrementa_->setUpperCase(true);
    incrementa_->setFixedWidth(60);
    const QString cashHint = QStringLiteral("Indique \"S\" si incrementa el dinero efectivo en la caja del dia");
    incrementa_->setToolTip(cashHint);
    auto* hint = new QLabel(cashHint, recordPanel());
    hint->setObjectName("lb_ayuda_efectivo");
    grid->addWidget(hint, 2, 2);
    // The code box takes no focus, so the first edit is the description.
    setFirstEdit(fpago_);

    setGridColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 90, Qt::AlignRight, {}},
                    {QStringLiteral("FPAGO"), QStringLiteral("Descripción"), 0, Qt::AlignLeft, {}},
                    {QStringLiteral("INCREMENTA"), QStringLiteral("Ef."), 60, Qt::AlignCenter, {}}});

    // The lambda keeps references to tables and messages, so both must outlive the form.
    printListing = [this, &tables, &messages] { reports::PrintFpagos(tables, messages, this); };

    // The search dialog opens DATOS_FP.DBF in dataFolder and returns the chosen record's CODIGO.
    // In each Columns pair the description entry comes first and the code entry second.
    ui::TFBusca1& s = search();
    s.Titulo = QStringLiteral("Busqueda en el Fichero de Formas de Pago");
    s.Path = dataFolder;
    s.Tabla = QStringLiteral("DATOS_FP.DBF");
    s.Indice = QStringLiteral("DATOS_FP.MDX");
    s.Retorno = QStringLiteral("CODIGO");
    s.Columns = {{QStringLiteral("Fpago"), QStringLiteral("CODIGO")},
                 {QStringLiteral("Forma de Pago"), QStringLiteral("Código")},
                 {QStringLiteral("C"), QStringLiteral("N")},
                 {QStringLiteral("450"), QStringLiteral("75")},
                 {QStringLiteral("Datos_fp2"), QStringLiteral("Datos_fp1")}};
}

}  // namespace korban::catalogue
