// Pack and zap of a table handle: the table's files are replaced as a whole. The new .dbf (the
// records kept), .dbt (their memos, nothing else) and .mdx (built from them) are written
// completely beside the old ones, then renamed into place, the .dbf last. Before the first
// rename the old .dbf's header is marked; an opener that finds the mark finishes the renaming,
// so a stop at any point leaves the table as it was or as it is after (docs/crash-recovery.md).
#include "errors.h"
#include "field_codec.h"
#include "index_set.h"
#include "memo_file.h"
#include "tzdbf.h"

#include <filesystem>

namespace korban::store {
namespace fs = std::filesystem;

namespace {

struct TableFiles {
    std::string dbf, dbt, mdx;
    // The .dbf last: once it is in place, the table is the new one.
    void putReplacementsInPlace() const {
        for (const std::string* path : {&dbt, &mdx, &dbf})
            if (!path->empty() && fileExists(replacementOf(*path))) renameOver(replacementOf(*path), *path);
    }
    void removeReplacements() const {
        for (const std::string* path : {&dbt, &mdx, &dbf})
            if (!path->empty()) removeFile(replacementOf(*path));
    }
};

}  // namespace

void TTzDbf::Zap() {
    guarded("Zap", [&] {
        prepareRewrite("Zap");
        rewriteFiles([](const char*) { return false; });
        lastEntry_.reset();
        dropWalkAhead(index_);
        positionOn(std::nullopt);
    });
    notify(DataEvent::DataSetChanged);
}

void TTzDbf::Pack() {
    guarded("Pack", [&] {
        prepareRewrite("Pack");
        rewriteFiles([](const char* record) { return record[0] != '*'; });
        lastEntry_.reset();
        dropWalkAhead(index_);
        positionOn(seekVisible(orderFirst(), Dir::Forward, false));
    });
    notify(DataEvent::DataSetChanged);
}

// The records `keep` accepts, with their memos, go to new files that then take the old ones'
// places. Memo blocks no kept record points at are left behind.
void TTzDbf::rewriteFiles(const std::function<bool(const char*)>& keep) {
    const TableFiles files{table_.path(), memo_ ? memo_->path() : "", index_ ? index_->path() : ""};
    files.removeReplacements();
    try {
        DbfFile fresh = table_.createReplacement();
        std::unique_ptr<MemoFile> freshMemo;
        if (memo_)
            freshMemo = std::make_unique<MemoFile>(
                MemoFile::create(replacementOf(files.dbt), fs::path(files.dbf).stem().string(),
                                 static_cast<std::uint16_t>(memo_->blockSize())));
        const std::size_t length = table_.recordLength();
        std::vector<char> out;
        const auto flush = [&] {
            fresh.appendRecords(out.data(), static_cast<std::uint32_t>(out.size() / length));
            out.clear();
        };
        table_.scan(table_.refreshRecordCount(), [&](std::uint32_t, const char* record) {
            if (!keep(record)) return;
            out.insert(out.end(), record, record + length);
            char* copy = out.data() + out.size() - length;
            for (const FieldDef& f : table_.fields()) {
                if (f.type != FieldType::Memo || !freshMemo) continue;
                const std::string_view raw(copy + 1 + f.offset, f.width);
                const std::uint32_t block = decodeMemoBlock(raw);
                const std::uint32_t moved = block ? freshMemo->write(memo_->read(block)) : 0;
                const std::string encoded = encodeMemoBlock(moved, f.width);
                std::copy(encoded.begin(), encoded.end(), copy + 1 + f.offset);
            }
            if (out.size() >= 512 * length) flush();
        });
        flush();
        freshMemo.reset();
        if (index_) IndexSet::build(replacementOf(files.mdx), fresh, TableLang, index_->tagInfos(), {}, files.dbf);
        // This handle holds the new table before anybody can open it under the old name.
        if (!fresh.file().tryLock(File::kOpenGuard, 1, LockKind::Write))
            throw DbfError(ErrorCode::SharingViolation, "\"" + replacementOf(files.dbf) + "\"");
        table_.markReplacement();
        files.putReplacementsInPlace();
        fresh.file().setPath(files.dbf);
        index_.reset();
        memo_.reset();
        table_ = std::move(fresh);
    } catch (...) {
        if (!table_.replacementPending()) files.removeReplacements();
        throw;
    }
    if (!files.dbt.empty()) memo_ = std::make_unique<MemoFile>(MemoFile::open(files.dbt, true));
    if (!files.mdx.empty()) index_ = IndexSet::open(files.mdx, table_, TableLang, true);
}

// The header of the .dbf just opened says a pack or zap was renaming its new files into place
// when it stopped: the renaming is finished, unless somebody has the table open (a workstation
// packing it now holds it exclusive; one that opened it since has finished it already).
void TTzDbf::finishReplacement(const std::string& path) {
    File& file = table_.file();
    if (!file.tryLock(File::kOpenGuard, 1, LockKind::Write))
        throw DbfError(ErrorCode::SharingViolation, "\"" + DbfFileName + "\"");
    if (stillNamed(file, path)) {
        const bool memo = table_.hasMemoFields();
        TableFiles{path, memo ? resolveCaseInsensitive(withExtension(path, ".dbt")) : "",
                   resolveCaseInsensitive(withExtension(path, ".mdx"))}.putReplacementsInPlace();
    }
    file.unlock(File::kOpenGuard, 1);
}

}  // namespace korban::store
