// The invoicing form's captions and messages.
#pragma once

#include <QString>

namespace korban::invoicing::texts {

inline const QString kCaption = QStringLiteral(" Facturación de  Ventas ");
// Used as the title of the form's warnings and errors, with the reason as the message body.
inline const QString kIncomplete = QStringLiteral("Operación Incompleta.");
inline const QString kOpenFailed = QStringLiteral("Se ha producido un Error: No se puede abrir el Fichero de Facturas de Contado");
inline const QString kAlreadyInvoiced = QStringLiteral("Este albaran ya ha sido facturado.");
inline const QString kRecordBusy = QStringLiteral("Este Registro esta siendo editado por otro usuario.");
inline const QString kNoTickets = QStringLiteral("No ha seleccionado ningún albaran.");
inline const QString kNoInvoices = QStringLiteral("No se puede Borrar: No hay ninguna Factura en la tabla.");
inline const QString kCannotClose = QStringLiteral("No se puede cerrar la ventana. Se está insertando/editando un registro.");
// The invoice's series text is appended directly after the colon and space.
inline const QString kAnnulQuestion = QStringLiteral("Esta seguro de Anular la Factura : ");
inline const QString kAnnulled = QStringLiteral("ANULADA");
// Title of the warnings about fiscal records, kept apart from kIncomplete.
inline const QString kFiscalTitle = QStringLiteral("VERI*FACTU");
inline const QString kRepairTitle = QStringLiteral("Facturas revisadas");

// The ticket number replaces %1. Taking long long lets the model's 64-bit numbers pass unnarrowed.
inline QString beingInvoicedElsewhere(long long ticket) {
    return QStringLiteral("El albaran %1 se está facturando en otro puesto.").arg(ticket);
}
inline QString notCharged(long long ticket) {
    return QStringLiteral("El albaran %1 no está cobrado: solo se facturan ventas cobradas.").arg(ticket);
}
// Takes the formatted series text, not the bare invoice number.
inline QString annulledNoChange(const QString& number) {
    return QStringLiteral("La factura %1 está anulada: no se puede modificar.").arg(number);
}

}  // namespace korban::invoicing::texts
