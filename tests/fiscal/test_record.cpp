// The record's hash, amounts and QR address against the tax agency's published examples, and
// the checks a record passes before it is generated.
#include "fiscal/qr_url.h"
#include "fiscal/record.h"

#include <gtest/gtest.h>

using namespace korban::fiscal;
using korban::data::Money;

namespace {

// Fills only the fields that make up the hash input, so each published vector fits in one call.
FiscalRecord alta(const char* nif, const char* serie, const char* date, InvoiceType type, const char* cuota,
                  const char* importe, const char* previous, const char* at) {
    FiscalRecord r;
    r.nif = nif;
    r.numSerie = serie;
    r.issueDate = date;
    r.type = type;
    r.cuotaTotal = cuota;
    r.importeTotal = importe;
    r.previousHash = previous;
    r.generatedAt = at;
    return r;
}

// An anulación hashes issuer, number, date, previous hash and generation time, so no type or
// amounts are set.
FiscalRecord anulacion(const char* nif, const char* serie, const char* date, const char* previous, const char* at) {
    FiscalRecord r;
    r.kind = RecordKind::Anulacion;
    r.nif = nif;
    r.numSerie = serie;
    r.issueDate = date;
    r.previousHash = previous;
    r.generatedAt = at;
    return r;
}

}  // namespace

// Each chained case takes as its previous hash the expected hash of the case before it, as the
// chain would; V6 repeats V3 with another issuer and so gets another hash.
TEST(Huella, PublishedVectors) {
    const struct {
        const char* name;
        FiscalRecord record;
        const char* hash;
    } cases[] = {
        {"V1 first alta",
         alta("89890001K", "12345678/G33", "01-01-2024", InvoiceType::F1, "12.35", "123.45", "",
              "2024-01-01T19:20:30+01:00"),
         "3C464DAF61ACB827C65FDA19F352A4E3BDC2C640E9E9FC4CC058073F38F12F60"},
        {"V2 chained alta",
         alta("89890001K", "12345679/G34", "01-01-2024", InvoiceType::F1, "12.35", "123.45",
              "3C464DAF61ACB827C65FDA19F352A4E3BDC2C640E9E9FC4CC058073F38F12F60", "2024-01-01T19:20:35+01:00"),
         "F7B94CFD8924EDFF273501B01EE5153E4CE8F259766F88CF6ACB8935802A2B97"},
        {"V3 chained anulación",
         anulacion("89890001K", "12345679/G34", "01-01-2024",
                   "F7B94CFD8924EDFF273501B01EE5153E4CE8F259766F88CF6ACB8935802A2B97", "2024-01-01T19:20:40+01:00"),
         "177547C0D57AC74748561D054A9CEC14B4C4EA23D1BEFD6F2E69E3A388F90C68"},
        {"V5 F2, two decimals",
         alta("A00000000", "PRUEBA-0002", "02-06-2025", InvoiceType::F2, "21.00", "121.00",
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "2025-06-02T20:30:40+02:00"),
         "4566062C5A5D7DA4E0E876C0994071CD807962629F8D3C1F33B91EDAA65B2BA1"},
        {"V6 anulación",
         anulacion("A00000000", "12345679/G34", "01-01-2024",
                   "F7B94CFD8924EDFF273501B01EE5153E4CE8F259766F88CF6ACB8935802A2B97", "2024-01-01T19:20:40+01:00"),
         "5DCAFD630E24AA03BCE2D3E6F595BAE802555F4604AF830F0340F3338B4935F6"},
    };
    // The result must match the uppercase hexadecimal text exactly, letter case included.
    for (const auto& c : cases) EXPECT_EQ(ComputeHash(c.record), c.hash) << c.name;
}

// The R3 record of the signature document hashes its amounts with one decimal: the hash is
// over the literal text, so "41.40" is another record.
TEST(Huella, HashesTheAmountTextAsWritten) {
    // The amounts are given with one decimal and go into the hash text unchanged.
    FiscalRecord r = alta("89890001K", "12345678-G66", "03-02-2025", InvoiceType::F2, "41.4", "241.4",
                          "C9AF4AF1EF5EBBA700350DE3EEF12C2D355C56AC56F13DB2A25E0031BD2B7ED5",
                          "2025-02-03T14:30:00+01:00");
    // R3 is outside the kinds a bar issues; the input string names it literally.
    std::string input = HashInput(r);
    // TipoFactura=F2 is 14 characters; swapping the type in the built input gives an R3 record
    // without any way to issue one.
    input.replace(input.find("TipoFactura=F2"), 14, "TipoFactura=R3");
    EXPECT_EQ(Sha256Hex(input), "FF954378B64ED331A9B2366AD317D86E9DEC1716B12DD0ACCB172A6DC4C105AA");
    // Padding both amounts to two decimals changes the hashed text and so the hash.
    const std::string twoDecimals = [&] {
        std::string s = input;
        // The trailing ampersand anchors each match to a whole value; CuotaTotal comes before
        // ImporteTotal in the input, so the first 41.4& found is the quota, not the tail of 241.4.
        s.replace(s.find("41.4&"), 5, "41.40&");
        s.replace(s.find("241.4&"), 6, "241.40&");
        return s;
    }();
    EXPECT_EQ(Sha256Hex(twoDecimals), "7F422CFC6C1F396693406A5C4AE281E83A8A907678250A0A7E150CD54291F7EB");
}

TEST(Huella, ValuesAreTrimmedAndEmptyFieldsKeepTheirName) {
    // Only the ends of a value are trimmed: the spaces inside the series number stay, and the
    // empty previous hash still writes Huella= with nothing after it.
    FiscalRecord r = alta("89890001K", " 12345678 / G33 ", "01-01-2024", InvoiceType::F2, "1.00", "11.00", "",
                          "2024-01-01T19:20:30+01:00");
    EXPECT_EQ(HashInput(r),
              "IDEmisorFactura=89890001K&NumSerieFactura=12345678 / G33&FechaExpedicionFactura=01-01-2024"
              "&TipoFactura=F2&CuotaTotal=1.00&ImporteTotal=11.00&Huella=&FechaHoraHusoGenRegistro="
              "2024-01-01T19:20:30+01:00");
}

TEST(Formats, AmountsDatesAndTimes) {
    // Whole amounts gain two decimals, one-decimal amounts are padded, and an empty Money prints
    // as 0.00.
    EXPECT_EQ(FormatAmount(Money::parse("1230")), "1230.00");
    EXPECT_EQ(FormatAmount(Money::parse("41.4")), "41.40");
    // Half a cent is rounded away from zero: -3.005 becomes -3.01.
    EXPECT_EQ(FormatAmount(Money::parse("-3.005")), "-3.01");
    EXPECT_EQ(FormatAmount(Money()), "0.00");
    EXPECT_EQ(FormatDate(korban::store::Date::fromYmd(2014, 7, 2)), "02-07-2014");
    // Dates are day-month-year with two-digit day and month; an unpadded date parses to a blank
    // date rather than a guess.
    EXPECT_EQ(ParseFormattedDate("02-07-2014"), korban::store::Date::fromYmd(2014, 7, 2));
    EXPECT_TRUE(ParseFormattedDate("2-7-2014").isBlank());
    // The last argument is the UTC offset in seconds: 3600 gives +01:00, 0 gives +00:00, and
    // -12600, three and a half hours west, gives -03:30.
    EXPECT_EQ(FormatGenerationTime(2024, 1, 1, 19, 20, 30, 3600), "2024-01-01T19:20:30+01:00");
    EXPECT_EQ(FormatGenerationTime(2026, 7, 9, 8, 5, 0, 0), "2026-07-09T08:05:00+00:00");
    EXPECT_EQ(FormatGenerationTime(2026, 7, 9, 8, 5, 0, -12600), "2026-07-09T08:05:00-03:30");
}

TEST(QrAddress, PublishedVectors) {
    // Only the host differs between test and production, and the amount goes through as given, one
    // decimal included.
    EXPECT_EQ(QrUrl(Environment::Test, "89890001K", "12345678-G33", "01-09-2024", "241.4"),
              "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=89890001K&numserie=12345678-G33&fecha=01-09-2024"
              "&importe=241.4");
    EXPECT_EQ(QrUrl(Environment::Production, "89890001K", "12345678-G33", "01-09-2024", "241.4"),
              "https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR?nif=89890001K&numserie=12345678-G33"
              "&fecha=01-09-2024&importe=241.4");
    // An ampersand inside the number is percent-encoded so it can't split the query.
    EXPECT_EQ(QrUrl(Environment::Test, "89890001K", "12345678&G33", "01-01-2024", "241.4"),
              "https://prewww2.aeat.es/wlpl/TIKE-CONT/ValidarQR?nif=89890001K&numserie=12345678%26G33&fecha=01-01-2024"
              "&importe=241.4");
    // Form encoding: a slash becomes %2F, a space a plus sign, an ampersand %26, and Ñ its two
    // UTF-8 bytes.
    EXPECT_EQ(FormEncode("SERIE/2023"), "SERIE%2F2023");
    EXPECT_EQ(FormEncode("A12 345&67"), "A12+345%2667");
    EXPECT_EQ(FormEncode("Ñ"), "%C3%91");
}

namespace {

// Passes CheckRecord: an F2 with no recipient, one 10 % line of 10 base and 1 quota agreeing with
// CuotaTotal 1.00 and ImporteTotal 11.00, plus an issuer name, a description and a producer.
FiscalRecord sound() {
    FiscalRecord r = alta("B12345678", "T2026-000001", "14-03-2026", InvoiceType::F2, "1.00", "11.00", "",
                          "2026-03-14T12:00:00+01:00");
    r.issuerName = "BAR PEPE S.L.";
    r.description = "Venta de consumiciones";
    r.taxes = {{10, Money::parse("10"), Money::parse("1")}};
    r.system = {"PRODUCTOR S.L.", "A00000000", "KORBAN TPV", "KB", "0.1.0.0", "KB-1", false};
    return r;
}

}  // namespace

// Each case breaks one field of the sound record, and the check's message must contain the given
// words.
TEST(CheckRecord, RefusesWhatTheAgencyWouldReject) {
    EXPECT_EQ(CheckRecord(sound()), "");
    const struct {
        const char* what;
        void (*change)(FiscalRecord&);
        const char* words;
    } cases[] = {
        {"short NIF", [](FiscalRecord& r) { r.nif = "B1234567"; }, "NIF del emisor"},
        {"quote in number", [](FiscalRecord& r) { r.numSerie = "T\"1"; }, "número de serie"},
        {"61 characters", [](FiscalRecord& r) { r.numSerie = std::string(61, 'A'); }, "número de serie"},
        {"non-ASCII number", [](FiscalRecord& r) { r.numSerie = "AÑO-1"; }, "número de serie"},
        {"before 28-10-2024", [](FiscalRecord& r) { r.issueDate = "27-10-2024"; }, "anterior al 28-10-2024"},
        {"bad date", [](FiscalRecord& r) { r.issueDate = "31-02-2026"; }, "no es válida"},
        {"no issuer name", [](FiscalRecord& r) { r.issuerName.clear(); }, "nombre o razón social"},
        {"system code Ñ", [](FiscalRecord& r) { r.system.systemId = "Ñ"; }, "código del sistema"},
        {"no producer", [](FiscalRecord& r) { r.system.producerNif.clear(); }, "productor"},
        {"no breakdown", [](FiscalRecord& r) { r.taxes.clear(); }, "desglose"},
        {"F2 with recipient", [](FiscalRecord& r) { r.recipients = {{"X", "B12345678"}}; }, "no lleva destinatario"},
        {"F1 without recipient", [](FiscalRecord& r) { r.type = InvoiceType::F1; }, "destinatario"},
    };
    for (const auto& c : cases) {
        // A fresh record for each case keeps one change from hiding another case's message.
        FiscalRecord r = sound();
        c.change(r);
        // CheckRecord runs a second time only to print its message when the words are missing.
        EXPECT_NE(CheckRecord(r).find(c.words), std::string::npos) << c.what << ": " << CheckRecord(r);
    }
}

TEST(RecordXml, EscapesMarkupButHashesTheValue) {
    FiscalRecord r = sound();
    r.issuerName = "BAR & GRILL <PEPE>";
    // The hash is taken from the raw name and stored before RecordXml, which writes r.hash into
    // the Huella element while escaping the name.
    r.hash = ComputeHash(r);
    const std::string xml = RecordXml(r);
    EXPECT_NE(xml.find("<sum1:NombreRazonEmisor>BAR &amp; GRILL &lt;PEPE&gt;</sum1:NombreRazonEmisor>"),
              std::string::npos);
    // The empty previous hash makes this the first record of its chain.
    EXPECT_NE(xml.find("<sum1:PrimerRegistro>S</sum1:PrimerRegistro>"), std::string::npos);
    EXPECT_NE(xml.find("<sum1:CuotaTotal>1.00</sum1:CuotaTotal><sum1:ImporteTotal>11.00</sum1:ImporteTotal>"),
              std::string::npos);
    EXPECT_NE(xml.find("<sum1:Huella>" + r.hash + "</sum1:Huella>"), std::string::npos);
}
