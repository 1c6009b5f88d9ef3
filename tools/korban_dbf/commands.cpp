#include "commands.h"

#include "tool_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korban::dbftool {

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {{"info", "korban-dbf info TABLE.dbf", 1, {}, {}, {}},
         "Shows the table's header (version, record count, lengths, last update, language driver,\n"
         "production index flag), its memo file and its fields.",
         runInfo},
        {{"create", "korban-dbf create TABLE.dbf --fields FILE [--index FILE] [--ansi]", 1, {"--fields", "--index"}, {"--ansi"}, {"--fields"}},
         "Creates an empty table. The fields file holds one field per line, \"NAME, TYPE, WIDTH, DECIMALS\"\n"
         "(e.g. \"codigo, N, 6, 0\"); blank lines and lines starting with # are skipped. The index file\n"
         "holds pairs of lines: the tag (\"NAME,DESCENDING,UNIQUE,KEY\", flags T or F), then its FOR\n"
         "condition (an empty line for none); lines starting with # are skipped. The table holds OEM\n"
         "text (code page 850) unless --ansi is given (Windows-1252). An existing table is never\n"
         "overwritten.",
         runCreate},
        {{"append", "korban-dbf append TABLE.dbf < RECORDS.jsonl", 1, {}, {}, {}},
         "Appends one record per JSON line read from standard input: {\"FIELD\": value, ...}, field\n"
         "names in any case; missing fields stay blank. C: string; N, F: number; D: \"YYYY-MM-DD\";\n"
         "L: true or false; M: string (text) or {\"base64\": \"...\"} (bytes); null leaves a field blank.\n"
         "\"_deleted\": true appends the record marked deleted; \"_recno\" is ignored, so dump output can\n"
         "be appended as it is. Every line is checked first: on any error nothing is appended.",
         runAppend},
        {{"dump", "korban-dbf dump TABLE.dbf [--deleted]", 1, {}, {"--deleted"}, {}},
         "Writes one JSON line per record in record order: \"_recno\", \"_deleted\" and every field.\n"
         "Records marked deleted are left out unless --deleted is given.",
         runDump},
        {{"pack", "korban-dbf pack TABLE.dbf", 1, {}, {}, {}},
         "Removes the records marked deleted. Needs the table for itself: fails while another process\n"
         "has it open.",
         runPack},
        {{"zap", "korban-dbf zap TABLE.dbf", 1, {}, {}, {}},
         "Removes every record. Needs the table for itself: fails while another process has it open.",
         runZap},
    };
    return list;
}

void writeOut(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        throw dataError(std::string("cannot write the output: ") + std::strerror(errno));
}

void finishOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw dataError(std::string("cannot write the output: ") + std::strerror(errno));
}

}  // namespace korban::dbftool
