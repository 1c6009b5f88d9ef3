// The road of one sale pictured step by step (docs/screens/venta-*.png).
#pragma once

#include <QString>

namespace korban::tools {

void SaleShots(const QString& out);

}  // namespace korban::tools
