// Answers as the tax agency's service gives them (RespuestaSuministro.xsd), built from the
// records of a submission: each record accepted, accepted with errors or rejected as the test
// scripts it, a new waiting time, or a SOAP fault.
#pragma once

#include "fiscal/record.h"

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace korban::fiscal::testing {

// The identification of one submitted record, as recordsOf finds it. cancellation is true when the
// identification used the "Anulada" tags.
struct SubmittedRecord {
    std::string nif, numSerie, issueDate;
    bool cancellation = false;
};

// Takes each "<sum:RegistroFactura>" in turn and matches the pattern from there. The first
// issuer/number/date triple found is that record's, and the next search starts after it. The three
// elements must follow each other with no blanks between tags. The loop ends at the first record
// without a match.
inline std::vector<SubmittedRecord> recordsOf(const std::string& body) {
    std::vector<SubmittedRecord> out;
    // Group 1 captures the optional "Anulada" of the first tag; groups 2 to 4 capture issuer NIF,
    // number and issue date.
    static const QRegularExpression alta(
        "<sum1:IDEmisorFactura(Anulada)?>([^<]*)</sum1:IDEmisorFactura(?:Anulada)?><sum1:NumSerieFactura(?:Anulada)?>"
        "([^<]*)</sum1:NumSerieFactura(?:Anulada)?><sum1:FechaExpedicionFactura(?:Anulada)?>([^<]*)<");
    // Only the record's own identification: the first IDFactura inside each RegistroFactura.
    const QString text = QString::fromStdString(body);
    qsizetype from = 0;
    while ((from = text.indexOf(QStringLiteral("<sum:RegistroFactura>"), from)) >= 0) {
        const auto m = alta.match(text, from);
        if (!m.hasMatch()) break;
        out.push_back({m.captured(2).toStdString(), m.captured(3).toStdString(), m.captured(4).toStdString(),
                       !m.captured(1).isEmpty()});
        from = m.capturedEnd();
    }
    return out;
}

// The state of each line: "Correcto", "AceptadoConErrores", "Incorrecto" or "Duplicado".
using LineState = std::function<std::string(const SubmittedRecord&)>;

// Builds one answer line per submitted record from state. The overall EstadoEnvio is "Correcto" if
// no record went wrong, "Incorrecto" if all did, else "ParcialmenteCorrecto". For example, three
// records with one "AceptadoConErrores" give one wrong and a partial answer with a CSV.
inline std::string agencyAnswer(const std::string& requestBody, const LineState& state, int wait = 60,
                                const std::string& csv = "A-YSHLD2KV4QZ8R7") {
    const auto records = recordsOf(requestBody);
    int wrong = 0;
    std::string lines;
    for (const SubmittedRecord& r : records) {
        std::string s = state(r);
        // "Duplicado" is not a state of the answer. It goes out as "Incorrecto" with error 3000
        // and a RegistroDuplicado block.
        const bool duplicate = s == "Duplicado";
        if (duplicate) s = "Incorrecto";
        // Anything but "Correcto" counts as wrong, so "AceptadoConErrores" lowers the overall
        // state too.
        if (s != "Correcto") ++wrong;
        lines += "<tikR:RespuestaLinea><tikR:IDFactura><tik:IDEmisorFactura>" + r.nif +
                 "</tik:IDEmisorFactura><tik:NumSerieFactura>" + r.numSerie +
                 "</tik:NumSerieFactura><tik:FechaExpedicionFactura>" + r.issueDate +
                 "</tik:FechaExpedicionFactura></tikR:IDFactura><tikR:Operacion><tik:TipoOperacion>" +
                 (r.cancellation ? "Anulacion" : "Alta") + "</tik:TipoOperacion></tikR:Operacion><tikR:EstadoRegistro>" +
                 s + "</tikR:EstadoRegistro>";
        if (duplicate)
            lines += "<tikR:CodigoErrorRegistro>3000</tikR:CodigoErrorRegistro><tikR:DescripcionErrorRegistro>Registro "
                     "de facturacion duplicado.</tikR:DescripcionErrorRegistro><tikR:RegistroDuplicado>"
                     "<tik:IdPeticionRegistroDuplicado>202612140000001</tik:IdPeticionRegistroDuplicado>"
                     "<tik:EstadoRegistroDuplicado>Correcta</tik:EstadoRegistroDuplicado></tikR:RegistroDuplicado>";
        else if (s == "AceptadoConErrores")
            lines += "<tikR:CodigoErrorRegistro>2004</tikR:CodigoErrorRegistro><tikR:DescripcionErrorRegistro>El valor "
                     "del campo FechaHoraHusoGenRegistro debe ser la fecha actual</tikR:DescripcionErrorRegistro>";
        else if (s == "Incorrecto")
            lines += "<tikR:CodigoErrorRegistro>1100</tikR:CodigoErrorRegistro><tikR:DescripcionErrorRegistro>Valor o "
                     "tipo incorrecto del campo: TipoImpositivo</tikR:DescripcionErrorRegistro>";
        lines += "</tikR:RespuestaLinea>";
    }
    // With no records, wrong is 0 and so is the size, so both flags are true: the state reads
    // "Correcto" and no CSV is written.
    const bool all = wrong == 0, none = wrong == static_cast<int>(records.size());
    // The presenter and issuer NIF is the first record's, or a fixed one when nothing was found.
    const std::string nif = records.empty() ? "B12345678" : records.front().nif;
    std::string out =
        "<tikR:RespuestaRegFactuSistemaFacturacion xmlns:tikR=\"" + std::string(kNamespaceAnswer) + "\" xmlns:tik=\"" +
        kNamespaceInfo + "\">";
    // The CSV is present unless every record was wrong.
    if (!none) out += "<tikR:CSV>" + csv + "</tikR:CSV>";
    out += "<tikR:DatosPresentacion><tik:NIFPresentador>" + nif +
           "</tik:NIFPresentador><tik:TimestampPresentacion>2026-12-14T10:00:00+01:00</tik:TimestampPresentacion>"
           "</tikR:DatosPresentacion><tikR:Cabecera><tik:ObligadoEmision><tik:NombreRazon>BAR PEPE S.L.</tik:NombreRazon>"
           "<tik:NIF>" + nif + "</tik:NIF></tik:ObligadoEmision></tikR:Cabecera><tikR:TiempoEsperaEnvio>" +
           std::to_string(wait) + "</tikR:TiempoEsperaEnvio><tikR:EstadoEnvio>" +
           (all ? "Correcto" : none ? "Incorrecto" : "ParcialmenteCorrecto") + "</tikR:EstadoEnvio>" + lines +
           "</tikR:RespuestaRegFactuSistemaFacturacion>";
    return out;
}

// A SOAP 1.1 envelope holding only a Fault. code and text are inserted as given.
inline std::string soapFault(const std::string& code, const std::string& text) {
    return "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body><env:Fault><faultcode>" + code +
           "</faultcode><faultstring>" + text + "</faultstring></env:Fault></env:Body></env:Envelope>";
}

// Wraps body in a SOAP envelope with an XML declaration and an empty header; bodyOf(soapAnswer(x))
// gives x back.
inline std::string soapAnswer(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<env:Header/><env:Body>" + body + "</env:Body></env:Envelope>";
}

// The body element of a SOAP envelope, as a document of its own.
inline std::string bodyOf(const std::string& envelope) {
    // The first "Body>" is the end of the opening Body tag, since the empty header tag does not
    // contain that text.
    const auto open = envelope.find("Body>");
    const auto close = envelope.rfind("</");
    // Takes the second-to-last closing tag as the end of the body. This relies on the envelope
    // ending with the Body and then the Envelope closing tags, as soapAnswer and soapFault write
    // them.
    const auto end = envelope.rfind("</", close - 1);
    // Without a Body tag or two closing tags, an empty string is returned.
    if (open == std::string::npos || end == std::string::npos) return {};
    return envelope.substr(open + 5, end - open - 5);
}

}  // namespace korban::fiscal::testing
