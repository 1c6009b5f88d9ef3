// korban-dbf, the table tool, run as a user runs it: create, append JSON lines, dump, pack and
// zap, with the files it writes read back by an independent reader (dbfread plus a small .dbt
// reader in tests/store/dbfread_check.py); and the production index commands (info's tags,
// dump --tag, find, check, reindex) on tags of every kind and on damaged index files.
#include "korban_test_paths.h"
#include "store/tzdbf.h"
#include "store_test_util.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using korban::testing::readAll;
using korban::testing::TempFolder;
using korban::testing::writeAll;
using nlohmann::json;
using ::testing::HasSubstr;

namespace {

// What one run of korban-dbf left behind: its exit status (-1 until the shell run fills it in),
// everything it wrote to standard output, and its standard error read back from the _stderr file.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps a word in single quotes so that a path with spaces or shell characters reaches the shell
// command as one word.
std::string quoted(const std::string& word) { return "'" + word + "'"; }

// Standard base64 with '=' padding: each group of three input bytes becomes a 24-bit value cut
// into four 6-bit indices into abc. For "AB", v is 0x414200, which gives indices 16, 20 and 8 plus
// '=' for the missing third byte, so "QUI=".
std::string base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += abc[v >> 18 & 63];
        out += abc[v >> 12 & 63];
        // A group short of its second or third byte still emits four characters, with '=' standing
        // for each missing byte.
        out += i + 1 < bytes.size() ? abc[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? abc[v & 63] : '=';
    }
    return out;
}

// Parses each line of the tool's or the reader's output as one JSON value; getline yields no
// element after a final newline, so "a\nb\n" gives two values.
std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

// A dumped value and what the independent reader saw for the same field agree: numbers by
// value, memos by their text or their bytes, a blank memo ("") as no memo at all.
void expectSameValue(const json& dumped, const json& read, const std::string& where) {
    // A memo the dump shows as a {"base64": ...} object is binary, so the reader must also have
    // seen bytes, and the two encodings are compared as text.
    if (dumped.is_object()) {
        ASSERT_TRUE(read.is_object()) << where;
        EXPECT_EQ(dumped.at("base64"), read.at("base64")) << where;
    } else if (read.is_object()) {
        ASSERT_TRUE(read.contains("text")) << where << ": the reader found binary bytes";
        EXPECT_EQ(dumped, read.at("text")) << where;
    } else if (dumped == "" && read.is_null()) {
        SUCCEED();
    } else if (dumped.is_number()) {
        ASSERT_TRUE(read.is_number()) << where << ": " << read;
        EXPECT_EQ(dumped.get<double>(), read.get<double>()) << where;
    } else {
        EXPECT_EQ(dumped, read) << where;
    }
}

// Every record of the dump matches the reader's records (live ones, then deleted ones).
void expectReaderAgrees(const std::vector<json>& dumped, const std::vector<json>& read) {
    // The dump lists records by record number with deleted ones mixed in; this regroups them into
    // the reader's order, live first and then deleted, each group keeping its dump order. Dumped
    // records 1, 2*, 3*, 4 become 1, 4, 2, 3.
    std::vector<json> ordered;
    for (bool deleted : {false, true})
        for (const json& r : dumped)
            if (r.at("_deleted") == deleted) ordered.push_back(r);
    ASSERT_EQ(ordered.size(), read.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_EQ(ordered[i].at("_deleted"), read[i].at("_deleted"));
        // The dump carries _recno and the reader does not, so the dumped object has exactly one
        // key more; every other key must exist in the reader's record, since at() throws
        // otherwise.
        EXPECT_EQ(ordered[i].size(), read[i].size() + 1) << "fields besides _recno differ in number";
        for (const auto& [name, value] : ordered[i].items())
            if (name != "_recno") expectSameValue(value, read[i].at(name), "record " + std::to_string(i + 1) + " " + name);
    }
}

// Each test gets a fresh TempFolder as the tool's working directory; tool runs the built
// korban-dbf there through the shell, and snapshot captures the data files so that a test can
// prove a command left them untouched.
class KorbanDbfTest : public ::testing::Test {
protected:
    // Standard input always comes from the _stdin file, even when empty, so the tool never waits
    // on the terminal; args are pasted in unquoted so one string can carry a command with its
    // options.
    ToolRun tool(const std::string& args, const std::string& input = "") {
        writeAll(folder.file("_stdin"), input);
        ToolRun r;
        // run returns what the command printed on standard output and stores the exit status
        // through the pointer; standard error is redirected to _stderr and read afterwards.
        r.out = korban::testing::run("cd " + quoted(folder.path().string()) + " && " +
                                         quoted(std::string(KORBAN_BIN_DIR) + "/korban-dbf") + " " + args +
                                         " < _stdin 2> _stderr",
                                     &r.status);
        r.err = readAll(folder.file("_stderr"));
        return r;
    }
    // Like tool, but records a failure, with the command and its error text, when the status is
    // not 0; the run's result is returned either way so the test can go on.
    ToolRun toolOk(const std::string& args, const std::string& input = "") {
        ToolRun r = tool(args, input);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        return r;
    }
    // The records the independent reader finds; the first line (encoding) goes to `header`.
    std::vector<json> readerRecords(const std::string& table, json* header = nullptr,
                                    const std::string& encoding = "") {
        // Starts at -1 so that a run that never sets the status is reported as failing.
        int status = -1;
        // The script gets the table and, when one is given, the encoding to read text with; an
        // empty encoding only adds a trailing space, which the shell drops.
        const std::string out = korban::testing::run(
            "/usr/bin/python3 " + quoted(std::string(KORBAN_SOURCE_DIR) + "/tests/store/dbfread_check.py") + " " +
                quoted(table) + " " + encoding,
            &status);
        EXPECT_EQ(status, 0) << "dbfread_check.py failed on " << table;
        std::vector<json> lines = jsonLines(out);
        // With no output there is no header either, so header is left as it was.
        if (lines.empty()) return lines;
        if (header) *header = lines.front();
        // The reader's first line describes the table, not a record, so it is dropped from the
        // result.
        return {lines.begin() + 1, lines.end()};
    }
    // The field list goes to _fields.txt, whose leading underscore keeps it out of snapshot; the
    // create must succeed, since every test builds on the table.
    void createTable(const std::string& name, const std::string& fields, const std::string& options = "") {
        writeAll(folder.file("_fields.txt"), fields);
        toolOk("create " + name + " --fields _fields.txt " + options);
    }
    // The data files of the folder (the tool's own stdin/stderr files left out).
    std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            // Files whose names begin with '_' belong to the harness (_stdin, _stderr,
            // _fields.txt, _index.txt, _tags.txt), so only the tables, memo files and indexes the
            // tool writes are compared.
            if (name[0] != '_') files[name] = readAll(entry.path().string());
        }
        return files;
    }

    // Holds the tables, their memo and index files and the harness files for one test.
    TempFolder folder;
};

// One field per line as name, type, width and decimals; the comment line and the blank line must
// be skipped, as info later lists exactly eight fields.
const char* const kArticleFields =
    "# articles\n"
    "codigo, N, 6, 0\n"
    "nombre, C, 20, 0\n"
    "\n"
    "precio, N, 10, 2\n"
    "cantidad, N, 8, 3\n"
    "fecha, D, 8, 0\n"
    "activo, L, 1, 0\n"
    "notas, M, 10, 0\n"
    "foto, M, 10, 0\n";

// Each tag takes two lines: name, descending flag, unique flag and key expression, then its FOR
// condition, left empty for none. ART_COD is ascending and unique on CODIGO; ART_NOM is ascending,
// not unique, on UPPER(NOMBRE) for records with CODIGO > 0.
const char* const kArticleTags =
    "# tag, then its FOR condition\n"
    "ART_COD,F,T,CODIGO\n"
    "\n"
    "ART_NOM,F,F,UPPER(NOMBRE)\n"
    "CODIGO > 0\n";

// Every byte value from 0 to 255 three times, 768 bytes: a memo that no code page could read as
// text, longer than one 512-byte memo block; 768 is a multiple of three, so its base64 form has no
// padding.
std::string picture() {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// The parameter picks the code page: true creates the table with --ansi, false with the default.
class RoundTripTest : public KorbanDbfTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoundTripTest, AppendedValuesReachAnIndependentReaderAndDumpGivesThemBack) {
    const bool ansi = GetParam();
    writeAll(folder.file("_index.txt"), kArticleTags);
    // Both runs add the same index, so the index update path takes part in the byte-for-byte
    // comparison below.
    const std::string options = std::string(ansi ? "--ansi" : "") + " --index _index.txt";
    createTable("art.dbf", kArticleFields, options);
    const std::string photo = base64(picture());
    // The input exercises the tool's JSON rules: field names in any case, a missing field left
    // blank, null clearing a value, a blank line skipped, a binary memo given as a base64 object,
    // and _deleted marking the third record deleted.
    const std::string input =
        "{\"codigo\": 1, \"nombre\": \"Año añejo ü\", \"precio\": 2.50, \"cantidad\": -0.125, "
        "\"fecha\": \"2026-12-13\", \"activo\": true, \"notas\": \"Línea 1\\r\\nCañón: ½ ración\", "
        "\"foto\": {\"base64\": \"" + photo + "\"}}\n"
        "{\"CODIGO\": -12, \"Nombre\": \"Pingüino\", \"PRECIO\": -1234.56, \"cantidad\": 3, \"fecha\": null, "
        "\"activo\": null, \"notas\": null}\n"
        "\n"
        "{\"codigo\": 0, \"precio\": 0.1, \"activo\": false, \"fecha\": \"1999-02-28\", \"_deleted\": true}\n";
    toolOk("append art.dbf", input);

    // What the dump must print: names upper-cased, numbers with the field's own decimals (2.50,
    // 3.000, 0.10), an empty numeric as null, absent or null memos as "", and an absent character
    // field as "".
    const std::string expected =
        "{\"_recno\":1,\"_deleted\":false,\"CODIGO\":1,\"NOMBRE\":\"Año añejo ü\",\"PRECIO\":2.50,"
        "\"CANTIDAD\":-0.125,\"FECHA\":\"2026-12-13\",\"ACTIVO\":true,\"NOTAS\":\"Línea 1\\r\\nCañón: ½ ración\","
        "\"FOTO\":{\"base64\":\"" + photo + "\"}}\n"
        "{\"_recno\":2,\"_deleted\":false,\"CODIGO\":-12,\"NOMBRE\":\"Pingüino\",\"PRECIO\":-1234.56,"
        "\"CANTIDAD\":3.000,\"FECHA\":null,\"ACTIVO\":null,\"NOTAS\":\"\",\"FOTO\":\"\"}\n"
        "{\"_recno\":3,\"_deleted\":true,\"CODIGO\":0,\"NOMBRE\":\"\",\"PRECIO\":0.10,\"CANTIDAD\":null,"
        "\"FECHA\":\"1999-02-28\",\"ACTIVO\":false,\"NOTAS\":\"\",\"FOTO\":\"\"}\n";
    // --deleted is needed for the third record, which was appended already deleted.
    const std::string dumped = toolOk("dump art.dbf --deleted").out;
    EXPECT_EQ(dumped, expected);

    json header;
    const std::vector<json> read = readerRecords(folder.file("art.dbf"), &header);
    // The reader reports the code page it decoded with: cp1252 for an ANSI table, cp850 for an OEM
    // one.
    EXPECT_EQ(header.at("encoding"), ansi ? "cp1252" : "cp850");
    expectReaderAgrees(jsonLines(dumped), read);

    // What dump shows, appended to a fresh table of the same name, rebuilds the same files
    // byte for byte.
    fs::create_directory(folder.file("copia"));
    // A subfolder lets the copy keep the same table name, so every byte that depends on the name
    // can match too.
    createTable("copia/art.dbf", kArticleFields, options);
    // The dump's own lines, _recno and _deleted included, are fed back to append unchanged.
    toolOk("append copia/art.dbf", dumped);
    // Comparing the table and also its .dbt memo file shows that append wrote the memos in the
    // same blocks and the same order.
    for (const char* file : {"art.dbf", "art.dbt"})
        EXPECT_TRUE(readAll(folder.file(std::string("copia/") + file)) == readAll(folder.file(file))) << file;
}

// Names the instances Ansi and Oem after the parameter.
INSTANTIATE_TEST_SUITE_P(CodePages, RoundTripTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ansi" : "Oem"; });

TEST_F(KorbanDbfTest, InfoShowsHeaderMemoFileAndFields) {
    createTable("art.dbf", kArticleFields);
    toolOk("append art.dbf", "{\"codigo\": 7}\n{\"codigo\": 8}\n");
    std::string info = toolOk("info art.dbf").out;
    // The last-update date changes with the day the test runs, so it is checked against a
    // dd/mm/yyyy pattern and then removed before the exact comparison.
    const auto date = info.find("Last update:");
    ASSERT_NE(date, std::string::npos);
    EXPECT_THAT(info.substr(date, info.find('\n', date) - date),
                ::testing::MatchesRegex("Last update: +[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]"));
    // Erases through the line's newline, so no blank line is left in its place.
    info.erase(date, info.find('\n', date) + 1 - date);
    // Header length 289 is 32 bytes of header, eight field descriptors of 32 bytes and one
    // terminator byte; record length 74 is one deletion-flag byte plus the widths
    // 6+20+10+8+8+1+10+10 = 73.
    EXPECT_EQ(info,
              "Table:            art.dbf\n"
              "Version:          0x8B (dBase IV table with .dbt memo file)\n"
              "Records:          2\n"
              "Header length:    289 bytes\n"
              "Record length:    74 bytes\n"
              "Language driver:  0x02 (code page 850, international MS-DOS, OEM)\n"
              "Text read as:     OEM, code page 850\n"
              "Production index: no\n"
              "Memo file:        art.dbt (512-byte blocks)\n"
              "Fields (8):\n"
              "  NAME        TYPE  WIDTH  DEC\n"
              "  CODIGO      N         6    0\n"
              "  NOMBRE      C        20    0\n"
              "  PRECIO      N        10    2\n"
              "  CANTIDAD    N         8    3\n"
              "  FECHA       D         8    0\n"
              "  ACTIVO      L         1    0\n"
              "  NOTAS       M        10    0\n"
              "  FOTO        M        10    0\n");
    // The table was created without --index, so check has nothing to verify.
    EXPECT_EQ(toolOk("check art.dbf").out, "no production index\n");
}

// The engine's own message for a tag the table does not have, as the tool must pass it on.
std::string unknownTag(const std::string& tag) {
    // Built from the engine's error text for InvalidIndexOrder, so the test keeps matching if that
    // text changes; the rest is the context the engine adds, with the tag as the user wrote it.
    return std::string(korban::store::errorText(korban::store::ErrorCode::InvalidIndexOrder)) +
           " SET_ORDER_TO. [SetOrderToTag(" + tag + ")] (DBF=art.dbf)";
}

// Each case must fail with one line on standard error starting "korban-dbf: ", nothing on standard
// output, and the folder's data files exactly as before. Status 1 marks a refused table or input,
// 2 a usage error.
TEST_F(KorbanDbfTest, BadInputIsRefusedWithOneLineAndChangesNothing) {
    createTable("art.dbf", kArticleFields);
    toolOk("append art.dbf", "{\"codigo\": 1, \"notas\": \"uno\"}\n");
    // Only 20 bytes, less than the 32-byte table header.
    writeAll(folder.file("truncated.dbf"), readAll(folder.file("art.dbf")).substr(0, 20));
    writeAll(folder.file("garbage.dbf"), std::string(600, 'x'));
    // The second line has four commas, which the create case below must reject together with its
    // line number.
    writeAll(folder.file("fields.txt"), "codigo, N, 6, 0\nnombre,, C, 20, 0\n");
    writeAll(folder.file("good_fields.txt"), "codigo, N, 6, 0\n");
    // X is neither T nor F in the unique flag.
    writeAll(folder.file("index.txt"), "ART_COD,F,X,CODIGO\n\n");
    const std::string good = "{\"codigo\": 2}\n";
    struct Case {
        std::string args, input;
        int status;
        std::string message;
    } cases[] = {
        {"info missing.dbf", "", 1, "missing.dbf: no such table"},
        {"dump truncated.dbf", "", 1, "(header truncated)"},
        {"append garbage.dbf", good, 1, "Not a dBase table or table damaged"},
        {"pack garbage.dbf", "", 1, "Not a dBase table or table damaged"},
        {"create nueva.dbf --fields fields.txt", "", 1, "fields.txt line 2: [nombre,, C, 20, 0] needs exactly three commas"},
        {"create art.dbf --fields good_fields.txt", "", 1, "art.dbf already exists"},
        {"create nueva.dbf --fields good_fields.txt --index index.txt", "", 1,
         "index.txt line 1: [ART_COD,F,X,CODIGO] descending and unique flags must be T or F"},
        {"append art.dbf", good + "{\"codgo\": 3}\n", 1, "line 2: unknown field \"codgo\""},
        {"append art.dbf", good + "{\"codigo\": \"3\"}\n", 1, "line 2: field CODIGO: expects a number or null, not a string"},
        {"append art.dbf", good + "{\"codigo\": 1234567}\n", 1, "line 2: field CODIGO: 1234567 does not fit N(6,0)"},
        {"append art.dbf", good + "{\"precio\": 1.005}\n", 1, "line 2: field PRECIO: 1.005 does not fit N(10,2) (too many decimals)"},
        {"append art.dbf", good + "{\"fecha\": \"2026-02-30\"}\n", 1, "line 2: field FECHA: \"2026-02-30\" is not a date"},
        {"append art.dbf", good + "{\"fecha\": \"13/12/2026\"}\n", 1, "line 2: field FECHA: \"13/12/2026\" is not a date"},
        {"append art.dbf", good + "{\"activo\": \"T\"}\n", 1, "line 2: field ACTIVO: expects true, false or null"},
        {"append art.dbf", good + "{\"nombre\": \"123456789012345678901\"}\n", 1, "line 2: field NOMBRE: text of 21 characters does not fit C(20,0)"},
        {"append art.dbf", good + "{\"nombre\": \"5 €\"}\n", 1, "line 2: field NOMBRE: character \"€\" does not exist in the table's code page"},
        {"append art.dbf", good + "{\"foto\": {\"base64\": \"A===\"}}\n", 1, "line 2: field FOTO: the base64 text is not valid"},
        {"append art.dbf", good + "{\"codigo\": 3,}\n", 1, "line 2: invalid JSON"},
        {"append art.dbf", good + "[3]\n", 1, "line 2: expected a JSON object"},
        {"frobnicate art.dbf", "", 2, "unknown command \"frobnicate\""},
        {"dump", "", 2, "dump: missing argument (usage: korban-dbf dump TABLE.dbf [--tag NAME] [--deleted])"},
        {"dump art.dbf --all", "", 2, "dump: unknown option --all"},
        {"create art2.dbf", "", 2, "create: option --fields is required"},
        {"dump art.dbf --tag NOPE", "", 1, unknownTag("NOPE")},
        {"find art.dbf --tag ART_COD 1", "", 1, unknownTag("ART_COD")},
        {"find art.dbf 1", "", 2, "find: option --tag is required"},
        {"find art.dbf --tag ART_COD --exact --near 1", "", 2, "find: --exact and --near exclude each other"},
        {"reindex art.dbf", "", 1, "art.dbf: no production index to rebuild"},
        {"reindex art.dbf --index index.txt", "", 1, "index.txt line 1: [ART_COD,F,X,CODIGO]"},
    };
    for (const Case& c : cases) {
        // Taken before each case, so a change made by an earlier case cannot hide one made by this
        // case.
        const auto before = snapshot();
        const ToolRun r = tool(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_THAT(r.err, ::testing::StartsWith("korban-dbf: ")) << c.args;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
        // Exactly one newline means a single-line message.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        // Comparing whole maps catches a file that was changed, removed or newly left behind, such
        // as nueva.dbf after a failed create.
        EXPECT_TRUE(snapshot() == before) << c.args << " changed or left files";
    }
}

// Pack drops records 2 and 3, which were appended deleted, and renumbers the rest; zap then leaves
// no records at all.
TEST_F(KorbanDbfTest, PackRemovesDeletedRecordsAndZapEmptiesTheTable) {
    createTable("art.dbf", kArticleFields);
    toolOk("append art.dbf",
           "{\"codigo\": 1, \"notas\": \"uno\"}\n"
           "{\"codigo\": 2, \"notas\": \"dos\", \"_deleted\": true}\n"
           "{\"codigo\": 3, \"_deleted\": true}\n"
           "{\"codigo\": 4, \"notas\": \"cuatro\", \"foto\": {\"base64\": \"AAEC\"}}\n");
    // Each dumped record as "recno:CODIGO:NOTAS", with '*' after the code of a deleted record;
    // "3:3*:" is record 3, deleted, with an empty memo.
    auto codes = [&](const std::string& args) {
        std::vector<std::string> out;
        for (const json& r : jsonLines(toolOk(args).out))
            out.push_back(std::to_string(r.at("_recno").get<int>()) + ":" + r.at("CODIGO").dump() +
                          (r.at("_deleted").get<bool>() ? "*" : "") + ":" + r.at("NOTAS").get<std::string>());
        return out;
    };
    EXPECT_THAT(codes("dump art.dbf"), ::testing::ElementsAre("1:1:uno", "4:4:cuatro"));
    EXPECT_THAT(codes("dump art.dbf --deleted"), ::testing::ElementsAre("1:1:uno", "2:2*:dos", "3:3*:", "4:4:cuatro"));
    expectReaderAgrees(jsonLines(toolOk("dump art.dbf --deleted").out), readerRecords(folder.file("art.dbf")));

    toolOk("pack art.dbf");
    // After pack, record 4 has become record 2, and its memo "cuatro" must still be found.
    EXPECT_THAT(codes("dump art.dbf --deleted"), ::testing::ElementsAre("1:1:uno", "2:4:cuatro"));
    expectReaderAgrees(jsonLines(toolOk("dump art.dbf").out), readerRecords(folder.file("art.dbf")));

    toolOk("zap art.dbf");
    EXPECT_EQ(toolOk("dump art.dbf --deleted").out, "");
    EXPECT_THAT(toolOk("info art.dbf").out, HasSubstr("Records:          0\n"));
    EXPECT_TRUE(readerRecords(folder.file("art.dbf")).empty());
}

// other opens the table inside this test process, so to the tool it is another process: commands
// that rewrite the table or its index must refuse, while append works alongside it.
TEST_F(KorbanDbfTest, PackAndZapRefuseWhileAnotherProcessHasTheTableOpenButAppendShares) {
    korban::store::ErrorModeScope catching(korban::store::ErrorMode::Catch);
    createTable("art.dbf", kArticleFields);
    toolOk("append art.dbf", "{\"codigo\": 1, \"_deleted\": true}\n");
    korban::store::TTzDbf other("TB_OTRO");
    other.DbfFileName = folder.file("art.dbf");
    // The existing table is to be opened, not a new one created.
    other.CreateIfNotFound = false;
    // The table stays open in other until Close below, through all the refused commands and the
    // shared append.
    other.Open();

    writeAll(folder.file("_tags.txt"), kArticleTags);
    const auto before = snapshot();
    // The same refusal must come for pack, for zap, and for reindex with or without a new tag
    // list.
    for (const char* command : {"pack art.dbf", "zap art.dbf", "reindex art.dbf", "reindex art.dbf --index _tags.txt"}) {
        const ToolRun r = tool(command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, "korban-dbf: art.dbf: the table is in use by another process (this command needs it exclusive)\n");
    }
    EXPECT_TRUE(snapshot() == before);

    toolOk("append art.dbf", "{\"codigo\": 2}\n");
    // other sees the record the tool appended while it held the table open: 2 records, the deleted
    // one and the new one.
    EXPECT_EQ(other.RecordCount(), 2u);
    other.Close();
    // With other closed, pack succeeds and keeps only the record the tool appended.
    toolOk("pack art.dbf");
    const std::vector<json> left = jsonLines(toolOk("dump art.dbf --deleted").out);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].at("CODIGO"), 2);
}

// Tables written by other programs are compared with the reader; the test is skipped when the
// fixture folder is absent.
TEST_F(KorbanDbfTest, DumpOfTablesWrittenByOtherSoftwareMatchesTheIndependentReader) {
    const fs::path fixtures = fs::path(KORBAN_FIXTURES_DIR) / "dbase";
    if (!fs::exists(fixtures)) GTEST_SKIP() << "no fixtures at " << fixtures;
    for (const char* table : {"infused-dbf/dbase_8b.dbf", "dbfdatareader/client.dbf", "jdbfdriver/TEST.DBF"}) {
        SCOPED_TRACE(table);
        const std::string path = (fixtures / table).string();
        // --deleted makes the comparison also cover records those writers marked deleted.
        const std::vector<json> dumped = jsonLines(toolOk("dump " + quoted(path) + " --deleted").out);
        EXPECT_FALSE(dumped.empty());
        // The tool reads tables that declare no code page as OEM; the reader is told the same.
        expectReaderAgrees(dumped, readerRecords(path, nullptr, "cp850"));
    }
}

// A shop table with a tag of each kind: numeric, character with a FOR condition, unique, and
// descending. Record 6 is marked deleted; record 4 fails the condition of NOM.
class IndexCommandsTest : public KorbanDbfTest {
protected:
    // Tags: COD numeric ascending, NOM on UPPER(NOMBRE) for CODIGO > 0, GRP unique on GRUPO, PRE
    // numeric descending. Records by number: 1 Pera 12, 2 Ajo 3, 3 Pepino 150, 4 Caja -5, 5 Uva 1,
    // 6 Kiwi 7 (deleted).
    void SetUp() override {
        writeAll(folder.file("_tags.txt"),
                 "COD,F,F,CODIGO\n"
                 "\n"
                 "NOM,F,F,UPPER(NOMBRE)\n"
                 "CODIGO > 0\n"
                 "GRP,F,T,GRUPO\n"
                 "\n"
                 "PRE,T,F,PRECIO\n");
        createTable("shop.dbf", "codigo, N, 6, 0\nnombre, C, 20, 0\ngrupo, C, 10, 0\nprecio, N, 10, 2\n",
                    "--index _tags.txt");
        toolOk("append shop.dbf",
               "{\"codigo\": 12, \"nombre\": \"Pera\", \"grupo\": \"FRUTA\", \"precio\": 1.50}\n"
               "{\"codigo\": 3, \"nombre\": \"Ajo\", \"grupo\": \"VERDURA\", \"precio\": 0.80}\n"
               "{\"codigo\": 150, \"nombre\": \"Pepino\", \"grupo\": \"VERDURA\", \"precio\": 2.10}\n"
               "{\"codigo\": -5, \"nombre\": \"Caja\", \"grupo\": \"OTROS\", \"precio\": 5.00}\n"
               "{\"codigo\": 1, \"nombre\": \"Uva\", \"grupo\": \"FRUTA\", \"precio\": 3.25}\n"
               "{\"codigo\": 7, \"nombre\": \"Kiwi\", \"grupo\": \"FRUTA\", \"precio\": 2.00, \"_deleted\": true}\n");
    }
    // The record numbers of the records a command prints, in the order printed.
    std::vector<int> recnos(const std::string& args) {
        std::vector<int> out;
        for (const json& r : jsonLines(toolOk(args).out)) out.push_back(r.at("_recno").get<int>());
        return out;
    }
    // The first byte of the tree of tag `tag`, from the tag table (32-byte entries from offset
    // 544, each starting with its tag header's 512-byte page) and the tag header (the root
    // page first).
    std::size_t rootOffset(int tag) {
        // Reads shop.mdx from disk on each call, so damage done between calls shows in the result.
        const std::string mdx = readAll(folder.file("shop.mdx"));
        auto le32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            std::memcpy(&v, mdx.data() + at, 4);
            return static_cast<std::size_t>(v);
        };
        // Offsets are counted in 512-byte pages: the tag table entry at 544 + 32 × tag gives the
        // page of the tag header, whose first four bytes give the page of the root, whose first
        // byte is returned. For tag 0: le32(544) = p, le32(p × 512) = r, and the result is r ×
        // 512.
        return le32(le32(544 + 32 * tag) * 512) * 512;
    }
};

TEST_F(IndexCommandsTest, InfoDumpAndFindUseEveryKindOfTag) {
    EXPECT_TRUE(fs::exists(folder.file("shop.mdx")));
    const std::string info = toolOk("info shop.dbf").out;
    // KEYS counts the entries in each tag: COD and PRE hold all 6 records, deleted record 6
    // included; NOM holds 5, as Caja fails CODIGO > 0; GRP holds 3, one per distinct group (FRUTA,
    // VERDURA, OTROS).
    EXPECT_EQ(info.substr(info.find("Index file:")),
              "Index file:       shop.mdx\n"
              "Tags (4):\n"
              "  NAME        TYPE  LENGTH  ORDER  UNIQUE      KEYS  KEY [FOR CONDITION]\n"
              "  COD         N         12  asc    no             6  CODIGO\n"
              "  NOM         C         20  asc    no             5  UPPER(NOMBRE) FOR CODIGO > 0\n"
              "  GRP         C         10  asc    yes            3  GRUPO\n"
              "  PRE         N         12  desc   no             6  PRECIO\n");

    // Without a tag, records come in record order and deleted record 6 is left out.
    EXPECT_THAT(recnos("dump shop.dbf"), ::testing::ElementsAre(1, 2, 3, 4, 5));
    // By code: -5 (4), 1 (5), 3 (2), 12 (1), 150 (3); numbers sort by value, not by text.
    EXPECT_THAT(recnos("dump shop.dbf --tag COD"), ::testing::ElementsAre(4, 5, 2, 1, 3));
    // The tag name is matched regardless of case; with --deleted, record 6 (code 7) takes its
    // place between 3 and 12.
    EXPECT_THAT(recnos("dump shop.dbf --tag cod --deleted"), ::testing::ElementsAre(4, 5, 2, 6, 1, 3));
    // AJO (2), PEPINO (3), PERA (1), UVA (5): Caja is not in the tag and deleted Kiwi is hidden.
    EXPECT_THAT(recnos("dump shop.dbf --tag NOM"), ::testing::ElementsAre(2, 3, 1, 5));
    // A unique tag holds one record per group, the lowest-numbered: FRUTA by 1 (not 5 or 6), OTROS
    // by 4, VERDURA by 2 (not 3).
    EXPECT_THAT(recnos("dump shop.dbf --tag GRP"), ::testing::ElementsAre(1, 4, 2));
    // Descending prices: 5.00 (4), 3.25 (5), 2.10 (3), 1.50 (1), 0.80 (2), with deleted record 6's
    // 2.00 skipped.
    EXPECT_THAT(recnos("dump shop.dbf --tag PRE"), ::testing::ElementsAre(4, 5, 3, 1, 2));

    // find prints whether the key was found and then the record the cursor stands on. In these
    // cases '--' ends the options, so -5 is taken as a key; --exact PE fails because no key equals
    // PE, which leaves the cursor on UVA (5), the last key of the order; --near PER counts as
    // found because PERA begins with it.
    struct Case {
        std::string args;
        bool found;
        int recno;  // the record the cursor is on
    } cases[] = {
        {"--tag COD --exact 12", true, 1},
        {"--tag COD 1", true, 5},            // numbers compare whole: 1, not 12 or 150
        {"--tag COD -- -5", true, 4},
        {"--tag COD --exact 99", false, 3},  // a failed find ends on the last record of the order
        {"--tag NOM PE", true, 3},           // the first key beginning with PE: PEPINO
        {"--tag NOM --exact PE", false, 5},
        {"--tag NOM ZZZ", false, 5},
        {"--tag NOM --near L", false, 3},    // near: on the following key
        {"--tag NOM --near PER", true, 1},
        {"--tag NOM CAJA", false, 5},        // record 4 fails the tag's condition
        {"--tag GRP VERDURA", true, 2},
        {"--tag PRE --exact 2.1", true, 3},
    };
    // The first output line is the found flag and the second the record under the cursor as one
    // JSON line; both are checked for each case.
    for (const Case& c : cases) {
        const std::string out = toolOk("find shop.dbf " + c.args).out;
        const auto newline = out.find('\n');
        ASSERT_NE(newline, std::string::npos) << c.args;
        EXPECT_EQ(out.substr(0, newline), c.found ? "found: true" : "found: false") << c.args;
        const std::vector<json> record = jsonLines(out.substr(newline + 1));
        ASSERT_EQ(record.size(), 1u) << c.args;
        EXPECT_EQ(record[0].at("_recno"), c.recno) << c.args;
    }
    // The record line is the same JSON the dump prints.
    EXPECT_EQ(toolOk("find shop.dbf --tag COD --exact 12").out,
              "found: true\n"
              "{\"_recno\":1,\"_deleted\":false,\"CODIGO\":12,\"NOMBRE\":\"Pera\",\"GRUPO\":\"FRUTA\",\"PRECIO\":1.50}\n");
    EXPECT_EQ(toolOk("check shop.dbf").out, "ok\n");

    // Zap empties the index as well: find then prints only the found line, with no record, and
    // check still passes.
    toolOk("zap shop.dbf");
    EXPECT_EQ(toolOk("find shop.dbf --tag COD 12").out, "found: false\n");
    EXPECT_EQ(toolOk("check shop.dbf").out, "ok\n");
}

// Each case damages the index in a different way; check must fail with the case's own message, and
// reindex, given the tag list when the damage lost it, must bring back both a passing check and
// the original COD order.
TEST_F(IndexCommandsTest, CheckReportsADamagedIndexAndReindexRepairsIt) {
    const std::string good = readAll(folder.file("shop.mdx"));
    // Returns a damage action that copies the good index and overwrites 1024 bytes, two pages,
    // from offset with a fixed pattern. offset is captured by value and good by reference, so each
    // action starts from the undamaged bytes.
    auto garbageAt = [&](std::size_t offset) {
        return [&, offset] {
            std::string bytes = good;
            for (std::size_t i = 0; i < 1024; ++i) bytes[offset + i] = static_cast<char>(i * 37 + 11);
            writeAll(folder.file("shop.mdx"), bytes);
        };
    };
    // The rootOffset calls in the cases below run when the array is built, before any damage, so
    // they read the layout of the good file. definitionsLost marks damage that takes the tag list
    // with it, after which reindex needs the list given again with --index.
    struct Case {
        std::string name;
        std::function<void()> damage;
        std::string checkSays;  // on standard error
        bool definitionsLost;   // only a tag list given again rebuilds it
    } cases[] = {
        {"truncated", [&] { writeAll(folder.file("shop.mdx"), good.substr(0, 100)); },
         "shop.mdx: the production index cannot be read; rebuild it from its tag list: korban-dbf reindex shop.dbf --index FILE",
         true},
        {"removed", [&] { fs::remove(folder.file("shop.mdx")); },
         "shop.mdx: the production index is missing; rebuild it from its tag list: korban-dbf reindex shop.dbf --index FILE",
         true},
        // The first tag is the one the table opens in, so its damage is met while opening.
        {"first tag's tree", garbageAt(rootOffset(0)), "shop.dbf: the production index is damaged (korban-dbf reindex rebuilds it)", false},
        {"last tag's tree", garbageAt(rootOffset(3)),
         "shop.dbf: the production index does not match the records (korban-dbf reindex rebuilds it)", false},
    };
    // The COD order, deleted record included, taken from the good index to compare with each
    // rebuilt one.
    const std::string order = toolOk("dump shop.dbf --tag COD --deleted").out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every damage starts from the good bytes or removes the file, whatever reindex left from
        // the previous case.
        c.damage();
        const ToolRun check = tool("check shop.dbf");
        EXPECT_EQ(check.status, 1);
        // check prints its findings on standard output even when it fails.
        EXPECT_NE(check.out, "");
        EXPECT_EQ(check.err, "korban-dbf: " + c.checkSays + "\n");

        // Without the tag list, a plain reindex must refuse, pointing to --index FILE, and leave
        // the files as they were; only then is the list given.
        if (c.definitionsLost) {
            const auto before = snapshot();
            const ToolRun reindex = tool("reindex shop.dbf");
            EXPECT_EQ(reindex.status, 1);
            EXPECT_THAT(reindex.err, HasSubstr("--index FILE"));
            EXPECT_TRUE(snapshot() == before);
            toolOk("reindex shop.dbf --index _tags.txt");
        } else {
            toolOk("reindex shop.dbf");
        }
        // After the rebuild, check passes and COD gives the same order as before the damage.
        EXPECT_EQ(toolOk("check shop.dbf").out, "ok\n");
        EXPECT_EQ(toolOk("dump shop.dbf --tag COD --deleted").out, order);
    }
}

TEST_F(IndexCommandsTest, CheckNamesTheKeysOfARecordTheIndexMissesAndReindexAddsThem) {
    // A post whose index update never reached the file: the record is appended, then the
    // index from before it is put back.
    const std::string before = readAll(folder.file("shop.mdx"));
    // Record 7, code 40, in a new group SECO.
    toolOk("append shop.dbf", "{\"codigo\": 40, \"nombre\": \"Higo\", \"grupo\": \"SECO\", \"precio\": 4.00}\n");
    // Putting back the older index leaves record 7 without keys in any tag.
    writeAll(folder.file("shop.mdx"), before);

    const ToolRun check = tool("check shop.dbf");
    EXPECT_EQ(check.status, 1);
    std::vector<std::string> problems;
    std::istringstream lines(check.out);
    for (std::string line; std::getline(lines, line);) problems.push_back(line);
    using ::testing::AllOf;
    using ::testing::StartsWith;
    // One line per tag, in the tags' order, each naming record 7; NOM is included because 40
    // passes CODIGO > 0.
    EXPECT_THAT(problems, ::testing::ElementsAre(AllOf(StartsWith("tag COD: "), HasSubstr("record 7")),
                                                 AllOf(StartsWith("tag NOM: "), HasSubstr("record 7")),
                                                 AllOf(StartsWith("tag GRP: "), HasSubstr("record 7")),
                                                 AllOf(StartsWith("tag PRE: "), HasSubstr("record 7"))));
    // The stale index cannot find the new code.
    EXPECT_THAT(toolOk("find shop.dbf --tag COD --exact 40").out, StartsWith("found: false\n"));

    toolOk("reindex shop.dbf");
    EXPECT_EQ(toolOk("check shop.dbf").out, "ok\n");
    EXPECT_THAT(toolOk("find shop.dbf --tag COD --exact 40").out, StartsWith("found: true\n{\"_recno\":7,"));
    // GRP now holds SECO, between OTROS and VERDURA: FRUTA (1), OTROS (4), SECO (7), VERDURA (2).
    EXPECT_THAT(recnos("dump shop.dbf --tag GRP"), ::testing::ElementsAre(1, 4, 7, 2));
}

}  // namespace
