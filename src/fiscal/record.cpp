/*
 * Turns a FiscalRecord into the text its hash is taken from, the hash itself, a validation message
 * and the record's XML. The Xml helper writes sum1: elements with trimmed, escaped values.
 * writeHead opens either kind of record and writeTail ends both with the chaining, the system and
 * the generation time. HashInput and the XML trim their values the same way, so the hashed fields
 * match what is sent. CheckRecord returns an empty string when the record is valid, otherwise the
 * first problem found, in Spanish.
 */
#include "fiscal/record.h"

#include <QCryptographicHash>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace korban::fiscal {

// message.cpp uses these namespace strings to write the submission and the envelope.
const char* const kNamespaceLR =
    "https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/tike/cont/ws/"
    "SuministroLR.xsd";
const char* const kNamespaceInfo =
    "https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/tike/cont/ws/"
    "SuministroInformacion.xsd";
const char* const kNamespaceSoap = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kNamespaceAnswer =
    "https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/tike/cont/ws/"
    "RespuestaSuministro.xsd";

// A value outside the enum falls back to "F2".
std::string_view InvoiceTypeCode(InvoiceType type) {
    switch (type) {
        case InvoiceType::F1: return "F1";
        case InvoiceType::F2: return "F2";
        case InvoiceType::F3: return "F3";
        case InvoiceType::R1: return "R1";
        case InvoiceType::R5: return "R5";
    }
    return "F2";
}

// Always two decimals, so the totals in the hash and in the XML have one form.
std::string FormatAmount(Money amount) { return amount.text(2); }

// The format is day-month-year with dashes. Day 5 of month 3 gives "05-03-" followed by the
// four-digit year; a blank date gives an empty string.
std::string FormatDate(store::Date date) {
    if (date.isBlank()) return {};
    char out[16];
    std::snprintf(out, sizeof out, "%02d-%02d-%04d", date.day(), date.month(), date.year());
    return out;
}

// Only the length of 10 and the two dashes are checked; the digits go through atoi, which yields 0
// for non-digits. Any other shape returns a blank Date.
store::Date ParseFormattedDate(std::string_view text) {
    if (text.size() != 10 || text[2] != '-' || text[5] != '-') return {};
    const std::string s(text);
    return store::Date::fromYmd(std::atoi(s.substr(6, 4).c_str()), std::atoi(s.substr(3, 2).c_str()),
                                std::atoi(s.substr(0, 2).c_str()));
}

// The offset in seconds becomes a sign and hours:minutes. For example, 3600 gives "+01:00", -9000
// gives "-02:30" (150 minutes) and 0 gives "+00:00".
std::string FormatGenerationTime(int year, int month, int day, int hour, int minute, int second, int offsetSeconds) {
    const char sign = offsetSeconds < 0 ? '-' : '+';
    const int offset = std::abs(offsetSeconds) / 60;
    char out[40];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year, month, day, hour, minute, second,
                  sign, offset / 60, offset % 60);
    return out;
}

// The result is 64 uppercase hexadecimal characters.
std::string Sha256Hex(std::string_view text) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha256);
    return digest.toHex().toUpper().toStdString();
}

namespace {

// Only spaces are stripped, not tabs or line ends. An all-space value becomes empty.
std::string trimmed(std::string_view v) {
    const auto b = v.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = v.find_last_not_of(' ');
    return std::string(v.substr(b, e - b + 1));
}

// Pairs are joined by '&' with none before the first, so the result reads "name=value&name=value".
void pair(std::string& out, std::string_view name, std::string_view value) {
    if (!out.empty()) out += '&';
    out += name;
    out += '=';
    out += trimmed(value);
}

// All five XML entities are escaped here, unlike the text-only escaping in message.cpp.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// Writes <sum1:name>value</sum1:name>.
class Xml {
public:
    void open(std::string_view name) { out_ += "<sum1:"; out_ += name; out_ += '>'; }
    void close(std::string_view name) { out_ += "</sum1:"; out_ += name; out_ += '>'; }
    void leaf(std::string_view name, std::string_view value) {
        open(name);
        // A value that is empty after trimming still writes an empty element.
        out_ += escaped(trimmed(value));
        close(name);
    }
    // An empty or all-space value writes no element at all.
    void optional(std::string_view name, std::string_view value) {
        if (!trimmed(value).empty()) leaf(name, value);
    }
    void invoiceId(std::string_view element, const InvoiceId& id) {
        open(element);
        leaf("IDEmisorFactura", id.nif);
        leaf("NumSerieFactura", id.numSerie);
        leaf("FechaExpedicionFactura", id.issueDate);
        close(element);
    }
    // Returns a reference, so altaXml and anulacionXml can move the built text out.
    std::string& text() { return out_; }

private:
    std::string out_;
};

// An unknown kind falls back to "01", the IVA code.
std::string_view taxCode(TaxKind kind) {
    switch (kind) {
        case TaxKind::IVA: return "01";
        case TaxKind::IPSI: return "02";
        case TaxKind::IGIC: return "03";
    }
    return "01";
}

// Writes one DetalleDesglose per tax line, all with the record's single tax kind.
void writeBreakdown(Xml& x, const FiscalRecord& r) {
    x.open("Desglose");
    for (const TaxLine& t : r.taxes) {
        x.open("DetalleDesglose");
        x.leaf("Impuesto", taxCode(r.taxKind));
        // The regime key is required for IVA and IGIC; IPSI has none of its own.
        if (r.taxKind != TaxKind::IPSI) x.leaf("ClaveRegimen", "01");
        // Only IVA at 0 % is reported as N1. IGIC or IPSI at 0 % still go out as S1 with a rate of
        // 0 and their tax.
        if (t.rate == 0 && r.taxKind == TaxKind::IVA) {
            // An IVA class at 0 % holds what the bar sells outside the tax (no IVA rate of 0 is
            // in force for a bar): reported as not subject, without rate or tax.
            x.leaf("CalificacionOperacion", "N1");
            x.leaf("BaseImponibleOimporteNoSujeto", FormatAmount(t.base));
        } else {
            x.leaf("CalificacionOperacion", "S1");
            x.leaf("TipoImpositivo", std::to_string(t.rate));
            x.leaf("BaseImponibleOimporteNoSujeto", FormatAmount(t.base));
            x.leaf("CuotaRepercutida", FormatAmount(t.tax));
        }
        x.close("DetalleDesglose");
    }
    x.close("Desglose");
}

// The first record gets PrimerRegistro; every other record names the previous record and its hash.
void writeChain(Xml& x, const FiscalRecord& r) {
    x.open("Encadenamiento");
    if (r.first()) {
        x.leaf("PrimerRegistro", "S");
    } else {
        x.open("RegistroAnterior");
        x.leaf("IDEmisorFactura", r.previous.nif);
        x.leaf("NumSerieFactura", r.previous.numSerie);
        x.leaf("FechaExpedicionFactura", r.previous.issueDate);
        // The hash is cut to 64 characters, the length of a SHA-256 in hexadecimal.
        x.leaf("Huella", r.previousHash.substr(0, 64));
        x.close("RegistroAnterior");
    }
    x.close("Encadenamiento");
}

void writeSystem(Xml& x, const SystemInfo& s) {
    x.open("SistemaInformatico");
    x.leaf("NombreRazon", s.producerName);
    x.leaf("NIF", s.producerNif);
    x.leaf("NombreSistemaInformatico", s.systemName);
    x.leaf("IdSistemaInformatico", s.systemId);
    x.leaf("Version", s.version);
    x.leaf("NumeroInstalacion", s.installation);
    // A product that only works sending its records; an installation (a data folder) holds
    // one taxpayer: a second company is a second installation with its own chain.
    x.leaf("TipoUsoPosibleSoloVerifactu", "S");
    x.leaf("TipoUsoPosibleMultiOT", "N");
    // Unlike the two fixed answers above, this indicator comes from the settings.
    x.leaf("IndicadorMultiplesOT", s.multipleTaxpayers ? "S" : "N");
    x.close("SistemaInformatico");
}

// Both record kinds end with the same elements in the same order.
void writeTail(Xml& x, const FiscalRecord& r) {
    writeChain(x, r);
    writeSystem(x, r.system);
    x.leaf("FechaHoraHusoGenRegistro", r.generatedAt);
}

// The record's element, its version and its identification; a cancellation names the fields
// of the identification "…Anulada".
void writeHead(Xml& x, const FiscalRecord& r, const char* element, const std::string& suffix) {
    x.open(element);
    x.leaf("IDVersion", "1.0");
    x.open("IDFactura");
    x.leaf("IDEmisorFactura" + suffix, r.nif);
    x.leaf("NumSerieFactura" + suffix, r.numSerie);
    x.leaf("FechaExpedicionFactura" + suffix, r.issueDate);
    x.close("IDFactura");
}

// Elements are written in one fixed order, and optional blocks are left out when empty instead of
// being written blank.
std::string altaXml(const FiscalRecord& r) {
    Xml x;
    writeHead(x, r, "RegistroAlta", "");
    x.leaf("NombreRazonEmisor", r.issuerName);
    x.optional("Subsanacion", r.subsanacion);
    x.optional("RechazoPrevio", r.rechazoPrevio);
    x.leaf("TipoFactura", InvoiceTypeCode(r.type));
    // TipoRectificativa is "I" for a correction by differences and "S" for a substitution.
    if (IsCorrection(r.type)) x.leaf("TipoRectificativa", r.correctionByDifferences ? "I" : "S");
    if (!r.corrected.empty()) {
        x.open("FacturasRectificadas");
        for (const InvoiceId& id : r.corrected) x.invoiceId("IDFacturaRectificada", id);
        x.close("FacturasRectificadas");
    }
    if (!r.replaced.empty()) {
        x.open("FacturasSustituidas");
        for (const InvoiceId& id : r.replaced) x.invoiceId("IDFacturaSustituida", id);
        x.close("FacturasSustituidas");
    }
    if (IsCorrection(r.type) && !r.correctionByDifferences) {
        // What a substitution replaces is left at zero: the new amounts are the breakdown.
        x.open("ImporteRectificacion");
        x.leaf("BaseRectificada", "0.00");
        x.leaf("CuotaRectificada", "0.00");
        x.close("ImporteRectificacion");
    }
    x.leaf("DescripcionOperacion", r.description);
    if (!r.recipients.empty()) {
        x.open("Destinatarios");
        for (const Recipient& p : r.recipients) {
            x.open("IDDestinatario");
            x.leaf("NombreRazon", p.name);
            x.leaf("NIF", p.nif);
            x.close("IDDestinatario");
        }
        x.close("Destinatarios");
    }
    writeBreakdown(x, r);
    x.leaf("CuotaTotal", r.cuotaTotal);
    x.leaf("ImporteTotal", r.importeTotal);
    writeTail(x, r);
    x.leaf("TipoHuella", "01");
    x.leaf("Huella", r.hash);
    x.close("RegistroAlta");
    return std::move(x.text());
}

// A cancellation carries no amounts, breakdown or recipients, only its identification, the
// optional flags and the tail.
std::string anulacionXml(const FiscalRecord& r) {
    Xml x;
    writeHead(x, r, "RegistroAnulacion", "Anulada");
    if (r.withoutPriorRecord) x.leaf("SinRegistroPrevio", "S");
    x.optional("RechazoPrevio", r.rechazoPrevio);
    writeTail(x, r);
    x.leaf("TipoHuella", "01");
    x.leaf("Huella", r.hash);
    x.close("RegistroAnulacion");
    return std::move(x.text());
}

// The length is counted in bytes, and only printable ASCII is allowed, so any non-ASCII character
// rejects the number.
bool validNumSerie(std::string_view s) {
    if (s.empty() || s.size() > 60) return false;
    for (unsigned char c : s)
        if (c < 32 || c > 126 || c == '"' || c == '\'' || c == '<' || c == '>' || c == '=') return false;
    return true;
}

// Only the shape is checked: nine digits or uppercase letters. No check letter is verified.
bool validNif(std::string_view s) {
    if (s.size() != 9) return false;
    for (unsigned char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

bool validSystemId(std::string_view s) {
    if (s.size() != 2) return false;
    for (unsigned char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Characters the schema counts, not bytes.
std::size_t characters(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// Changing the field order, the names or the trimming changes every hash. For the first record the
// previous hash is empty, so the pair reads "Huella=".
std::string HashInput(const FiscalRecord& r) {
    std::string out;
    if (r.kind == RecordKind::Alta) {
        pair(out, "IDEmisorFactura", r.nif);
        pair(out, "NumSerieFactura", r.numSerie);
        pair(out, "FechaExpedicionFactura", r.issueDate);
        pair(out, "TipoFactura", InvoiceTypeCode(r.type));
        pair(out, "CuotaTotal", r.cuotaTotal);
        pair(out, "ImporteTotal", r.importeTotal);
    } else {
        pair(out, "IDEmisorFacturaAnulada", r.nif);
        pair(out, "NumSerieFacturaAnulada", r.numSerie);
        pair(out, "FechaExpedicionFacturaAnulada", r.issueDate);
    }
    pair(out, "Huella", r.previousHash);
    pair(out, "FechaHoraHusoGenRegistro", r.generatedAt);
    return out;
}

std::string ComputeHash(const FiscalRecord& record) { return Sha256Hex(HashInput(record)); }

// Checks run in a fixed order and the first failure is returned, so a record with several faults
// reports only one per call.
std::string CheckRecord(const FiscalRecord& r) {
    if (!validNif(r.nif)) return "El NIF del emisor debe tener 9 letras o cifras (\"" + r.nif + "\").";
    if (r.kind == RecordKind::Alta && (r.issuerName.empty() || characters(r.issuerName) > 120))
        return "Falta el nombre o razón social del emisor (como máximo 120 caracteres).";
    if (!validNumSerie(r.numSerie))
        return "El número de serie \"" + r.numSerie +
               "\" no es válido: de 1 a 60 caracteres, sin comillas, '<', '>' ni '='.";
    const store::Date issued = ParseFormattedDate(r.issueDate);
    if (issued.isBlank()) return "La fecha de expedición \"" + r.issueDate + "\" no es válida.";
    // Dates before the 28-10-2024 floor are refused even when well formed.
    if (issued < store::Date::fromYmd(2024, 10, 28))
        return "La fecha de expedición " + r.issueDate + " es anterior al 28-10-2024.";
    if (r.system.producerName.empty() || !validNif(r.system.producerNif))
        return "Faltan el nombre o el NIF del productor del sistema.";
    if (r.system.systemName.empty() || characters(r.system.systemName) > 30)
        return "El nombre del sistema informático debe tener de 1 a 30 caracteres.";
    if (!validSystemId(r.system.systemId))
        return "El código del sistema informático debe tener 2 letras (A-Z, sin Ñ) o cifras.";
    if (r.system.version.empty() || characters(r.system.version) > 50)
        return "La versión del sistema debe tener de 1 a 50 caracteres.";
    if (r.system.installation.empty() || characters(r.system.installation) > 100)
        return "Falta el número de instalación.";
    // The name, breakdown, description and recipient rules apply only to an alta.
    if (r.kind == RecordKind::Alta) {
        if (r.taxes.empty() || r.taxes.size() > 12) return "El desglose debe tener de 1 a 12 tipos impositivos.";
        if (characters(r.description) == 0 || characters(r.description) > 500)
            return "Falta la descripción de la operación (como máximo 500 caracteres).";
        // F1, F3 and R1 must name a recipient; F2 and R5 must have none.
        const bool needsRecipients =
            r.type == InvoiceType::F1 || r.type == InvoiceType::F3 || r.type == InvoiceType::R1;
        if (needsRecipients && r.recipients.empty()) return "Una factura completa necesita el destinatario.";
        if (!needsRecipients && !r.recipients.empty()) return "Un ticket no lleva destinatario.";
        for (const Recipient& p : r.recipients)
            if (!validNif(p.nif) || p.name.empty()) return "El destinatario necesita nombre y NIF de 9 caracteres.";
    }
    return {};
}

// Any kind other than Alta is written as a cancellation.
std::string RecordXml(const FiscalRecord& record) {
    return record.kind == RecordKind::Alta ? altaXml(record) : anulacionXml(record);
}

}  // namespace korban::fiscal
