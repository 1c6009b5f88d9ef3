// TF_Articulos: the articles file form, the catalogue of everything the terminal sells. The
// shared file-form pattern over TB_ARTICULOS with every field of the article: the code from
// the data module's counter (the reference is always the code), descriptions, family and
// provider with their names looked up, tax class with its rate, the price pairs kept in step
// by the leave rules of ArticleRules (the price mode decides which of each pair is typed), the
// margin, stock and its values, dates, the switches, and the picture of the touch button
// (loaded from a file or painted with the button designer). F8 opens the component panel of a
// composite article; F10 in the family, provider, amount and date boxes opens their search,
// the calculator or the calendar, and Ins in the family and provider boxes opens those forms
// nested. F12 previews the list of articles. Opened from the menu's article "Mantenimiento"
// and, nested, from other forms (OpenNestedArticulos).
#pragma once

#include "article_rules.h"
#include "catalogue_settings.h"

#include "ui/maintenance_form.h"

#include <QDate>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class DbEdit;
}

namespace korban::catalogue {

class ComponentPanel;
class PicturePanel;

class TF_Articulos : public ui::MaintenanceForm {
    Q_OBJECT
public:
    TF_Articulos(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages, bool nested,
                 QWidget* parent = nullptr);
    ~TF_Articulos() override;

    ui::DbEdit* codeEdit() const { return edit(QStringLiteral("CODIGO")); }
    // The box of a field ("PVP0_EU"; the margin box is "MARGEN").
    ui::DbEdit* edit(const QString& field) const;
    QLabel* rateLabel() const { return rate_; }
    // Brings the page that holds a box to the front (the fields are on three pages).
    void showBox(QWidget* box);
    QTabBar* pageTabs() const { return tabs_; }
    PicturePanel* picture() const { return picture_; }
    ArticleRules& rules() { return rules_; }

    // F8: the component panel of a composite article (nothing for a simple one).
    void openComponents();
    // The field helpers of the family and provider boxes.
    void searchFamily();
    void openFamilies();
    void searchProvider();
    void openProviders();
    ui::TFBusca1& familySearch() { return familySearch_; }
    ui::TFBusca1& providerSearch() { return providerSearch_; }

    // Replaceable for tests: the calculator and calendar dialogs, the nested family and
    // provider forms (they answer the code their box showed), the component panel's run.
    std::function<std::optional<double>(double start)> calculator;
    std::function<std::optional<QDate>(QDate start)> calendar;
    std::function<QString()> nestedFamilies;
    std::function<QString()> nestedProviders;
    std::function<void(ComponentPanel& panel)> runComponents;

protected:
    void stateShown(bool editing) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFields();
    void wireRules();
    void showRate();
    void taxLeft();
    void calculatorIn(ui::DbEdit* box);
    void calendarIn(ui::DbEdit* box);
    QString searchArticleCode();

    data::TDM_TABLAS& tables_;
    CatalogueSettings settings_;
    ui::MessageService& messages_;
    ArticleRules rules_;
    ui::TFBusca1 familySearch_;
    ui::TFBusca1 providerSearch_;
    QLabel* rate_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QTabBar* tabs_ = nullptr;
    PicturePanel* picture_ = nullptr;
    int listener_ = 0;
};

}  // namespace korban::catalogue
