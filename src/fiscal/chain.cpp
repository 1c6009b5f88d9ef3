/*
 * Keeps the fiscal record chain in a dBase table. read and write map a ChainEntry to and from the
 * current row. generate appends one hashed record, linked to the current last record, while
 * holding the chain lock. That lock is an OFD write lock on one byte, taken through a second
 * descriptor and counted by depth so that withLock calls can nest. After a record is appended,
 * setSendState and setFollowUp edit only the answer columns, under a record lock. VerifyChain
 * walks the table with forEach, recomputing every hash and link.
 */
#include "fiscal/chain.h"

#include "store/errors.h"
#include "store/file_io.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace korban::fiscal {

namespace {

constexpr std::uint64_t kChainLock = kChainLockByte;

// Built once and handed to the table in the constructor as its column layout; read and write
// address these columns by name.
const std::vector<std::string>& chainFields() {
    static const std::vector<std::string> fields = {
        "NUM, N, 9, 0",         // position in the chain
        "CLASE, C, 1, 0",       // A alta, N anulación
        "TIPO, C, 2, 0",        // F1, F2, F3, R5
        "NIF, C, 9, 0",
        "NUMSERIE, C, 60, 0",
        "FECHA_EXP, C, 10, 0",  // dd-mm-yyyy
        "CUOTA, C, 16, 0",      // amounts exactly as hashed and sent
        "IMPORTE, C, 16, 0",
        "DESGLOSE, C, 200, 0",
        "GENERADO, C, 25, 0",   // FechaHoraHusoGenRegistro
        "HUELLA_ANT, C, 64, 0",
        "HUELLA, C, 64, 0",
        "SUBSANA, C, 1, 0",
        "RECHAZO, C, 1, 0",
        "XML, M, 10, 0",
        "ESTADO, C, 1, 0",      // blank pending, C, E, I: the agency's answer
        "CSV, C, 30, 0",
        "ENVIADO, C, 25, 0",
        "ERROR, C, 250, 0",
        "SEGUIDO, N, 9, 0",     // position of the record that answered an error
    };
    return fields;
}

std::string field(store::TTzDbf& t, const char* name) { return t.FieldByName(name).AsString(); }

// Flushes a file's written pages (and its length) to the disk through any descriptor of it.
void syncPath(const std::string& path) {
    // A file that cannot be opened, such as an index not yet made, is skipped, and the result of
    // fdatasync is not checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::close(fd);
}

// Drops the last four characters. For example ".../verifactu.dbf" becomes ".../verifactu", so
// flush can name the memo and index files beside it.
std::string withoutExtension(const std::string& path) { return path.substr(0, path.size() - 4); }

}  // namespace

char SendStateCode(SendState state) {
    switch (state) {
        case SendState::Pending: return ' ';
        case SendState::Accepted: return 'C';
        case SendState::AcceptedWithErrors: return 'E';
        case SendState::Rejected: return 'I';
    }
    // Reached only for a value outside the four enumerators, which is then stored as pending.
    return ' ';
}

SendState SendStateFromCode(std::string_view code) {
    if (code == "C") return SendState::Accepted;
    if (code == "E") return SendState::AcceptedWithErrors;
    if (code == "I") return SendState::Rejected;
    // Any other code, including the blank of a new record, reads as pending.
    return SendState::Pending;
}

// Example: 1970-01-01 00:00:00 with offset 0 gives y 1969, era 4, yoe 369, doy 306, doe 135080 and
// days 0, so the result is 0. An offset of +3600 would give -3600.
std::int64_t LocalTime::epochSeconds() const {
    // Days from civil (proleptic Gregorian), then the offset taken away.
    const int y = year - (month <= 2);
    // Moves negative years down one era, so the division rounds toward minus infinity rather than
    // toward zero.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Counts days from 1 March, which puts February's varying length at the end of the computed
    // year.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
}

std::string LocalTime::formatted() const {
    return FormatGenerationTime(year, month, day, hour, minute, second, offsetSeconds);
}

LocalTime SystemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is the zone's current offset, daylight saving included, so the offset follows the
    // season.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,     static_cast<int>(local.tm_gmtoff)};
}

std::optional<LocalTime> ParseGenerationTime(std::string_view text) {
    LocalTime t;
    char sign = 0;
    int oh = 0, om = 0;
    const std::string s(text);
    // Only the shape is checked: exactly 25 characters and all nine fields read. Values such as
    // month 13 are not rejected here.
    if (s.size() != 25 || std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &t.year, &t.month, &t.day, &t.hour,
                                      &t.minute, &t.second, &sign, &oh, &om) != 9)
        return std::nullopt;
    if (sign != '+' && sign != '-') return std::nullopt;
    // Example: "…-03:30" gives -(3·3600 + 30·60) = -12600 seconds.
    t.offsetSeconds = (sign == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    return t;
}

// Puts ';' only between entries, so an empty list gives an empty text, which BreakdownFromText
// reads back as an empty list.
std::string BreakdownText(const std::vector<TaxLine>& taxes) {
    std::string out;
    for (const TaxLine& t : taxes) {
        if (!out.empty()) out += ';';
        out += std::to_string(t.rate) + "|" + FormatAmount(t.base) + "|" + FormatAmount(t.tax);
    }
    return out;
}

// Parts without two '|' are skipped, and a trailing ';' adds no entry. The rate goes through atoi,
// so a non-numeric rate reads as 0.
std::vector<TaxLine> BreakdownFromText(std::string_view text) {
    std::vector<TaxLine> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        const std::size_t a = part.find('|'), b = part.find('|', a + 1);
        if (a != std::string_view::npos && b != std::string_view::npos) {
            TaxLine t;
            t.rate = std::atoi(std::string(part.substr(0, a)).c_str());
            t.base = Money::parse(part.substr(a + 1, b - a - 1));
            t.tax = Money::parse(part.substr(b + 1));
            out.push_back(t);
        }
        start = end + 1;
    }
    return out;
}

FiscalChain::FiscalChain(std::string dataFolder, TimeSource clock)
    : dataFolder_(std::move(dataFolder)), clock_(std::move(clock)) {
    // Adds the trailing slash so that kFileName is joined into a path; an empty folder is left
    // empty, giving a path relative to the working directory.
    if (!dataFolder_.empty() && dataFolder_.back() != '/') dataFolder_ += '/';
    path_ = store::resolveCaseInsensitive(dataFolder_ + kFileName);
    table_.DbfFileName = path_;
    table_.DbfFields = chainFields();
    // The NUMSERIE index is what findBySerie seeks in.
    table_.IndexList = {"VF_SERIE,F,F,NUMSERIE", ""};
    table_.TableLang = store::TableLanguage::tlAnsi;
}

FiscalChain::~FiscalChain() { close(); }

// Does nothing when the table is already open; store errors reach the caller as ChainError with
// the table's path.
void FiscalChain::open() {
    if (table_.Active()) return;
    try {
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        table_.Open();
    } catch (const store::DbfError& e) {
        throw ChainError("No se puede abrir la cadena de registros fiscales " + path_ + ": " + e.what());
    }
}

void FiscalChain::close() {
    // Closing the descriptor drops any OFD lock it holds, and resetting the depth makes the next
    // lock reopen the file and lock again.
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        lockDepth_ = 0;
    }
    if (table_.Active()) {
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        table_.Close();
    }
}

std::uint32_t FiscalChain::count() {
    open();
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    return table_.RecordCount();
}

// Reads the row the table is positioned on. An unknown or blank TIPO, such as an anulación's,
// reads as F2.
ChainEntry FiscalChain::read(bool withXml) {
    ChainEntry e;
    e.position = table_.RecNo();
    FiscalRecord& r = e.record;
    r.kind = field(table_, "CLASE") == "N" ? RecordKind::Anulacion : RecordKind::Alta;
    const std::string type = field(table_, "TIPO");
    r.type = type == "F1" ? InvoiceType::F1 : type == "F3" ? InvoiceType::F3 : type == "R5" ? InvoiceType::R5
                                                                                            : type == "R1" ? InvoiceType::R1
                                                                                                           : InvoiceType::F2;
    r.nif = field(table_, "NIF");
    r.numSerie = field(table_, "NUMSERIE");
    r.issueDate = field(table_, "FECHA_EXP");
    r.cuotaTotal = field(table_, "CUOTA");
    r.importeTotal = field(table_, "IMPORTE");
    r.taxes = BreakdownFromText(field(table_, "DESGLOSE"));
    r.generatedAt = field(table_, "GENERADO");
    r.previousHash = field(table_, "HUELLA_ANT");
    r.hash = field(table_, "HUELLA");
    r.subsanacion = field(table_, "SUBSANA");
    r.rechazoPrevio = field(table_, "RECHAZO");
    if (withXml) e.xml = table_.FieldByName("XML").AsBytes();
    e.state = SendStateFromCode(field(table_, "ESTADO"));
    e.csv = field(table_, "CSV");
    e.sentAt = field(table_, "ENVIADO");
    e.error = field(table_, "ERROR");
    e.followUp = static_cast<std::uint32_t>(table_.FieldByName("SEGUIDO").AsInteger());
    return e;
}

// Fills the current row, which generate has just appended. The send columns are left alone, so a
// new record starts as pending, and an anulación gets a blank TIPO.
void FiscalChain::write(const ChainEntry& e) {
    const FiscalRecord& r = e.record;
    table_.FieldByName("NUM").SetAsInteger(e.position);
    table_.FieldByName("CLASE").SetAsString(r.kind == RecordKind::Alta ? "A" : "N");
    table_.FieldByName("TIPO").SetAsString(r.kind == RecordKind::Alta ? std::string(InvoiceTypeCode(r.type)) : "");
    table_.FieldByName("NIF").SetAsString(r.nif);
    table_.FieldByName("NUMSERIE").SetAsString(r.numSerie);
    table_.FieldByName("FECHA_EXP").SetAsString(r.issueDate);
    table_.FieldByName("CUOTA").SetAsString(r.cuotaTotal);
    table_.FieldByName("IMPORTE").SetAsString(r.importeTotal);
    table_.FieldByName("DESGLOSE").SetAsString(BreakdownText(r.taxes));
    table_.FieldByName("GENERADO").SetAsString(r.generatedAt);
    table_.FieldByName("HUELLA_ANT").SetAsString(r.previousHash);
    table_.FieldByName("HUELLA").SetAsString(r.hash);
    table_.FieldByName("SUBSANA").SetAsString(r.subsanacion);
    table_.FieldByName("RECHAZO").SetAsString(r.rechazoPrevio);
    table_.FieldByName("XML").SetAsBytes(e.xml);
}

std::optional<ChainEntry> FiscalChain::at(std::uint32_t position) {
    open();
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    // Position 0, or a position past the last record, gives nullopt.
    if (position == 0 || !table_.Go(position)) return std::nullopt;
    return read();
}

std::optional<ChainEntry> FiscalChain::head() {
    const std::uint32_t n = count();
    // The head is the last record by record number, the one generate links a new record to.
    return n == 0 ? std::nullopt : at(n);
}

std::vector<ChainEntry> FiscalChain::findBySerie(std::string_view numSerie, bool prefix) {
    open();
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    std::vector<ChainEntry> out;
    const std::string key(numSerie);
    // An empty key returns nothing rather than every record.
    if (key.empty() || !(prefix ? table_.Find(key) : table_.FindExact(key))) return out;
    for (; !table_.Eof(); table_.Next()) {
        const std::string found = field(table_, "NUMSERIE");
        // The walk follows index order and stops at the first key that no longer matches. For
        // example, the prefix "A1" also takes "A10" and "A123".
        if (prefix ? found.compare(0, key.size(), key) != 0 : found != key) break;
        out.push_back(read());
    }
    // Index order is by NUMSERIE, so the sort restores chain order.
    std::sort(out.begin(), out.end(), [](const ChainEntry& a, const ChainEntry& b) { return a.position < b.position; });
    return out;
}

// F_OFD_SETLK never waits, and it fails while another open file description holds the byte.
// Because OFD locks belong to the description, two handles in one process also exclude each other.
bool SetByteLock(int fd, std::uint64_t at, bool lock) {
    struct flock fl{};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(at);
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void FiscalChain::lock() {
    // Only the outermost call locks. Nested calls, such as findBySerie inside generate's withLock,
    // only raise the depth.
    if (lockDepth_++ > 0) return;
    open();
    // The descriptor is kept across lock and unlock and reused until close.
    if (lockFd_ < 0) lockFd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (lockFd_ < 0) {
        lockDepth_ = 0;
        throw ChainError("No se puede abrir la cadena de registros fiscales " + path_ + ".");
    }
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(kChainLock);
    fl.l_len = 1;
    // Polls every 5 ms until lockTimeout, 15 s by default. On timeout it clears the depth so a
    // later attempt starts again from the outermost level.
    const auto deadline = std::chrono::steady_clock::now() + lockTimeout;
    while (::fcntl(lockFd_, F_OFD_SETLK, &fl) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            lockDepth_ = 0;
            throw ChainError("La cadena de registros fiscales está ocupada por otro puesto. Inténtelo de nuevo.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void FiscalChain::unlock() {
    // An unlock without a matching lock is ignored; only the last release frees the byte, and the
    // descriptor stays open.
    if (lockDepth_ == 0 || --lockDepth_ > 0) return;
    struct flock fl{};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(kChainLock);
    fl.l_len = 1;
    ::fcntl(lockFd_, F_OFD_SETLK, &fl);
}

// Releases on both paths, so an exception from `body` never leaves the depth raised and the byte
// held.
void FiscalChain::withLock(const std::function<void()>& body) {
    lock();
    try {
        body();
    } catch (...) {
        unlock();
        throw;
    }
    unlock();
}

void FiscalChain::flush() {
    if (!flushToDisk) return;
    syncPath(path_);
    // Syncs the memo file, which holds the XML, and the index file, so a record is complete on
    // disk before the lock is released.
    syncPath(withoutExtension(path_) + ".dbt");
    syncPath(withoutExtension(path_) + ".mdx");
}

std::optional<ChainEntry> FiscalChain::generate(const std::string& lookup, const Prepare& prepare, HeadCheck* check) {
    std::optional<ChainEntry> written;
    withLock([&] {
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        try {
            // The time is taken inside the lock, so generation times follow chain order across
            // workstations.
            const LocalTime now = clock_();
            FiscalRecord draft;
            // With false the lambda returns, withLock releases the lock, and generate returns
            // nullopt.
            if (!prepare(findBySerie(lookup, true), now, draft)) return;
            draft.generatedAt = now.formatted();
            // The link is always rebuilt here, so whatever prepare put in it is discarded; the
            // first record keeps an empty previous hash, which VerifyChain requires.
            draft.previous = {};
            draft.previousHash.clear();
            // The count is read under the lock, so no other workstation can append between reading
            // the head and appending after it.
            const std::uint32_t n = table_.RecordCount();
            if (n > 0) {
                table_.Go(n);
                const ChainEntry last = read();
                draft.previous = {last.record.nif, last.record.numSerie, last.record.issueDate};
                draft.previousHash = last.record.hash;
                if (check) {
                    check->headHashBroken = ComputeHash(last.record) != last.record.hash;
                    check->headTime = last.record.generatedAt;
                    const auto headTime = ParseGenerationTime(last.record.generatedAt);
                    // A head time that does not parse sets no warning. Example: head 12:00:00 and
                    // now 11:58:59 is 61 s behind, so true; at 11:59:00 it is exactly 60 s, so
                    // false.
                    check->clockBehind = headTime && now.epochSeconds() < headTime->epochSeconds() - 60;
                }
            }
            // The draft is checked before it is hashed. A problem is thrown as ChainError, and
            // withLock then releases the lock.
            if (const std::string problem = CheckRecord(draft); !problem.empty()) throw ChainError(problem);
            draft.hash = ComputeHash(draft);
            ChainEntry entry;
            entry.position = n + 1;
            entry.record = draft;
            // The XML is built after the hash, so it can carry it, as VerifyChain's XML check
            // expects.
            entry.xml = RecordXml(draft);
            table_.Append();
            write(entry);
            if (!table_.Post()) throw ChainError("No se ha podido grabar el registro fiscal.");
            // The position is taken from the table after Post, replacing the one computed from the
            // count.
            entry.position = table_.RecNo();
            flush();
            written = std::move(entry);
        } catch (const store::DbfError& e) {
            // A store error cancels the pending insert, so no half-written row stays, and reaches
            // the caller as ChainError.
            if (table_.State() == store::DataSetState::Insert) table_.Cancel();
            throw ChainError(std::string("No se ha podido grabar el registro fiscal: ") + e.what());
        }
    });
    return written;
}

void FiscalChain::setSendState(std::uint32_t position, SendState state, const std::string& csv,
                               const std::string& sentAt, const std::string& error) {
    open();
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    try {
        // Takes only a record lock, not the chain lock, so the sender can mark answers while
        // records are being generated.
        if (!table_.Go(position) || !table_.RLock()) throw ChainError("No se puede marcar el envío del registro.");
        table_.Edit();
        table_.FieldByName("ESTADO").SetAsString(std::string(1, SendStateCode(state)));
        table_.FieldByName("CSV").SetAsString(csv);
        table_.FieldByName("ENVIADO").SetAsString(sentAt);
        // Cut to the ERROR column's 250 characters.
        table_.FieldByName("ERROR").SetAsString(error.substr(0, 250));
        table_.Post();
        table_.UnLock();
    } catch (const store::DbfError& e) {
        // The record lock is also released when the edit fails.
        table_.UnLock();
        throw ChainError(std::string("No se puede marcar el envío del registro: ") + e.what());
    }
}

void FiscalChain::setFollowUp(std::uint32_t position, std::uint32_t followUp) {
    open();
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    // A missing position or a failed record lock makes this return quietly, with no error.
    if (!table_.Go(position) || !table_.RLock()) return;
    table_.Edit();
    table_.FieldByName("SEGUIDO").SetAsInteger(followUp);
    table_.Post();
    table_.UnLock();
}

void FiscalChain::forEach(const std::function<bool(const ChainEntry&)>& visit, std::uint32_t from, bool withXml) {
    open();
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    // The count is taken once, so records appended during the walk are not visited.
    const std::uint32_t n = table_.RecordCount();
    for (std::uint32_t p = std::max<std::uint32_t>(from, 1); p <= n; ++p) {
        if (!table_.Go(p)) break;
        if (!visit(read(withXml))) break;
    }
}

// Stops at the first break; `records` includes the record that broke. Starting with an empty
// previous hash makes a link on the first record a break.
ChainVerdict VerifyChain(FiscalChain& chain, bool checkXml) {
    ChainVerdict v;
    std::string previous;
    std::optional<std::int64_t> previousTime;
    chain.forEach([&](const ChainEntry& e) {
        ++v.records;
        const auto broken = [&](std::string why) {
            v.firstBreak = e.position;
            v.reason = "registro " + std::to_string(e.position) + " (" + e.record.numSerie + "): " + std::move(why);
            return false;
        };
        if (e.record.previousHash != previous)
            return broken(previous.empty() ? "el primer registro no puede tener huella anterior"
                                           : "su huella anterior no es la del registro que le precede");
        if (ComputeHash(e.record) != e.record.hash) return broken("su huella no corresponde a sus datos");
        if (checkXml) {
            // Looks for the exact element text with each hash. Only records after the first must
            // also carry the previous hash.
            if (e.xml.find("<sum1:Huella>" + e.record.hash + "</sum1:Huella>") == std::string::npos)
                return broken("el XML guardado no lleva su huella");
            if (!previous.empty() && e.xml.find("<sum1:Huella>" + previous + "</sum1:Huella>") == std::string::npos)
                return broken("el XML guardado no lleva la huella anterior");
        }
        const auto time = ParseGenerationTime(e.record.generatedAt);
        if (!time) return broken("la fecha y hora de generación no es válida");
        // A clock going back more than 60 s from the record before only counts as a warning; the
        // walk goes on.
        if (previousTime && time->epochSeconds() < *previousTime - 60) ++v.clockWarnings;
        previousTime = time->epochSeconds();
        previous = e.record.hash;
        return true;
    }, 1, checkXml);
    return v;
}

}  // namespace korban::fiscal
