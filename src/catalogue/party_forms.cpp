/*
 * Builds the client and provider maintenance forms on one shared base, PartyForm. A Kind record
 * holds each form's names, texts, search table and tags, and the constructor lays out the same
 * record panel from it: boxes bound to fields on a grid, a notes memo in a fifth column, the
 * browse columns and the search dialog. TF_Clientes adds a payment-method box whose code can be
 * picked by a search, typed, or created in the nested payment-method form. When the user leaves
 * that box, the code is checked against the looked-up name. TF_Proveedores differs only in the
 * listing it prints.
 */
#include "party_forms.h"

#include "form_fields.h"
#include "nested_forms.h"

#include "data/tdm_tablas.h"
#include "reports/report_forms.h"
#include "ui/calendar_dialog.h"
#include "ui/db_edit.h"
#include "ui/db_memo.h"

#include <QGridLayout>
#include <QLabel>

namespace korban::catalogue {

namespace {

// Every party form names the record to delete by its NOMBRE field.
ui::MaintenanceTexts textsOf(const char* emptyTable, const char* deleteQuestion) {
    ui::MaintenanceTexts t;
    t.emptyTable = QString::fromUtf8(emptyTable);
    t.deleteQuestion = QString::fromUtf8(deleteQuestion);
    t.deleteField = QStringLiteral("NOMBRE");
    return t;
}

// A blank stored date becomes a null QDate, since a blank date has no year, month or day to build
// from.
QDate qdateOf(const store::Date& d) { return d.isBlank() ? QDate() : QDate(d.year(), d.month(), d.day()); }

}  // namespace

PartyForm::PartyForm(const Kind& kind, store::TTzDbf& t, const CatalogueSettings& settings,
                     ui::MessageService& messages, bool nested, QWidget* parent)
    : MaintenanceForm(QString::fromUtf8(kind.objectName), QString::fromUtf8(kind.caption), t, messages,
                      textsOf(kind.emptyTable, kind.deleteQuestion), nested, parent),
      settings_(settings) {
    // The panel is made compact before the grid and the boxes are placed on it.
    CompactPanel(recordPanel());
    grid_ = new QGridLayout(recordPanel());
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setVerticalSpacing(2);
    const auto box = [&](BoxPlace place, const char* caption, const char* field) {
        return AddBox(grid_, place, QString::fromUtf8(caption), t, QString::fromLatin1(field), recordPanel());
    };
    // The code box is read-only and skipped by Tab, so the user never types a code here.
    codigo_ = box({0, 0, 1, 100}, "Código :", "CODIGO");
    MakeReadOnly(codigo_);
    codigo_->setAlignment(Qt::AlignRight);
    ui::DbEdit* last = box({0, 2, 1, 130}, "Ult. Compra :", "ULT_COMPRA");
    MakeDate(last);
    // F10 on the last-purchase date opens the calendar at the stored date. If the dialog returns
    // nothing, the field is left unchanged.
    last->setKeyAction(Qt::Key_F10, [this, last] {
        store::TTzField& f = last->dataSet()->FieldByName("ULT_COMPRA");
        const auto chosen = calendar(qdateOf(f.AsDate()));
        if (chosen) f.SetAsDate(store::Date::fromYmd(chosen->year(), chosen->month(), chosen->day()));
    });
    // A width of 0 with a span of 3 lets the name box stretch across the caption and box columns
    // up to the notes column.
    nombre_ = box({1, 0, 3, 0}, "Nombre :", "NOMBRE");
    ui::DbEdit* dpto = box({2, 0, 3, 0}, "Dpto :", "DPTO");
    ui::DbEdit* domicilio = box({3, 0, 3, 0}, "Domicilio :", "DOMICILIO");
    ui::DbEdit* localidad = box({4, 0, 1, 0}, "Localidad :", "LOCALIDAD");
    ui::DbEdit* postal = box({4, 2, 1, 80}, "Cod.Postal :", "CODPOSTAL");
    ui::DbEdit* provincia = box({5, 0, 1, 0}, "Provincia :", "PROVINCIA");
    ui::DbEdit* nif = box({5, 2, 1, 160}, "C.I.F :", "NIF");
    ui::DbEdit* telefono = box({6, 0, 1, 130}, "Teléfono :", "TELEFONO");
    ui::DbEdit* fax = box({6, 2, 1, 130}, "Fax :", "FAX");
    // The name and address boxes take upper case. Postal code, phone and fax take digits only.
    for (ui::DbEdit* e : {nombre_, dpto, domicilio, localidad, provincia, nif}) MakeText(e);
    for (ui::DbEdit* e : {postal, telefono, fax}) MakeWhole(e);

    auto* notesLabel = new QLabel(QStringLiteral("Notas :"), recordPanel());
    notesLabel->setObjectName("lb_NOTAS");
    notas_ = new ui::DbMemo(recordPanel());
    notas_->setObjectName("NOTAS");
    notas_->setAccessibleName(QStringLiteral("Notas"));
    notas_->bind(&t, QStringLiteral("NOTAS"));
    notas_->setUpperCase(true);
    notas_->setFixedWidth(210);
    notesLabel->setBuddy(notas_);
    grid_->addWidget(notesLabel, 0, 4);
    // The memo sits in column 4, spanning rows 1 to 7, beside the field rows. Its caption sits
    // above it in row 0.
    grid_->addWidget(notas_, 1, 4, 7, 1);
    // Column 1 holds the boxes with no fixed width, so only that column grows with the window.
    grid_->setColumnStretch(1, 1);
    setFirstEdit(nombre_);

    // calendar is a replaceable member, and by default it asks for a date starting from the given
    // one and the settings' work date.
    calendar = [this](QDate start) { return ui::AskDate(start, settings_.workDate, this); };
    // The browse grid column NOMBRE has width 0, which makes it take the width left over by the
    // fixed columns.
    setGridColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 90, Qt::AlignRight | Qt::AlignVCenter, {}},
                    {QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 0, Qt::AlignLeft | Qt::AlignVCenter, {}},
                    {QStringLiteral("TELEFONO"), QStringLiteral("Teléfono"), 120, Qt::AlignRight | Qt::AlignVCenter, {}},
                    {QStringLiteral("FAX"), QStringLiteral("Fax"), 120, Qt::AlignRight | Qt::AlignVCenter, {}}});

    ui::TFBusca1& s = search();
    s.Titulo = QString::fromUtf8(kind.searchTitle);
    s.Path = settings.dataFolder;
    s.Tabla = QString::fromLatin1(kind.searchTable);
    s.Indice = QString::fromLatin1(kind.searchIndex);
    s.Retorno = QStringLiteral("CODIGO");
    // The Columns rows pair name and code: field names, captions, types, widths in pixels and the
    // tags, so the search offers both orders.
    s.Columns = {{QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")},
                 {QString::fromUtf8(kind.nameColumn), QStringLiteral("Código")},
                 {QStringLiteral("C"), QStringLiteral("N")},
                 {QStringLiteral("450"), QStringLiteral("75")},
                 {QString::fromLatin1(kind.nameTag), QString::fromLatin1(kind.codeTag)}};
}

// Each box is found by its objectName, which AddBox sets to the field name.
ui::DbEdit* PartyForm::edit(const QString& field) const { return recordPanel()->findChild<ui::DbEdit*>(field); }

// ---------------------------------------------------------------- clients

namespace {

// The clients' and providers' Kind values differ only in their names, texts, search files and
// tags. In each, the name tag comes before the code tag.
const PartyForm::Kind kClients = {"TF_Clientes",
                                  " Mantenimiento del Fichero de Clientes",
                                  "Tabla de Clientes Vacia.",
                                  "Esta seguro de Borrar el Cliente : ",
                                  "Busqueda en el Fichero de Clientes",
                                  "DATOS_C.DBF",
                                  "DATOS_C.MDX",
                                  "Cliente",
                                  "Datos_c2",
                                  "Datos_c1"};

const PartyForm::Kind kProviders = {"TF_Proveedores",
                                    " Mantenimiento del Fichero de Proveedores",
                                    "Tabla de Proveedores Vacia.",
                                    "Esta seguro de Borrar el Proveedor : ",
                                    "Busqueda en el Fichero de Proveedores",
                                    "DATOS_P.DBF",
                                    "DATOS_P.MDX",
                                    "Proveedor",
                                    "Datos_p2",
                                    "Datos_p1"};

}  // namespace

TF_Clientes::TF_Clientes(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                         bool nested, QWidget* parent)
    : PartyForm(kClients, tables.TB_CLIENTES, settings, messages, nested, parent),
      tables_(tables),
      messages_(messages),
      paymentSearch_(messages) {
    // The payment method's name is looked up in its table, which the form opens when the
    // caller has not.
    model().openCompanions({&tables.TB_FPAGOS});
    // The payment-method row goes under the shared fields, in row 7 of the same grid.
    fpago_ = AddBox(fieldGrid(), {7, 0, 1, 70}, QStringLiteral("F.Pago :"), tables.TB_CLIENTES, QStringLiteral("F_PAGO"),
                    recordPanel());
    MakeWhole(fpago_);
    ui::DbEdit* name = AddBox(fieldGrid(), {7, 2, 1, 0}, QString(), tables.TB_CLIENTES, QStringLiteral("D_FPAGO"),
                              recordPanel());
    MakeReadOnly(name);
    name->setAccessibleName(QStringLiteral("Forma de pago"));
    // AddBox placed the name box with a span of 1, so it is moved to span columns 2 and 3.
    fieldGrid()->removeWidget(name);
    fieldGrid()->addWidget(name, 7, 2, 1, 2);
    fpago_->setKeyAction(Qt::Key_F10, [this] { searchPayment(); });
    fpago_->setKeyAction(Qt::Key_Insert, [this] { openPayments(); });
    connect(fpago_, &ui::DbEdit::doubleClicked, this, &TF_Clientes::searchPayment);
    connect(fpago_, &ui::DbEdit::left, this, &TF_Clientes::paymentLeft);

    // nestedPayments is replaceable, and by default it opens the payment-method form nested over
    // this one.
    nestedPayments = [this] { return OpenNestedFpagos(tables_, this->settings(), messages_, this); };
    printListing = [this, &tables, &messages] { reports::PrintClientes(tables, messages, this); };

    paymentSearch_.parent = this;
    paymentSearch_.Titulo = QStringLiteral("Busqueda en el Fichero de Formas de Pago");
    paymentSearch_.Path = settings.dataFolder;
    paymentSearch_.Tabla = QStringLiteral("DATOS_FP.DBF");
    paymentSearch_.Indice = QStringLiteral("DATOS_FP.MDX");
    paymentSearch_.Retorno = QStringLiteral("CODIGO");
    paymentSearch_.Columns = {{QStringLiteral("Fpago"), QStringLiteral("CODIGO")},
                              {QStringLiteral("Forma de Pago"), QStringLiteral("Código")},
                              {QStringLiteral("C"), QStringLiteral("N")},
                              {QStringLiteral("450"), QStringLiteral("75")},
                              {QStringLiteral("Datos_fp2"), QStringLiteral("Datos_fp1")}};
}

// Searching is allowed only while the client is being edited. An empty or closed payment-method
// table shows a message instead of an empty search.
void TF_Clientes::searchPayment() {
    if (!fpago_->editing()) return;
    store::TTzDbf& methods = tables_.TB_FPAGOS;
    if (!methods.Active() || methods.IsEmpty()) {
        messages_.information(ui::maintenance::kSearchEmptyTitle, QStringLiteral("Tabla de Formas de Pago Vacia."));
        return;
    }
    paymentSearch_.Execute();
    // A cancelled search leaves F_PAGO as it was. Otherwise the trimmed code is written and the
    // focus returns to the box.
    if (paymentSearch_.chosen().isEmpty()) return;
    tables_.TB_CLIENTES.FieldByName("F_PAGO").SetAsString(paymentSearch_.chosen().trimmed().toStdString());
    fpago_->setFocus();
}

// Only a non-empty code from the nested form replaces F_PAGO. An empty file leaves it as it was.
void TF_Clientes::openPayments() {
    if (!fpago_->editing()) return;
    const QString code = nestedPayments();
    if (!code.isEmpty()) tables_.TB_CLIENTES.FieldByName("F_PAGO").SetAsString(code.toStdString());
    fpago_->setFocus();
}

// A method that does not exist is set back to none, with the message.
bool TF_Clientes::paymentLeft() {
    // Leaving the box outside edit accepts it unchecked. A blank code is stored as 0, which means
    // no method.
    store::TTzDbf& t = tables_.TB_CLIENTES;
    if (!fpago_->editing()) return true;
    store::TTzField& code = t.FieldByName("F_PAGO");
    if (code.AsString().empty()) code.SetAsInteger(0);
    // A non-zero code whose D_FPAGO is empty counts as unknown. It is reset to 0 and false is
    // returned.
    if (code.AsInteger() == 0 || !t.FieldByName("D_FPAGO").AsString().empty()) return true;
    messages_.information(QStringLiteral("No existe esa Forma de Pago."), QStringLiteral("Valor no encontrado."));
    code.SetAsInteger(0);
    return false;
}

// ---------------------------------------------------------------- providers

TF_Proveedores::TF_Proveedores(data::TDM_TABLAS& tables, const CatalogueSettings& settings,
                               ui::MessageService& messages, bool nested, QWidget* parent)
    : PartyForm(kProviders, tables.TB_PROVEEDORES, settings, messages, nested, parent) {
    // Providers keep the shared layout and search, and only replace the printed listing.
    printListing = [this, &tables, &messages] { reports::PrintProveedores(tables, messages, this); };
}

}  // namespace korban::catalogue
