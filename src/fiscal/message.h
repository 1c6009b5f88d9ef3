// The messages exchanged with the tax agency's service: the submission of up to 1,000 records
// (RegFactuSistemaFacturacion inside a SOAP 1.1 envelope) and the reading of its answer
// (RespuestaRegFactuSistemaFacturacion, or a SOAP fault). Plain functions of their inputs.
#pragma once

#include "fiscal/chain.h"

#include <string>
#include <vector>

namespace korban::fiscal {

constexpr std::size_t kMaxRecordsPerMessage = 1000;

struct MessageHeader {
    std::string nif;          // ObligadoEmision
    std::string name;
    bool incidencia = false;  // records sent late (no connection, power cut, the agency down)
};

// sum:RegFactuSistemaFacturacion with its namespace declarations, the stored XML of each record
// inside a sum:RegistroFactura.
std::string SubmissionBody(const MessageHeader& header, const std::vector<const ChainEntry*>& records);
std::string SoapEnvelope(const std::string& body);

// One line of the answer: which record and how it was taken.
struct AnswerLine {
    std::string nif, numSerie, issueDate;
    bool cancellation = false;          // TipoOperacion Anulacion
    std::string state;                  // Correcto, AceptadoConErrores, Incorrecto
    std::string code, description;      // CodigoErrorRegistro, DescripcionErrorRegistro
    std::string duplicateState;          // EstadoRegistroDuplicado (error 3000): Correcta, AceptadaConErrores, Anulada
};

struct SubmissionAnswer {
    bool understood = false;    // an answer or a fault was read
    bool fault = false;
    std::string faultCode;      // env:Server (send again later), env:Client (the message is wrong)
    std::string faultText;
    std::string csv;
    int waitSeconds = -1;       // TiempoEsperaEnvio; -1 when absent
    std::string sendState;      // EstadoEnvio: Correcto, ParcialmenteCorrecto, Incorrecto
    std::vector<AnswerLine> lines;
};

SubmissionAnswer ParseAnswer(const std::string& xml);

// The state a record takes from its answer line.
SendState StateOfLine(const AnswerLine& line);

}  // namespace korban::fiscal
