#include "date_walk.h"

#include "store/tzdbf.h"

#include <stdexcept>

namespace korban::cash {
namespace {

// Puts back what the walk changed on a handle that was already open, whatever happens.
class HandleRestore {
public:
    explicit HandleRestore(store::TTzDbf& t)
        : t_(t), opened_(!t.Active()) {
        if (opened_) {
            t.HideDeletedRecs = true;
            t.Open();
            return;
        }
        if (t.IsWhileOn()) throw std::logic_error(t.Name() + ": a scoped handle cannot be walked by date");
        tag_ = t.ActiveTag();
        filter_ = t.Filter();
        here_ = t.GetBookmark();
        t.DisableControls();
        if (!filter_.empty()) t.SetFilterTo("");
    }
    ~HandleRestore() {
        try {
            if (opened_) {
                t_.Close();
                return;
            }
            if (!tag_.empty()) t_.SetOrderToTag(tag_);
            if (!filter_.empty()) t_.SetFilterTo(filter_);
            if (here_.valid()) t_.GotoBookmark(here_);
            t_.EnableControls();
        } catch (...) {
            // Nothing sensible is left to do with a handle that cannot be put back.
        }
    }
    HandleRestore(const HandleRestore&) = delete;
    HandleRestore& operator=(const HandleRestore&) = delete;

private:
    store::TTzDbf& t_;
    bool opened_;
    std::string tag_, filter_;
    store::Bookmark here_;
};

}  // namespace

void WalkDates(store::TTzDbf& table, DateIndex index, store::Date from, store::Date to,
               const std::function<void(store::TTzDbf&)>& each) {
    if (from.isBlank() || to.isBlank() || to < from) return;
    HandleRestore restore(table);
    table.SetOrderToTag(index.tag);
    // On the first key from `from` on; with none, on the last record, which the loop passes.
    table.FindNear(from.dtos());
    store::TTzField& date = table.FieldByName(index.field);
    for (; !table.Eof(); table.Next()) {
        const store::Date d = date.AsDate();
        if (d > to) break;
        if (d < from || table.Deleted()) continue;
        each(table);
    }
}

void WalkAll(store::TTzDbf& table, const std::function<void(store::TTzDbf&)>& each) {
    HandleRestore restore(table);
    for (table.First(); !table.Eof(); table.Next())
        if (!table.Deleted()) each(table);
}

}  // namespace korban::cash
