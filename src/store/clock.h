// The one source of "today" for the store (the last-update date of table headers). Tests and
// the application may replace it so that every date the program writes is reproducible.
#pragma once

#include "types.h"

#include <functional>

namespace korban::store {

Date today();
// Replaces the source; an empty function returns to the system clock.
void setTodaySource(std::function<Date()> source);

}  // namespace korban::store
