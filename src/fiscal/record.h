// One fiscal record of the chain (an issued invoice or ticket, or the cancellation of one) as
// plain data, its hash, and its XML as the tax agency's schema orders it. Every text that is
// hashed is the very text written into the XML: amounts, dates and times are formatted once,
// here, and stored formatted, so the record that is sent is the record that was chained.
#pragma once

#include "data/money.h"
#include "store/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace korban::fiscal {

using data::Money;

enum class RecordKind { Alta, Anulacion };

// The invoice kinds a bar issues: F2 ticket (simplified invoice), F1 full invoice, F3 full
// invoice replacing tickets, R1 correction of a full invoice, R5 correction of a ticket.
enum class InvoiceType { F1, F2, F3, R1, R5 };
inline bool IsCorrection(InvoiceType type) { return type == InvoiceType::R1 || type == InvoiceType::R5; }
std::string_view InvoiceTypeCode(InvoiceType type);

// The tax a ticket's rates belong to (the control record's regime).
enum class TaxKind { IVA, IGIC, IPSI };

// One rate of the tax breakdown: base and tax at that rate, as the ticket totals them.
struct TaxLine {
    int rate = 0;
    Money base;
    Money tax;
};

// The identification of another invoice (the one corrected or replaced).
struct InvoiceId {
    std::string nif;
    std::string numSerie;
    std::string issueDate;   // dd-mm-yyyy
};

// A recipient of a full invoice (F1, F3).
struct Recipient {
    std::string name;
    std::string nif;
};

// The software that generates the records, as every record names it.
struct SystemInfo {
    std::string producerName;
    std::string producerNif;
    std::string systemName;      // at most 30 characters
    std::string systemId;        // exactly 2 characters A-Z (no Ñ) or 0-9
    std::string version;
    std::string installation;    // the installation number, never repeated
    bool multipleTaxpayers = false;
};

// Everything a record holds. Text fields are stored exactly as sent.
struct FiscalRecord {
    RecordKind kind = RecordKind::Alta;
    InvoiceType type = InvoiceType::F2;
    std::string nif;              // IDEmisorFactura (the issuer)
    std::string issuerName;       // NombreRazonEmisor
    std::string numSerie;         // NumSerieFactura
    std::string issueDate;        // FechaExpedicionFactura, dd-mm-yyyy
    std::string description;      // DescripcionOperacion
    TaxKind taxKind = TaxKind::IVA;
    std::vector<TaxLine> taxes;   // Desglose
    std::string cuotaTotal;       // formatted once (FormatAmount)
    std::string importeTotal;
    bool correctionByDifferences = true;      // R5: "I" (differences) or "S" (substitution)
    std::vector<InvoiceId> corrected;         // R5: FacturasRectificadas
    std::vector<InvoiceId> replaced;          // F3: FacturasSustituidas
    std::vector<Recipient> recipients;        // F1, F3
    std::string subsanacion;      // "" or "S"
    std::string rechazoPrevio;    // "", "S" or "X" (altas); "", "S" (cancellations)
    bool withoutPriorRecord = false;          // cancellations: SinRegistroPrevio
    // The chain: the previous record's identification and hash; all empty for the first.
    InvoiceId previous;
    std::string previousHash;
    std::string generatedAt;      // FechaHoraHusoGenRegistro, 2024-01-01T19:20:30+01:00
    std::string hash;             // Huella
    SystemInfo system;

    bool first() const { return previousHash.empty(); }
};

// An amount as the schema writes it: always two decimals, "-" for negatives ("1230.00").
std::string FormatAmount(Money amount);
// "dd-mm-yyyy".
std::string FormatDate(store::Date date);
store::Date ParseFormattedDate(std::string_view text);
// "YYYY-MM-DDThh:mm:ss+hh:mm" from a local time and its offset from UTC in seconds.
std::string FormatGenerationTime(int year, int month, int day, int hour, int minute, int second,
                                 int offsetSeconds);

// SHA-256 of the UTF-8 text, 64 upper-case hexadecimal characters.
std::string Sha256Hex(std::string_view text);
// The text the hash is computed over (name=value&... in the fixed order of the record kind),
// values trimmed of outer spaces.
std::string HashInput(const FiscalRecord& record);
std::string ComputeHash(const FiscalRecord& record);

// Schema rules the program can check before a record is made: the message names the field in
// Spanish. Empty when the record may be generated.
std::string CheckRecord(const FiscalRecord& record);

// The record's own element (sum1:RegistroAlta or sum1:RegistroAnulacion) as XML text, without
// namespace declarations (the message that carries it declares sum1).
std::string RecordXml(const FiscalRecord& record);

extern const char* const kNamespaceLR;     // SuministroLR.xsd
extern const char* const kNamespaceInfo;   // SuministroInformacion.xsd
extern const char* const kNamespaceSoap;
extern const char* const kNamespaceAnswer; // RespuestaSuministro.xsd

}  // namespace korban::fiscal
