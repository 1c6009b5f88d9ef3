/*
 * Runs the maintenance form of the till payments table TB_PAGOS. It builds a record panel of bound
 * edits (date, shift, concept, amount, provider with a search button and its read-only name) and
 * the grid columns. It sets new records to the workstation's date and shift, and checks each
 * record before it is accepted. The opening decides the mode (payment out or cash in). stateShown
 * records the amount as it was when a modification began, and checkBeforeAccept passes that amount
 * to StoredMovementAmount. A data listener on TB_PAGOS keeps the shift label current. It is added
 * only when the table opened, and the destructor removes it.
 */
#include "till_payments_form.h"

#include "till_payments_listing.h"
#include "till_record.h"

#include "app/workstation_state.h"
#include "catalogue/catalogue_settings.h"
#include "catalogue/nested_forms.h"
#include "data/tdm_tablas.h"
#include "ui/calculator.h"
#include "ui/db_edit.h"
#include "ui/touch_button.h"

#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace korban::cash {
namespace {

// The maintenance form's message texts. deleteField names the field whose value follows the delete
// question.
ui::MaintenanceTexts texts() {
    ui::MaintenanceTexts t;
    t.emptyTable = QStringLiteral("Tabla de Pagos por Caja Vacia.");
    t.deleteQuestion = QStringLiteral("Esta seguro de Borrar el Pago por Caja : ");
    t.deleteField = QStringLiteral("CONCEPTO");
    t.listing = QStringLiteral("Relación de Pagos por Caja");
    t.lockedTitle = QStringLiteral("Registro Bloqueado.");
    t.lockedEdit = QStringLiteral("Este Registro esta siendo editado por otro usuario.");
    t.lockedDelete = QStringLiteral("Este Registro esta siendo editado por otro usuario");
    return t;
}

// The amount takes digits, comma and minus. A '.' is turned into ',' by the pointAsComma transform
// set on the amount edit. The shift takes U, M, T or N in either case and is stored upper-cased.
bool amountKey(QChar c, const QString&) { return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-'); }
bool shiftKey(QChar c, const QString&) { return QStringLiteral("UMTNumtn").contains(c); }

// Parses the field's text with Money::parse.
Money fieldMoney(store::TTzDbf& t, const char* field) { return Money::parse(t.FieldByName(field).AsString()); }

}  // namespace

TF_Pcaja::TF_Pcaja(data::TDM_TABLAS& tables, const app::WorkstationState& state, ui::MessageService& messages,
                   MovementOpening opening, QWidget* parent)
    : MaintenanceForm(QStringLiteral("TF_Pcaja"), MovementCaption(opening), tables.TB_PAGOS, messages, texts(), false,
                      parent),
      tables_(tables),
      state_(state),
      messages_(messages),
      mode_(ModeOf(opening)),
      providerSearch_(messages) {
    // The provider table is opened as a companion, so the provider search and the nested provider
    // form have data. This happens before the panel exists, which is why showShift checks for its
    // label.
    model().openCompanions({&tables.TB_PROVEEDORES});
    store::TTzDbf& t = tables.TB_PAGOS;
    auto* grid = new QGridLayout(recordPanel());
    grid->setColumnStretch(3, 1);
    // Each caption doubles as the edit's accessible name, without its colon: "Fecha :" gives
    // "Fecha". The shift edit goes in column 2 so it sits beside the date on row 1. Every other
    // edit starts in column 0.
    auto addEdit = [&](int row, const QString& caption, const QString& name, const QString& field, int span) {
        auto* label = new QLabel(caption, recordPanel());
        label->setObjectName(QStringLiteral("lbl_") + name);   // lb_turno is the shift's name
        auto* box = new ui::DbEdit(recordPanel());
        box->setObjectName(name);
        box->setAccessibleName(caption.chopped(1).trimmed());
        box->bind(&t, field);
        label->setBuddy(box);
        const int column = name == QLatin1String("turno") ? 2 : 0;
        grid->addWidget(label, row, column, Qt::AlignRight);
        grid->addWidget(box, row, column + 1, 1, span);
        return box;
    };
    cashIn_ = new QLabel(QStringLiteral("Ingreso en Caja"), recordPanel());
    cashIn_->setObjectName(QStringLiteral("lb_ingreso"));
    cashIn_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold; font-size: 16pt;"));
    // The red "Ingreso en Caja" heading appears only when the form was opened for a cash in.
    cashIn_->setVisible(mode_ == MovementMode::CashIn);
    grid->addWidget(cashIn_, 0, 1, 1, 2);
    shiftLabel_ = new QLabel(recordPanel());
    shiftLabel_->setObjectName(QStringLiteral("lb_turno"));
    shiftLabel_->setAccessibleName(QStringLiteral("Turno del movimiento"));
    shiftLabel_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(shiftLabel_, 0, 3, Qt::AlignRight);

    ui::DbEdit* date = addEdit(1, QStringLiteral("Fecha :"), QStringLiteral("FECHA"), QStringLiteral("FECHA"), 1);
    date->setKeyFilter(ui::DbEdit::digitsOnly);
    date->setFixedWidth(150);
    ui::DbEdit* shift = addEdit(1, QStringLiteral("Turno :"), QStringLiteral("turno"), QStringLiteral("TURNO"), 1);
    shift->setKeyFilter(shiftKey);
    shift->setUpperCase(true);
    shift->setFixedWidth(60);
    addEdit(2, QStringLiteral("Concepto :"), QStringLiteral("CONCEPTO"), QStringLiteral("CONCEPTO"), 3);
    ui::DbEdit* amount = addEdit(3, QStringLiteral("Importe :"), QStringLiteral("IMPORTE"), QStringLiteral("IMPORTE_EU"), 1);
    amount->setKeyFilter(amountKey);
    amount->setKeyTransform(ui::DbEdit::pointAsComma);
    // F10 in the amount opens the calculator, and Insert in the provider opens the nested provider
    // form. Both act only while a record is being edited.
    amount->setKeyAction(Qt::Key_F10, [this] { calculatorKey(); });
    amount->setFixedWidth(150);
    ui::DbEdit* provider = addEdit(4, QStringLiteral("Proveedor :"), QStringLiteral("PROVEEDOR"),
                                   QStringLiteral("PROVEEDOR"), 1);
    provider->setKeyFilter(ui::DbEdit::digitsOnly);
    provider->setKeyAction(Qt::Key_Insert, [this] { Inserta_pro(); });
    provider->setFixedWidth(120);
    auto* find = new ui::TouchButton(QStringLiteral("Buscar"), recordPanel());
    find->setObjectName(QStringLiteral("fcImageBtn1"));
    find->setAccessibleName(QStringLiteral("Buscar proveedor"));
    find->setToolTip(QStringLiteral("Buscar en el fichero de proveedores"));
    connect(find, &QPushButton::clicked, this, &TF_Pcaja::fcImageBtn1Click);
    grid->addWidget(find, 4, 2);
    // The provider's name is bound to N_PROVEEDOR and can't be typed in or focused.
    auto* name = new ui::DbEdit(recordPanel());
    name->setObjectName(QStringLiteral("N_proveedor"));
    name->setAccessibleName(QStringLiteral("Nombre del proveedor"));
    name->bind(&t, QStringLiteral("N_PROVEEDOR"));
    name->setReadOnly(true);
    name->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(name, 4, 3);
    setFirstEdit(date);

    setGridColumns({{QStringLiteral("FECHA"), QStringLiteral("Fecha"), 120, Qt::AlignLeft, {}},
                    {QStringLiteral("CONCEPTO"), QStringLiteral("Descripción"), 0, Qt::AlignLeft, {}},
                    {QStringLiteral("IMPORTE_EU"), QStringLiteral("Importe"), 130, Qt::AlignRight, {}}});

    // New records start on the workstation's working date and shift, which the user may change
    // before accepting.
    model().onNewRecord = [this](store::TTzDbf& r) {
        r.FieldByName("FECHA").SetAsDate(state_.work_date);
        r.FieldByName("TURNO").SetAsString(state_.shift_code);
    };
    model().beforeAccept = [this](store::TTzDbf& r) { checkBeforeAccept(r); };

    ui::TFBusca1& s = search();
    s.Titulo = QStringLiteral("Busqueda en el Fichero de Pagos por Caja");
    s.Path = QString::fromStdString(state.yearFolder());
    s.Tabla = QStringLiteral("DATOS_CJ.DBF");
    s.Indice = QStringLiteral("DATOS_CJ.MDX");
    s.Retorno.clear();   // the record number
    s.Columns = {{QStringLiteral("CONCEPTO"), QStringLiteral("FECHA"), QStringLiteral("IMPORTE_EU")},
                 {QStringLiteral("Concepto"), QStringLiteral("Fecha"), QStringLiteral("Importe")},
                 {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("N")},
                 {QStringLiteral("380"), QStringLiteral("110"), QStringLiteral("110")},
                 {QString(), QStringLiteral("Datos_1"), QString()}};

    providerSearch_.parent = this;
    providerSearch_.Titulo = QStringLiteral("Busqueda en el Fichero de Proveedores");
    // Providers are searched in the data folder, while payments are searched in the year folder.
    // The search returns the chosen provider's CODIGO.
    providerSearch_.Path = QString::fromStdString(state.data_folder);
    providerSearch_.Tabla = QStringLiteral("DATOS_P.DBF");
    providerSearch_.Indice = QStringLiteral("DATOS_P.MDX");
    providerSearch_.Retorno = QStringLiteral("CODIGO");
    providerSearch_.Columns = {{QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")},
                               {QStringLiteral("Proveedor"), QStringLiteral("Código")},
                               {QStringLiteral("C"), QStringLiteral("N")},
                               {QStringLiteral("450"), QStringLiteral("75")},
                               {QStringLiteral("Datos_p2"), QStringLiteral("Datos_p1")}};

    // The calculator starts from the amount in the field. Printing the listing opens the same
    // listing dialog as openListing.
    calculator = [this](double start) { return ui::Calculator::ask(start, this); };
    nestedProviders = [this] {
        return catalogue::OpenNestedProveedores(tables_, catalogue::SettingsOf(state_), messages_, this);
    };
    openListing = [this] {
        TF_IMP_caja dialog(tables_, state_, messages_, this);
        dialog.exec();
    };
    printListing = [this] { openListing(); };

    // listener_ is kept so the destructor can remove it. It stays null when the table did not
    // open.
    if (model().opened()) listener_ = t.AddDataListener([this](store::DataEvent) { showShift(); });
    showShift();
}

TF_Pcaja::~TF_Pcaja() {
    if (listener_) tables_.TB_PAGOS.RemoveDataListener(listener_);
}

ui::DbEdit* TF_Pcaja::edit(const QString& objectName) const { return findChild<ui::DbEdit*>(objectName); }

// The label is blank when the table is closed, or is empty and no record is being inserted. The
// field's trailing spaces are trimmed before ShiftName gets it.
void TF_Pcaja::showShift() {
    if (!shiftLabel_) return;   // the companions open before the record panel is built
    store::TTzDbf& t = tables_.TB_PAGOS;
    std::string shift;
    if (t.Active() && (!t.IsEmpty() || t.State() == store::DataSetState::Insert))
        shift = t.FieldByName("TURNO").AsString();
    while (!shift.empty() && shift.back() == ' ') shift.pop_back();
    shiftLabel_->setText(shift.empty() ? QString() : QString::fromStdString(ShiftName(shift)));
}

// The amount is taken only when editing starts, so later calls during the same edit don't replace
// it with what has been typed.
void TF_Pcaja::stateShown(bool editing) {
    // What the amount was when a modification began: a cash in stays one, a payment out too.
    if (editing && !wasEditing_ && tables_.TB_PAGOS.Active())
        storedBefore_ = fieldMoney(tables_.TB_PAGOS, "IMPORTE_EU");
    wasEditing_ = editing;
    showShift();
}

// The message is shown and focus goes to the offending edit. Then store::AbortOperation is thrown,
// so no later check or rewrite in checkBeforeAccept runs.
void TF_Pcaja::refuse(const QString& title, const std::string& text, QWidget* focus) {
    messages_.information(title, QString::fromStdString(text));
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    throw store::AbortOperation();
}

// Checks the date, then the shift, then the amount. The first one that fails stops the rest. A new
// record passes zero as the earlier amount. An existing one passes what stateShown recorded. A
// valid amount is written back in the form StoredMovementAmount returns.
void TF_Pcaja::checkBeforeAccept(store::TTzDbf& t) {
    const std::string dateError = CheckMovementDate(t.FieldByName("FECHA").AsDate().dmy(), state_.work_year);
    if (!dateError.empty()) refuse(QStringLiteral("Fecha incorrecta."), dateError, edit(QStringLiteral("FECHA")));
    std::string shift = t.FieldByName("TURNO").AsString();
    while (!shift.empty() && shift.back() == ' ') shift.pop_back();
    if (!ValidMovementShift(shift))
        refuse(QStringLiteral("Turno incorrecto."),
               "El turno debe ser U (único), M (mañana), T (tarde) o N (noche).", edit(QStringLiteral("turno")));
    const bool isNew = t.State() == store::DataSetState::Insert;
    const TypedAmount stored =
        StoredMovementAmount(mode_, fieldMoney(t, "IMPORTE_EU").text(2), isNew, isNew ? Money() : storedBefore_);
    if (!stored.ok()) refuse(QStringLiteral("Importe incorrecto."), stored.error, edit(QStringLiteral("IMPORTE")));
    t.FieldByName("IMPORTE_EU").SetAsString(stored.value->text(2));
}

// Only works while editing. A cancel, or a result under half a cent (0.004 × 100 rounds to 0), is
// ignored. A result outside kTillFieldMin..kTillFieldMax gets a message and leaves the field as it
// was.
void TF_Pcaja::calculatorKey() {
    store::TTzDbf& t = tables_.TB_PAGOS;
    if (!model().editing()) return;
    const std::optional<double> result = calculator(fieldMoney(t, "IMPORTE_EU").toDouble());
    if (!result || std::round(*result * 100) == 0) return;
    const Money value = Money::fromDouble(*result).rounded(2);
    if (value > kTillFieldMax || value < kTillFieldMin) {
        messages_.information(QStringLiteral("Importe incorrecto."),
                              QStringLiteral("El resultado %1 no cabe en el importe.")
                                  .arg(QString::fromStdString(FormatTrimmed(value))));
        return;
    }
    t.FieldByName("IMPORTE_EU").SetAsString(value.text(2));
}

// Only works while editing. An empty or closed provider table gets a message instead of the
// search. An empty choice leaves PROVEEDOR as it was, and a chosen code is trimmed and stored as
// an integer.
void TF_Pcaja::fcImageBtn1Click() {
    if (!model().editing()) return;
    store::TTzDbf& providers = tables_.TB_PROVEEDORES;
    if (!providers.Active() || providers.IsEmpty()) {
        messages_.information(QStringLiteral("No hay registros que buscar."), QStringLiteral("Tabla de Proveedores Vacia."));
        return;
    }
    providerSearch_.Execute();
    const QString code = providerSearch_.chosen();
    if (!code.isEmpty()) tables_.TB_PAGOS.FieldByName("PROVEEDOR").SetAsInteger(code.trimmed().toLongLong());
}

// A blank answer from the nested provider form leaves PROVEEDOR as it was.
void TF_Pcaja::Inserta_pro() {
    if (!model().editing()) return;
    const QString code = nestedProviders();
    if (!code.trimmed().isEmpty()) tables_.TB_PAGOS.FieldByName("PROVEEDOR").SetAsInteger(code.trimmed().toLongLong());
}

// Shows the form modally and returns when it closes.
void OpenPagosCaja(data::TDM_TABLAS& tables, const app::WorkstationState& state, ui::MessageService& messages,
                   MovementOpening opening, QWidget* parent) {
    TF_Pcaja form(tables, state, messages, opening, parent);
    form.exec();
}

}  // namespace korban::cash
