// Rules of the sale tickets: numbering and defaults of the header, completion and stock of
// the lines, line numbering and the header totals.
//
// Stock of sale lines. Every post of a stored line (printing marks, invitations toggled, a
// free price, a move to another table, a changed quantity) goes through the same after-post
// rule, so taking the line's quantity out of stock on each post would count a line as many
// times as the terminal re-posts it. Instead stock follows what is stored: a line takes
// (article, quantity) out of stock while it is stored with a reference and a quantity. When
// an edit begins the module notes what the stored line had taken; the post gives that back
// and takes what the line now holds, netted into one article post when the article is the
// same (a re-post that changes no quantity does not touch the article at all). Deleting a
// line gives back what it had taken, and a line already deleted gives nothing. This holds
// for all three lines handles, each acting on the record it posts. A cancelled edit changes
// nothing because nothing moved when it began. The edit's starting point is read from disk
// (the store re-reads the record when an edit begins); two workstations never serve one
// table at a time, so no other workstation edits the line in between.
#include "tdm_tablas.h"

#include "key_cursor.h"
#include "rule_support.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

namespace korban::data {
namespace {

// N_LINEA holds four digits. A ticket's first line continues from the last number given out,
// which a long run would push past them; from here a first line starts again at 1, leaving
// every ticket room for a thousand lines.
constexpr int kRestartFirstLineAt = 9000;

}  // namespace

using detail::hasRecord;
using detail::isIntegerText;
using detail::KeyLease;
using detail::moneyOf;
using detail::setMoney;
using detail::trimmed;
using store::AbortOperation;
using store::TTzDbf;

void TDM_TABLAS::attachSaleRules() {
    TB_CDTO_CAB.OnNewRecord = [this](TTzDbf& header) {
        numberDocument(header, "N_CREDITO");
        header.FieldByName("TURNO").SetAsString(state_.shiftCode());
        header.FieldByName("FECHA").SetAsDate(state_.workDate());
        header.FieldByName("HORA").SetAsString(state_.timeOfDay());
    };
    // An invoiced ticket is frozen: the invoice adds up its amounts and its fiscal record names
    // it, so re-opening, joining, moving or splitting it must not change them. Invoicing itself
    // only writes FACTURA and FACTURADO, which stay free.
    TB_CDTO_CAB.AfterEdit = [this](TTzDbf& header) {
        storedTickets_[&header] = {trimmed(header.FieldByName("FACTURA").AsString()), ticketGuard(header)};
    };
    TB_CDTO_CAB.AfterCancel = [this](TTzDbf& header) { storedTickets_.erase(&header); };
    TB_CDTO_CAB.BeforeClose = [this](TTzDbf& header) { storedTickets_.erase(&header); };
    TB_CDTO_CAB.BeforePost = [this](TTzDbf& header) {
        if (header.State() == store::DataSetState::Edit) {
            auto stored = storedTickets_.find(&header);
            if (stored != storedTickets_.end() && !stored->second.factura.empty() &&
                stored->second.guard != ticketGuard(header))
                throw InvoicedTicket(FrozenTicketText(header.FieldByName("N_ALBARAN").AsInteger(), stored->second.factura));
        }
        stampParty(header, "CLIENTE", "C_CLIENTE", TB_CLIENTES);
        storedTickets_.erase(&header);
    };
    TB_CDTO_CAB.BeforeDelete = [this](TTzDbf& header) {
        const std::string refusal = FrozenTicketText(header.FieldByName("N_ALBARAN").AsInteger(),
                                                     header.FieldByName("FACTURA").AsString());
        if (!refusal.empty()) throw InvoicedTicket(refusal);
        deleteNumberedLines(header, TB_CDTO_DET, [this](TTzDbf& line) { giveSaleLineBack(line); });
    };

    for (TTzDbf* lines : {&TB_CDTO_DET, &TB_CDTO_DET2, &TB_CDTO_DET3}) {
        lines->OnNewRecord = [this](TTzDbf& line) {
            if (hasRecord(TB_CDTO_CAB))
                line.FieldByName("N_ALBARAN").SetAsString(TB_CDTO_CAB.FieldByName("C_ALBARAN").AsString());
        };
        lines->AfterEdit = [this](TTzDbf& line) { storedSaleLines_[&line] = saleLineStock(line); };
        lines->BeforePost = [this](TTzDbf& line) {
            if (skip_line_checks) return;
            refuseFrozenLine(line);
            saleLineBeforePost(line);
        };
        lines->AfterPost = [this](TTzDbf& line) { saleLineAfterPost(line); };
        lines->AfterCancel = [this](TTzDbf& line) { storedSaleLines_.erase(&line); };
        lines->BeforeClose = [this](TTzDbf& line) { storedSaleLines_.erase(&line); };
        lines->BeforeDelete = [this](TTzDbf& line) {
            refuseFrozenLine(line);
            giveSaleLineBack(line);
        };
    }
}

std::string FrozenTicketText(std::int64_t ticket, const std::string& factura) {
    const std::string mark = trimmed(factura);
    if (mark.empty()) return {};
    if (isIntegerText(mark) && std::isdigit(static_cast<unsigned char>(mark.front())))
        return "El ticket " + std::to_string(ticket) + " está en la factura " + mark +
               ": no se puede cambiar. Para cambiarlo, anule antes la factura.";
    return "El ticket " + std::to_string(ticket) + " se está facturando en otro puesto: no se puede cambiar ahora.";
}

// The fields an invoice reads from a ticket: its state, client, date, rates and amounts.
std::string TDM_TABLAS::ticketGuard(TTzDbf& header) {
    static const char* const kGuarded[] = {"SITUACION", "CLIENTE",  "FECHA",    "IVA1",     "IVA2",     "IVA3",
                                           "IVA4",      "NETO1_EU", "NETO2_EU", "NETO3_EU", "NETO4_EU", "IVA1_EU",
                                           "IVA2_EU",   "IVA3_EU",  "IVA4_EU",  "TTBASE_EU", "TOTAL_EU", "ANTICIPO",
                                           "PRESTAMO",  "N_ALBARAN"};
    std::string guard;
    for (const char* name : kGuarded) guard += header.FieldByName(name).AsString() + '|';
    return guard;
}

void TDM_TABLAS::refuseFrozenLine(TTzDbf& line) {
    const std::string number = trimmed(line.FieldByName("N_ALBARAN").AsString());
    if (!isIntegerText(number)) return;
    KeyLease header = byKey(TB_CDTO_CAB);
    if (!header.seek(number)) return;
    const std::string refusal = FrozenTicketText(header->FieldByName("N_ALBARAN").AsInteger(),
                                                 header->FieldByName("FACTURA").AsString());
    if (!refusal.empty()) throw InvoicedTicket(refusal);
}

void TDM_TABLAS::giveSaleLineBack(TTzDbf& line) {
    if (line.Deleted()) return;
    if (auto taken = saleLineStock(line)) moveStock(taken->code, taken->quantity);
}

std::optional<TDM_TABLAS::StockLine> TDM_TABLAS::saleLineStock(TTzDbf& line) const {
    const Money quantity = moneyOf(line.FieldByName("CANTIDAD"));
    if (quantity.isZero() || trimmed(line.FieldByName("REFERENCIA").AsString()).empty()) return std::nullopt;
    return StockLine{line.FieldByName("CODIGO").AsInteger(), quantity};
}

void TDM_TABLAS::completeLineFromArticle(TTzDbf& line, TTzDbf& header, KeyLease& cursor) {
    if (!isIntegerText(line.FieldByName("N_ALBARAN").AsString()) ||
        trimmed(line.FieldByName("REFERENCIA").AsString()).empty())
        throw AbortOperation();
    TTzDbf& article = *cursor;
    if (!cursor.seek(std::to_string(line.FieldByName("CODIGO").AsInteger()))) {
        inform(kUnknownArticleText);
        line.FieldByName("REFERENCIA").SetAsString("");
        throw AbortOperation();
    }
    const std::int64_t taxType = article.FieldByName("IVA").AsInteger();
    line.FieldByName("CODIGO").SetAsInteger(article.FieldByName("CODIGO").AsInteger());
    line.FieldByName("FAMILIA").SetAsInteger(article.FieldByName("FAMILIA").AsInteger());
    line.FieldByName("T_IVA").SetAsInteger(taxType);
    line.FieldByName("IVA").SetAsInteger(state_.vatRate(static_cast<int>(taxType)));
    if (hasRecord(header)) line.FieldByName("FECHA").SetAsDate(header.FieldByName("FECHA").AsDate());
}

void TDM_TABLAS::saleLineBeforePost(TTzDbf& line) {
    if (moneyOf(line.FieldByName("CANTIDAD")).isZero()) {
        line.Cancel();
        throw AbortOperation();
    }
    KeyLease cursor = byKey(TB_ARTICULOS);
    completeLineFromArticle(line, TB_CDTO_CAB, cursor);
    TTzDbf& article = *cursor;
    const std::int64_t code = article.FieldByName("CODIGO").AsInteger();
    line.FieldByName("SALIDA").SetAsString(article.FieldByName("SALIDA").AsString());
    if (code == 0) return;
    const Money costWithTax = moneyOf(article.FieldByName("COSTOI_EU"));
    const Money netCost = moneyOf(article.FieldByName("COSTO_EU"));
    NextTicketLine();
    if (next_line == 0) next_line = 1;
    line.FieldByName("N_LINEA").SetAsInteger(next_line);
    setMoney(line.FieldByName("COSTO_EU"), costWithTax);
    setMoney(line.FieldByName("COSTON_EU"), netCost);
    const Money quantity = moneyOf(line.FieldByName("CANTIDAD"));
    const Money price = moneyOf(line.FieldByName("PVP_EU")) - moneyOf(line.FieldByName("DTO_EU"));
    const Money netPrice = moneyOf(line.FieldByName("PVPN_EU")) - moneyOf(line.FieldByName("DTON_EU"));
    setMoney(line.FieldByName("IMPORTE_EU"), price.times(quantity));
    setMoney(line.FieldByName("IMPORTEN_E"), netPrice.times(quantity));
}

void TDM_TABLAS::saleLineAfterPost(TTzDbf& line) {
    std::optional<StockLine> before;
    if (auto it = storedSaleLines_.find(&line); it != storedSaleLines_.end()) {
        before = it->second;
        storedSaleLines_.erase(it);
    }
    const std::optional<StockLine> after = saleLineStock(line);
    const store::Date saleDate =
        hasRecord(TB_CDTO_CAB) ? TB_CDTO_CAB.FieldByName("FECHA").AsDate() : line.FieldByName("FECHA").AsDate();
    const auto markSold = [saleDate](TTzDbf& article) { article.FieldByName("ULT_V").SetAsDate(saleDate); };
    if (before && after && before->code == after->code) {
        const Money delta = before->quantity - after->quantity;
        if (!delta.isZero()) moveStock(after->code, delta, markSold);
    } else {
        if (before) moveStock(before->code, before->quantity);
        if (after) moveStock(after->code, -after->quantity, markSold);
    }
    if (moneyOf(line.FieldByName("CANTIDAD")).isZero()) line.Delete();
}

// The lines of the ticket are sought on the lines' first tag (ticket number, then line number,
// descending) through a key cursor, whatever order or scope the forms keep on their views.
void TDM_TABLAS::NextTicketLine() {
    if (!hasRecord(TB_CDTO_CAB)) return;   // no current ticket to number for
    KeyLease lines = byKey(saleLinesOwner());
    if (lines->RecordCount() == 0) return;
    const std::string key = TB_CDTO_CAB.KeyText("C_ALBARAN");
    if (lines->Find(key)) {
        next_line = static_cast<int>(lines->FieldByName("N_LINEA").AsInteger());
        for (; !lines->Eof() && lines->KeyText("N_ALBARAN") == key; lines->Next())
            next_line = std::max(next_line, static_cast<int>(lines->FieldByName("N_LINEA").AsInteger()));
    } else if (next_line >= kRestartFirstLineAt) {
        next_line = 0;
    }
    ++next_line;
}

// Any open handle on the lines file will do; the one the terminal keeps open comes first, so
// its cached cursor serves every line of a sale.
TTzDbf& TDM_TABLAS::saleLinesOwner() {
    for (TTzDbf* t : {&TB_CDTO_DET, &TB_CDTO_DET2, &TB_CDTO_DET3, &TEMP_CDTO_DET})
        if (t->Active() && !t->Exclusive()) return *t;
    return TEMP_CDTO_DET;
}

void TDM_TABLAS::RecalcTicketTotals() {
    std::array<Money, 5> gross{}, net{};
    Money loans, advances;
    TTzDbf& lines = TB_CDTO_DET;
    std::exception_ptr failure;
    const store::Bookmark back = lines.GetBookmark();
    lines.DisableControls();
    try {
        for (lines.First(); !lines.Eof(); lines.Next()) {
            const std::int64_t t = lines.FieldByName("T_IVA").AsInteger();
            const std::string invitation = lines.FieldByName("INVITACION").AsString();
            const bool loan = lines.FieldByName("PRESTAMO").AsString() == "S";
            const Money amount = moneyOf(lines.FieldByName("IMPORTE_EU"));
            if (invitation != "S" && invitation != "A" && !loan && t >= 1 && t <= 4) {
                gross[t] += amount;
                net[t] += moneyOf(lines.FieldByName("IMPORTEN_E"));
            }
            if (loan) loans += amount;
            if (invitation == "A") advances += amount;
        }
        if (back.valid()) lines.GotoBookmark(back);
    } catch (...) {
        failure = std::current_exception();
    }
    lines.EnableControls();

    TTzDbf& header = TB_CDTO_CAB;
    const bool taxIncluded = state_.priceMode() == "I";
    Money base, taxes;
    for (int t = 1; t <= 4; ++t) {
        const std::string n = std::to_string(t);
        const int rate = state_.vatRate(t);
        header.FieldByName("IVA" + n).SetAsInteger(rate);
        const Money tax = (taxIncluded ? taxInGross(gross[t], rate) : taxOnNet(net[t], rate)).rounded(2);
        const Money netAmount = taxIncluded ? gross[t] - tax : net[t];
        setMoney(header.FieldByName("NETO" + n + "_EU"), netAmount);
        setMoney(header.FieldByName("IVA" + n + "_EU"), tax);
        base += netAmount.rounded(2);
        taxes += tax;
    }
    setMoney(header.FieldByName("TTBASE_EU"), base);
    setMoney(header.FieldByName("TOTAL_EU"), base + taxes);
    setMoney(header.FieldByName("ANTICIPO"), -advances);
    setMoney(header.FieldByName("PRESTAMO"), loans);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace korban::data
