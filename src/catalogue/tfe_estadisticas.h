// TFE_Clientes and TFE_Proveedores: the purchase statistics of one client or provider at a
// time. The current party's code, name and tax id; first, previous, next, last and search to
// choose another (which clears the chart); "Comenzar la consulta" draws the working year's
// purchases as twelve bars, one per month, and the total beneath them (party_statistics.h).
// Opened from the menu's client and provider groups; the party table is opened for the form
// when it is closed and closed again when it closes.
#pragma once

#include "catalogue_settings.h"
#include "party_statistics.h"

#include "ui/message_service.h"
#include "ui/record_search.h"

#include <QDialog>

#include <memory>

class QLabel;

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class DbEdit;
class TouchButton;
}  // namespace korban::ui

namespace korban::catalogue {

class PurchaseChart;
class TableUse;

class TFE_Estadisticas : public QDialog {
    Q_OBJECT
public:
    // What tells the two forms apart.
    struct Kind {
        const char* objectName;
        const char* caption;
        const char* emptyTable;
        const char* searchTitle;
        const char* searchTable;
        const char* searchIndex;
        const char* nameColumn;
        const char* nameTag;
        const char* codeTag;
    };

    ~TFE_Estadisticas() override;

    bool opened() const { return opened_; }
    PurchaseChart* chart() const { return chart_; }
    QLabel* totalLabel() const { return total_; }
    ui::DbEdit* codeEdit() const { return code_; }
    ui::DbEdit* nameEdit() const { return name_; }
    ui::DbEdit* nifEdit() const { return nif_; }
    ui::TFBusca1& search() { return search_; }
    ui::TouchButton* buttonNamed(const QString& objectName) const;
    const MonthTotals& shown() const { return shown_; }

    // Keys: Home, PgUp, PgDn, End move; F10 searches; F5 (or Enter) starts the query; Esc.
    void pressKey(int key);
    // "Comenzar la consulta".
    void query();

protected:
    using Reader = MonthTotals (*)(data::TDM_TABLAS&, long long);
    TFE_Estadisticas(const Kind& kind, store::TTzDbf& parties, Reader reader, data::TDM_TABLAS& tables,
                     const CatalogueSettings& settings, ui::MessageService& messages, QWidget* parent);

    void keyPressEvent(QKeyEvent* event) override;

private:
    void clear();

    data::TDM_TABLAS& tables_;
    store::TTzDbf& parties_;
    Reader reader_;
    ui::MessageService& messages_;
    QString emptyTable_;
    std::unique_ptr<TableUse> use_;
    bool opened_ = false;
    ui::TFBusca1 search_;
    PurchaseChart* chart_ = nullptr;
    QLabel* total_ = nullptr;
    ui::DbEdit* code_ = nullptr;
    ui::DbEdit* name_ = nullptr;
    ui::DbEdit* nif_ = nullptr;
    MonthTotals shown_;
    int listener_ = 0;
};

class TFE_Clientes : public TFE_Estadisticas {
    Q_OBJECT
public:
    TFE_Clientes(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                 QWidget* parent = nullptr);
};

class TFE_Proveedores : public TFE_Estadisticas {
    Q_OBJECT
public:
    TFE_Proveedores(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages,
                    QWidget* parent = nullptr);
};

}  // namespace korban::catalogue
