// The one source of "today" for the shell: the system clock in the program, a fixed date in
// tests. Owned by whoever builds the shell; the shell only borrows it.
#pragma once

#include "store/types.h"

namespace korban::app {

class Clock {
public:
    virtual ~Clock() = default;
    virtual store::Date today() const = 0;
};

class SystemClock : public Clock {
public:
    store::Date today() const override;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(store::Date date) : date_(date) {}
    store::Date today() const override { return date_; }
    void set(store::Date date) { date_ = date; }

private:
    store::Date date_;
};

}  // namespace korban::app
