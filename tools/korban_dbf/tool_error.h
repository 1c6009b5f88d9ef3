// Errors of the korban-dbf command-line tool. Every command throws one of these (or lets a
// store DbfError through); main() turns it into one line on standard error and the exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace korban::dbftool {

enum ExitStatus : int { kExitOk = 0, kExitDataError = 1, kExitUsageError = 2 };

class ToolError : public std::runtime_error {
public:
    ToolError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// Bad input or data: a missing or damaged file, a field list or a JSON line that does not fit.
inline ToolError dataError(const std::string& message) { return ToolError(kExitDataError, message); }
// The command line itself is wrong.
inline ToolError usageError(const std::string& message) { return ToolError(kExitUsageError, message); }

}  // namespace korban::dbftool
