// Making a folder the way start-up and the date form need it: nothing to do when it exists,
// created with its parents otherwise, and a Spanish input/output message when that fails.
#pragma once

#include <string>

namespace korban::ui {
class MessageService;
}

namespace korban::app {

bool MakeFolderOrReport(const std::string& path, ui::MessageService& messages);

}  // namespace korban::app
