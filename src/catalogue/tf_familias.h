// TF_Familias: the families file form. The shared file-form pattern over TB_FAMILIAS with the
// code (given by the data module's counter, read-only), the name, the short description (the
// name's first 14 letters when left empty) and the picture of the family's touch button, which
// the button designer paints from the short description or a picture file provides. Articles
// carry only the family's code, so renaming a family shows at once on all its articles. F12
// previews the list of families. Opened from the menu's "Familias" and, nested, from the
// article form's family box (OpenNestedFamilias).
#pragma once

#include "catalogue_settings.h"

#include "ui/maintenance_form.h"

namespace korban::data {
class TDM_TABLAS;
}

namespace korban::ui {
class DbEdit;
}

namespace korban::catalogue {

class PicturePanel;

class TF_Familias : public ui::MaintenanceForm {
    Q_OBJECT
public:
    TF_Familias(data::TDM_TABLAS& tables, const CatalogueSettings& settings, ui::MessageService& messages, bool nested,
                QWidget* parent = nullptr);

    ui::DbEdit* codeEdit() const { return codigo_; }
    ui::DbEdit* nameEdit() const { return familia_; }
    ui::DbEdit* shortEdit() const { return corta_; }
    PicturePanel* picture() const { return picture_; }

protected:
    void stateShown(bool editing) override;

private:
    ui::DbEdit* codigo_ = nullptr;
    ui::DbEdit* familia_ = nullptr;
    ui::DbEdit* corta_ = nullptr;
    PicturePanel* picture_ = nullptr;
};

}  // namespace korban::catalogue
