// The Spanish texts the maintenance functions share.
#pragma once

namespace korban::maintenance::texts {

inline constexpr const char* kLockTitle = "Error de Bloqueo";
// Sort and pack, and the restores.
inline constexpr const char* kLockText =
    "Los ficheros no se pueden abrir en modo excluivo.\nAlgun usuario esta trabajando con la aplicacion ";
// The year-end close.
inline constexpr const char* kCloseLockText =
    "Los ficheros no se pueden abrir en modo excluivo.\nAlgún usuario esta trabajando con la aplicacion.";

}  // namespace korban::maintenance::texts
