// BudgetModel: the budget form (Tf_ppto, "Confección de Presupuestos") without its window. It
// opens the tables the form needs, holds the form's two states ("Consulta", "Edicion"), the
// budget headers and their rules (new, modify, delete, the operator, the client, the discount)
// and drives the line-entry loop it shares with the goods receipt (catalogue::LineEntry). The
// form forwards keys and boxes to it; tests drive it alone.
//
// Rules worth knowing:
//  - A budget's header record stays locked by this workstation from the moment it is created or
//    opened for a change until it is finished or given up, so another workstation that tries to
//    modify or delete it is told at once, and two never write the same budget.
//  - The header is stored again after every line, with the amounts of its stored lines after
//    the discount (budget_totals.h): the stored budget always adds up, whatever happens to the
//    workstation in the middle.
//  - Modifying a budget keeps its discount; a new budget starts without one (clients carry no
//    discount of their own).
//  - A client code that names no client is refused; 0 means no client.
#pragma once

#include "catalogue/catalogue_settings.h"
#include "catalogue/line_entry.h"
#include "reports/banded_report.h"
#include "store/types.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace korban::app {
struct WorkstationState;
}
namespace korban::store {
class TTzDbf;
}
namespace korban::data {
class TDM_TABLAS;
}
namespace korban::ui {
class MessageService;
}
namespace korban::catalogue {
class TableUse;
}

namespace korban::invoicing {

struct BudgetAmounts;

struct BudgetSettings {
    catalogue::CatalogueSettings catalogue;   // folders, rates, search mode, decimals, ticket port
    store::Date workDate;
    int workYear = 0;
    int operatorNumber = 0;
    bool operatorFixed = false;   // [Opciones] "Operador_Fijo" = "S": the operator box is skipped
    bool fixedPrices = true;      // [Opciones] "PVP_Fijos" = "S": description and price from the article
    std::string taxRegime;        // "P" Iva, "C" IPSI, "I" IGIC
};
BudgetSettings BudgetSettingsOf(const app::WorkstationState& state);

namespace budget_texts {
inline const QString kIncomplete = QStringLiteral("Operación Incompleta.");
inline const QString kBadValue = QStringLiteral("Valor Incorrecto.");
inline const QString kAdding = QStringLiteral(" Añadiendo un Presupuesto.");
inline const QString kModifying = QStringLiteral(" Modificando un Presupuesto.");
inline const QString kBrowsing = QStringLiteral(" Consultando un registro");
inline const QString kClosed = QStringLiteral(" Error: Tabla cerrada");
inline const QString kOperatorRange = QStringLiteral("El operador debe ser (1-10).");
inline const QString kBusy = QStringLiteral("Este Registro esta siendo editado por otro usuario.");
inline const QString kNoneToDelete = QStringLiteral("No se puede Borrar: No hay ningun Presupuesto en la tabla.");
inline const QString kNoneToModify = QStringLiteral("No se puede Modificar: No hay ningun Presupuesto en la tabla.");
inline const QString kDeleteQuestion = QStringLiteral("Esta seguro de Borrar el Presupuesto :  ");
inline const QString kCannotClose =
    QStringLiteral("No se puede cerrar la ventana. Se está insertando/editando un registro.");
}  // namespace budget_texts

class BudgetModel : public QObject {
    Q_OBJECT
public:
    enum class State { Consulta, Edicion };
    // The box the form focuses after a step.
    enum class Box { None, Operator, Client, Quantity, Reference, Description, Discount };

    BudgetModel(data::TDM_TABLAS& tables, BudgetSettings settings, ui::MessageService& messages,
                QObject* parent = nullptr);
    ~BudgetModel() override;

    // Opens control, payment methods, clients, families, articles (code order), budget lines
    // and headers, deleted records hidden, on the last budget. False after the message of the
    // first that failed.
    bool open();
    bool opened() const { return opened_; }

    State state() const { return state_; }
    bool editing() const { return state_ == State::Edicion; }
    QString statusText() const { return status_; }
    bool hasBudget() const;
    store::TTzDbf& headers() const;
    catalogue::LineEntry& lines() const { return *lines_; }
    const BudgetSettings& settings() const { return settings_; }
    // "2026/15"
    QString numberText() const;

    // --- Browsing the budgets (Consulta) ---
    Box newBudget();      // F2: the operator box, or the client's with a fixed operator
    Box modifyBudget();   // F4: the same focus rule; None after a refusal
    bool deleteBudget();  // F3
    void moveBudget(int step);
    void firstBudget();
    void lastBudget();
    // The budget of that number (a search's answer); false when there is none.
    bool findBudget(const QString& number);

    // --- The header boxes (Edicion) ---
    // Above 10: message, set to 0, stay (false).
    bool leaveOperator(const QString& text);
    // Not a number or no such client: message, stay (false). Otherwise the header is stored
    // and the lines are ready: the current one in edit, or a first new one.
    bool leaveClient(const QString& text);
    QString clientName() const;
    // Esc in the operator box: a new budget is removed with its lines; a modified one keeps
    // its stored lines and its header is stored to match them. Back to "Consulta".
    void cancelBudget();

    // --- The line boxes ---
    // Leaving the reference box. Found and fixed: the line is completed at once (Quantity
    // next); found and free (a "*" or "#" reference, or prices not fixed): Description next;
    // not found: its message, Reference again.
    Box leaveReference(const QString& text);
    // Whether the description and price of the current line may be typed.
    bool freeLine() const { return freeLine_; }
    // Leaving the price box: the line is stored, the header stored with it, a new line begun.
    // False (the line still typed) when a rule refused it.
    bool completeLine();
    // Esc in a line box: the pending line dropped; the discount box is next.
    Box escapeLine();
    // Leaving "DTO :": a whole number 0..99, else message and stay (false). The budget is
    // finished: header stored with the discount, lock given back, "Consulta".
    bool leaveDiscount(const QString& text);

    // The amounts the totals panel shows: the stored lines with the discount typed so far.
    BudgetAmounts amounts(int percent) const;
    int discount() const;
    // "Neto 10%", "Iva 10%" ("IGIC 7%", "IPSI 4%").
    QString netLabel(int taxClass) const;
    QString taxLabel(int taxClass) const;

    // F11: the printed budget of the current header; null (nothing printed) when it has no
    // lines or while it is being edited.
    std::unique_ptr<reports::BandedReport> printReport();

    // Closing: refused with its message while a budget is being made or changed.
    bool mayClose();

signals:
    // The state, the budget or its lines changed: the form shows them again.
    void changed();

private:
    bool lockBudget();
    void unlockBudget();
    void attachLines();
    void storeHeader(int percent);
    void setState(State state, const QString& status);
    Box firstHeaderBox() const;
    int rate(int taxClass) const;
    bool failed(const QString& text);

    data::TDM_TABLAS& tables_;
    BudgetSettings settings_;
    ui::MessageService& messages_;
    std::vector<std::unique_ptr<catalogue::TableUse>> uses_;
    std::unique_ptr<catalogue::LineEntry> lines_;
    State state_ = State::Consulta;
    QString status_;
    std::uint32_t locked_ = 0;
    bool opened_ = false;
    bool creating_ = false;
    bool freeLine_ = false;
};

}  // namespace korban::invoicing
