#include "mdx_page_cache.h"

namespace korban::store::mdx {

void PageCache::validate(const HeadBytes& head, bool complete) {
    const bool usable = complete && stamped(head);
    if (!usable || !valid_ || head != head_) clear();
    valid_ = usable;
    head_ = head;
}

void PageCache::rebase(const HeadBytes& head) {
    if (valid_) head_ = head;
    ++generation_;
}

void PageCache::clear() {
    blocks_.clear();
    order_.clear();
    valid_ = false;
    ++generation_;
}

std::vector<std::uint8_t>* PageCache::find(std::uint32_t page, std::size_t size) {
    if (!valid_) return nullptr;
    auto it = blocks_.find(page);
    if (it == blocks_.end() || it->second.bytes.size() != size) return nullptr;
    order_.splice(order_.begin(), order_, it->second.use);
    return &it->second.bytes;
}

void PageCache::giveBack(std::uint32_t page, std::vector<std::uint8_t>&& bytes) {
    auto it = blocks_.find(page);
    if (valid_ && it != blocks_.end() && it->second.bytes.empty()) it->second.bytes = std::move(bytes);
}

void PageCache::store(std::uint32_t page, const std::uint8_t* bytes, std::size_t size, std::uint32_t blockPages) {
    if (!valid_) return;
    const auto pages = static_cast<std::uint32_t>((size + kPageSize - 1) / kPageSize);
    for (std::uint32_t p = page > blockPages ? page - blockPages + 1 : 0; p < page + pages; ++p)
        if (p != page) erase(p);
    auto it = blocks_.find(page);
    if (it == blocks_.end()) {
        if (blocks_.size() >= kCachedBlocks) {
            erase(order_.back());
        }
        order_.push_front(page);
        it = blocks_.emplace(page, Block{{}, order_.begin()}).first;
    } else {
        order_.splice(order_.begin(), order_, it->second.use);
    }
    it->second.bytes.assign(bytes, bytes + size);
}

void PageCache::erase(std::uint32_t page) {
    auto it = blocks_.find(page);
    if (it == blocks_.end()) return;
    order_.erase(it->second.use);
    blocks_.erase(it);
}

}  // namespace korban::store::mdx
