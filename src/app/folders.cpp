#include "folders.h"

#include "ui/message_service.h"

#include <QString>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace korban::app {

namespace {

std::string reasonText(const std::error_code& ec) {
    switch (ec.value()) {
        case EACCES:
        case EPERM: return "Acceso denegado.";
        case EROFS: return "El disco es de solo lectura.";
        case ENOSPC: return "No queda espacio en el disco.";
        case ENOENT: return "La ruta no existe.";
        case ENOTDIR:
        case EEXIST: return "Ya existe un fichero con ese nombre.";
        default: return "Error de entrada/salida " + std::to_string(ec.value()) + ".";
    }
}

}  // namespace

bool MakeFolderOrReport(const std::string& path, ui::MessageService& messages) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    if (!ec && fs::is_directory(path)) return true;
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    messages.error(QStringLiteral("Error de Entrada/Salida"),
                   QString::fromStdString("No se ha podido crear la carpeta:\n" + path + "\n\n" + reasonText(ec)));
    return false;
}

}  // namespace korban::app
