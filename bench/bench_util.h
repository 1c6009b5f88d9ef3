// Shared pieces of the store benchmarks: a private temporary folder, the field list of the
// sale lines table and a deterministic generator of sale lines that looks like a year of a
// bar's tickets. Owned by the benchmarks; nothing in the product includes it.
#pragma once

#include "store/file_io.h"
#include "store/tzdbf.h"

#include "store/types.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace korban::bench {

// A folder of its own under KORBAN_BENCH_DIR (or the system temporary folder), removed with
// everything in it when the object goes.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("KORBAN_BENCH_DIR");
        const std::filesystem::path root = base && *base ? std::filesystem::path(base)
                                                         : std::filesystem::temp_directory_path();
        std::string pattern = (root / "korban-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An unsigned setting from the environment, or the default when it is unset or unreadable.
inline std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

// KORBAN_BENCH_PREAD=1 reads the store's files with pread and takes the index lock on every
// read, as on a network share, instead of the shared mapping a local disk allows.
inline const char* chooseStoreReads() {
    const bool pread = envNumber("KORBAN_BENCH_PREAD", 0) != 0;
    korban::store::File::setMappedReads(!pread);
    return pread ? "pread and locks, as on a network share" : "shared mapping of a local disk";
}

// The sale lines table as the terminal creates it (datos_dl.dbf).
inline const std::vector<std::string>& saleLineFields() {
    static const std::vector<std::string> fields = {
        "N_ALBARAN, C, 6, 0",  "N_LINEA, N, 4, 0",   "FECHA, D, 10, 0",    "CODIGO, N, 6, 0",
        "REFERENCIA, C, 13, 0", "FAMILIA, N, 3, 0",  "DESCRIPCIO, C, 64, 0", "CANTIDAD, N, 7, 2",
        "T_IVA, N, 1, 0",      "IVA, N, 2, 0",       "DTO, N, 2, 0",       "DTO_EU, N, 9, 2",
        "DTON_EU, N, 9, 2",    "COSTO_EU, N, 9, 2",  "COSTON_EU, N, 9, 2", "PVP_EU, N, 9, 2",
        "PVPN_EU, N, 9, 2",    "IMPORTE_EU, N, 11, 2", "IMPORTEN_E, N, 11, 2", "SALIDA, C, 1, 0",
        "IMPRESO, C, 1, 0",    "IMPRESOB, C, 1, 0",  "INVITACION, C, 1, 0", "CON_PROPIO, C, 1, 0",
        "ABONADA, C, 1, 0",    "PRESTAMO, C, 1, 0",
    };
    return fields;
}

// Its production index: tag, descending, unique, key expression; then the tag's condition.
inline const std::vector<std::string>& saleLineTags() {
    static const std::vector<std::string> tags = {
        "DATOS_1,T,F,n_albaran+str(n_linea)", "", "DATOS_2,F,T,familia", "", "DATOS_3,F,F,fecha", "",
    };
    return tags;
}

// One sale line with every column of the table, in field order.
struct SaleLine {
    char ticket[7];          // N_ALBARAN, right-aligned number
    int line;                // N_LINEA
    store::Date date;        // FECHA
    int code;                // CODIGO
    std::string_view reference;
    int family;              // FAMILIA
    std::string_view description;
    double quantity;         // CANTIDAD
    int taxType;             // T_IVA
    int taxRate;             // IVA
    int discount;            // DTO
    double discountEu, discountNetEu, costEu, costNetEu, priceEu, priceNetEu, amountEu, amountNetEu;
    char salida, impreso, impresob, invitacion, conPropio, abonada, prestamo;
};

// Sale lines of one year: tickets of 1 to 9 lines (5 on average) numbered from 1, dates rising
// evenly from 1 January 2026 to 31 December 2026 over `total` lines, 400 articles whose
// family is 1..20 (so each family holds about 5% of the lines). The same seed and total give
// the same lines on every machine.
class SaleLineGenerator {
public:
    static constexpr int kArticles = 400;
    static constexpr int kFamilies = 20;

    explicit SaleLineGenerator(std::uint64_t total, std::uint64_t seed = 20260101)
        : total_(total ? total : 1), state_(seed) {
        static const char* const nouns[] = {"CAFE", "CAÑA", "AGUA", "TÓNICA", "BOCADILLO", "TOSTADA",
                                            "ZUMO", "VINO", "MENU", "RACION", "TAPA", "HELADO"};
        static const char* const kinds[] = {"SOLO", "CON LECHE", "SIN GAS", "DE LA CASA", "MIXTO",
                                            "DE JAMON", "NATURAL", "TINTO", "DEL DIA", "GRANDE"};
        for (int i = 0; i < kArticles; ++i) {
            Article a;
            a.code = i + 1;
            a.family = 1 + (a.code % kFamilies);
            a.description = std::string(nouns[i % 12]) + " " + kinds[(i / 12) % 10] + " " + std::to_string(i);
            char ref[16];
            std::snprintf(ref, sizeof ref, "84%011d", 1000000 + a.code * 7919);
            a.reference = ref;
            a.priceCents = 90 + static_cast<int>(next() % 2400);
            a.taxType = a.family % 4 == 0 ? 1 : 2;
            a.taxRate = a.taxType == 1 ? 21 : 10;
            a.kitchen = a.family % 3 == 0;
            articles_.push_back(std::move(a));
        }
    }

    SaleLine next(std::uint64_t index) {
        if (linesLeft_ == 0) {
            ++ticket_;
            linesLeft_ = 1 + static_cast<int>(next() % 9);
            lineNo_ = 0;
            ticketDate_ = store::Date::fromYmd(2026, 1, 1).addDays(static_cast<int>(index * 365 / total_));
        }
        --linesLeft_;
        const Article& a = articles_[next() % kArticles];
        SaleLine s{};
        std::snprintf(s.ticket, sizeof s.ticket, "%6u", ticket_ % 1000000u);
        s.line = ++lineNo_;
        s.date = ticketDate_;
        s.code = a.code;
        s.reference = a.reference;
        s.family = a.family;
        s.description = a.description;
        const int roll = static_cast<int>(next() % 100);
        s.quantity = roll < 2 ? -1.0 : 1.0 + (roll % 4 == 0 ? 1 : 0) + (roll % 17 == 0 ? 2 : 0);
        s.taxType = a.taxType;
        s.taxRate = a.taxRate;
        s.discount = roll >= 90 ? 5 * (1 + roll % 2) : 0;
        const double price = a.priceCents / 100.0;
        const double divisor = 1.0 + a.taxRate / 100.0;
        s.priceEu = price;
        s.priceNetEu = cents(price / divisor);
        s.discountEu = cents(price * s.discount / 100.0);
        s.discountNetEu = cents(s.discountEu / divisor);
        s.costEu = cents(price * 0.35);
        s.costNetEu = cents(s.costEu / divisor);
        s.amountEu = cents(s.quantity * (price - s.discountEu));
        s.amountNetEu = cents(s.amountEu / divisor);
        s.salida = a.kitchen ? 'S' : ' ';
        s.impreso = a.kitchen ? 'S' : ' ';
        s.impresob = a.kitchen ? ' ' : 'S';
        s.invitacion = roll == 50 ? 'S' : ' ';
        s.conPropio = roll == 51 ? 'S' : ' ';
        s.abonada = s.quantity < 0 ? 'S' : ' ';
        s.prestamo = ' ';
        return s;
    }

    // A pseudo-random number from the generator's own stream (splitmix64).
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    struct Article {
        int code = 0;
        int family = 0;
        std::string description;
        std::string reference;
        int priceCents = 0;
        int taxType = 0;
        int taxRate = 0;
        bool kitchen = false;
    };

    static double cents(double value) { return static_cast<double>(std::llround(value * 100.0)) / 100.0; }

    std::uint64_t total_;
    std::uint64_t state_;
    std::vector<Article> articles_;
    unsigned ticket_ = 0;
    int linesLeft_ = 0;
    int lineNo_ = 0;
    store::Date ticketDate_;
};

// The sale lines table made afresh at `path` (any earlier .dbf and .mdx removed), with the
// table's three tags when `tags`, opened shared so that every Post takes the append lock as a
// workstation's does; every line appended. `seconds` receives the time of the appends alone.
inline std::unique_ptr<store::TTzDbf> appendSaleLines(const std::string& path, bool tags,
                                                     const std::vector<SaleLine>& lines, double& seconds) {
    using store::TTzField;
    for (const char* ext : {".dbf", ".mdx"}) std::filesystem::remove(std::filesystem::path(path).replace_extension(ext));
    auto handle = std::make_unique<store::TTzDbf>("TB_CDTO_DET");
    handle->DbfFileName = path;
    handle->DbfFields = saleLineFields();
    if (tags) handle->IndexList = saleLineTags();
    handle->Open();
    store::TTzDbf& t = *handle;
    std::vector<TTzField*> f;
    for (int i = 0; i < t.FieldCount(); ++i) f.push_back(&t.Fields(i));
    const auto start = std::chrono::steady_clock::now();
    for (const SaleLine& s : lines) {
        t.Append();
        f[0]->SetAsString(s.ticket);
        f[1]->SetAsInteger(s.line);
        f[2]->SetAsDate(s.date);
        f[3]->SetAsInteger(s.code);
        f[4]->SetAsString(std::string(s.reference));
        f[5]->SetAsInteger(s.family);
        f[6]->SetAsString(std::string(s.description));
        f[7]->SetAsFloat(s.quantity);
        f[8]->SetAsInteger(s.taxType);
        f[9]->SetAsInteger(s.taxRate);
        f[10]->SetAsInteger(s.discount);
        const double money[] = {s.discountEu, s.discountNetEu, s.costEu, s.costNetEu,
                                s.priceEu,    s.priceNetEu,    s.amountEu, s.amountNetEu};
        for (int i = 0; i < 8; ++i) f[11 + i]->SetAsFloat(money[i]);
        const char flags[] = {s.salida, s.impreso, s.impresob, s.invitacion, s.conPropio, s.abonada, s.prestamo};
        for (int i = 0; i < 7; ++i) f[19 + i]->SetAsString(std::string(1, flags[i]));
        if (!t.Post()) throw std::runtime_error("append lock refused");
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (t.RecordCount() != lines.size()) throw std::runtime_error("KORBAN lost records");
    return handle;
}

}  // namespace korban::bench
