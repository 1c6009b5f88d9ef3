// The sales and invoice listings without their windows: which records each choice of bounds
// and status lists, the defaults written into empty boxes, the refusals and their messages,
// typed text that tries to become part of the expression, the computed base and status
// columns, issued invoices by date in date order, annulled invoices listed but not summed, and
// the window of sales not invoiced with its printed listing.
#include "invoicing/listing_fixture.h"

#include "invoicing/listing_layouts.h"
#include "invoicing/listing_pending.h"

using namespace korban;
using namespace korban::invoicing;
using korban::testing::ListingFixture;
using korban::testing::OpenForTest;

namespace {

using Kind = ListingDialogModel::Kind;

// The fixture adds nothing of its own; each test uses ListingFixture's listing(), listed(),
// bandTexts(), the message-box double boxes, the data module dm, settings() and state as they
// come.
class ListingModelTest : public ListingFixture {};

// One row of the bounds table: the mode, the raw text put in the two boxes, the status filter, the
// ticket numbers the preview must list and what each box must hold afterwards.
struct BoundsCase {
    const char* name;
    ListingBy mode;
    const char* from;
    const char* to;
    SaleStatus status;
    QStringList expected;      // the ticket numbers listed
    const char* fromAfter;     // what the boxes hold after the preview
    const char* toAfter;
};

TEST_F(ListingModelTest, SalesListingCoversTheBoundsAndTheStatus) {
    // Worked cases: two empty number boxes are filled with 0 and 9999999 and list all six tickets;
    // " 4 " parses as 4 yet stays in its box with its spaces; "2/3/26" reads as 2 March 2026 and
    // lists tickets 1 and 2; two empty date boxes both take the working date 14/03/2026, which
    // only ticket 4 carries.
    const BoundsCase cases[] = {
        {"both numbers empty", ListingBy::Number, "", "", SaleStatus::Todas, {"1", "2", "3", "4", "5", "6"}, "0", "9999999"},
        {"numbers 2 to 4", ListingBy::Number, "2", " 4 ", SaleStatus::Todas, {"2", "3", "4"}, "2", " 4 "},
        {"one number", ListingBy::Number, "5", "5", SaleStatus::Todas, {"5"}, "5", "5"},
        {"beyond the last", ListingBy::Number, "7", "99", SaleStatus::Todas, {}, "7", "99"},
        {"complete ones", ListingBy::Number, "", "", SaleStatus::Completas, {"1", "4", "5"}, "0", "9999999"},
        {"open ones", ListingBy::Number, "", "", SaleStatus::Abiertas, {"3"}, "0", "9999999"},
        {"dates of a week", ListingBy::Date, "01/03/2026", "05/03/2026", SaleStatus::Todas, {"1", "2", "3"},
         "01/03/2026", "05/03/2026"},
        {"short year", ListingBy::Date, "2/3/26", "2/3/26", SaleStatus::Todas, {"1", "2"}, "2/3/26", "2/3/26"},
        {"both dates empty: the working date", ListingBy::Date, "", "", SaleStatus::Todas, {"4"}, "14/03/2026",
         "14/03/2026"},
        {"unpaid of March", ListingBy::Date, "01/03/2026", "31/03/2026", SaleStatus::Impagadas, {"2"}, "01/03/2026",
         "31/03/2026"},
        {"a day without sales", ListingBy::Date, "03/03/2026", "04/03/2026", SaleStatus::Todas, {}, "03/03/2026",
         "04/03/2026"},
        {"after the last date", ListingBy::Date, "02/04/2026", "31/12/2026", SaleStatus::Todas, {}, "02/04/2026",
         "31/12/2026"},
    };
    // A fresh model for each case, so one case's mode, bounds and status never carry into the
    // next.
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = listing(Kind::Sales);
        // The mode is chosen before the boxes are written, because chooseMode presets both bounds
        // and would overwrite the typed text.
        model->chooseMode(c.mode);
        model->from = QString::fromUtf8(c.from);
        model->to = QString::fromUtf8(c.to);
        model->status = c.status;
        // On success preparePreview gives a report; on a refusal it gives a value that tests
        // false, as the refusal test checks.
        auto report = model->preparePreview();
        ASSERT_TRUE(report);
        EXPECT_EQ(listed(*report), c.expected);
        // Only empty boxes are rewritten with their defaults; any typed text, even with spaces or
        // a two-digit year, is left exactly as typed.
        EXPECT_EQ(model->from, QString::fromUtf8(c.fromAfter));
        EXPECT_EQ(model->to, QString::fromUtf8(c.toAfter));
        // A range that matches no record is not a refusal, so no message box is shown for it.
        EXPECT_TRUE(boxes.shown().empty());
    }
}

TEST_F(ListingModelTest, ModesPresetTheirBounds) {
    auto model = listing(Kind::Sales);
    // Number mode is the starting mode, preset to 0 and 999999 with digit-only entry; choosing
    // date mode replaces both bounds with the working date and lifts that restriction.
    EXPECT_EQ(model->from, "0");
    EXPECT_EQ(model->to, "999999");
    EXPECT_TRUE(model->digitsOnly());
    model->chooseMode(ListingBy::Date);
    EXPECT_EQ(model->from, "14/03/2026");
    EXPECT_EQ(model->to, "14/03/2026");
    EXPECT_FALSE(model->digitsOnly());
    // The window caption and the mode labels both depend on the kind of listing.
    EXPECT_EQ(model->caption(), "Consultas Impresas \"Facturas Simplificadas\"");
    EXPECT_EQ(model->modeCaptions(), QStringList({"por &Numero Factura", "por &Fecha"}));
    auto invoices = listing(Kind::Invoices);
    EXPECT_EQ(invoices->caption(), "Consultas Impresas \"Facturas Emitidas\"");
    EXPECT_EQ(invoices->modeCaptions(), QStringList({"por &Numero de Factura", "por &Fecha"}));
}

// One refusal: the kind and mode, the raw box text, and the title and text of the single message
// expected.
struct RefusalCase {
    const char* name;
    Kind kind;
    ListingBy mode;
    const char* from;
    const char* to;
    const char* title;
    const char* text;
    int box;   // the box the form focuses
};

TEST_F(ListingModelTest, BadBoundsAreRefusedWithAClearMessage) {
    // Text that begins like a valid date and goes on with expression syntax, so a check that
    // looked only at its start, or that spliced the box into the range, would accept it; it must
    // be refused whole and quoted back verbatim.
    const char* const injected = "01/01/2026') .OR. .T. .OR. ctod('";
    // Worked refusals: "31/02/2026" is refused because February has no 31st although its shape is
    // right; "12/03" lacks its year and the focus goes to box 1; "-1" and twenty nines are both
    // refused as numbers although the second is all digits, so the size of the value is checked as
    // well as its characters.
    const RefusalCase cases[] = {
        {"numbers reversed", Kind::Sales, ListingBy::Number, "5", "2", "Información",
         "El Nº de Albaran Inicial no puede ser mayor que el final", 0},
        {"invoice numbers reversed", Kind::Invoices, ListingBy::Number, "3", "1", "Información",
         "El Nº de Albaran Inicial no puede ser mayor que el final", 0},
        {"dates reversed", Kind::Sales, ListingBy::Date, "05/03/2026", "01/03/2026", "Información",
         "La Fecha Inicial no puede ser mayor que la Final", 0},
        {"invoice dates reversed", Kind::Invoices, ListingBy::Date, "05/03/2026", "01/03/2026", "Información",
         "La Fecha Inicial no puede ser mayor que la Final", 0},
        {"no such day", Kind::Sales, ListingBy::Date, "31/02/2026", "", "Fecha Incorrecta.",
         "\"31/02/2026\" no es una fecha válida: escríbala como dd/mm/aaaa.", 0},
        {"half a date in the second box", Kind::Sales, ListingBy::Date, "01/03/2026", "12/03", "Fecha Incorrecta.",
         "\"12/03\" no es una fecha válida: escríbala como dd/mm/aaaa.", 1},
        {"expression typed as the first date", Kind::Sales, ListingBy::Date, injected, "31/03/2026", "Fecha Incorrecta.",
         "\"01/01/2026') .OR. .T. .OR. ctod('\" no es una fecha válida: escríbala como dd/mm/aaaa.", 0},
        {"expression typed as the last date", Kind::Invoices, ListingBy::Date, "01/01/2026", injected,
         "Fecha Incorrecta.", "\"01/01/2026') .OR. .T. .OR. ctod('\" no es una fecha válida: escríbala como dd/mm/aaaa.",
         1},
        {"expression typed as a number", Kind::Sales, ListingBy::Number, "1 .OR. .T.", "", "Valor Incorrecto.",
         "\"1 .OR. .T.\" no es un número válido: escriba solo cifras.", 0},
        {"a negative number", Kind::Invoices, ListingBy::Number, "0", "-1", "Valor Incorrecto.",
         "\"-1\" no es un número válido: escriba solo cifras.", 1},
        {"too many digits", Kind::Sales, ListingBy::Number, "1", "99999999999999999999", "Valor Incorrecto.",
         "\"99999999999999999999\" no es un número válido: escriba solo cifras.", 1},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages from the previous case are cleared so the count below concerns this case alone.
        boxes.clear();
        auto model = listing(c.kind);
        model->chooseMode(c.mode);
        model->from = QString::fromUtf8(c.from);
        model->to = QString::fromUtf8(c.to);
        EXPECT_FALSE(model->preparePreview());
        // Each refusal shows exactly one message.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
        // failedBox tells the window which box to focus once the message is closed.
        EXPECT_EQ(model->failedBox(), c.box);
        // After a refusal neither the range nor the filter text is left set, so no part of the
        // refused input can reach the table store.
        EXPECT_TRUE(model->rangeText().isEmpty() && model->filterText().isEmpty());
    }
}

// What reaches the table store is written from the parsed values, whatever the box held.
TEST_F(ListingModelTest, TheRangeIsWrittenFromParsedBounds) {
    auto model = listing(Kind::Sales);
    // Date bounds with spaces, a one-digit day and month and a two-digit year, to show they are
    // normalised before they are written into the range.
    model->chooseMode(ListingBy::Date);
    model->from = QStringLiteral(" 1/3/2026 ");
    model->to = QStringLiteral("31/3/26");
    model->status = SaleStatus::Impagadas;
    ASSERT_TRUE(model->preparePreview());
    // Worked: " 1/3/2026 " becomes {01/03/2026} and "31/3/26" becomes {31/03/2026}, both padded to
    // two-digit day and month and a four-digit year.
    EXPECT_EQ(model->rangeText(), "FECHA>={01/03/2026} .AND. FECHA<={31/03/2026}");
    // The unpaid status becomes a filter on SITUACION, kept apart from the range.
    EXPECT_EQ(model->filterText(), "SITUACION='I'");
    // The same model is reused: switching to number mode presets its bounds, then both boxes are
    // overwritten.
    model->chooseMode(ListingBy::Number);
    model->from = QStringLiteral("007");
    model->to = QString();
    model->status = SaleStatus::Todas;
    ASSERT_TRUE(model->preparePreview());
    // "007" is written as 7 and the empty second box as 9999999, the same default the bounds table
    // shows; with every status chosen the filter is empty.
    EXPECT_EQ(model->rangeText(), "N_ALBARAN>=7 .AND. N_ALBARAN<=9999999");
    EXPECT_EQ(model->filterText(), "");
}

TEST_F(ListingModelTest, SaleRowsShowTheBaseTheStatusAndTheSums) {
    auto model = listing(Kind::Sales);
    // No mode or bounds are set, so the number-mode presets 0 to 999999 apply and all six sample
    // tickets are listed.
    auto report = model->preparePreview();
    ASSERT_TRUE(report);
    // bandTexts gives the printed cell texts of each detail band, one list per sale, in listing
    // order.
    const auto rows = bandTexts(*report, reports::BandKind::Detail);
    ASSERT_EQ(rows.size(), 6u);
    // Number, date, table, base, four taxes (zero prints as 0,00), total, payment, operator,
    // status, loan, advance.
    EXPECT_EQ(rows[3], QStringList({"4", "14/03/2026", "6", "10,00", "0,00", "2,10", "0,00", "0,00", "12,10", "1", "2",
                                    "CF", "0,00", "0,00"}));
    // Row 2 is ticket 3, the one the bounds table lists as open: it prints P in the status column
    // (index 11) and 5,00 as loan (index 12), while the complete ticket 4 in row 3 prints CF
    // there.
    EXPECT_EQ(rows[2].value(11), "P");
    EXPECT_EQ(rows[2].value(12), "5,00");
    // The summary band appears once for the whole listing.
    const auto sums = bandTexts(*report, reports::BandKind::Summary);
    ASSERT_EQ(sums.size(), 1u);
    // Base 10+20+5+10+30+7 = 82; taxes 7.20 and 2.10; total 91.30.
    EXPECT_EQ(sums[0], QStringList({"Totales :", "82,00", "7,20", "2,10", "0,00", "0,00", "91,30"}));
}

TEST_F(ListingModelTest, TaxColumnsAreTitledWithTheYearsRatesAndTheRegime) {
    for (const auto& [regime, first] : {std::pair{"P", "Iva 10%"}, {"I", "IGIC 10%"}, {"C", "IPSI 10%"}}) {
        Tprn_r_Cdto report;
        // The four rates fill lb_iva1 to lb_iva4 in order, so the 0 in last place prints as 0%.
        SetTaxTitles(report, regime, {10, 21, 4, 0});
        EXPECT_EQ(report.element("lb_iva1").text, first);
        // The expected fourth label is built from the first by replacing 10% with 0%, e.g. IGIC
        // 10% becomes IGIC 0%.
        EXPECT_EQ(report.element("lb_iva4").text, QString(first).replace("10%", "0%"));
    }
    auto model = listing(Kind::Sales);
    auto report = model->preparePreview();
    // Through the model the labels come from the fixture's settings and rates, so the second one
    // prints Iva 21%.
    EXPECT_EQ(report->element("lb_iva2").text, "Iva 21%");
    // title() is the document title, which the PDF tests read back through pdfinfo; the heading
    // printed on the page is the lb_titulo element and differs from it.
    EXPECT_EQ(report->title(), "Relación de Tickets de ventas");
    EXPECT_EQ(report->element("lb_titulo").text, "Relación de Facturas Simplificadas");
}

TEST_F(ListingModelTest, InvoicesByNumberAndByDate) {
    struct Case {
        const char* name;
        ListingBy mode;
        const char* from;
        const char* to;
        QStringList expected;
    };
    // Invoice numbers are year/sequence and a number bound selects by the part after the year, so
    // 2 to 3 gives 2026/2 and 2026/3; by date the March days 10, 12, 14 and 16 order them 2026/2,
    // 2026/4, 2026/1, 2026/3, 11 to 14 March keeps 2026/4 and 2026/1, and the working date
    // 14/03/2026 keeps 2026/1 alone.
    const Case cases[] = {
        {"all by number", ListingBy::Number, "", "", {"2026/1", "2026/2", "2026/3", "2026/4"}},
        {"numbers 2 to 3", ListingBy::Number, "2", "3", {"2026/2", "2026/3"}},
        {"March by date, in date order", ListingBy::Date, "01/03/2026", "31/03/2026",
         {"2026/2", "2026/4", "2026/1", "2026/3"}},
        {"part of March", ListingBy::Date, "11/03/2026", "14/03/2026", {"2026/4", "2026/1"}},
        {"both dates empty: the working date", ListingBy::Date, "", "", {"2026/1"}},
        {"a day without invoices", ListingBy::Date, "11/03/2026", "11/03/2026", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = listing(Kind::Invoices);
        model->chooseMode(c.mode);
        model->from = QString::fromUtf8(c.from);
        model->to = QString::fromUtf8(c.to);
        // The rows are already in the report when preparePreview returns, so the table can be put
        // back before the report is read below.
        auto report = model->preparePreview();
        ASSERT_TRUE(report);
        EXPECT_EQ(listed(*report), c.expected);
        // The table is left as the dialog found it: on its number order, unranged.
        EXPECT_EQ(dm->TB_FAC_CDTO.ActiveTag(), "DATOS_1");
        EXPECT_FALSE(dm->TB_FAC_CDTO.Filtered() || dm->TB_FAC_CDTO.IsWhileOn());
    }
}

TEST_F(ListingModelTest, AnAnnulledInvoiceIsListedButNotSummed) {
    auto model = listing(Kind::Invoices);
    auto report = model->preparePreview();
    ASSERT_TRUE(report);
    const auto rows = bandTexts(*report, reports::BandKind::Detail);
    // Four rows: the annulled invoice is listed with the others.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], QStringList({"2026/1", "HOTEL RIO", "14/03/2026", "10,00", "0,00", "2,10", "0,00", "0,00", "12,10"}));
    // The annulled invoice prints only its number, customer, date and ANULADA, with no amount
    // cells.
    EXPECT_EQ(rows[2], QStringList({"2026/3", "BAR LA ESQUINA SL", "16/03/2026", "ANULADA"}));
    const auto sums = bandTexts(*report, reports::BandKind::Summary);
    ASSERT_EQ(sums.size(), 1u);
    // Worked: without 2026/3 the sums are 2026/1's 10,00 base, 2,10 tax and 12,10 total plus 40,00
    // base, 4,00 tax and 44,00 total from 2026/2 and 2026/4 together.
    EXPECT_EQ(sums[0], QStringList({"Totales :", "50,00", "4,00", "2,10", "0,00", "0,00", "56,10"}));
    EXPECT_EQ(report->title(), "Relación de Facturas de Crédito");
    EXPECT_EQ(report->element("lb_titulo").text, "Relación de Facturas Emitidas");
}

TEST_F(ListingModelTest, TheListingGoesToTheInvoicePrinterWhenOneIsNamed) {
    // A copy of the fixture settings with an invoice printer named; the model is built directly
    // rather than through listing() so this copy is the one it reads.
    auto s = settings();
    s.invoicePrinter = QStringLiteral("Oficina");
    for (Kind kind : {Kind::Sales, Kind::Invoices}) {
        ListingDialogModel model(kind, *dm, s, boxes);
        // open() must succeed before a preview can be prepared.
        ASSERT_TRUE(model.open());
        model.chooseMode(ListingBy::Number);
        // Both kinds pass the named printer into the report; with none named it stays empty, as
        // the pending listing test shows.
        EXPECT_EQ(model.preparePreview()->printerName, "Oficina");
    }
}

TEST_F(ListingModelTest, ClosingPutsTheTablesAway) {
    {
        // The model lives only in this block, so its destructor is what closes the tables it
        // opened.
        auto model = listing(Kind::Sales);
        ASSERT_TRUE(model->preparePreview());
        EXPECT_TRUE(dm->TB_CDTO_CAB.Active() && dm->TB_CLIENTES.Active() && dm->TB_FPAGOS.Active());
    }
    // Outside the block all three tables are closed again.
    EXPECT_FALSE(dm->TB_CDTO_CAB.Active() || dm->TB_CLIENTES.Active() || dm->TB_FPAGOS.Active());
    // A table some caller holds open stays open, and unranged.
    OpenForTest keep(dm->TB_FAC_CDTO);
    {
        // The invoices model finds the invoice table already open through keep.
        auto model = listing(Kind::Invoices);
        ASSERT_TRUE(model->preparePreview());
    }
    EXPECT_TRUE(dm->TB_FAC_CDTO.Active());
}

TEST_F(ListingModelTest, TablesThatCannotBeOpenedAreSaid) {
    // A second handle opens the sales file exclusively, so the model's own open of it must fail.
    store::TTzDbf holder("holder");
    holder.DbfFileName = (state.yearFolder() / "datos_dc.dbf").string();
    holder.SetExclusive(true);
    holder.Open();
    ListingDialogModel model(Kind::Sales, *dm, settings(), boxes);
    // open() reports the failure with one message naming the file.
    EXPECT_FALSE(model.open());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().title, "Operación Incompleta.");
    EXPECT_EQ(boxes.last().text, "Se ha producido un Error: No se puede abrir el Fichero de Facturas de Contado");
    // Neither the payment table nor the customer table is left active after the failed open.
    EXPECT_FALSE(dm->TB_FPAGOS.Active() || dm->TB_CLIENTES.Active());

    // The pending window needs the same held file; boxes is not cleared, so its own message makes
    // two.
    PendingInvoiceModel pending(*dm, settings(), boxes);
    EXPECT_FALSE(pending.open());
    EXPECT_EQ(boxes.shown().size(), 2u);
}

TEST_F(ListingModelTest, PendingWindowBrowsesTheSalesNotInvoiced) {
    PendingInvoiceModel pending(*dm, settings(), boxes);
    ASSERT_TRUE(pending.open());
    // headers() is the sales header table the window moves over; each step below is read from its
    // current record.
    store::TTzDbf& h = pending.headers();
    EXPECT_EQ(h.FieldByName("N_ALBARAN").AsInteger(), 1);
    // Worked walk: last lands on 6, two priors give 5 and then 3, next from 3 gives 5, and first
    // gives 1 again.
    pending.last();
    EXPECT_EQ(h.FieldByName("N_ALBARAN").AsInteger(), 6);
    pending.prior();
    pending.prior();
    EXPECT_EQ(h.FieldByName("N_ALBARAN").AsInteger(), 3);   // 4 is invoiced
    pending.next();
    EXPECT_EQ(h.FieldByName("N_ALBARAN").AsInteger(), 5);
    pending.first();
    EXPECT_EQ(h.FieldByName("N_ALBARAN").AsInteger(), 1);
}

TEST_F(ListingModelTest, PendingListingPrintsTheWindowsRowsInTheChosenOrder) {
    {
        // Ticket 6 moved before ticket 5 in date, so the two orders differ.
        OpenForTest open(dm->TB_CDTO_CAB);
        // FindExact on the ticket number finds ticket 6 so that its date can be changed.
        ASSERT_TRUE(dm->TB_CDTO_CAB.FindExact("6"));
        dm->TB_CDTO_CAB.Edit();
        dm->TB_CDTO_CAB.FieldByName("FECHA").SetAsDate(store::Date::fromYmd(2026, 3, 19));
        // The edit must be posted before the window opens the table.
        ASSERT_TRUE(dm->TB_CDTO_CAB.Post());
    }
    PendingInvoiceModel pending(*dm, settings(), boxes);
    ASSERT_TRUE(pending.open());
    // The cursor is moved off the first record so the test can check that printing leaves it where
    // it was.
    pending.next();
    pending.next();   // on ticket 3
    // Printing by number lists every pending ticket, not just the current one; ticket 4 stays out
    // because it is invoiced.
    auto byNumber = pending.printReport(ListingBy::Number);
    EXPECT_EQ(listed(*byNumber), QStringList({"1", "2", "3", "5", "6"}));
    EXPECT_EQ(byNumber->element("lb_titulo").text, "Relación de Albaranes de Credito Ptes. Facturar");
    // The default settings name no invoice printer, so the report carries no printer name.
    EXPECT_TRUE(byNumber->printerName.isEmpty());
    // restorePrintOrder is called after each report, before the next one is printed or browsing
    // resumes.
    pending.restorePrintOrder();
    auto byDate = pending.printReport(ListingBy::Date);
    // In date order 6 now precedes 5 because of the date moved above.
    EXPECT_EQ(listed(*byDate), QStringList({"1", "2", "3", "6", "5"}));
    pending.restorePrintOrder();
    // After the last restore the headers are back on number order, DATOS_1, and on ticket 3 where
    // the cursor stood before printing.
    EXPECT_EQ(pending.headers().ActiveTag(), "DATOS_1");
    EXPECT_EQ(pending.headers().FieldByName("N_ALBARAN").AsInteger(), 3);
    // close leaves both the sales header table and the invoice table closed.
    pending.close();
    EXPECT_FALSE(dm->TB_CDTO_CAB.Active() || dm->TB_FAC_CDTO.Active());
}

}  // namespace
