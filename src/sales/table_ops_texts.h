// The texts of the terminal's service operations (moving and joining tables, re-opening a closed
// table, advances, loans, notes), exactly as the waiters see them. One place, so the models,
// the forms and the tests agree.
#pragma once

#include <QString>

#include <cstdint>

namespace korban::sales::texts {

// ---- Tf_unifica
inline const QString kUnificaCaption = QStringLiteral("Mover/Juntar/Unificar mesas/cuentas abiertas");
inline const QString kJoinPage = QStringLiteral("Unir/Juntar Mesas");
inline const QString kMovePage = QStringLiteral("Mover Mesa");
// The line breaks written into the help texts are where the panel's text wraps, so a change of
// wording also means placing them again; the second table chosen keeps both the table number and
// the operator, which matches join() carrying the first sale into the second.
inline const QString kJoinHelp = QStringLiteral(
    "Este módulo nos permite unificar las ventas\nde dos mesas previamente seleccionadas \nen una.\nRecuerde que tanto el "
    "Nº de mesa que \nquedará como mesa única, como el\ndel operador final será la que usted \nseleccione como 2º Mesa.");
// Unlike the join, a move keeps the operator the sale already had, since the sale itself goes to
// the new table unchanged.
inline const QString kMoveHelp = QStringLiteral(
    "Este módulo nos permite mover desplazar\nla venta  de una mesas previamente \nseleccionada a otro zona/mesa.\n"
    "Recuerde  el del operador final será el \nmismo que originalmente habia.");

inline const QString kTableNumberTitle2 = QStringLiteral("Error nº Mesa");
inline const QString kZoneTitle = QStringLiteral("Error de Zona");
inline const QString kValuesTitle = QStringLiteral("Error de Valores");
// Shown before any check when no table, or no zone, has been picked yet.
inline const QString kChooseTables = QStringLiteral("Debe seleccionar primero las Mesas.");
inline const QString kChooseZones = QStringLiteral("Debe seleccionar las Zonas.");
// First and second are the join's two tables in the order picked: the first is the sale that is
// emptied, the second the one that remains.
inline const QString kFirstNotOpen = QStringLiteral("La Mesa 1ª no está abierta.");
inline const QString kSecondNotOpen = QStringLiteral("La Mesa 2ª no está abierta.");
inline const QString kSameValues = QStringLiteral("Ha seleccionado los mismo valores a unificar.");
// The move's own pair: the origin must be open and the destination free, the case that TableMoves
// refuses as Open.
inline const QString kOriginNotOpen = QStringLiteral("La Mesa Inicial no está abierta.");
inline const QString kDestinationOpen = QStringLiteral("La Mesa destino está ya abierta.");
// The general outcome texts name no table; the titles below pair with them for each operation.
inline const QString kDone = QStringLiteral("Proceso Completado.");
inline const QString kProcessError = QStringLiteral("Error en el Proceso.");
inline const QString kJoinedTitle = QStringLiteral("Mesas Unidas");
inline const QString kNotJoinedTitle = QStringLiteral("MesaS no Unidas");
inline const QString kMovedTitle = QStringLiteral("Mesa Movida");
// The line-move texts; unlike a whole move, the destination may be open or free, as kLinesHelp
// tells the waiter.
inline const QString kLinesPage = QStringLiteral("Mover líneas");
inline const QString kLinesMovedTitle = QStringLiteral("Líneas Movidas");
inline const QString kLinesNotMovedTitle = QStringLiteral("Líneas no Movidas");
inline const QString kChooseLines = QStringLiteral("Debe seleccionar las líneas a mover.");
inline const QString kLinesHelp = QStringLiteral(
    "Toque una línea para pasarla entera, o + y - para elegir cuántas unidades pasan. La mesa destino puede estar "
    "abierta o libre.");
// Words the Invoiced refusal for the waiter: the lines of a sale on an invoice cannot change until
// that invoice is cancelled.
inline const QString kSaleInvoiced = QStringLiteral(
    "La venta de esa mesa está facturada: no se puede cambiar. Para cambiarla, anule antes la factura.");
inline const QString kNotMovedTitle = QStringLiteral("Mesa no Movida");

// The count is appended as plain digits: 120 gives "...para esta zona es de 120".
inline QString tableCount(int count) { return QStringLiteral("El numero de Mesas para esta zona es de ") + QString::number(count); }
// Number and zone name are joined as given, with no space added after "Zona :".
inline QString tableChosen(const QString& number, const QString& zoneName) {
    return QStringLiteral("Ha seleccionado la Mesa ") + number + QStringLiteral(" de la Zona :") + zoneName;
}

// A table another workstation is opening, serving or charging, found by a check or at the
// moment of writing: the terminal's own busy message, naming the table.
inline QString tableBusy(int number, const QString& zoneName) {
    // Chained arg() fills %1 with the number and %2 with the zone name; in these messages "\r"
    // breaks the line, where the help texts use "\n".
    return QStringLiteral("La Mesa %1 de %2 está siendo Servida\ren estos momentos por otro Operador\rDeberá esperar a "
                          "que la dejen libre para operar con ella.")
        .arg(number)
        .arg(zoneName);
}
// Between the check and the accept another workstation charged, moved or opened a table.
inline QString tableChanged(int number, const QString& zoneName) {
    // For the Changed refusal: the table now holds another sale than the one checked, so the
    // waiter must check again before accepting.
    return QStringLiteral("La Mesa %1 de %2 ha cambiado desde la comprobación.\rVuelva a comprobar las mesas.")
        .arg(number)
        .arg(zoneName);
}

// ---- Tf_recupera
inline const QString kRecuperaCaption = QStringLiteral("Recuperación/Re-Apertura Mesa Cerrada");
// Re-opening needs the same zone, table and shift as the sale had, and only the administrator may
// do it, which is why kAdminPassword is asked.
inline const QString kRecuperaHelp = QStringLiteral(
    "Este módulo nos permite re-abrir una mesa\nque ha sido cerrada previamente por error.\nLa mesa a Recuperar debe ser "
    "la misma\n(Zona / Nº De Mesa / Turno) que la que \npreviamente estaba abierta.\nLa operación solo la puede realizar "
    "el \nAdministrador del Sistema.");
inline const QString kChooseTable = QStringLiteral("Debe seleccionar primero la Mesa.");
inline const QString kChooseZone = QStringLiteral("Debe seleccionar la Zona.");
inline const QString kReopenedTitle = QStringLiteral("Mesas Re-Abierta");
inline const QString kNotFound = QStringLiteral("Proceso Incompleto.");
inline const QString kNotFoundTitle = QStringLiteral("Mesas no Encontrada");
inline const QString kNotReopenedTitle = QStringLiteral("Mesas no Abierta");
inline const QString kNoTableToReopen = QStringLiteral("No ha seleccionado Mesa a re-abrir");
inline const QString kNoTableEmptied = QStringLiteral("No ha seleccionado Mesa ");
inline const QString kAdminPassword = QStringLiteral("CLAVE ADMINISTRADOR :");
// The table holds another open sale: re-opening would leave that one on no table.
inline QString tableHoldsSale(int number, const QString& zoneName, std::int64_t ticket) {
    // The third placeholder takes the ticket of the sale already on the table; re-opening over it
    // would leave that sale on no table.
    return QStringLiteral("La Mesa %1 de %2 tiene abierta otra venta (Ticket %3).\rCóbrela o muévala a otra mesa antes "
                          "de re-abrir esta.")
        .arg(number)
        .arg(zoneName)
        .arg(ticket);
}
inline const QString kTableTakenTitle = QStringLiteral("Mesa ocupada");
// Placeholders are filled by number, not by position: table 7 of Salón with ticket 1042 reads "La
// venta 1042 ya está abierta en la Mesa 7 de Salón."
inline QString saleAlreadyOpen(int number, const QString& zoneName, std::int64_t ticket) {
    return QStringLiteral("La venta %3 ya está abierta en la Mesa %1 de %2.").arg(number).arg(zoneName).arg(ticket);
}
// A charge is being stored on the table (or was cut off and waits to be finished).
inline QString tableCharging(int number, const QString& zoneName) {
    // For the Charging refusal: the table bears a charge's mark, which is also left by a charge
    // that was cut off and still waits to be finished.
    return QStringLiteral("La Mesa %1 de %2 se está cobrando en este momento.\rEspere a que termine el cobro y vuelva a "
                          "intentarlo.")
        .arg(number)
        .arg(zoneName);
}

// ---- TF_Clave1
inline const QString kUnlockCaption = QStringLiteral("DESBLOQUEO DE MESA");
// The label and the error of the administrator's table unlock dialog.
inline const QString kUnlockLabel = QStringLiteral("CLAVE ADMINISTRADOR PARA DESBLOQUEO MESA:");
inline const QString kControlFileError =
    QStringLiteral("Se ha producido un Error: No se puede abrir el Fichero de Control");

// ---- Advance payments and loans (PN_ANTICIPO)
inline const QString kAdvancePage = QStringLiteral("Anticipos");
// Advances reduce what the table owes, while loans take money from the till; both are lines that
// do not count in the sale's paid total.
inline const QString kLoanPage = QStringLiteral("Prestamos");
inline const QString kAdvanceTitle = QStringLiteral("Anticipo (Pago) sobre la cuenta");
inline const QString kLoanTitle = QStringLiteral("Prestamo Dinero de Caja");
inline const QString kAdvanceAmount = QStringLiteral("Cantidad a Abonar :");
inline const QString kLoanAmount = QStringLiteral("Cantidad a Prestar :");
inline const QString kAmountErrorTitle = QStringLiteral("Importe no válido");
// The typed text is trimmed before quoting, so "  12,5x " is shown as '12,5x'.
inline QString badAdvanceAmount(const QString& typed) {
    return QStringLiteral("'%1' no es un importe válido.\rEscriba el importe con cifras y, si hace falta, una coma.")
        .arg(typed.trimmed());
}

// ---- Notes and reservations (pn_notas)
inline const QString kNoteTitle = QStringLiteral("ANOTACIÓN SOBRE LA MESA  : ");
// The word written into a table's note to mark it as reserved.
inline const QString kReserved = QStringLiteral("RESERVADA");

// ---- Dividir cuenta (the split panel over the amount due)
inline const QString kSplitTitle = QStringLiteral("Dividir cuenta");
// Titles of the split panel's two ways of dividing the bill and of its charge button.
inline const QString kSplitLines = QStringLiteral("Elegir líneas");
inline const QString kSplitEven = QStringLiteral("Partes iguales");
inline const QString kSplitCharge = QStringLiteral("Cobrar parte");
inline const QString kSplitChooseLines = QStringLiteral("Debe seleccionar las líneas a cobrar.");
// For a choice whose lines or parts add up to no amount to charge.
inline const QString kSplitNothing = QStringLiteral("Lo elegido no suma ningún importe que cobrar.");
inline const QString kSplitNotSplit = QStringLiteral("Cuenta no Dividida");
inline QString splitHeading(int number, const QString& zoneName, std::int64_t ticket) {
    return QStringLiteral("Mesa %1 de %2  -  Ticket %3").arg(number).arg(zoneName).arg(ticket);
}
// For splitOff's Changed refusal: the sale's lines are no longer those planned, so the waiter
// chooses again.
inline QString splitChanged(int number, const QString& zoneName) {
    return QStringLiteral("La cuenta de la Mesa %1 de %2 ha cambiado en otro puesto.\rVuelva a elegir lo que se cobra.")
        .arg(number)
        .arg(zoneName);
}
// The even split: how many parts, and what this one amounts to.
inline QString splitParts(int parts) { return QStringLiteral("%1 partes").arg(parts); }
// The amount arrives already formatted; only the euro sign is added after it.
inline QString splitAmount(const QString& amount) { return QStringLiteral("A cobrar ahora: %1 €").arg(amount); }
// Here too arg() fills by number: ticket 1042 of table 7 reads "Cobrando parte de la Mesa 7
// (Ticket 1042)".
inline QString splitStatus(std::int64_t ticket, int number) {
    return QStringLiteral("Cobrando parte de la Mesa %2 (Ticket %1)").arg(ticket).arg(number);
}

}  // namespace korban::sales::texts
