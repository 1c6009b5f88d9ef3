/*
 * Applies one percentage change to the sale prices of every article while holding the article file
 * exclusively. run first computes and range-checks every new pair from the open table, keeping
 * each record's number. Only then is the file copied, and each kept record in the copy has its two
 * price fields patched in its raw bytes. The copy then replaces the file by rename. Every exit
 * goes through closeArticles, which leaves the handle closed, shared and with its own
 * deleted-record setting.
 */
#include "price_run.h"

#include "data/money.h"
#include "data/tdm_tablas.h"
#include "store/dbf_file.h"
#include "store/errors.h"
#include "store/field_codec.h"

#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace korban::catalogue {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kLargestPrice = 99999999;   // 999999.99 in an N 9.2 field
constexpr std::int64_t kSmallestPrice = -9999999;  // -99999.99: the sign takes a place

// num / den rounded to the nearest whole number, halves away from zero (den > 0).
std::int64_t divideRounded(std::int64_t num, std::int64_t den) {
    // Halves go away from zero: 5/2 gives 3 and -5/2 gives -3, because the negative case rounds
    // the magnitude and restores the sign.
    const std::int64_t half = den / 2;
    return num >= 0 ? (num + half) / den : -((-num + half) / den);
}

std::int64_t centsOf(store::TTzDbf& t, const char* field) {
    // The stored amount is read as Money and rounded once to cents, with the same rule the new
    // prices use.
    return divideRounded(data::Money::parse(t.FieldByName(field).AsString()).units(), data::Money::kScale / 100);
}

std::string priceText(std::int64_t cents) {
    return QStringLiteral("%L1").arg(static_cast<double>(cents) / 100.0, 0, 'f', 2).toStdString();
}

struct NewRecord {
    std::uint32_t recno;
    PricePair prices;
};

// The folder's entry is written too, so the rename survives a power cut.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PricePair NewPrices(const ArticlePrices& a, const PriceChange& change, bool grossTyped) {
    const std::int64_t factor = 100 + (change.increase ? change.percent : -change.percent);
    PricePair p;
    if (grossTyped) {
        const std::int64_t base = change.fromCost ? a.grossCost : a.gross;
        p.gross = divideRounded(base * factor, 100);
        // For example, a gross of 1000 cents raised 10% gives 1100; at rate 21 the net is 110000 /
        // 121 = 909.09, rounded to 909.
        p.net = divideRounded(p.gross * 100, 100 + a.rate);
    } else {
        const std::int64_t base = change.fromCost ? a.cost : a.net;
        p.net = divideRounded(base * factor, 100);
        // Here the net is the typed member and the gross follows from it: a net of 909 at 21%
        // gives 109989 / 100 = 1099.89, so 1100.
        p.gross = divideRounded(p.net * (100 + a.rate), 100);
    }
    return p;
}

bool FitsPrice(std::int64_t cents) { return cents >= kSmallestPrice && cents <= kLargestPrice; }

void PriceRun::closeArticles() {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    store::TTzDbf& articles = tables_.TB_ARTICULOS;
    try {
        // An open edit or insert is cancelled first, so its changes are dropped before the handle
        // closes.
        if (articles.State() == store::DataSetState::Edit || articles.State() == store::DataSetState::Insert)
            articles.Cancel();
        articles.Close();
    } catch (const store::DbfError&) {
        // Closed below in any case; nothing more to release.
    }
    // These run even when closing threw, so the handle is never left exclusive.
    articles.SetExclusive(false);
    articles.HideDeletedRecs = hideDeleted_;
}

PriceRun::Outcome PriceRun::run(const PriceChange& change) {
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    reason_.clear();
    changed_ = 0;
    store::TTzDbf& articles = tables_.TB_ARTICULOS;
    // Another form of this workstation with the articles open counts as another user: its
    // records would change under it.
    if (articles.Active() || tables_.TEMP_ARTICULOS.Active()) return Outcome::Locked;
    std::vector<NewRecord> records;
    std::string path;
    // The handle's own setting is saved before the run changes it, and closeArticles restores it
    // on every exit.
    hideDeleted_ = articles.HideDeletedRecs;
    try {
        articles.SetExclusive(true);
        // Deleted records are skipped, so only live articles get new prices; deleted ones keep
        // their bytes unchanged in the copy.
        articles.HideDeletedRecs = true;
        articles.Open();
        path = articles.DbfFileName;
        std::error_code ignored;
        fs::remove(CopyPath(path), ignored);   // left by a run that was stopped
        if (started) started(static_cast<int>(articles.RecordCount()));
        // Every new price first, checked before anything is written.
        for (articles.First(); !articles.Eof(); articles.Next()) {
            ArticlePrices a;
            a.net = centsOf(articles, "PVP_EU");
            a.gross = centsOf(articles, "PVP0_EU");
            a.cost = centsOf(articles, "COSTO_EU");
            a.grossCost = centsOf(articles, "COSTOI_EU");
            a.rate = settings_.rate(articles.FieldByName("IVA").AsInteger());
            const PricePair p = NewPrices(a, change, settings_.grossTyped());
            if (!FitsPrice(p.net) || !FitsPrice(p.gross)) {
                // Names the member that does not fit, and the gross when both overflow.
                const std::int64_t worst = FitsPrice(p.gross) ? p.net : p.gross;
                reason_ = QStringLiteral("El nuevo precio del artículo %1 (%2) sería %3 y no cabe en el fichero "
                                         "(máximo 999.999,99).\nNo se ha cambiado ningún precio.")
                              .arg(articles.FieldByName("CODIGO").AsInteger())
                              .arg(QString::fromStdString(articles.FieldByName("DESCRIPCIO").AsString()).trimmed(),
                                   QString::fromStdString(priceText(worst)));
                // Nothing has been written yet, so closing the handle is all it takes to leave the
                // file as it was.
                closeArticles();
                return Outcome::TooLarge;
            }
            records.push_back({articles.RecNo(), p});
        }

        // The copy: the file as it is, with the new pairs written into it.
        const std::string copy = CopyPath(path);
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        {
            store::DbfFile file = store::DbfFile::open(copy, true, false);
            const int netField = file.fieldIndex("PVP_EU");
            const int grossField = file.fieldIndex("PVP0_EU");
            // A file without either price field is refused before any record is touched, and the
            // catch removes the copy.
            if (netField < 0 || grossField < 0) throw store::DbfError(store::ErrorCode::FieldNotFound, "[PVP_EU]");
            const store::FieldDef& net = file.fields()[static_cast<std::size_t>(netField)];
            const store::FieldDef& gross = file.fields()[static_cast<std::size_t>(grossField)];
            std::vector<char> buffer(file.recordLength());
            const auto put = [&buffer](const store::FieldDef& f, std::int64_t cents) {
                const auto text = store::encodeNumeric(static_cast<double>(cents) / 100.0, f.width, f.decimals);
                // When encodeNumeric yields no text the whole run stops here and the copy is
                // discarded.
                if (!text) throw store::DbfError(store::ErrorCode::WriteFault, "[PVP_EU]");
                // The encoded text overwrites the field in place; the 1 skips the deletion flag at
                // the start of each record.
                std::copy(text->begin(), text->end(), buffer.begin() + 1 + f.offset);
            };
            int done = 0;
            for (const NewRecord& r : records) {
                file.readRecord(r.recno, buffer.data());
                put(net, r.prices.net);
                put(gross, r.prices.gross);
                file.writeRecord(r.recno, buffer.data());
                if (stepped) stepped(++done);
            }
            file.touch();
            // The copy is synced and closed before the rename, so the article file's name never
            // points at a half-written file.
            file.file().sync();
            file.close();
        }
        if (beforeReplace) beforeReplace();
        // The one step that changes what every workstation sees.
        fs::rename(copy, path);
        syncFolder(fs::path(path).parent_path());
        // changed_ is set only after the rename, so every failure leaves it at 0.
        changed_ = static_cast<int>(records.size());
    } catch (const std::exception& e) {
        const auto* dbf = dynamic_cast<const store::DbfError*>(&e);
        closeArticles();
        // path is empty when the failure came before the file name was known, and then no copy is
        // looked for.
        if (!path.empty()) {
            std::error_code ignored;
            fs::remove(CopyPath(path), ignored);
        }
        // A sharing violation means another workstation holds the file; it is reported as Locked
        // with no reason text.
        if (dbf && dbf->code() == store::ErrorCode::SharingViolation) return Outcome::Locked;
        reason_ = QStringLiteral("%1\nNo se ha cambiado ningún precio.")
                      .arg(QString::fromStdString(dbf ? store::haltText(*dbf) : std::string(e.what())));
        return Outcome::Failed;
    }
    closeArticles();
    return Outcome::Done;
}

}  // namespace korban::catalogue
