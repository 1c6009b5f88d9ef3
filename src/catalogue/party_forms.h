// TF_Clientes and TF_Proveedores: the clients and providers file forms. Both are the shared
// file-form pattern over a party table with the same fields (code from the data module's
// counter, name, department, address, town, postcode, province, telephone, fax, tax id, date
// of the last sale or purchase, notes); the client form adds the usual payment method, with its
// search, the nested payment methods form (Ins) and the check that the method exists. F12
// previews the list. Opened from the menu's client and provider groups and, nested, from the
// code boxes of other forms (OpenNestedClientes, OpenNestedProveedores).
#pragma once

#include "catalogue_settings.h"

#include "ui/maintenance_form.h"

#include <QDate>

class QGridLayout;

#include <functional>
#include <optional>

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class DbEdit;
class DbMemo;
}  // namespace korban::ui

namespace korban::catalogue {

class PartyForm : public ui::MaintenanceForm {
    Q_OBJECT
public:
    // What tells the two forms apart.
    struct Kind {
        const char* objectName;
        const char* caption;
        const char* emptyTable;
        const char* deleteQuestion;
        const char* searchTitle;
        const char* searchTable;
        const char* searchIndex;
        const char* nameColumn;
        const char* nameTag;
        const char* codeTag;
    };

    ui::DbEdit* codeEdit() const { return codigo_; }
    ui::DbEdit* nameEdit() const { return nombre_; }
    ui::DbEdit* edit(const QString& field) const;
    ui::DbMemo* notes() const { return notas_; }

    // The calendar of F10 in the date box; tests replace it.
    std::function<std::optional<QDate>(QDate start)> calendar;

protected:
    PartyForm(const Kind& kind, store::TTzDbf& table, const CatalogueSettings& settings, ui::MessageService& messages,
              bool nested, QWidget* parent);
    // The record panel's grid, for the client form's payment method row.
    QGridLayout* fieldGrid() const { return grid_; }
    const CatalogueSettings& settings() const { return settings_; }

private:
    CatalogueSettings settings_;
    QGridLayout* grid_ = nullptr;
    ui::DbEdit* codigo_ = nullptr;
    ui::DbEdit* nombre_ = nullptr;
    ui::DbMemo* notas_ = nullptr;
};

class TF_Clientes : public PartyForm {
    Q_OBJECT
public:
    TF_Clientes(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages, bool nested,
                QWidget* parent = nullptr);

    ui::DbEdit* paymentEdit() const { return fpago_; }
    // The payment method box's helpers: F10 (or a double touch) searches, Ins opens the
    // payment methods form nested; leaving it checks that the method exists.
    void searchPayment();
    void openPayments();
    ui::TFBusca1& paymentSearch() { return paymentSearch_; }
    bool paymentLeft();
    // The nested payment methods form; answers the code its box showed. Tests replace it.
    std::function<QString()> nestedPayments;

private:
    data::TDM_TABLAS& tables_;
    ui::MessageService& messages_;
    ui::DbEdit* fpago_ = nullptr;
    ui::TFBusca1 paymentSearch_;
};

class TF_Proveedores : public PartyForm {
    Q_OBJECT
public:
    TF_Proveedores(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                   bool nested, QWidget* parent = nullptr);
};

}  // namespace korban::catalogue
