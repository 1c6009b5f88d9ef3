// The sales terminal's own texts, exactly as the waiters see them: captions, status texts,
// messages and their titles. One place, so the model, the forms and the tests agree.
#pragma once

#include <QString>

#include <cstdint>

namespace korban::sales::texts {

// The window caption for each price mode, one for tax-included amounts and one for net amounts.
inline const QString kCaptionIncluded =
    QStringLiteral(" KORBAN - Terminal de Ventas (Pantalla Tactil) - Impuestos Incluidos");
inline const QString kCaptionNet = QStringLiteral(" KORBAN - Terminal de Ventas (Pantalla Tactil) - Importes Netos");

// Status panel 1.
inline const QString kWaiting = QStringLiteral("Esperando Operación");
// Status texts for the stages of a table: opening, serving and closing. The leading spaces of some
// texts are part of what is shown.
inline const QString kOpening = QStringLiteral("Abriendo Mesa");
inline const QString kServing = QStringLiteral("Sirviendo Mesa");
inline const QString kClosing = QStringLiteral("Cerrando Mesa");
inline const QString kChooseTableToCharge = QStringLiteral("Cerrar : toque la mesa a cobrar");
inline const QString kCounterSale = QStringLiteral("  Venta Directa");
inline const QString kOwnConsumption = QStringLiteral("  Consumo Propio");
// Shown when the tables are closed.
inline const QString kTableClosed = QStringLiteral(" Error: Tabla cerrada");

// Labels.
inline const QString kCounterDetail = QStringLiteral("VENTA DIRECTA BARRA");
// Payment labels for a normal sale and for own consumption.
inline const QString kCash = QStringLiteral("Contado");
inline const QString kOwnCash = QStringLiteral("Contado Propio");
// Waiter choice titles and confirmations, each with a second form for internal consumption.
inline const QString kWaiterTitle = QStringLiteral("SELECCIÓN DE CAMARERO :");
inline const QString kWaiterTitleInternal = QStringLiteral("SELECCIÓN DE CAMARERO PARA CONSUMO INTERNO:");
inline const QString kWaiterChosen = QStringLiteral("Operador Seleccionado : ");
inline const QString kWaiterChosenInternal = QStringLiteral("Operador Seleccionado para Consumo Interno: ");
inline const QString kSingleOperator = QStringLiteral("Operador Unico");

// Messages: title, text.
inline const QString kBusyTitle = QStringLiteral("MESA BLOQUEADA");
// Messages break lines with \r inside the text.
inline const QString kBusy = QStringLiteral(
    "La Mesa Seleccionada está siendo Servida\ren estos momentos por otro Operador\rDeberá esperar a que la dejen "
    "libre para operar con ella.");
inline const QString kTableNumberTitle = QStringLiteral("Error nº Mesa");
// The text states tables 1 to 120 and 0 for the counter, so it has to match whatever range the
// table check allows.
inline const QString kTableNumber = QStringLiteral("Debe seleccionar [1 - 120] para Mesas\r[0] para operación en Barra.");
inline const QString kOpenErrorTitle = QStringLiteral("Error de Apertura");
inline const QString kAlreadyOpen = QStringLiteral("La Mesa Seleccionada ya está abierta.");
inline const QString kCloseErrorTitle = QStringLiteral("Error de Cierre");
inline const QString kServeErrorTitle = QStringLiteral("Error de Servicio");
inline const QString kNotOpen = QStringLiteral("La Mesa Seleccionada no está abierta.");
inline const QString kForceExit = QStringLiteral("Forzamos la salida del módulo de Ventas");
inline const QString kForceExitTitle = QStringLiteral("Terminal de Ventas");
// Asks whether to release a table held by another operator.
inline const QString kUnlockQuestion = QStringLiteral(
    "La Mesa seleccionada aparece como BLOQUEADA.\rSi es debido a un fallo o error, desde aqui le permitimos "
    "DESBLOQUEARLA.\r\rLiberamos la Mesa actualmente BLOQUEADA por otro OPERADOR?");
inline const QString kUnlockTitle = QStringLiteral("DESBLOQUEO DE MESA");
inline const QString kIncompleteTitle = QStringLiteral("Operación Incompleta.");
inline const QString kDeleteTitle = QStringLiteral("Aviso de Borrado");
// The current line's description is appended after this question (see askDeleteLine).
inline const QString kDeleteQuestion = QStringLiteral("Esta seguro de Borrar el Articulo : \r");
inline const QString kNoTablesTitle = QStringLiteral("Mesas :Información Incompleta");
// A table beyond what the zone's state file can record (a file of an older version).
inline const QString kTableBeyondFileTitle = QStringLiteral("Mesa fuera de la zona");

// Charging.
inline const QString kPendingTitle = QStringLiteral("CLIENTE PENDIENTE DE COBRO :");
inline const QString kPaymentTitle = QStringLiteral("FORMA DE PAGO :");
inline const QString kAmountTitle = QStringLiteral("Importe Entregado");
// Puts the typed text, trimmed, between quotes and explains how to write an amount.
inline QString badAmount(const QString& typed) {
    return QStringLiteral("'%1' no es un importe válido.\rEscriba el importe entregado con cifras y, si hace falta, una coma.")
        .arg(typed.trimmed());
}
// The fiscal record (VERI*FACTU) of a charged ticket.
inline const QString kFiscalTitle = QStringLiteral("VERI*FACTU");
// The ticket number fills %1 and the reason %2. It tells the waiter the sale is charged but not
// printed, and when the charge is completed.
inline QString ticketNotIssued(std::int64_t ticket, const QString& why) {
    return QStringLiteral("La venta %1 está cobrada, pero no se ha podido generar su registro fiscal:\r%2\r"
                          "El ticket no se imprime. El cobro se termina al tocar la mesa otra vez o al abrir de "
                          "nuevo el terminal, y entonces puede imprimirse el ticket.")
        .arg(ticket)
        .arg(why);
}
// Used when printing is asked for a sale that still lacks its fiscal record, with the ticket
// number and the reason.
inline QString ticketWithoutRecord(std::int64_t ticket, const QString& why) {
    return QStringLiteral("La venta %1 no tiene su registro fiscal y no se ha podido generar ahora:\r%2\r"
                          "El ticket no se imprime sin su código QR. Vuelva a pulsar «Ticket» cuando se haya "
                          "resuelto.")
        .arg(ticket)
        .arg(why);
}
// One sale gets its own singular wording. Any other count, zero included, uses the plural sentence
// with the number.
inline QString fiscalRecovered(int count) {
    if (count == 1)
        return QStringLiteral("Se ha generado el registro fiscal de una venta que quedó cobrada sin él (un corte de "
                              "luz o un fallo al cobrar).");
    return QStringLiteral("Se han generado los registros fiscales de %1 ventas que quedaron cobradas sin ellos (un "
                          "corte de luz o un fallo al cobrar).")
        .arg(count);
}
// The reason is placed on a new line after the text.
inline QString fiscalRecoveryFailed(const QString& why) {
    return QStringLiteral("No se han podido revisar los registros fiscales de las ventas cobradas:\r%1").arg(why);
}
inline const QString kTicketNotPrintedTitle = QStringLiteral("Ticket no impreso");
// Tells the waiter the ticket number whose charge is done but whose ticket did not print.
inline QString ticketNotPrinted(std::int64_t ticket) {
    return QStringLiteral("La venta %1 está cobrada, pero su ticket no se ha impreso.\rPulse «Ticket» para imprimirlo "
                          "cuando la impresora esté lista.")
        .arg(ticket);
}
// The sale's pending item changed (a collection) or was held at another workstation while the
// table waited for its money: nothing was charged.
inline const QString kPendingChangedTitle = QStringLiteral("Pendiente de Cobro");
// The due amount is trimmed before it is placed, so padded amounts read cleanly in the sentence.
inline QString pendingChanged(std::int64_t ticket, const QString& due) {
    return QStringLiteral("Lo pendiente de cobro de la venta %1 ha cambiado en otro puesto mientras tanto.\rQuedan %2 "
                          "por cobrar: compruebe el importe entregado y pulse «FIN» otra vez.")
        .arg(ticket)
        .arg(due.trimmed());
}
// Used when another workstation is charging the same pending item.
inline QString pendingInUse(std::int64_t ticket) {
    return QStringLiteral("Lo pendiente de la venta %1 se está cobrando en otro puesto.\rEspere un momento y pulse «FIN» "
                          "otra vez.")
        .arg(ticket);
}

// The file that could not be opened at creation, named as the waiter knows it.
inline QString openError(const QString& file) {
    // The file name is appended exactly as given.
    return QStringLiteral("Se ha producido un Error: No se puede abrir el Fichero de ") + file;
}

}  // namespace korban::sales::texts
