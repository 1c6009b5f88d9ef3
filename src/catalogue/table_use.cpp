/*
 * Gives a form or query temporary use of a table handle. The constructor either notes an open
 * handle's tag, filter and scope, or opens a closed handle with deleted records hidden and
 * remembers that it did. The destructor then closes what it opened, or else cancels any pending
 * edit and restores the noted settings, ignoring errors.
 */
#include "table_use.h"

#include "store/errors.h"

namespace korban::catalogue {

TableUse::TableUse(store::TTzDbf& table) : table_(table) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    if (table_.Active()) {
        tag_ = table_.ActiveTag();
        filter_ = table_.Filter();
        scope_ = table_.WhileText();
        return;
    }
    try {
        table_.HideDeletedRecs = true;
        table_.Open();
        opened_ = true;
    } catch (const std::exception&) {
        // A handle left half open by a failed Open is closed, so ok() reports false.
        if (table_.Active()) table_.Close();
    }
}

TableUse::~TableUse() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        if (!table_.Active()) return;
        if (opened_) {
            table_.Close();
            return;
        }
        if (table_.State() != store::DataSetState::Browse) table_.Cancel();
        // The scope is dropped first and set again last, after the tag and filter, whenever it
        // differs from the one noted.
        if (table_.WhileText() != scope_) table_.SetWhileTo("");
        if (table_.ActiveTag() != tag_ && !tag_.empty()) table_.SetOrderToTag(tag_);
        if (table_.Filter() != filter_) table_.SetFilterTo(filter_);
        if (table_.WhileText() != scope_) table_.SetWhileTo(scope_);
    } catch (const std::exception&) {
    }
}

}  // namespace korban::catalogue
