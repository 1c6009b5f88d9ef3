// The Spanish texts of the till windows and printouts, each spelled once. "\r" breaks lines
// as in every message of the program.
#pragma once

namespace korban::cash::texts {

// Each "\r" breaks the line where the message is shown, so "\r\r" leaves a blank line between two
// parts of one message.
inline constexpr const char* kIncompleteTitle = "Operación Incompleta.";
inline constexpr const char* kCannotOpenTills = "Se ha producido un Error: No se puede abrir el Fichero de Cajas.";
inline constexpr const char* kCannotCloseWindow =
    "No se puede cerrar la ventana. Se está insertando/editando un registro.";

// Ends in a colon and a line break, so what is appended to it starts on a new line;
// kNoCountQuestion repeats the same question after the missing-count warning and a blank line.
inline constexpr const char* kCloseQuestion = "Cerramos definitivamente la caja del día seleccionado : \r";
inline constexpr const char* kNoCountQuestion =
    "No ha realizado recuento de caja!\r\rCerramos definitivamente la caja del día seleccionado : \r";
inline constexpr const char* kShiftJoin = " Turno : ";
inline constexpr const char* kCloseTitle = "Cierre de Caja";

inline constexpr const char* kEmptyTillsList = "Tabla de Resumenes de Cajas Vacia :\rNo hay registros que Imprimir.";
inline constexpr const char* kEmptyTillsTitle = "Resumen de Cajas";

// Where the program goes beyond what the windows always said.
inline constexpr const char* kOpenedElsewhere =
    "La caja de este día y turno ya la ha abierto otro puesto.\rSe muestra la caja abierta.";
inline constexpr const char* kTillTitle = "Caja";
inline constexpr const char* kNoTillToPrint =
    "No hay caja abierta para el día y turno de trabajo.\rÁbrala antes de imprimirla.";
inline constexpr const char* kNoTillToClose = "No hay ninguna caja seleccionada.";
// Both failure texts end in ":\r" so the reason appended to them stands on the next line;
// kRefreshFailedNothingPrinted starts with two breaks, leaving a blank line after that reason.
inline constexpr const char* kSaveFailed = "No se ha podido guardar la caja:\r";
inline constexpr const char* kRefreshFailed =
    "No se han podido actualizar los totales de la caja:\r";
inline constexpr const char* kRefreshFailedNothingPrinted = "\r\rNo se imprime nada: los totales no serían los de ahora.";
inline constexpr const char* kTillGone = "La caja ya no está en el fichero (la ha borrado otro puesto).";
// kTillLocked fits a till record whose lock another workstation holds while changing it,
// kTillsLocked the table's append lock held while a till is being opened.
inline constexpr const char* kTillLocked = "Otro puesto está guardando esta caja. Inténtelo de nuevo en un momento.";
inline constexpr const char* kTillsLocked = "Otro puesto está abriendo una caja. Inténtelo de nuevo en un momento.";
inline constexpr const char* kCountTitle = "Recuento de Caja";
inline constexpr const char* kFloatTitle = "Cambio día Anterior";
inline constexpr const char* kNoTillsInRange = "No hay cajas entre esas fechas.";

}  // namespace korban::cash::texts
