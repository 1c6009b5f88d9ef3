// Errors of the table store. Everything inside the store throws DbfError; the public
// operations of a handle pass it through `report`, which applies the process-wide error mode:
// in the normal mode the error is shown ("Program halted.") and the program ends with the
// code as exit status, in the catching mode it reaches the caller as an exception.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korban::store {

// Codes 1..99 follow the operating-system numbering that dBase engines report; 100 and up
// are the engine's own. Each is also the exit status of a halted program, so keep them < 256.
enum class ErrorCode : int {
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    DiskFull = 39,
    FileExists = 80,
    ReadFault = 30,
    WriteFault = 29,
    SharingViolation = 32,
    LockViolation = 33,
    DatabaseNotOpen = 100,
    InvalidIndexOrder = 101,
    SyntaxError = 102,
    CouldNotCreate = 103,
    EmptyFieldList = 104,
    BadFieldList = 105,
    CorruptTable = 106,
    CorruptMemo = 107,
    UnreadableIndex = 108,
    FieldNotFound = 109,
    BadFieldValue = 110,
    NotInEditMode = 111,
    ReadOnlyTable = 112,
    NeedsExclusive = 113,
    TypeMismatch = 114,
    IndexBuildForbidden = 115,
    KeyTooLong = 116,
    TooManyTags = 117,
    LockFailed = 118,
    NoCurrentRecord = 119,
};

// The message text of a code, from the one table of messages ("File not found", ...).
std::string_view errorText(ErrorCode code);

class DbfError : public std::runtime_error {
public:
    DbfError(ErrorCode code, std::string context);
    ErrorCode code() const { return code_; }
    const std::string& context() const { return context_; }

private:
    ErrorCode code_;
    std::string context_;
};

// Maps an errno value of a failed system call to the closest code.
ErrorCode codeFromErrno(int err);

enum class ErrorMode { Halt, Catch };
void setErrorMode(ErrorMode mode);
ErrorMode errorMode();

// Sets an error mode for a scope and puts the previous one back, whatever happens.
class ErrorModeScope {
public:
    explicit ErrorModeScope(ErrorMode mode) : previous_(errorMode()) { setErrorMode(mode); }
    ~ErrorModeScope() { setErrorMode(previous_); }
    ErrorModeScope(const ErrorModeScope&) = delete;
    ErrorModeScope& operator=(const ErrorModeScope&) = delete;

private:
    ErrorMode previous_;
};

// How the store talks to a person. The application installs message-box versions; the
// defaults write to standard error. `halt` must not return normally (the store exits after
// it returns anyway); `notify` shows a plain message with an OK button and returns.
struct UserNotifier {
    std::function<void(const std::string& caption, const std::string& text)> halt;
    std::function<void(const std::string& text)> notify;
};
void setUserNotifier(UserNotifier notifier);
void notifyUser(const std::string& text);

// Applies the error mode to an error caught at a public boundary: throws it again in the
// catching mode, shows "Program halted." and ends the process in the normal mode.
[[noreturn]] void report(const DbfError& error);

// The two-line text shown for an error: the code's text, then the context.
std::string haltText(const DbfError& error);

}  // namespace korban::store
