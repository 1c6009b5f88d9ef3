/*
 * Writes the XML sent to the tax agency and reads its reply. SubmissionBody wraps records whose
 * XML is already built, and SoapEnvelope puts that body inside the SOAP envelope. ParseAnswer
 * streams the reply into a SubmissionAnswer, and StateOfLine turns each of its lines into a
 * SendState. None of these functions keeps any state between calls.
 */
#include "fiscal/message.h"

#include <QXmlStreamReader>

namespace korban::fiscal {

namespace {

// Only &, < and > are escaped, which is enough for element text; the values here never go into
// attributes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// Each record's stored XML is inserted verbatim inside its wrapper. This function does not enforce
// kMaxRecordsPerMessage, so the caller must split larger batches.
std::string SubmissionBody(const MessageHeader& header, const std::vector<const ChainEntry*>& records) {
    std::string out = "<sum:RegFactuSistemaFacturacion xmlns:sum=\"";
    out += kNamespaceLR;
    out += "\" xmlns:sum1=\"";
    out += kNamespaceInfo;
    out += "\"><sum:Cabecera><sum1:ObligadoEmision><sum1:NombreRazon>" + escaped(header.name) +
           "</sum1:NombreRazon><sum1:NIF>" + escaped(header.nif) + "</sum1:NIF></sum1:ObligadoEmision>";
    // The incidencia flag adds the voluntary-remission block with Incidencia S to the header.
    if (header.incidencia) out += "<sum1:RemisionVoluntaria><sum1:Incidencia>S</sum1:Incidencia></sum1:RemisionVoluntaria>";
    out += "</sum:Cabecera>";
    for (const ChainEntry* e : records) out += "<sum:RegistroFactura>" + e->xml + "</sum:RegistroFactura>";
    out += "</sum:RegFactuSistemaFacturacion>";
    return out;
}

std::string SoapEnvelope(const std::string& body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"") +
           kNamespaceSoap + "\"><soapenv:Header/><soapenv:Body>" + body + "</soapenv:Body></soapenv:Envelope>";
}

// Elements are matched by local name, whatever their prefix or namespace. inLine and inDuplicate
// track whether the reader is inside an answer line and inside that line's duplicate block.
SubmissionAnswer ParseAnswer(const std::string& xml) {
    SubmissionAnswer answer;
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    AnswerLine line;
    bool inLine = false, inDuplicate = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            // A SOAP fault counts as understood even though it carries no answer lines.
            if (name == u"Fault") {
                answer.fault = true;
                answer.understood = true;
            } else if (name == u"faultcode") {
                answer.faultCode = reader.readElementText().trimmed().toStdString();
            } else if (name == u"faultstring") {
                answer.faultText = reader.readElementText().trimmed().toStdString();
            } else if (name == u"RespuestaRegFactuSistemaFacturacion") {
                answer.understood = true;
            } else if (name == u"RespuestaLinea") {
                line = AnswerLine{};
                inLine = true;
            } else if (name == u"RegistroDuplicado") {
                inDuplicate = true;
            } else if (name == u"CSV" && !inLine) {
                answer.csv = reader.readElementText().trimmed().toStdString();
            } else if (name == u"TiempoEsperaEnvio") {
                bool ok = false;
                const int seconds = reader.readElementText().trimmed().toInt(&ok);
                if (ok) answer.waitSeconds = seconds;
            } else if (name == u"EstadoEnvio") {
                answer.sendState = reader.readElementText().trimmed().toStdString();
            } else if (inLine) {
                // IncludeChildElements returns an element's text even if it has nested children,
                // instead of raising an error.
                const auto text = [&] { return reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString(); };
                if (name == u"IDEmisorFactura") line.nif = text();
                else if (name == u"NumSerieFactura") line.numSerie = text();
                else if (name == u"FechaExpedicionFactura") line.issueDate = text();
                else if (name == u"TipoOperacion") line.cancellation = text() == "Anulacion";
                else if (name == u"EstadoRegistro") line.state = text();
                else if (name == u"CodigoErrorRegistro" && !inDuplicate) line.code = text();
                else if (name == u"DescripcionErrorRegistro" && !inDuplicate) line.description = text();
                else if (name == u"EstadoRegistroDuplicado") line.duplicateState = text();
            }
        } else if (reader.isEndElement()) {
            // A line is stored only when its end tag is read, so a line cut off by a truncated
            // reply is dropped.
            if (reader.name() == u"RespuestaLinea") {
                answer.lines.push_back(line);
                inLine = false;
            } else if (reader.name() == u"RegistroDuplicado") {
                inDuplicate = false;
            }
        }
    }
    // After a read error the answer stays understood only if at least one complete line was read.
    // For example, a fault followed by broken XML ends with understood set to false.
    if (reader.hasError()) answer.understood = answer.understood && !answer.lines.empty();
    return answer;
}

// Matching is on exact strings, so different spelling or case falls through to Pending.
SendState StateOfLine(const AnswerLine& line) {
    // A record the agency already had (sent again after an answer that never arrived) takes
    // the state the agency keeps for it.
    if (!line.duplicateState.empty()) {
        // Any duplicate state other than AceptadaConErrores, Anulada included, maps to Accepted.
        if (line.duplicateState == "AceptadaConErrores") return SendState::AcceptedWithErrors;
        return SendState::Accepted;
    }
    if (line.state == "Correcto") return SendState::Accepted;
    if (line.state == "AceptadoConErrores") return SendState::AcceptedWithErrors;
    if (line.state == "Incorrecto") return SendState::Rejected;
    // An empty or unknown state leaves the record Pending.
    return SendState::Pending;
}

}  // namespace korban::fiscal
