#include "errors.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace korban::store {
namespace {

std::atomic<ErrorMode> g_mode{ErrorMode::Halt};

std::mutex g_notifier_mutex;
UserNotifier& notifier() {
    static UserNotifier n{
        [](const std::string& caption, const std::string& text) {
            std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
        },
        [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); },
    };
    return n;
}

}  // namespace

std::string_view errorText(ErrorCode code) {
    switch (code) {
        case ErrorCode::FileNotFound: return "File not found";
        case ErrorCode::PathNotFound: return "Path not found";
        case ErrorCode::TooManyOpenFiles: return "Too many open files";
        case ErrorCode::AccessDenied: return "Access denied";
        case ErrorCode::InvalidHandle: return "Invalid file handle";
        case ErrorCode::DiskFull: return "Disk full";
        case ErrorCode::FileExists: return "File already exists";
        case ErrorCode::ReadFault: return "Read fault";
        case ErrorCode::WriteFault: return "Write fault";
        case ErrorCode::SharingViolation: return "Sharing violation";
        case ErrorCode::LockViolation: return "Lock violation";
        case ErrorCode::DatabaseNotOpen: return "Database is not open";
        case ErrorCode::InvalidIndexOrder: return "Invalid Index Order Specified";
        case ErrorCode::SyntaxError: return "Syntax error";
        case ErrorCode::CouldNotCreate: return "Could not create";
        case ErrorCode::EmptyFieldList: return "FieldList.Count is <= 0 trying to create a database";
        case ErrorCode::BadFieldList: return "Invalid field list";
        case ErrorCode::CorruptTable: return "Not a dBase table or table damaged";
        case ErrorCode::CorruptMemo: return "Memo file damaged";
        case ErrorCode::UnreadableIndex: return "Index file damaged or unreadable";
        case ErrorCode::FieldNotFound: return "Field not found";
        case ErrorCode::BadFieldValue: return "Invalid field value";
        case ErrorCode::NotInEditMode: return "Dataset not in edit or insert mode";
        case ErrorCode::ReadOnlyTable: return "Table is read only";
        case ErrorCode::NeedsExclusive: return "Table must be opened exclusive";
        case ErrorCode::TypeMismatch: return "Type mismatch";
        case ErrorCode::IndexBuildForbidden: return "Index build not allowed";
        case ErrorCode::KeyTooLong: return "Key too long";
        case ErrorCode::TooManyTags: return "Too many tags";
        case ErrorCode::LockFailed: return "Lock failed";
        case ErrorCode::NoCurrentRecord: return "No current record";
    }
    return "Unknown error";
}

DbfError::DbfError(ErrorCode code, std::string context)
    : std::runtime_error(std::string(errorText(code)) + (context.empty() ? "" : " " + context)),
      code_(code),
      context_(std::move(context)) {}

ErrorCode codeFromErrno(int err) {
    switch (err) {
        case ENOENT: return ErrorCode::FileNotFound;
        case ENOTDIR: return ErrorCode::PathNotFound;
        case EMFILE:
        case ENFILE: return ErrorCode::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS: return ErrorCode::AccessDenied;
        case EBADF: return ErrorCode::InvalidHandle;
        case ENOSPC:
        case EDQUOT: return ErrorCode::DiskFull;
        case EEXIST: return ErrorCode::FileExists;
        case EAGAIN: return ErrorCode::LockViolation;
        default: return ErrorCode::WriteFault;
    }
}

void setErrorMode(ErrorMode mode) { g_mode = mode; }
ErrorMode errorMode() { return g_mode; }

void setUserNotifier(UserNotifier n) {
    std::lock_guard lock(g_notifier_mutex);
    if (n.halt) notifier().halt = std::move(n.halt);
    if (n.notify) notifier().notify = std::move(n.notify);
}

void notifyUser(const std::string& text) {
    std::function<void(const std::string&)> f;
    {
        std::lock_guard lock(g_notifier_mutex);
        f = notifier().notify;
    }
    f(text);
}

std::string haltText(const DbfError& error) {
    return std::string(errorText(error.code())) + "\n" + error.context();
}

void report(const DbfError& error) {
    if (errorMode() == ErrorMode::Catch) throw error;
    std::function<void(const std::string&, const std::string&)> f;
    {
        std::lock_guard lock(g_notifier_mutex);
        f = notifier().halt;
    }
    f("Program halted.", haltText(error));
    std::exit(static_cast<int>(error.code()));
}

}  // namespace korban::store
