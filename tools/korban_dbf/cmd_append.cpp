// korban-dbf append: records from JSON lines on standard input. The whole input is read and
// checked against the table first, so a bad line leaves the table exactly as it was.
#include "commands.h"
#include "json_value.h"
#include "record_input.h"
#include "table_access.h"
#include "tool_error.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace korban::dbftool {

using namespace korban::store;

namespace {

// Another workstation may hold the append or record lock for a moment: wait for it in short
// steps, then give up.
constexpr int kLockAttempts = 50;
constexpr auto kLockWait = std::chrono::milliseconds(100);

struct InputLine {
    int number;
    JsonValue value;
};

std::vector<InputLine> readInput() {
    std::vector<InputLine> lines;
    std::string text;
    for (int number = 1; std::getline(std::cin, text); ++number) {
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        try {
            lines.push_back({number, parseJson(text)});
        } catch (const JsonSyntaxError& e) {
            throw dataError("line " + std::to_string(number) + ": invalid JSON: " + e.what());
        }
    }
    if (std::cin.bad()) throw dataError("cannot read standard input");
    return lines;
}

TTzDbf::LockEvent patientRetry() {
    auto attempts = std::make_shared<int>(0);
    return [attempts](TTzDbf&, bool& retry) {
        retry = ++*attempts < kLockAttempts;
        if (retry) std::this_thread::sleep_for(kLockWait);
        else *attempts = 0;
    };
}

}  // namespace

void runAppend(const ParsedArgs& args) {
    const std::vector<InputLine> input = readInput();
    auto table = openTable(args.positional[0], OpenMode::Shared);
    std::vector<PreparedRecord> records;
    records.reserve(input.size());
    for (const InputLine& line : input) {
        try {
            records.push_back(prepareRecord(line.value, table->FieldDefs(), table->TableLang));
        } catch (const InputProblem& e) {
            throw dataError("line " + std::to_string(line.number) + ": " + e.what());
        }
    }
    table->OnALockFailedOnInsert = patientRetry();
    table->OnRLockFailedOnDelete = patientRetry();
    std::size_t written = 0;
    auto stopped = [&](const std::string& why) {
        return dataError(why + "; " + std::to_string(written) + " of " + std::to_string(records.size()) +
                         " records were appended");
    };
    for (const PreparedRecord& record : records) {
        try {
            table->Append();
            fillRecord(*table, record);
            if (!table->Post()) throw stopped("the table stayed locked by another process");
            ++written;
            if (record.deleted) {
                table->Delete();
                if (!table->Deleted()) throw stopped("record " + std::to_string(table->RecNo()) + " could not be marked deleted");
            }
        } catch (const DbfError& e) {
            throw stopped(e.what());
        }
    }
    table->Close();
}

}  // namespace korban::dbftool
