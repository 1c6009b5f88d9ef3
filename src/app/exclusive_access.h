// The exclusive-access test before the parameters editor: the control table and the four zone
// table files are opened exclusively and closed again. It succeeds only while no other
// workstation has any of them open. The file-based probe opens the files itself; the data
// module's handles can stand behind the same interface.
#pragma once

#include "workstation_state.h"

namespace korban::app {

class ExclusiveAccessProbe {
public:
    virtual ~ExclusiveAccessProbe() = default;
    virtual bool tryExclusive(const WorkstationState& state) = 0;
    // Clears what a successful test left marked, once the parameters editor has closed.
    virtual void release() {}
};

// control.dbf in the data folder, datos_ms1..4.dbf in the year folder. A file that does not
// exist is nobody's, so it passes.
class DbfExclusiveAccessProbe : public ExclusiveAccessProbe {
public:
    bool tryExclusive(const WorkstationState& state) override;
};

}  // namespace korban::app
