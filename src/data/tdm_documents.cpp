// Rules of the master files (numbering, duplicate codes) and of the other documents:
// budgets, goods receipts with their stock, invoices, the till, transfers and links.
#include "tdm_tablas.h"

#include "key_cursor.h"
#include "rule_support.h"

#include <algorithm>
#include <array>

namespace korban::data {

using detail::addHandler;
using detail::hasRecord;
using detail::KeyLease;
using detail::moneyOf;
using detail::setMoney;
using detail::trimmed;
using store::AbortOperation;
using store::DataSetState;
using store::TTzDbf;
using store::TTzField;

void TDM_TABLAS::attachMasterRules() {
    struct Master {
        TTzDbf* handle;
        const char* counter;   // nullptr: not numbered
        const char* keyField;
        bool codeAsText;
    };
    const std::array<Master, 6> masters = {{{&TB_FAMILIAS, "N_FAMILIAS", "CODIGO_F", true},
                                            {&TB_CLIENTES, "N_CLIENTES", "CODIGO", false},
                                            {&TB_PROVEEDORES, "N_PROVEEDO", "CODIGO", false},
                                            {&TB_FPAGOS, "N_FPAGO", "CODIGO", false},
                                            {&TB_ARTICULOS, "N_ARTICULO", "CODIGO", false},
                                            {&TB_CONTROL, nullptr, "REFERENCIA", true}}};
    for (const Master& m : masters) {
        if (m.counter)
            m.handle->OnNewRecord = [this, m](TTzDbf& record) {
                const auto number = takeNumber(m.counter);
                if (!number) return;
                TTzField& code = record.FieldByName(m.keyField);
                if (m.codeAsText) code.SetAsString(std::to_string(*number));
                else code.SetAsInteger(*number);
            };
        m.handle->AfterEdit = [this, m](TTzDbf& record) { editKeys_[&record] = record.KeyText(m.keyField); };
        m.handle->BeforePost = [this, m](TTzDbf& record) { checkDuplicate(record, m.keyField); };
    }
    addHandler(TB_ARTICULOS.OnNewRecord, [](TTzDbf& article) {
        if (!article.FieldByName("CODIGO").IsNull())
            article.FieldByName("R_CODIGO").SetAsString(std::to_string(article.FieldByName("CODIGO").AsInteger()));
    });
}

void TDM_TABLAS::attachDocumentRules() {
    // Budgets.
    TB_PRE_CAB.OnNewRecord = [this](TTzDbf& header) { numberDocument(header, "N_PRESUP"); };
    TB_PRE_CAB.BeforePost = [](TTzDbf& header) {
        const Money base = moneyOf(header.FieldByName("TTBASE_EU"));
        const Money discount = base.scaled(header.FieldByName("DTO").AsInteger(), 100);
        setMoney(header.FieldByName("TOTAL_EU"), base - discount);
        header.FieldByName("C_CLIENTE").SetAsString(std::to_string(header.FieldByName("CLIENTE").AsInteger()));
    };
    TB_PRE_CAB.BeforeDelete = [this](TTzDbf& header) { deleteNumberedLines(header, TB_PRE_DET, [](TTzDbf&) {}); };
    TB_PRE_DET.OnNewRecord = [this](TTzDbf& line) {
        line.FieldByName("N_LINEA").SetAsInteger(next_line == 0 ? 1 : next_line);
        if (hasRecord(TB_PRE_CAB))
            line.FieldByName("N_ALBARAN").SetAsString(TB_PRE_CAB.FieldByName("C_ALBARAN").AsString());
    };
    TB_PRE_DET.BeforePost = [this](TTzDbf& line) { budgetLineBeforePost(line); };

    // Goods receipts.
    TB_COMPRAS_CAB.BeforePost = [this](TTzDbf& header) {
        stampParty(header, "PROVEEDOR", "C_PROVEEDO", TB_PROVEEDORES);
    };
    TB_COMPRAS_CAB.BeforeDelete = [this](TTzDbf& header) {
        const std::string number = trimmed(header.FieldByName("N_ALBARAN").AsString());
        deleteLines(
            TB_COMPRAS_DET, header.KeyText("N_ALBARAN"),
            [number](TTzDbf& line) { return trimmed(line.FieldByName("N_ALBARAN").AsString()) == number; },
            [this](TTzDbf& line) { givePurchaseLineBack(line); });
    };
    TB_COMPRAS_DET.OnNewRecord = [this](TTzDbf& line) {
        line.FieldByName("LINEA").SetAsInteger(next_line == 0 ? 1 : next_line);
        if (hasRecord(TB_COMPRAS_CAB))
            line.FieldByName("N_ALBARAN").SetAsString(TB_COMPRAS_CAB.FieldByName("N_ALBARAN").AsString());
    };
    TB_COMPRAS_DET.BeforePost = [this](TTzDbf& line) { purchaseLineBeforePost(line); };
    TB_COMPRAS_DET.AfterPost = [this](TTzDbf& line) { purchaseLineAfterPost(line); };
    // An edit moves stock by the difference at its post, as sale lines do: while the line is
    // edited other workstations see the stock it put in, and a cancel, a closed handle or a
    // crash in the middle of an edit moves nothing.
    TB_COMPRAS_DET.AfterEdit = [this](TTzDbf& line) {
        purchaseEditHold_ = StoredPurchase{{line.FieldByName("CODIGO").AsInteger(), moneyOf(line.FieldByName("CANTIDAD"))},
                                           purchaseCosts(line)};
    };
    TB_COMPRAS_DET.AfterCancel = [this](TTzDbf&) { purchaseEditHold_.reset(); };
    TB_COMPRAS_DET.BeforeClose = [this](TTzDbf&) { purchaseEditHold_.reset(); };
    TB_COMPRAS_DET.BeforeDelete = [this](TTzDbf& line) { givePurchaseLineBack(line); };

    // Invoices take their number only when stored: the highest of the counter and the highest
    // stored invoice, plus one. The counter is raised after the invoice is written, so a stop
    // between the two leaves neither a gap (the counter was not raised) nor a number given
    // twice (the stored invoice counts). A new one shows the number it would get.
    TB_FAC_CDTO.OnNewRecord = [this](TTzDbf& invoice) {
        if (auto number = NextInvoiceNumber()) {
            invoice.FieldByName("FACTURA").SetAsInteger(*number);
            invoice.FieldByName("C_FACTURA").SetAsString(std::to_string(*number));
        }
        invoice.FieldByName("PAGADA").SetAsBoolean(false);
    };
    TB_FAC_CDTO.BeforePost = [this](TTzDbf& invoice) {
        invoiceCounterToRaise_.reset();
        if (invoice.State() != DataSetState::Insert) return;
        if (auto number = NextInvoiceNumber()) {
            invoice.FieldByName("FACTURA").SetAsInteger(*number);
            invoice.FieldByName("C_FACTURA").SetAsString(std::to_string(*number));
            invoiceCounterToRaise_ = number;
        }
    };
    TB_FAC_CDTO.AfterPost = [this](TTzDbf&) {
        if (!invoiceCounterToRaise_) return;
        const std::int64_t number = *invoiceCounterToRaise_;
        invoiceCounterToRaise_.reset();
        changeRecord(TB_CONTROL, yearKey(), [number](TTzDbf& control) {
            TTzField& counter = control.FieldByName("N_FACT_CR");
            if (counter.AsInteger() < number) counter.SetAsInteger(number);
        });
    };

    TB_CAJA.BeforePost = [](TTzDbf& till) {
        std::string closed = till.FieldByName("CERRADA").AsString();
        for (char& c : closed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        till.FieldByName("CERRADA").SetAsString(closed);
        const auto amount = [&](const char* name) { return moneyOf(till.FieldByName(name)); };
        setMoney(till.FieldByName("CAJA_EU"),
                 amount("CREDITO_EU") - amount("P_COBRO_EU") - amount("PAGOS_EU") + amount("COBRADO_EU"));
    };

    TB_TRASPASO.OnNewRecord = [](TTzDbf& transfer) { transfer.FieldByName("DISCO").SetAsString("N"); };
    // Links are recorded for the article being edited.
    TB_ENLACES.BeforePost = [this](TTzDbf& link) {
        if (hasRecord(TB_ARTICULOS))
            link.FieldByName("CODIGO").SetAsString(std::to_string(TB_ARTICULOS.FieldByName("CODIGO").AsInteger()));
    };
}

std::optional<std::int64_t> TDM_TABLAS::NextInvoiceNumber() {
    const auto counter = peekNumber("N_FACT_CR");
    if (!counter) return std::nullopt;
    std::int64_t highest = 0;
    // An exclusive handle is its own cursor: walking it while it inserts would post it.
    if (!TB_FAC_CDTO.Exclusive()) {
        KeyLease invoices = byKey(TB_FAC_CDTO);
        invoices->Refresh();   // a cached cursor has not seen invoices stored since its last use
        invoices->Last();
        if (!invoices->IsEmpty()) highest = invoices->FieldByName("FACTURA").AsInteger();
    }
    return std::max(*counter, highest + 1);
}

void TDM_TABLAS::budgetLineBeforePost(TTzDbf& line) {
    KeyLease cursor = byKey(TB_ARTICULOS);
    completeLineFromArticle(line, TB_PRE_CAB, cursor);
    TTzDbf& article = *cursor;
    // "*" and "#" references keep the description and price typed on the line.
    const std::string raw = line.FieldByName("REFERENCIA").AsString();
    if (state_.fixedPrices() == "S" && !raw.starts_with('*') && !raw.starts_with('#')) {
        line.FieldByName("DESCRIPCIO").SetAsString(article.FieldByName("DESCRIPCIO").AsString());
        setMoney(line.FieldByName("PVP_EU"), moneyOf(article.FieldByName("PVP0_EU")));
    }
    setMoney(line.FieldByName("COSTO_EU"), moneyOf(article.FieldByName("COSTO_EU")));
    setMoney(line.FieldByName("IMPORTE_EU"),
             moneyOf(line.FieldByName("CANTIDAD")).times(moneyOf(line.FieldByName("PVP_EU"))));
}

void TDM_TABLAS::RecalcBudgetTotals() {
    TTzDbf& lines = TB_PRE_DET;
    std::array<Money, 5> gross{};
    lines.First();
    next_line = static_cast<int>(lines.FieldByName("N_LINEA").AsInteger()) + 1;
    for (; !lines.Eof(); lines.Next()) {
        const std::int64_t t = lines.FieldByName("T_IVA").AsInteger();
        if (t >= 1 && t <= 4) gross[t] += moneyOf(lines.FieldByName("IMPORTE_EU"));
    }
    // Budget amounts include tax whatever the price mode: the net fields hold gross amounts.
    TTzDbf& header = TB_PRE_CAB;
    Money base;
    for (int t = 1; t <= 4; ++t) {
        const std::string n = std::to_string(t);
        const int rate = state_.vatRate(t);
        header.FieldByName("IVA" + n).SetAsInteger(rate);
        setMoney(header.FieldByName("NETO" + n + "_EU"), gross[t]);
        setMoney(header.FieldByName("IVA" + n + "_EU"), taxInGross(gross[t], rate).rounded(2));
        base += gross[t];
    }
    setMoney(header.FieldByName("TTBASE_EU"), base);
}

void TDM_TABLAS::purchaseLineBeforePost(TTzDbf& line) {
    const std::string reference = line.FieldByName("REFERENCIA").AsString();
    if (trimmed(reference).empty()) throw AbortOperation();
    KeyLease cursor = byKey(TB_ARTICULOS);
    TTzDbf& article = *cursor;
    if (!cursor.seek(std::to_string(line.FieldByName("CODIGO").AsInteger()))) {
        // The line shows the article the cursor stopped on, so the user sees what is near.
        line.FieldByName("CODIGO").SetAsInteger(article.FieldByName("CODIGO").AsInteger());
        line.FieldByName("DESCRIPCIO").SetAsString(article.FieldByName("DESCRIPCIO").AsString());
        inform(kUnknownArticleText);
        line.FieldByName("REFERENCIA").SetAsString("");
        throw AbortOperation();
    }
    line.FieldByName("CODIGO").SetAsInteger(article.FieldByName("CODIGO").AsInteger());
    if (!reference.starts_with('*'))
        line.FieldByName("DESCRIPCIO").SetAsString(article.FieldByName("DESCRIPCIO").AsString());
    if (moneyOf(line.FieldByName("VENTAO_EU")).isZero())
        setMoney(line.FieldByName("VENTAO_EU"), moneyOf(article.FieldByName("PVP_EU")));
}

std::string TDM_TABLAS::purchaseCosts(TTzDbf& line) {
    std::string costs;
    for (const char* field : {"COSTO_EU", "COSTOI_EU", "VENTAF_EU", "VENTAFI_EU"})
        costs += moneyOf(line.FieldByName(field)).text(2) + "|";
    return costs;
}

// The article takes the line's cost and prices only from a new line or one whose cost or price
// was changed: posting an old line again (a quantity corrected) must not write its old cost
// over a later receipt's. The last purchase date never moves back.
void TDM_TABLAS::purchaseLineAfterPost(TTzDbf& line) {
    const std::optional<StoredPurchase> before = purchaseEditHold_;
    purchaseEditHold_.reset();
    std::optional<StockLine> after;
    if (!trimmed(line.FieldByName("REFERENCIA").AsString()).empty())
        after = StockLine{line.FieldByName("CODIGO").AsInteger(), moneyOf(line.FieldByName("CANTIDAD"))};
    const store::Date date = hasRecord(TB_COMPRAS_CAB) ? TB_COMPRAS_CAB.FieldByName("FECHA").AsDate() : store::Date();
    const bool newCosts = !before || before->costs != purchaseCosts(line) || before->stock.code != (after ? after->code : 0);
    const auto bought = [&](TTzDbf& article) {
        TTzField& last = article.FieldByName("ULT_C");
        if (!date.isBlank() && (last.AsDate().isBlank() || last.AsDate() < date)) last.SetAsDate(date);
        if (!newCosts) return;
        setMoney(article.FieldByName("COSTO_EU"), moneyOf(line.FieldByName("COSTO_EU")));
        setMoney(article.FieldByName("COSTOI_EU"), moneyOf(line.FieldByName("COSTOI_EU")));
        setMoney(article.FieldByName("PVP_EU"), moneyOf(line.FieldByName("VENTAF_EU")));
        setMoney(article.FieldByName("PVP0_EU"), moneyOf(line.FieldByName("VENTAFI_EU")));
    };
    if (before && after && before->stock.code == after->code) {
        moveStock(after->code, after->quantity - before->stock.quantity, bought);
    } else {
        if (before) moveStock(before->stock.code, -before->stock.quantity);
        if (after) moveStock(after->code, after->quantity, bought);
    }
}

// The last line's number + 1. The lines tag runs from the highest line down, so the walk keeps
// the highest number rather than the number of the record it ends on.
void TDM_TABLAS::NextPurchaseLine() {
    TTzDbf& lines = TB_COMPRAS_DET;
    lines.DisableControls();
    int highest = 0;
    try {
        for (lines.First(); !lines.Eof(); lines.Next())
            highest = std::max(highest, static_cast<int>(lines.FieldByName("LINEA").AsInteger()));
    } catch (...) {
        lines.EnableControls();
        throw;
    }
    lines.EnableControls();
    next_line = highest + 1;
}

void TDM_TABLAS::givePurchaseLineBack(TTzDbf& line) {
    if (line.Deleted()) return;
    moveStock(line.FieldByName("CODIGO").AsInteger(), -moneyOf(line.FieldByName("CANTIDAD")));
}

}  // namespace korban::data
