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
         "production index flag), its memo file, its fields and the tags of its production index\n"
         "(key, FOR condition, order, unique, key type and length, number of keys).",
         runInfo},
        {{"create", "korban-dbf create TABLE.dbf --fields FILE [--index FILE] [--ansi]", 1, {"--fields", "--index"}, {"--ansi"}, {"--fields"}},
         "Creates an empty table. The fields file holds one field per line, \"NAME, TYPE, WIDTH, DECIMALS\"\n"
         "(e.g. \"codigo, N, 6, 0\"); blank lines and lines starting with # are skipped. The index file\n"
         "holds pairs of lines: the tag (\"NAME,DESCENDING,UNIQUE,KEY\", flags T or F), then its FOR\n"
         "condition (an empty line for none); lines starting with # are skipped; the production index\n"
         "(.mdx) is built with those tags. The table holds OEM text (code page 850) unless --ansi is\n"
         "given (Windows-1252). An existing table is never overwritten.",
         runCreate},
        {{"append", "korban-dbf append TABLE.dbf < RECORDS.jsonl", 1, {}, {}, {}},
         "Appends one record per JSON line read from standard input: {\"FIELD\": value, ...}, field\n"
         "names in any case; missing fields stay blank. C: string; N, F: number; D: \"YYYY-MM-DD\";\n"
         "L: true or false; M: string (text) or {\"base64\": \"...\"} (bytes); null leaves a field blank.\n"
         "\"_deleted\": true appends the record marked deleted; \"_recno\" is ignored, so dump output can\n"
         "be appended as it is. Every line is checked first: on any error nothing is appended.",
         runAppend},
        {{"dump", "korban-dbf dump TABLE.dbf [--tag NAME] [--deleted]", 1, {"--tag"}, {"--deleted"}, {}},
         "Writes one JSON line per record: \"_recno\", \"_deleted\" and every field. In record order,\n"
         "or with --tag in the order of that tag of the production index (only the records it holds).\n"
         "Records marked deleted are left out unless --deleted is given.",
         runDump},
        {{"find", "korban-dbf find TABLE.dbf --tag NAME [--exact|--near] KEY", 2, {"--tag"}, {"--exact", "--near"}, {"--tag"}},
         "Seeks KEY in the tag and prints \"found: true\" or \"found: false\", then the record the\n"
         "cursor is on as a JSON line (as dump writes it). By default a character key is found when an\n"
         "index key begins with it; --exact wants the whole key; --near also lands on the following\n"
         "key when there is no match. After a failed find the cursor is on the last record of the\n"
         "order (with --near: on the following key, if any). Numbers are read as numbers, dates as\n"
         "YYYYMMDD or dd/mm/yyyy. Write \"--\" before a key that starts with \"-\".",
         runFind},
        {{"check", "korban-dbf check TABLE.dbf", 1, {}, {}, {}},
         "Checks every tag of the production index against the records: tree structure, key order,\n"
         "uniqueness, FOR conditions, every key present and no other. Prints \"ok\" (status 0) or\n"
         "every problem, one per line (status 1). A table without a production index: says so,\n"
         "status 0. Changes nothing.",
         runCheck},
        {{"reindex", "korban-dbf reindex TABLE.dbf [--index FILE]", 1, {"--index"}, {}, {}},
         "Rebuilds every tag of the production index from the tag definitions stored in the .mdx.\n"
         "When the .mdx cannot be read those are lost: --index FILE (a tag list as for create)\n"
         "replaces the .mdx by a new one built with those tags. Needs the table for itself: fails\n"
         "while another process has it open.",
         runReindex},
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
