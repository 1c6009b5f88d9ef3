// The index side of TTzDbf: choosing the order, seeking, building and rebuilding the
// production index.
#include "errors.h"
#include "tzdbf.h"

namespace korban::store {

void TTzDbf::openIndex() {}

std::string TTzDbf::ActiveTag() const { return std::string(); }

std::vector<std::string> TTzDbf::TagNames() const { return {}; }

void TTzDbf::SetOrderToTag(const std::string& tag) {
    guarded("SetOrderToTag", [&] {
        requireOpen("SetOrderToTag");
        if (tag.find_first_not_of(' ') == std::string::npos) {
            activeTag_ = -1;
            return;
        }
        throw DbfError(ErrorCode::InvalidIndexOrder,
                       "SET_ORDER_TO. [SetOrderToTag(" + tag + ")] (DBF=" + DbfFileName + ")");
    });
}

void TTzDbf::SetIndexTo(const std::string&) {}
void TTzDbf::Reindex() {}

bool TTzDbf::seekKey(const std::string&, int) {
    guarded("Find", [&] {
        requireOpen("Find");
        throw DbfError(ErrorCode::InvalidIndexOrder, "[" + name_ + ".Find] no active order (DBF=" + DbfFileName + ")");
    });
    return false;
}

bool TTzDbf::Find(const std::string& key) { return seekKey(key, 0); }
bool TTzDbf::FindExact(const std::string& key) { return seekKey(key, 1); }
bool TTzDbf::FindNear(const std::string& key) { return seekKey(key, 2); }

}  // namespace korban::store
