#include "module_hooks.h"

namespace korban::app {

ModuleHooks& moduleHooks() {
    static ModuleHooks hooks;
    return hooks;
}

}  // namespace korban::app
