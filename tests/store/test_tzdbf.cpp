// The table handle: creation from a field list, typed fields, memo values, moves with
// deleted records, filters and scopes, dataset events, pack/zap and the error mode.
#include "korban_test_paths.h"
#include "store/tzdbf.h"
#include "store_test_util.h"

#include <gmock/gmock.h>

using namespace korban::store;
using korban::testing::StoreTest;
using ::testing::ElementsAre;

namespace {

// Each entry reads "NAME, type, length, decimals". The types used are C, N, D, L and M. Numeric
// CODIGO has no decimals while CANTIDAD and PVP_EU have two, and that difference decides which
// field class each one gets.
const std::vector<std::string> kLineFields = {
    "N_ALBARAN, C, 10, 0", "CODIGO, N, 6, 0", "DESCRIPCIO, C, 30, 0", "CANTIDAD, N, 8, 2",
    "PVP_EU, N, 10, 2",    "FECHA, D, 8, 0",  "INVITA, L, 1, 0",       "NOTAS, M, 10, 0",
};

// A fixture that adds three things to StoreTest: a factory for unopened handles, a helper that
// appends and posts one line, and a walk that collects CODIGO in the current order.
class TableTest : public StoreTest {
protected:
    // The handle is returned unopened, so a test can still set events, the language, exclusivity
    // or calculated fields before Open creates or reads the file. The alias "TB_LINEAS" shows up
    // in error contexts such as "[TB_LINEAS.Move]".
    std::unique_ptr<TTzDbf> table(const std::string& name = "lineas.dbf") {
        auto t = std::make_unique<TTzDbf>("TB_LINEAS");
        t->DbfFileName = folder.file(name);
        t->DbfFields = kLineFields;
        return t;
    }
    // Only four fields are set; the rest stay null. Afterwards the cursor sits on the posted
    // record, which the memo test relies on when it calls Edit right after.
    void addLine(TTzDbf& t, const std::string& ticket, int code, const std::string& text, double qty) {
        t.Append();
        t.FieldByName("n_albaran").SetAsString(ticket);
        t.FieldByName("codigo").SetAsInteger(code);
        t.FieldByName("descripcio").SetAsString(text);
        t.FieldByName("cantidad").SetAsFloat(qty);
        ASSERT_TRUE(t.Post());
    }
    // Walks from First to Eof, so the result follows whatever the handle currently applies: the
    // active order, HideDeletedRecs, the filter or the scope. The cursor is left at Eof.
    std::vector<int> codes(TTzDbf& t) {
        std::vector<int> out;
        for (t.First(); !t.Eof(); t.Next()) out.push_back(static_cast<int>(t.FieldByName("CODIGO").AsInteger()));
        return out;
    }
};

TEST_F(TableTest, CreatesMissingFileWithFieldsAndTypedFieldObjects) {
    auto t = table();
    t->Open();
    EXPECT_TRUE(std::filesystem::exists(folder.file("lineas.dbf")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("lineas.dbt")));
    // Creating a table whose field list holds a memo field gives this version byte. The .dbt
    // checked above is created at the same time.
    EXPECT_EQ(t->Table().version(), 0x8B);
    EXPECT_EQ(t->RecordCount(), 0u);
    EXPECT_TRUE(t->Eof() && t->Bof());
    // The class follows from the type letter and the decimals: N(6,0) gives an integer field while
    // N(8,2) gives a float field. A failed dynamic_cast would yield nullptr.
    EXPECT_NE(dynamic_cast<TTzIntegerField*>(&t->FieldByName("Codigo")), nullptr);
    EXPECT_NE(dynamic_cast<TTzFloatField*>(&t->FieldByName("cantidad")), nullptr);
    EXPECT_NE(dynamic_cast<TTzDateField*>(&t->FieldByName("FECHA")), nullptr);
    EXPECT_NE(dynamic_cast<TTzBooleanField*>(&t->FieldByName("invita")), nullptr);
    EXPECT_NE(dynamic_cast<TTzMemoField*>(&t->FieldByName("notas")), nullptr);
    EXPECT_NE(dynamic_cast<TTzStringField*>(&t->FieldByName("descripcio")), nullptr);

    // A name finds its field whatever the letters' case; a near miss finds nothing.
    TTzField* price = t->FindField("PVP_EU");
    // The checks below show that the name must match in full, with no trimming: a trailing space,
    // a changed separator, a missing letter or the empty string each give nullptr.
    ASSERT_NE(price, nullptr);
    for (const char* same : {"pvp_eu", "Pvp_Eu", "pVP_eU"}) EXPECT_EQ(t->FindField(same), price) << same;
    for (const char* other : {"PVP_E", "PVP_EU ", "PVP-EU", "PVP_EV", ""})
        EXPECT_EQ(t->FindField(other), nullptr) << other;
}

TEST_F(TableTest, FieldListErrorsUseTheEngineMessages) {
    struct Case {
        std::vector<std::string> fields;
        ErrorCode code;
    } cases[] = {
        {{}, ErrorCode::EmptyFieldList},
        {{"CODIGO, N, 6"}, ErrorCode::CouldNotCreate},
        {{"CODIGO, N, 6, 0, 1"}, ErrorCode::CouldNotCreate},
        {{"CODIGO, X, 6, 0"}, ErrorCode::CouldNotCreate},
        {{"CODIGO, N, 6, 0", "codigo, C, 2, 0"}, ErrorCode::CouldNotCreate},
        {{"NOMBRE_DEMASIADO_LARGO, C, 2, 0"}, ErrorCode::CouldNotCreate},
    };
    // Each case uses a fresh handle on the same file name. The check after the try shows that a
    // refused field list leaves no .dbf behind for the next case to trip over.
    for (const auto& c : cases) {
        TTzDbf t("TB_X");
        t.DbfFileName = folder.file("x.dbf");
        t.DbfFields = c.fields;
        try {
            t.Open();
            ADD_FAILURE() << "opened with a bad field list";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
            // Only the empty list has a fixed message; every malformed entry reports
            // CouldNotCreate, with a message that starts by quoting the full path.
            if (c.code == ErrorCode::CouldNotCreate)
                EXPECT_THAT(e.what(), ::testing::StartsWith("Could not create \"" + folder.file("x.dbf") + "\""));
            else
                EXPECT_STREQ(e.what(), "FieldList.Count is <= 0 trying to create a database");
        }
        EXPECT_FALSE(std::filesystem::exists(folder.file("x.dbf")));
    }
}

TEST_F(TableTest, ValuesRoundTripThroughTheFileInTheOemCodePage) {
    {
        auto t = table();
        t->Open();
        t->Append();
        t->FieldByName("DESCRIPCIO").SetAsString("Caña de cerveza €");
        t->FieldByName("CANTIDAD").SetAsFloat(2.5);
        t->FieldByName("PVP_EU").SetAsString("1.80");
        t->FieldByName("FECHA").SetAsDate(Date::fromYmd(2026, 2, 28));
        t->FieldByName("INVITA").SetAsBoolean(true);
        t->FieldByName("CODIGO").SetAsInteger(-12);
        ASSERT_TRUE(t->Post());
        t->Close();
    }
    const std::string raw = korban::testing::readAll(folder.file("lineas.dbf"));
    // 'ñ' is 0xA4 in code page 850; '€' is not in it and becomes '?'.
    EXPECT_NE(raw.find("Ca\xA4" "a de cerveza ?"), std::string::npos);
    // CANTIDAD is N(8,2), so 2.5 is stored right-aligned as eight characters: four spaces and then
    // "2.50".
    EXPECT_NE(raw.find("    2.50"), std::string::npos);
    EXPECT_NE(raw.find("20260228"), std::string::npos);

    auto t = table();
    t->Open();
    // The euro sign was lost on the way in, so the text reads back with '?' rather than the
    // original character.
    EXPECT_EQ(t->FieldByName("descripcio").AsString(), "Caña de cerveza ?");
    EXPECT_DOUBLE_EQ(t->FieldByName("CANTIDAD").AsFloat(), 2.5);
    EXPECT_EQ(t->FieldByName("CANTIDAD").AsString(), "2.50");
    EXPECT_EQ(t->FieldByName("PVP_EU").AsString(), "1.80");
    // FECHA is stored as "20260228" but shown as day/month/year.
    EXPECT_EQ(t->FieldByName("FECHA").AsString(), "28/02/2026");
    EXPECT_TRUE(t->FieldByName("INVITA").AsBoolean());
    EXPECT_EQ(t->FieldByName("CODIGO").AsInteger(), -12);
    EXPECT_TRUE(t->FieldByName("NOTAS").IsNull());
    // KeyText gives the stored text at full field width. For example, -12 in N(6) becomes three
    // spaces plus "-12", and the 17-character description is padded with 13 spaces to 30. It is
    // decoded from the code page, so "ñ" comes back as itself.
    EXPECT_EQ(t->KeyText("CODIGO"), "   -12");
    EXPECT_EQ(t->KeyText("DESCRIPCIO"), "Caña de cerveza ?             ");
    EXPECT_EQ(t->KeyText("INVITA"), "T");
    EXPECT_EQ(t->KeyText("FECHA"), "20260228");
}

TEST_F(TableTest, AnsiTablesStoreWindows1252) {
    auto t = table("ansi.dbf");
    t->TableLang = TableLanguage::tlAnsi;
    t->Open();
    t->Append();
    t->FieldByName("DESCRIPCIO").SetAsString("Año €");
    t->Post();
    t->Close();
    // In Windows-1252 "ñ" is 0xF1 and "€" is 0x80, so with tlAnsi both survive, whereas the
    // code-page-850 table above turned the euro sign into '?'.
    EXPECT_NE(korban::testing::readAll(folder.file("ansi.dbf")).find("A\xF1o \x80"), std::string::npos);
}

TEST_F(TableTest, BadValuesAreRefusedWithoutTouchingTheRecord) {
    auto t = table();
    t->Open();
    t->Append();
    // 1234567 needs seven characters but the field holds six.
    EXPECT_THROW(t->FieldByName("CODIGO").SetAsInteger(1234567), DbfError);  // 7 digits in N(6)
    EXPECT_THROW(t->FieldByName("CANTIDAD").SetAsString("doce"), DbfError);
    EXPECT_THROW(t->FieldByName("FECHA").SetAsString("31/02/2026"), DbfError);
    // All three refusals leave the appended record as it was, so CODIGO is still null.
    EXPECT_TRUE(t->FieldByName("CODIGO").IsNull());
    t->Cancel();
    // After Cancel the handle is browsing, and setting a value outside Edit or Insert throws.
    EXPECT_THROW(t->FieldByName("CODIGO").SetAsInteger(1), DbfError);  // not editing
}

TEST_F(TableTest, MemoTextAndPicturesRoundTripAndRewritesKeepNeighbours) {
    std::string picture;
    // i*7 truncated to a char runs through all 256 byte values, zero included. 70000 bytes is also
    // more than a 16-bit length can hold, so the memo must keep its length in full.
    for (int i = 0; i < 70000; ++i) picture.push_back(static_cast<char>(i * 7));
    auto t = table();
    t->Open();
    addLine(*t, "1", 1, "uno", 1);
    t->Edit();
    t->FieldByName("NOTAS").SetAsBytes(picture);
    t->Post();
    addLine(*t, "1", 2, "dos", 1);
    t->Edit();
    t->FieldByName("NOTAS").SetAsString("Sin hielo, por favor");
    t->Post();
    // Rewriting the first memo longer must not disturb the second.
    t->Go(1);
    // The memo grows from 70000 to 140000 bytes while record 2's memo sits after it in the .dbt.
    // The reads after reopening prove both memos are intact.
    t->Edit();
    t->FieldByName("NOTAS").SetAsBytes(picture + picture);
    t->Post();
    t->Close();

    // The same handle reopens after Close, which shows it keeps its file name and field list
    // across the cycle.
    t->Open();
    t->Go(1);
    EXPECT_EQ(t->FieldByName("NOTAS").AsBytes(), picture + picture);
    t->Go(2);
    EXPECT_EQ(t->FieldByName("NOTAS").AsString(), "Sin hielo, por favor");
    t->Edit();
    // Clear turns the memo back to null after the post, not just to empty text.
    t->FieldByName("NOTAS").Clear();
    t->Post();
    EXPECT_TRUE(t->FieldByName("NOTAS").IsNull());
}

TEST_F(TableTest, HeaderCountAndDateFollowEveryAppend) {
    auto t = table();
    t->Open();
    for (int i = 1; i <= 3; ++i) addLine(*t, "7", i, "x", 1);
    const std::string raw = korban::testing::readAll(folder.file("lineas.dbf"));
    // Bytes 1 to 3 of the header hold the date of the last update as years since 1900, month and
    // day. Byte 4 starts the record count, which is 3 after three appends.
    EXPECT_EQ(static_cast<unsigned char>(raw[1]), 126);  // 2026 - 1900
    EXPECT_EQ(raw[2], 12);
    EXPECT_EQ(raw[3], 13);
    EXPECT_EQ(raw[4], 3);
    // The file ends with the 0x1A end-of-file byte after the last record, so each append has to
    // rewrite it.
    EXPECT_EQ(raw.back(), '\x1A');
    EXPECT_EQ(t->RecordCount(), 3u);
}

TEST_F(TableTest, HiddenDeletedRecordsFiltersAndScopes) {
    auto t = table();
    t->Open();
    // Codes 1 to 7 go to tickets 1, 1, 2, 2, 2, 3, 2. Ticket 2 therefore holds codes 3, 4, 5 and
    // 7, with code 6 on ticket 3 breaking the run.
    const char* tickets[] = {"1", "1", "2", "2", "2", "3", "2"};
    for (int i = 0; i < 7; ++i) addLine(*t, tickets[i], i + 1, "x", i);
    t->Go(2);
    t->Delete();
    EXPECT_TRUE(t->Deleted());
    // Deleting only marks the record; with HideDeletedRecs still off, walks still meet it.
    EXPECT_THAT(codes(*t), ElementsAre(1, 2, 3, 4, 5, 6, 7));

    t->HideDeletedRecs = true;
    EXPECT_THAT(codes(*t), ElementsAre(1, 3, 4, 5, 6, 7));
    EXPECT_EQ(t->RecordCount(), 7u);  // still in the file until Pack

    // The filter compares with '=' against the short literal '2'. It keeps codes 3, 4, 5 and 7,
    // while the hidden record 2 stays out.
    t->SetFilterTo("N_ALBARAN = '2'");
    EXPECT_THAT(codes(*t), ElementsAre(3, 4, 5, 7));
    EXPECT_EQ(t->GetFilteredCount(), 4u);
    EXPECT_TRUE(t->Filtered());
    t->SetFilterTo("");

    // A scope stops at the first record outside it even though ticket 2 comes back later.
    t->Go(3);
    // The scope compares with '==' against the value padded to N_ALBARAN's full width of 10. It
    // starts at record 3, and the walk's First stays within it, so the walk gives 3, 4 and 5,
    // stopping at record 6.
    t->SetWhileTo("N_ALBARAN == '2         '");
    EXPECT_TRUE(t->IsWhileOn());
    EXPECT_EQ(t->WhileText(), "N_ALBARAN == '2         '");
    EXPECT_THAT(codes(*t), ElementsAre(3, 4, 5));
    EXPECT_EQ(t->GetFilteredCount(), 3u);
    t->SetWhileTo("");
    EXPECT_FALSE(t->IsWhileOn());
    EXPECT_EQ(t->WhileText(), "");

    t->Go(2);
    t->Recall();
    EXPECT_THAT(codes(*t), ElementsAre(1, 2, 3, 4, 5, 6, 7));
}

TEST_F(TableTest, MovesReportBofAndEof) {
    auto t = table();
    t->Open();
    for (int i = 1; i <= 3; ++i) addLine(*t, "1", i, "x", 1);
    t->First();
    EXPECT_TRUE(t->Bof());
    t->Prior();
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 1u);
    // MoveBy returns the steps actually taken. From record 1, five steps asked for only reach
    // record 3, which gives 2 and sets Eof while RecNo stays on the last record.
    EXPECT_EQ(t->MoveBy(5), 2);
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 3u);
    // Stepping back from Eof goes from record 3 to record 2, the record before the last one.
    t->Skip(-1);
    EXPECT_EQ(t->RecNo(), 2u);
    const Bookmark b = t->GetBookmark();
    t->Last();
    t->GotoBookmark(b);
    EXPECT_EQ(t->RecNo(), 2u);
    // A record number past the end returns false and leaves the handle at Eof.
    EXPECT_FALSE(t->Go(99));
    EXPECT_TRUE(t->Eof());
}

TEST_F(TableTest, DatasetEventsComeInDatasetOrder) {
    auto t = table();
    std::vector<std::string> log;
    // Each handler only appends its name to log. The names are string literals, so the captured
    // pointers stay valid for the whole test.
    auto rec = [&](const char* what) { return [&log, what](TTzDbf&) { log.push_back(what); }; };
    t->BeforeOpen = rec("BeforeOpen");
    t->AfterOpen = rec("AfterOpen");
    t->BeforeInsert = rec("BeforeInsert");
    t->OnNewRecord = rec("OnNewRecord");
    t->AfterInsert = rec("AfterInsert");
    t->BeforeEdit = rec("BeforeEdit");
    t->AfterEdit = rec("AfterEdit");
    t->BeforePost = rec("BeforePost");
    t->AfterPost = rec("AfterPost");
    t->BeforeCancel = rec("BeforeCancel");
    t->AfterCancel = rec("AfterCancel");
    t->BeforeDelete = rec("BeforeDelete");
    t->AfterDelete = rec("AfterDelete");
    t->BeforeScroll = rec("BeforeScroll");
    t->AfterScroll = rec("AfterScroll");
    t->BeforeClose = rec("BeforeClose");
    t->AfterClose = rec("AfterClose");
    t->Open();
    t->Append();
    t->FieldByName("CODIGO").SetAsInteger(1);
    t->Post();
    t->Edit();
    t->Cancel();
    t->Delete();
    t->Close();
    // In this order Post and Cancel do not scroll, while Open, Append and Delete each end with
    // AfterScroll. Append also fires BeforeScroll before OnNewRecord.
    EXPECT_THAT(log, ElementsAre("BeforeOpen", "AfterOpen", "AfterScroll", "BeforeInsert", "BeforeScroll",
                                 "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost",
                                 "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete",
                                 "AfterDelete", "AfterScroll", "BeforeClose", "AfterClose"));
}

TEST_F(TableTest, AnEventThatThrowsStopsThePostAndKeepsTheEdit) {
    auto t = table();
    t->BeforePost = [](TTzDbf& d) {
        // A new record's CODIGO reads 0 here, so the first Post is aborted.
        if (d.FieldByName("CODIGO").AsInteger() == 0) throw AbortOperation();
    };
    t->Open();
    t->Append();
    // The exception reaches the caller, the handle stays in Insert with its values, and a later
    // Post can still succeed. Only one record ends up in the file.
    EXPECT_THROW(t->Post(), AbortOperation);
    EXPECT_EQ(t->State(), DataSetState::Insert);
    t->FieldByName("CODIGO").SetAsInteger(5);
    EXPECT_TRUE(t->Post());
    EXPECT_EQ(t->RecordCount(), 1u);
}

TEST_F(TableTest, MovingWhileEditingPostsAndCalculatedFieldsFollowTheRecord) {
    auto t = table();
    // TOTAL is a calculated field with no column in the file. OnCalcFields fills it from the
    // current values.
    t->AddCalculatedField("TOTAL", FieldType::Numeric, 12, 2);
    t->OnCalcFields = [](TTzDbf& d) {
        d.FieldByName("TOTAL").SetAsFloat(d.FieldByName("CANTIDAD").AsFloat() * d.FieldByName("PVP_EU").AsFloat());
    };
    t->Open();
    addLine(*t, "1", 1, "a", 2);
    addLine(*t, "1", 2, "b", 3);
    t->First();
    t->Edit();
    t->FieldByName("PVP_EU").SetAsFloat(1.5);
    // The calculation runs while editing, as soon as PVP_EU changes: 2 × 1.5 = 3.
    EXPECT_DOUBLE_EQ(t->FieldByName("TOTAL").AsFloat(), 3.0);
    t->Next();  // posts the edit
    EXPECT_EQ(t->State(), DataSetState::Browse);
    t->First();
    EXPECT_DOUBLE_EQ(t->FieldByName("PVP_EU").AsFloat(), 1.5);
    // The field lookup for the calculated field ignores case, and the value is recomputed from the
    // stored values after moving back: 2 × 1.5 = 3.0.
    EXPECT_DOUBLE_EQ(t->FieldByName("total").AsFloat(), 3.0);
}

TEST_F(TableTest, CalculatedFieldsFollowTheFirstRecordBeingInserted) {
    auto t = table();
    t->AddCalculatedField("TOTAL", FieldType::Numeric, 12, 2);
    t->OnCalcFields = [](TTzDbf& d) {
        d.FieldByName("TOTAL").SetAsFloat(d.FieldByName("CANTIDAD").AsFloat() * d.FieldByName("PVP_EU").AsFloat());
    };
    t->Open();
    t->Append();   // an empty table: the new record has no number yet
    t->FieldByName("CANTIDAD").SetAsFloat(2);
    t->FieldByName("PVP_EU").SetAsFloat(1.25);
    // The calculation runs even though the record is not yet in the file: 2 × 1.25 = 2.5.
    EXPECT_DOUBLE_EQ(t->FieldByName("TOTAL").AsFloat(), 2.5);
    t->Cancel();
}

TEST_F(TableTest, PackZapAndAppendFromNeedTheRightConditions) {
    auto t = table();
    t->Open();
    for (int i = 1; i <= 5; ++i) addLine(*t, "1", i, "x", 1);
    t->Go(2);
    t->Delete();
    t->Go(4);
    t->Delete();
    // On a shared handle Pack throws. SetExclusive(true) then allows it on the same open handle
    // without a reopen.
    EXPECT_THROW(t->Pack(), DbfError);  // shared handle
    t->SetExclusive(true);
    t->Pack();
    EXPECT_EQ(t->RecordCount(), 3u);
    EXPECT_THAT(codes(*t), ElementsAre(1, 3, 5));

    auto other = table("otra.dbf");
    other->Open();
    // AppendFrom cannot read the source while another handle holds it exclusively. Once t closes,
    // the three packed records copy across in order.
    EXPECT_THROW(other->AppendFrom(folder.file("lineas.dbf")), DbfError);  // held exclusive
    t->Close();
    other->AppendFrom(folder.file("lineas.dbf"));
    EXPECT_THAT(codes(*other), ElementsAre(1, 3, 5));
    other->Go(2);
    // The value reads back as "x" even though DESCRIPCIO is C(30), so AsString drops the padding.
    EXPECT_EQ(other->FieldByName("DESCRIPCIO").AsString(), "x");

    t->Open();
    t->Zap();
    EXPECT_EQ(t->RecordCount(), 0u);
    EXPECT_TRUE(t->Eof());
}

// Pack moves records down in batches: across batch boundaries every live record must
// survive in order, the deleted ones gone.
TEST_F(TableTest, PackKeepsEveryLiveRecordAcrossBatches) {
    auto t = table();
    t->Open();
    // Listener notifications are held off so the 1500 appends do not each send a DataSetChanged
    // notice.
    t->DisableControls();
    for (int i = 1; i <= 1500; ++i) {
        t->Append();
        t->FieldByName("CODIGO").SetAsInteger(i);
        t->Post();
    }
    std::vector<int> live;
    for (t->First(); !t->Eof(); t->Next()) {
        const int code = static_cast<int>(t->FieldByName("CODIGO").AsInteger());
        // Deleting every multiple of 3 plus the whole run from 101 to 699 gives both scattered
        // gaps and one long stretch of deleted records for Pack's batches to cross.
        if (code % 3 == 0 || (code > 100 && code < 700)) t->Delete();
        else live.push_back(code);
    }
    t->SetExclusive(true);
    t->Pack();
    EXPECT_EQ(codes(*t), live);
    EXPECT_EQ(t->RecordCount(), live.size());
}

// Memos are never written over, so replaced and removed ones take room until a pack, which
// writes the memo file anew with the kept records' memos alone; the dBase reader agrees.
TEST_F(TableTest, PackGivesBackTheBlocksOfReplacedAndRemovedMemos) {
    // Records 1 to 4 each get memos of 700, 701 and 702 bytes of 'b', 'c', 'd' and 'e' in turn.
    // That leaves nine memos superseded in the .dbt before record 3, the 'd' one, is deleted.
    auto t = table();
    t->Open();
    for (int i = 1; i <= 4; ++i) {
        addLine(*t, "1", i, "x", 1);
        for (int version = 0; version < 3; ++version) {
            t->Edit();
            t->FieldByName("NOTAS").SetAsString(std::string(700 + version, static_cast<char>('a' + i)));
            t->Post();
        }
    }
    t->Go(3);
    t->Delete();
    const auto grown = std::filesystem::file_size(folder.file("lineas.dbt"));
    t->SetExclusive(true);
    t->Pack();
    // The expected size reads as a 512-byte header plus two 512-byte blocks for each of the three
    // kept 702-byte memos.
    EXPECT_EQ(std::filesystem::file_size(folder.file("lineas.dbt")), 512u + 3 * 1024u);
    EXPECT_LT(std::filesystem::file_size(folder.file("lineas.dbt")), grown);
    std::vector<std::string> notes;
    for (t->First(); !t->Eof(); t->Next()) notes.push_back(t->FieldByName("NOTAS").AsString());
    EXPECT_THAT(notes, ElementsAre(std::string(702, 'b'), std::string(702, 'c'), std::string(702, 'e')));
    int status = -1;
    // The check runs an external Python script through the shell. Its exit status decides below
    // whether the test carries on or is skipped.
    const std::string out = korban::testing::run("/usr/bin/python3 '" + std::string(KORBAN_SOURCE_DIR) +
                                                     "/tests/store/dbfread_check.py' '" + folder.file("lineas.dbf") + "' 2>&1",
                                                 &status);
    if (status != 0) GTEST_SKIP() << "python3-dbfread not usable: " << out;
    // The reader gives the memos in base64: three bytes "bbb" are "YmJi", and 702 bytes 234 times that.
    const auto memo = [](const char* triplet) {
        std::string text;
        for (int i = 0; i < 234; ++i) text += triplet;
        return "\"NOTAS\": {\"base64\": \"" + text + "\"";
    };
    for (const char* triplet : {"YmJi", "Y2Nj", "ZWVl"}) EXPECT_NE(out.find(memo(triplet)), std::string::npos) << out;
    // "ZGRk" is the base64 of "ddd", the deleted record's memo, so it must be absent from the
    // repacked memo file.
    EXPECT_EQ(out.find("ZGRk"), std::string::npos);
}

TEST_F(TableTest, ClosedHandleAndUnknownNamesReportTheirContext) {
    auto t = table();
    try {
        t->First();
        ADD_FAILURE();
    } catch (const DbfError& e) {
        // The context names the alias and the operation. First reports itself as Move.
        EXPECT_STREQ(e.what(), "Database is not open [TB_LINEAS.Move]");
    }
    t->Open();
    try {
        t->SetOrderToTag("NADA");
        ADD_FAILURE();
    } catch (const DbfError& e) {
        // An unknown tag's message quotes the call with the name as it was given, followed by the
        // table's full path.
        EXPECT_EQ(std::string(e.what()), "Invalid Index Order Specified SET_ORDER_TO. [SetOrderToTag(NADA)] (DBF=" +
                                             folder.file("lineas.dbf") + ")");
    }
    EXPECT_THROW(t->FieldByName("NO_EXISTE"), DbfError);
    EXPECT_THROW(t->SetFilterTo("CODIGO = = 1"), DbfError);
}

TEST_F(TableTest, LockFailureWithoutHandlerDropsTheChangeAndSaysSo) {
    auto a = table();
    auto b = table();
    a->Open();
    b->Open();
    addLine(*a, "1", 1, "x", 1);
    // b only sees the record that a appended once it calls Refresh.
    b->Refresh();
    b->First();
    ASSERT_TRUE(a->RLock(1));
    b->Edit();
    b->FieldByName("CODIGO").SetAsInteger(9);
    // With no handler set, a held record lock makes Post return false, report through the message
    // list and drop the change, so CODIGO reads its stored 1 again.
    EXPECT_FALSE(b->Post());
    EXPECT_THAT(messages, ElementsAre("Lock failed [Post]"));
    EXPECT_EQ(b->FieldByName("CODIGO").AsInteger(), 1);

    int retries = 0;
    // The handler is called once per failed attempt. The third call releases a's lock, so the
    // retry after it succeeds.
    b->OnRLockFailedOnPost = [&](TTzDbf&, bool& retry) {
        if (++retries == 3) a->UnLock();
        retry = true;
    };
    b->Edit();
    b->FieldByName("CODIGO").SetAsInteger(9);
    EXPECT_TRUE(b->Post());
    EXPECT_EQ(retries, 3);
    a->Refresh();
    EXPECT_EQ(a->FieldByName("CODIGO").AsInteger(), 9);

    // a's append lock blocks b's insert: b's Post fails with an Insert message and the count stays
    // at 1.
    ASSERT_TRUE(a->ALock());
    b->Append();
    EXPECT_FALSE(b->Post());
    EXPECT_EQ(messages.back(), "Lock failed [Insert]");
    EXPECT_EQ(b->RecordCount(), 1u);
}

TEST_F(TableTest, ExclusiveOpeningNeedsTheFileToItself) {
    auto a = table();
    a->Open();
    auto b = table();
    b->SetExclusive(true);
    EXPECT_THROW(b->Open(), DbfError);
    a->Close();
    b->Open();
    // Once b holds the file exclusively, a shared open by a is refused as well.
    EXPECT_THROW(a->Open(), DbfError);
}

TEST_F(TableTest, DamagedHeadersAreCleanErrorsAndAutoFixRecCountRepairs) {
    {
        auto t = table();
        t->Open();
        for (int i = 1; i <= 3; ++i) addLine(*t, "1", i, "x", 1);
    }
    std::string raw = korban::testing::readAll(folder.file("lineas.dbf"));
    // A header that counts more records than the file holds.
    std::string overCount = raw;
    // Byte 4 is the low byte of the record count. Setting it to 9 claims more records than the
    // file holds, so a plain Open refuses the file while AutoFixRecCount brings the count back to
    // 3.
    overCount[4] = 9;
    korban::testing::writeAll(folder.file("lineas.dbf"), overCount);
    EXPECT_THROW(table()->Open(), DbfError);
    auto fixed = table();
    fixed->AutoFixRecCount = true;
    fixed->Open();
    EXPECT_EQ(fixed->RecordCount(), 3u);
    fixed->Close();

    // The cuts land in an empty file, inside the 32-byte header, and in two places among the field
    // descriptors. Each must give a DbfError rather than a crash.
    for (std::size_t cut : {std::size_t(0), std::size_t(10), std::size_t(40), std::size_t(100)}) {
        korban::testing::writeAll(folder.file("lineas.dbf"), raw.substr(0, cut));
        EXPECT_THROW(table()->Open(), DbfError) << "cut at " << cut;
    }
}

TEST_F(TableTest, LocateWithoutOrderSearchesTheNamedFields) {
    auto t = table();
    t->Open();
    addLine(*t, "1", 1, "Café", 1);
    addLine(*t, "2", 2, "Caña", 1);
    // Case-sensitive, whole-key matching on both fields fails because "caña" differs from "Caña"
    // in case.
    EXPECT_TRUE(t->Locate("N_ALBARAN;DESCRIPCIO", {"2", "caña"}, {.caseInsensitive = false, .partialKey = false}) == false);
    EXPECT_TRUE(t->Locate("descripcio", {"Caña"}));
    EXPECT_EQ(t->RecNo(), 2u);
    // With partialKey and caseInsensitive both on, "CAF" matches the start of "Café" in record 1.
    EXPECT_TRUE(t->Locate("DESCRIPCIO", {"CAF"}, {.caseInsensitive = true, .partialKey = true}));
    EXPECT_EQ(t->RecNo(), 1u);
}

TEST_F(TableTest, ControlsAreNotifiedUnlessDisabled) {
    auto t = table();
    int changes = 0;
    // The listener counts only DataSetChanged events.
    t->AddDataListener([&](DataEvent e) { changes += e == DataEvent::DataSetChanged; });
    t->Open();
    const int afterOpen = changes;
    t->DisableControls();
    addLine(*t, "1", 1, "x", 1);
    addLine(*t, "1", 2, "x", 1);
    EXPECT_EQ(changes, afterOpen);
    t->EnableControls();
    // Re-enabling controls sends exactly one DataSetChanged for everything held back during the
    // two appends.
    EXPECT_EQ(changes, afterOpen + 1);
}

}  // namespace
