/*
 * Turns sale tickets and invoices into fiscal records appended to the chain, under settings read
 * once at construction. Each issuing method checks that the records are on and complete, then
 * hands the chain's generate a callback. That callback sees the entries already held under the
 * same number, decides whether a new record is needed and fills the draft; returning false writes
 * nothing. issueTicket compares what a ticket now holds with the sum of its earlier alta records
 * and writes an F2, a correction by differences (R5) or nothing. issue and cancel write plain
 * altas and cancellations; followUp writes a new record in place of a rejected one, rebuilt from
 * its stored XML.
 */
#include "fiscal/verifactu.h"

#include "store/errors.h"
#include "store/tzdbf.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <map>

namespace korban::fiscal {

namespace {

// Reads the field as text and lets Money::parse turn it into an amount.
Money fieldMoney(store::TTzDbf& t, const std::string& name) { return Money::parse(t.FieldByName(name).AsString()); }

using RateTotals = std::map<int, std::pair<Money, Money>>;   // rate -> base, tax

// Sums lines by rate: two 10% lines with bases 5 and 3 give one entry 10 -> base 8 plus their
// taxes. out[t.rate] starts a new rate at a zero pair.
RateTotals totalsOf(const std::vector<TaxLine>& taxes) {
    RateTotals out;
    for (const TaxLine& t : taxes) {
        auto& [base, tax] = out[t.rate];
        base += t.base;
        tax += t.tax;
    }
    return out;
}

Money cuotaOf(const std::vector<TaxLine>& taxes) {
    Money sum;
    for (const TaxLine& t : taxes) sum += t.tax;
    return sum;
}

// Drops lines whose base and tax are both zero; a line with a zero base but some tax is kept.
std::vector<TaxLine> nonZero(const std::vector<TaxLine>& taxes) {
    std::vector<TaxLine> out;
    for (const TaxLine& t : taxes)
        if (!t.base.isZero() || !t.tax.isZero()) out.push_back(t);
    return out;
}

// The most a simplified invoice of a bar or restaurant may amount to, taxes included.
const Money kSimplifiedLimit = Money::parse("3000.00");

// Puts a decimal comma in the amount for the Spanish message: a formatted "3250.00" is shown as
// "3250,00".
std::string overLimit(Money total) {
    std::string amount = FormatAmount(total);
    std::replace(amount.begin(), amount.end(), '.', ',');
    return "El ticket suma " + amount +
           " €: un ticket (factura simplificada) no puede pasar de 3.000,00 €. Haga una factura completa con los "
           "datos del cliente.";
}

store::Date todayOf(const LocalTime& now) { return store::Date::fromYmd(now.year, now.month, now.day); }

// A blank date, or one after today's date by the chain's clock, throws. The throw leaves the
// generate callback, so nothing is written.
void requireIssuable(store::Date date, const LocalTime& now) {
    if (date.isBlank()) throw ChainError("El documento no tiene fecha: no se puede generar su registro fiscal.");
    if (date > todayOf(now))
        throw ChainError("La fecha del documento (" + date.dmy() +
                         ") es posterior a la de hoy: no se puede generar su registro fiscal. Revise la fecha de "
                         "trabajo o la hora del equipo.");
}

// The alta records of a ticket (its own number and its corrections), oldest first.
std::vector<const ChainEntry*> altasOf(const std::vector<ChainEntry>& entries) {
    // Holds pointers into entries, valid only while that vector lives; every caller uses them in
    // the same scope.
    std::vector<const ChainEntry*> out;
    for (const ChainEntry& e : entries)
        if (e.record.kind == RecordKind::Alta) out.push_back(&e);
    return out;
}

}  // namespace

// Reads the four slots IVA1..IVA4 with bases NETOn_EU and taxes IVAn_EU, keeping only slots with a
// non-zero base or tax. A blank date gives year 0.
TicketDocument TicketFromSaleHeader(store::TTzDbf& header) {
    TicketDocument t;
    t.number = header.FieldByName("N_ALBARAN").AsInteger();
    t.date = header.FieldByName("FECHA").AsDate();
    t.year = t.date.isBlank() ? 0 : t.date.year();
    for (int n = 1; n <= 4; ++n) {
        const std::string k = std::to_string(n);
        TaxLine line;
        line.rate = static_cast<int>(header.FieldByName("IVA" + k).AsInteger());
        line.base = fieldMoney(header, "NETO" + k + "_EU");
        line.tax = fieldMoney(header, "IVA" + k + "_EU");
        if (!line.base.isZero() || !line.tax.isZero()) t.taxes.push_back(line);
    }
    t.total = fieldMoney(header, "TOTAL_EU");
    return t;
}

// Joins the two warnings with a newline; the text is empty when the check found neither, and
// result() passes it on as the alarm.
std::string AlarmText(const HeadCheck& check) {
    std::string text;
    if (check.headHashBroken)
        text += "La huella del último registro fiscal no corresponde a sus datos. Compruebe la cadena con "
                "korban-verifactu.";
    if (check.clockBehind) {
        if (!text.empty()) text += "\n";
        text += "La hora de este equipo es anterior en más de un minuto a la del último registro fiscal (" +
                check.headTime + "). Ponga en hora todos los puestos.";
    }
    return text;
}

// Loads with the year, so an empty issuer takes that year's control record. When the records are
// on, the installation number is fetched or created here so every record carries it.
Verifactu::Verifactu(std::string dataFolder, int year, TimeSource clock)
    : dataFolder_(std::move(dataFolder)), year_(year), clock_(clock), chain_(dataFolder_, clock) {
    const SettingsStore store(dataFolder_);
    settings_ = store.load(year_);
    if (settings_.enabled && settings_.system.installation.empty())
        settings_.system.installation = store.installationNumber();
}

// Empty means ready, or switched off. An empty withLock call checks that the chain's lock can be
// taken, turning its ChainError into the returned text.
std::string Verifactu::readiness() {
    if (!settings_.enabled) return {};
    if (std::string missing = MissingSettings(settings_); !missing.empty()) return missing;
    try {
        chain_.withLock([] {});
    } catch (const ChainError& e) {
        return e.what();
    }
    return {};
}

// Series, four-digit year, dash, six-digit number: series "T", year 2027 and number 42 give
// "T2027-000042". Numbers longer than six digits are printed in full.
std::string Verifactu::ticketSerie(int year, std::int64_t number) const {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04d-%06lld", year, static_cast<long long>(number));
    return settings_.series + digits;
}

std::string Verifactu::qrUrl(const FiscalRecord& r) const {
    return QrUrl(settings_.environment, r.nif, r.numSerie, r.issueDate, r.importeTotal);
}

// The part every record shares: issuer, tax kind and system from the settings. Callers fill in the
// rest.
FiscalRecord Verifactu::base() const {
    FiscalRecord r;
    r.nif = settings_.nif;
    r.issuerName = settings_.name;
    r.taxKind = settings_.taxKind;
    r.system = settings_.system;
    return r;
}

// The QR URL is built before the entry is moved into the result. With no entry there is no URL,
// but the alarm is still set.
IssueResult Verifactu::result(IssueOutcome outcome, std::optional<ChainEntry> entry, const HeadCheck& check) const {
    IssueResult r;
    r.outcome = outcome;
    r.alarm = AlarmText(check);
    if (entry) r.qrUrl = qrUrl(entry->record);
    r.record = std::move(entry);
    return r;
}

// Checks the larger of the stated total and the sum of bases plus taxes: a total of 2990 whose
// lines add up to 3010 is refused at 3010. Empty when the records are off.
std::string Verifactu::ticketRefusal(const TicketDocument& ticket) const {
    if (!settings_.enabled) return {};
    Money sum;
    for (const TaxLine& t : ticket.taxes) sum += t.base + t.tax;
    const Money total = std::max(ticket.total, sum);
    return total > kSimplifiedLimit ? overLimit(total) : std::string();
}

// Only reads: the latest alta under the ticket's number comes back as AlreadyIssued, or NotASale
// when there is none.
IssueResult Verifactu::ticketRecord(const TicketDocument& ticket) {
    if (!settings_.enabled) return {};
    const auto entries = chain_.findBySerie(ticketSerie(ticket.year, ticket.number), true);
    const auto altas = altasOf(entries);
    if (altas.empty()) return {IssueOutcome::NotASale, std::nullopt, {}, {}};
    return result(IssueOutcome::AlreadyIssued, *altas.back(), {});
}

IssueResult Verifactu::issueTicket(const TicketDocument& ticket) {
    if (!settings_.enabled) return {};
    if (std::string missing = MissingSettings(settings_); !missing.empty()) throw ChainError(missing);
    const std::string serie = ticketSerie(ticket.year, ticket.number);
    // Zero lines are dropped before comparing, so a slot now at zero does not count as a
    // difference against records that never had it.
    const std::vector<TaxLine> taxes = nonZero(ticket.taxes);
    std::optional<ChainEntry> existing;
    HeadCheck check;
    IssueOutcome outcome = IssueOutcome::Issued;
    auto written = chain_.generate(serie, [&](const std::vector<ChainEntry>& entries, const LocalTime& now,
                                              FiscalRecord& draft) {
        // Adds up every earlier alta per rate and in total; a ticket with an F2 and one R5 counts
        // both.
        const auto altas = altasOf(entries);
        RateTotals recorded;
        Money recordedTotal;
        for (const ChainEntry* e : altas) {
            for (const auto& [rate, amounts] : totalsOf(e->record.taxes)) {
                recorded[rate].first += amounts.first;
                recorded[rate].second += amounts.second;
            }
            recordedTotal += Money::parse(e->record.importeTotal);
        }
        const RateTotals wanted = totalsOf(taxes);
        // A ticket never recorded and totalling zero needs no record.
        if (altas.empty() && ticket.total.isZero()) {
            outcome = IssueOutcome::NotASale;
            return false;
        }
        // What the ticket adds to what its records already hold, rate by rate.
        std::vector<TaxLine> difference;
        // all gets every rate from either side, and a rate missing on one side compares against
        // zero. Recorded 10% (10, 1) against wanted 10% (12, 1.20) gives difference 10% (2, 0.20).
        RateTotals all = recorded;
        for (const auto& [rate, amounts] : wanted) all[rate];
        for (const auto& [rate, amounts] : all) {
            const auto w = wanted.count(rate) ? wanted.at(rate) : std::pair<Money, Money>{};
            const auto r = recorded.count(rate) ? recorded.at(rate) : std::pair<Money, Money>{};
            if (w.first != r.first || w.second != r.second) difference.push_back({rate, w.first - r.first, w.second - r.second});
        }
        // Same amounts per rate and the same total as already recorded: nothing is written, and
        // the last alta is returned.
        if (!altas.empty() && difference.empty() && recordedTotal == ticket.total) {
            existing = *altas.back();
            outcome = IssueOutcome::AlreadyIssued;
            return false;
        }
        // Date and limit are checked only once a record is to be written, so asking again about an
        // issued ticket is never refused.
        requireIssuable(ticket.date, now);
        if (const std::string refusal = ticketRefusal(ticket); !refusal.empty()) throw ChainError(refusal);
        draft = base();
        draft.issueDate = FormatDate(ticket.date);
        // A first record with a positive total is a plain simplified invoice F2 under the ticket's
        // own number.
        if (altas.empty() && ticket.total > Money()) {
            draft.type = InvoiceType::F2;
            draft.numSerie = serie;
            draft.description = "Venta de consumiciones";
            draft.taxes = taxes;
            draft.cuotaTotal = FormatAmount(cuotaOf(taxes));
            draft.importeTotal = FormatAmount(ticket.total);
            return true;
        }
        // A ticket charged again with other amounts, or one that gives money back: a correction
        // by differences under its own number, pointing at the ticket it corrects.
        if (difference.empty()) difference.push_back({0, Money(), Money()});
        // Otherwise an R5 is written. When only the total changed, one zero line at rate 0 is
        // used, so the record always carries a tax line.
        draft.type = InvoiceType::R5;
        draft.correctionByDifferences = true;
        // Counts the altas not under the plain number: after an F2 "T2027-000042" and one "-R1",
        // the next is "T2027-000042-R2". A first refund takes the plain number itself.
        int corrections = 0;
        for (const ChainEntry* e : altas)
            if (e->record.numSerie != serie) ++corrections;
        draft.numSerie = altas.empty() ? serie : serie + "-R" + std::to_string(corrections + 1);
        // Every correction points at the oldest alta, the ticket's first record, not at the
        // previous correction.
        if (!altas.empty())
            draft.corrected.push_back({altas.front()->record.nif, altas.front()->record.numSerie,
                                       altas.front()->record.issueDate});
        draft.description = altas.empty() ? "Devolución de consumiciones" : "Rectificación del ticket " + serie;
        draft.taxes = difference;
        draft.cuotaTotal = FormatAmount(cuotaOf(difference));
        // The total is the change: recorded 11.00 and now 13.20 give 2.20. A refund with no
        // earlier alta gives the ticket's negative total as it is.
        draft.importeTotal = FormatAmount(ticket.total - recordedTotal);
        outcome = altas.empty() ? IssueOutcome::Issued : IssueOutcome::Corrected;
        return true;
    }, &check);
    if (written) return result(outcome, std::move(written), check);
    if (outcome == IssueOutcome::AlreadyIssued) return result(outcome, std::move(existing), check);
    // Even when nothing was written, any alarm from the chain's check is returned.
    return {IssueOutcome::NotASale, std::nullopt, {}, AlarmText(check)};
}

// Only one alta is written per document number. A later call returns the existing one unchanged,
// whatever the document now holds.
IssueResult Verifactu::issue(const InvoiceDocument& doc) {
    if (!settings_.enabled) return {};
    if (std::string missing = MissingSettings(settings_); !missing.empty()) throw ChainError(missing);
    std::optional<ChainEntry> existing;
    HeadCheck check;
    auto written = chain_.generate(doc.numSerie, [&](const std::vector<ChainEntry>& entries, const LocalTime& now,
                                                     FiscalRecord& draft) {
        for (const ChainEntry& e : entries)
            if (e.record.numSerie == doc.numSerie && e.record.kind == RecordKind::Alta) existing = e;
        if (existing) return false;
        requireIssuable(doc.date, now);
        draft = base();
        draft.type = doc.type;
        draft.numSerie = doc.numSerie;
        draft.issueDate = FormatDate(doc.date);
        draft.description = doc.description.empty() ? "Venta de consumiciones" : doc.description;
        draft.taxes = nonZero(doc.taxes);
        // A document whose lines are all zero gets a single zero line at rate 0.
        if (draft.taxes.empty()) draft.taxes.push_back({0, Money(), Money()});
        draft.cuotaTotal = FormatAmount(cuotaOf(draft.taxes));
        draft.importeTotal = FormatAmount(doc.total);
        draft.recipients = doc.recipients;
        draft.replaced = doc.replaced;
        draft.corrected = doc.corrected;
        draft.correctionByDifferences = doc.correctionByDifferences;
        return true;
    }, &check);
    if (written) return result(IssueOutcome::Issued, std::move(written), check);
    return result(IssueOutcome::AlreadyIssued, std::move(existing), check);
}

// Matches number and issue date. If a cancellation already exists, nothing is written and nullopt
// comes back. Without an earlier alta it throws, unless withoutPriorRecord asks to cancel a record
// the agency does not hold.
std::optional<ChainEntry> Verifactu::cancel(const std::string& numSerie, const std::string& issueDate,
                                            bool withoutPriorRecord) {
    if (!settings_.enabled) return std::nullopt;
    if (std::string missing = MissingSettings(settings_); !missing.empty()) throw ChainError(missing);
    return chain_.generate(numSerie, [&](const std::vector<ChainEntry>& entries, const LocalTime&, FiscalRecord& draft) {
        bool issued = false, cancelled = false;
        for (const ChainEntry& e : entries) {
            if (e.record.numSerie != numSerie || e.record.issueDate != issueDate) continue;
            (e.record.kind == RecordKind::Alta ? issued : cancelled) = true;
        }
        if (cancelled) return false;
        if (!issued && !withoutPriorRecord)
            throw ChainError("No hay ningún registro fiscal del documento " + numSerie + " de " + issueDate + ".");
        draft = base();
        draft.kind = RecordKind::Anulacion;
        draft.numSerie = numSerie;
        draft.issueDate = issueDate;
        draft.withoutPriorRecord = withoutPriorRecord;
        return true;
    });
}

}  // namespace korban::fiscal

namespace korban::fiscal {

namespace {

// What a follow-up repeats of a document beyond what the chain table keeps in its fields: the
// description, the recipients of an invoice, the tickets an F3 replaces, the documents an R5
// corrects and how. All of it is in the record's XML as it was generated and sent.
void readDocumentParts(const std::string& xml, FiscalRecord& into) {
    // The stored XML is one element without its envelope, so prefixes are kept and matched through
    // local().
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    reader.setNamespaceProcessing(false);   // a stored element: its prefixes are declared by the message
    // Strips any prefix: "sum1:NIF" becomes "NIF", and names without a colon pass unchanged.
    const auto local = [](QStringView qualified) {
        const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
        return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
    };
    // NIF, NombreRazon and the invoice ids are taken only inside one of these lists, so the
    // record's own IDFactura and issuer elsewhere are not read as a recipient or a corrected
    // invoice.
    QString list;   // the list element being read: Destinatarios, FacturasSustituidas, FacturasRectificadas
    Recipient recipient;
    InvoiceId id;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = local(reader.qualifiedName());
        // An end tag completes a recipient or id and appends the values collected since its start
        // tag; closing the list itself leaves list mode.
        if (reader.isEndElement()) {
            if (name == QLatin1String("IDDestinatario")) into.recipients.push_back(recipient);
            else if (name == QLatin1String("IDFacturaSustituida")) into.replaced.push_back(id);
            else if (name == QLatin1String("IDFacturaRectificada")) into.corrected.push_back(id);
            else if (name == list) list.clear();
            continue;
        }
        if (!reader.isStartElement()) continue;
        if (name == QLatin1String("Destinatarios") || name == QLatin1String("FacturasSustituidas") ||
            name == QLatin1String("FacturasRectificadas")) {
            list = name;
        } else if (name == QLatin1String("IDDestinatario")) {
            recipient = {};
        } else if (name == QLatin1String("IDFacturaSustituida") || name == QLatin1String("IDFacturaRectificada")) {
            id = {};
        } else if (name == QLatin1String("DescripcionOperacion")) {
            into.description = reader.readElementText().toStdString();
        } else if (name == QLatin1String("TipoRectificativa")) {
            // Any value other than "S" marks the correction as by differences.
            into.correctionByDifferences = reader.readElementText() != QLatin1String("S");
        } else if (!list.isEmpty()) {
            const std::string text = reader.readElementText().toStdString();
            if (name == QLatin1String("NombreRazon")) recipient.name = text;
            else if (name == QLatin1String("NIF")) recipient.nif = text;
            else if (name == QLatin1String("IDEmisorFactura")) id.nif = text;
            else if (name == QLatin1String("NumSerieFactura")) id.numSerie = text;
            else if (name == QLatin1String("FechaExpedicionFactura")) id.issueDate = text;
        }
    }
}

}  // namespace

// Only a record that was rejected or accepted with errors, and not yet followed up, can be
// followed up. setFollowUp then links it, so a second call for the same position throws.
ChainEntry Verifactu::followUp(std::uint32_t position) {
    if (!settings_.enabled) throw ChainError("VERI*FACTU no está activado.");
    if (std::string missing = MissingSettings(settings_); !missing.empty()) throw ChainError(missing);
    const std::optional<ChainEntry> original = chain_.at(position);
    if (!original) throw ChainError("No existe el registro " + std::to_string(position) + ".");
    if (original->followUp != 0)
        throw ChainError("El registro " + std::to_string(position) + " ya se subsanó con el registro " +
                         std::to_string(original->followUp) + ".");
    if (original->state != SendState::Rejected && original->state != SendState::AcceptedWithErrors)
        throw ChainError("El registro " + std::to_string(position) + " no fue rechazado ni aceptado con errores.");
    const FiscalRecord& o = original->record;
    // Amounts come from the original's chain fields; the parts the table does not keep are read
    // back from its XML.
    auto written = chain_.generate(o.numSerie, [&](const std::vector<ChainEntry>&, const LocalTime&, FiscalRecord& draft) {
        draft = base();
        draft.kind = o.kind;
        draft.type = o.type;
        draft.numSerie = o.numSerie;
        draft.issueDate = o.issueDate;
        if (o.kind == RecordKind::Anulacion) {
            // A cancellation the agency rejected is sent again as a cancellation of a record
            // it does not hold.
            draft.withoutPriorRecord = true;
            return true;
        }
        draft.subsanacion = "S";
        // "X" is set only for a rejected original; one accepted with errors gets none.
        draft.rechazoPrevio = original->state == SendState::Rejected ? "X" : "";
        draft.taxes = o.taxes;
        draft.cuotaTotal = o.cuotaTotal;
        draft.importeTotal = o.importeTotal;
        readDocumentParts(original->xml, draft);
        // The fallback is used when the XML held no DescripcionOperacion.
        if (draft.description.empty())
            draft.description = IsCorrection(o.type) ? "Rectificación" : "Venta de consumiciones";
        return true;
    });
    if (!written) throw ChainError("No se ha podido generar la subsanación.");
    // The link is made only after the new record is written. If generate throws, the original
    // stays unlinked and can be followed up again.
    chain_.setFollowUp(position, written->position);
    return *written;
}

}  // namespace korban::fiscal
