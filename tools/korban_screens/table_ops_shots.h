// The service operations' windows and panels pictured over a terminal whose tables are served:
// docs/screens/mesas-*.png.
#pragma once

#include <QString>

namespace korban::sales {
class Tf_vtdo_t;
}

namespace korban::tools {

void TableOpsShots(sales::Tf_vtdo_t& terminal, bool large, const QString& out);

}  // namespace korban::tools
