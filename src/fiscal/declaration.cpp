/*
 * Builds the producer's declaration as a single text, items a) to l) in order, with a blank line
 * between items and one line end after the last. Items d) to g) and k) are fixed text. The rest
 * come from FiscalSettings: the system's name, code and version, the producer, the producer's
 * address, and the date and place of signing.
 */
#include "fiscal/declaration.h"

namespace korban::fiscal {

namespace {

// Empty producer data prints a visible placeholder instead of nothing, so a declaration read
// before the settings are filled in still shows every item.
std::string orPending(const std::string& value) { return value.empty() ? "(pendiente de completar)" : value; }

}  // namespace

// The text is plain, with no markup; each item is its letter, its label and the value or fixed
// statement.
std::string DeclarationText(const FiscalSettings& s) {
    std::string t;
    t += "DECLARACIÓN RESPONSABLE DEL SISTEMA INFORMÁTICO DE FACTURACIÓN\n\n";
    // The system's identity is printed as stored, without the placeholder, so an empty value
    // leaves nothing after the colon.
    t += "a) Nombre del sistema informático: " + s.system.systemName + "\n\n";
    t += "b) Código identificador del sistema informático: " + s.system.systemId + "\n\n";
    t += "c) Identificador completo de la versión: " + s.system.version + "\n\n";
    t += "d) Componentes y funcionalidades: programa de terminal punto de venta para bares, cafeterías y "
         "restaurantes, que funciona en uno o varios puestos con pantalla táctil (ordenadores personales con "
         "Linux, impresoras de tickets, visor y cajón) sobre una carpeta de datos compartida. Toma las comandas por "
         "mesa, cobra y expide tickets (facturas simplificadas) y facturas, lleva la caja, los listados y los "
         "resúmenes. Genera un registro de facturación encadenado y con huella por cada factura expedida, lo remite "
         "a la Agencia Tributaria y pone el código QR al principio de cada factura.\n\n";
    // The answers in e) and f) match the fixed values that writeSystem puts into every record
    // (only VERI*FACTU and not multi-taxpayer), so changing one side without the other makes them
    // disagree.
    t += "e) Tipo de uso: solo VERI*FACTU (S). El sistema solo funciona remitiendo los registros de facturación.\n\n";
    t += "f) Uso por varios obligados tributarios: N. Cada instalación (carpeta de datos) es de un solo obligado "
         "tributario.\n\n";
    t += "g) Tipos de firma: no aplica. Por funcionar solo como VERI*FACTU, los registros no se firman.\n\n";
    t += "h) Productor: " + orPending(s.system.producerName) + "\n\n";
    t += "i) NIF del productor: " + orPending(s.system.producerNif) + "\n\n";
    t += "j) Dirección postal completa: " + orPending(s.producerAddress) + "\n\n";
    t += "k) El productor declara que el sistema informático de facturación indicado, en la versión indicada, cumple "
         "con lo dispuesto en el artículo 29.2.j) de la Ley 58/2003, de 17 de diciembre, General Tributaria, en el "
         "Reglamento que establece los requisitos que deben adoptar los sistemas y programas informáticos o "
         "electrónicos que soporten los procesos de facturación de empresarios y profesionales, y la estandarización "
         "de formatos de los registros de facturación, aprobado por el Real Decreto 1007/2023, de 5 de diciembre, en "
         "la Orden HAC/1177/2024, de 17 de octubre, y en la sede electrónica de la Agencia Estatal de Administración "
         "Tributaria para todo lo que complete las especificaciones de dicha orden.\n\n";
    // Date and place are each replaced on their own, so a missing place still shows the date
    // followed by the placeholder.
    t += "l) Fecha y lugar de la firma: " + orPending(s.declarationDate) + ", " + orPending(s.declarationPlace) + "\n";
    return t;
}

}  // namespace korban::fiscal
