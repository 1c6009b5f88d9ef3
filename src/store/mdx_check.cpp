// Looking at a whole tag without trusting it: counting its keys and checking its structure
// (page pointers, loops, depth and key order), for the check of the index against the table.
#include "mdx_tree.h"

#include <optional>
#include <unordered_set>

namespace korban::store {
using namespace mdx;

namespace {

// Counts keys by visiting every page from the root with an explicit stack and adding up the count
// of each leaf. An inner node with count 2 pushes the pointers of its three children, i = 0 to 2;
// the visiting order does not matter for a count.
std::uint64_t keysIn(Impl& f, const TagLayout& lay) {
    Session s(f, LockKind::Read);
    TagHead head(f, lay);
    std::uint64_t count = 0;
    std::unordered_set<std::uint32_t> seen;
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{head.root(), 0}};
    Node node;
    while (!stack.empty()) {
        const auto [page, depth] = stack.back();
        stack.pop_back();
        if (depth >= kMaxDepth) f.unreadable("tree deeper than " + std::to_string(kMaxDepth) + " levels");
        // A page met twice, through a loop or a shared child, stops the count instead of counting
        // its keys again.
        if (!seen.insert(page).second) f.unreadable("page " + std::to_string(page) + " reached twice");
        readNode(f, lay, page, node);
        if (node.leaf) {
            count += node.count;
            continue;
        }
        for (std::uint32_t i = 0; i <= node.count; ++i)
            stack.push_back({get32(node.buf.data() + 8 + static_cast<std::size_t>(i) * lay.itemLength), depth + 1});
    }
    return count;
}

// Walks a whole tree in key order and describes what is wrong with it.
class StructureCheck {
public:
    StructureCheck(Impl& f, int tag) : f_(f), lay_(f.layout(tag)) {}

    // A DbfError thrown outside readNode ends the walk and is added as a problem; whatever was
    // found before it is still returned.
    std::vector<std::string> run() {
        try {
            TagHead head(f_, lay_);
            visit(head.root(), 0, std::nullopt, std::nullopt);
        } catch (const DbfError& e) {
            report(e.context());
        }
        return problems_;
    }

private:
    // Turns the comparison around for a descending tag, so that below and above follow the tag's
    // own order.
    int order(std::string_view a, std::string_view b) const {
        const int c = compareKeys(lay_.type, a, b);
        return lay_.descending ? -c : c;
    }

    void report(const std::string& problem) {
        // Problems past kMaxProblems are dropped and not counted.
        if (problems_.size() < kMaxProblems) problems_.push_back(problem);
    }

    void visit(std::uint32_t page, std::size_t depth, const std::optional<std::string>& low,
               const std::optional<std::string>& high) {
        const std::string where = "page " + std::to_string(page);
        if (depth >= kMaxDepth) return report(where + ": tree deeper than " + std::to_string(kMaxDepth) + " levels");
        // The page is marked before it is read, so a page that cannot be read is reported only
        // once.
        if (!seen_.insert(page).second) return report(where + ": reached twice (loop or shared page)");
        Node node;
        try {
            readNode(f_, lay_, page, node);
        } catch (const DbfError& e) {
            // A page that cannot be read is reported and skipped, and the walk goes on with its
            // siblings.
            return report(e.context());
        }
        const auto keyAt = [&](std::uint32_t i) {
            return std::string_view(reinterpret_cast<const char*>(node.buf.data()) + 8 + static_cast<std::size_t>(i) * lay_.itemLength + 4,
                                    lay_.keyLength);
        };
        const auto ptrAt = [&](std::uint32_t i) {
            return get32(node.buf.data() + 8 + static_cast<std::size_t>(i) * lay_.itemLength);
        };
        for (std::uint32_t i = 0; i < node.count; ++i) {
            if (low && order(keyAt(i), *low) < 0) report(where + ": key below the range its parent gives");
            if (high && order(keyAt(i), *high) > 0) report(where + ": key above the range its parent gives");
        }
        if (node.leaf) {
            // The first leaf reached sets the depth that every later leaf must share.
            if (leafDepth_ && *leafDepth_ != depth) report(where + ": leaf at another depth than the others");
            leafDepth_ = depth;
            for (std::uint32_t i = 0; i < node.count; ++i) {
                if (ptrAt(i) == 0) report(where + ": entry without record number");
                // previous_ lives across leaves and children are visited left to right, so the
                // last key of one leaf is also checked against the first key of the next.
                if (previous_) {
                    const int c = order(*previous_, keyAt(i));
                    if (c > 0) report(where + ": keys out of order");
                    if (c == 0 && lay_.unique) report(where + ": key repeated in a unique tag");
                }
                previous_ = std::string(keyAt(i));
            }
            return;
        }
        for (std::uint32_t i = 0; i + 1 < node.count; ++i)
            if (order(keyAt(i), keyAt(i + 1)) > 0) report(where + ": keys out of order");
        for (std::uint32_t i = 0; i <= node.count; ++i) {
            // Child i lies between the keys beside it. For keys B and D, child 0 gets the parent's
            // low bound and B, child 1 gets B and D, and child 2 gets D and the parent's high
            // bound.
            const std::optional<std::string> childLow = i == 0 ? low : std::optional<std::string>(keyAt(i - 1));
            const std::optional<std::string> childHigh = i == node.count ? high : std::optional<std::string>(keyAt(i));
            visit(ptrAt(i), depth + 1, childLow, childHigh);
        }
    }

    Impl& f_;
    const TagLayout& lay_;
    std::vector<std::string> problems_;
    std::unordered_set<std::uint32_t> seen_;
    std::optional<std::size_t> leafDepth_;
    std::optional<std::string> previous_;
};

}  // namespace

std::uint64_t MdxFile::keyCount(int tag) {
    Impl& f = *impl_;
    const TagLayout& lay = f.layout(tag);
    return withPending(f, [&] { return keysIn(f, lay); });
}

std::vector<std::string> MdxFile::checkStructure(int tag) {
    impl_->layout(tag);
    return withPending(*impl_, [&] {
        Session s(*impl_, LockKind::Read);
        return StructureCheck(*impl_, tag).run();
    });
}

}  // namespace korban::store
