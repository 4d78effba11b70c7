// The reader of analysed units on libraries the analyser wrote: the fixture's STD and WORK
// (package FIX), and small libraries of an entity and its architectures written at chosen
// times. Statuses, stops, use counts and the source excerpts of messages.
#include <gtest/gtest.h>

#include <cstring>

#include "libvhdl/reader.h"
#include "support/captured.h"
#include "support/scratch.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/units.h"
#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/unit_file.h"
#include "vif_fixture.h"

namespace {

// The kinds that store hands to lib_BeginUnitFile. They also choose the node it makes: 1 gives an
// entity declaration, 2 an architecture body, which first loads its entity.
constexpr int kEntityKind = 1;
constexpr int kArchitectureKind = 2;

// The status an operation gives with the severity of the expected one (an error) lowered to a
// warning and nothing printed.
template <typename F> int32_t statusOf(int32_t inCode, F inOperation) {
    // A separate variable takes the outcome of the level and severity calls; the outcome of the
    // operation is read from vifStatus.
    int32_t status = 0;
    vifSetPrintLevel(VIF_FAILURE, status);
    // VIF_STATUS_OK is no fault whose severity could be lowered. Passing it means that the
    // operation is expected to succeed.
    if (inCode != VIF_STATUS_OK)
        vifSetSeverity(inCode, VIF_WARNING, status);
    // The global status can keep an old value through a call that finds nothing wrong, as
    // vifListLength shows below, so it is cleared first. Otherwise a fault of an earlier call
    // could be taken for one of this operation.
    vifStatus = VIF_STATUS_OK;
    // Just inCode is lowered. An operation that fails with another error still throws
    // vifSessionStop, which fails the test instead of giving a status.
    inOperation();
    // Copied before the levels are restored, since those calls are operations that give a status
    // too.
    int32_t result = vifStatus;
    if (inCode != VIF_STATUS_OK)
        vifSetSeverity(inCode, VIF_ERROR, status);
    vifSetPrintLevel(VIF_WARNING, status);
    return result;
}

// Each test gets a new object and so a new directory, which lets a test rewrite the index or close
// the library without touching the others. The work library is left closed, because some tests
// need the state before it is opened.
class Reader : public testing::Test {
protected:
    void SetUp() override {
        // The libraries must be on disk before a unit can be opened. A fatal failure here leaves
        // SetUp at once, and GoogleTest then skips the test body.
        ASSERT_TRUE(fixture_WriteLibraries(mDir.path(), FIXTURE_VHDL93));
        vifInitialize();
    }
    void TearDown() override { vifTerminate(); }

    void openWork() {
        // -1 is no valid status (vifSetSeverity refuses it below), so the check passes only if the
        // call wrote its outcome.
        int32_t status = -1;
        vifOpenWorkLibrary((mDir / "WORK").c_str(), status);
        ASSERT_EQ(status, VIF_STATUS_OK);
    }

    // Opens FIX by its name in lower case; openWork must have run before. The pointer belongs to
    // the reader and is given back with vifCloseUnit or when the reader terminates, so callers
    // don't delete it.
    vifUnitHandle *openFix() {
        vifUnitHandle *handle = nullptr;
        int32_t status = -1;
        vifOpenUnit("fix", kVifReadMode, handle, status);
        // EXPECT and not ASSERT, because a fatal assertion can't return from a function with a
        // result. Callers that go on to use the handle check it themselves where that matters.
        EXPECT_EQ(status, VIF_STATUS_OK);
        return handle;
    }

    // The index word of the library, rewritten.
    void setIndexWord(const std::string &inLibrary, int inWord, uint32_t inValue) {
        // The whole index is read and written back with one word changed, so the unit entries stay
        // as the analyser wrote them. Word 0 holds the state, word 1 the version and word 2 the
        // language.
        T_IndexFile index;
        bool opened = false;
        ASSERT_TRUE(lib_ReadIndex(inLibrary, index, opened));
        index.mWords[inWord] = inValue;
        ASSERT_TRUE(lib_WriteIndex(inLibrary, index));
    }

    // Declared before mConfig, whose initialiser uses it. Members are destroyed in reverse order,
    // so the environment variable is dealt with before the directory.
    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
};

TEST_F(Reader, ANullNodeStopsTheReadingAndNamesTheCallSite) {
    int line = 0;
    auto [out, err] = captured([&] {
        // Gives the line of the read just below, which the message must name. Nothing may be
        // inserted between the two statements.
        line = __LINE__ + 1;
        EXPECT_THROW(vifGet_has_id(kVifNullNode), vifSessionStop);
    });
    // The text is compared whole: the file is named without its extension, and a blank stands
    // before the line end.
    EXPECT_EQ(out, "QELT> Session stopped on status VIF_NODE_IS_NULL with severity VIF_ERROR\n"
                   "     at line " +
                       std::to_string(line) + " of file tests/libvhdl/reader_test \n");
    // The status outlives the exception, so a caller that caught the stop can still learn its
    // cause.
    EXPECT_EQ(vifLastStopStatus, VIF_NODE_IS_NULL);

    // Lowered, the fault is a status and the read gives 0; above the print level it is quiet.
    int32_t status = 0;
    vifSetSeverity(VIF_NODE_IS_NULL, VIF_WARNING, status);
    out = captured([&] { EXPECT_EQ(vifGet_has_id(kVifNullNode), kVifNullNode); }).first;
    EXPECT_EQ(vifStatus, VIF_NODE_IS_NULL);
    // Searching backwards from position 0 can match at the start alone, so this tests the
    // beginning of the text and leaves the place that follows unchecked.
    EXPECT_EQ(out.rfind("QELT> Operation issued status VIF_NODE_IS_NULL with severity "
                        "VIF_WARNING\n",
                        0),
              0u)
        << out;
    vifSetPrintLevel(VIF_FAILURE, status);
    out = captured([&] { vifGet_has_id(kVifNullNode); }).first;
    EXPECT_EQ(out, "");
}

TEST_F(Reader, SeverityAndLevelArgumentsAreChecked) {
    int32_t status = 0;
    vifSetPrintLevel(VIF_FAILURE, status);
    // Each call gets its status variable by reference, so the code can be read even though the
    // call ends in an exception.
    struct Case {
        std::function<void(int32_t &)> mCall;
        int32_t mStatus;
    } cases[] = {
        {[](int32_t &outStatus) { vifSetSeverity(51, VIF_WARNING, outStatus); },
         VIF_INVALID_STATUS},
        {[](int32_t &outStatus) { vifSetSeverity(-1, VIF_WARNING, outStatus); },
         VIF_INVALID_STATUS},
        {[](int32_t &outStatus) { vifSetSeverity(VIF_UNIT_NOT_FOUND, 5, outStatus); },
         VIF_INVALID_SEVERITY},
        {[](int32_t &outStatus) { vifSetPrintLevel(5, outStatus); }, VIF_INVALID_SEVERITY},
        {[](int32_t &outStatus) { vifCloseWorkLibrary(outStatus); }, VIF_LIBRARY_WORK_NOT_OPEN},
    };
    // 51 and -1 lie outside the known statuses, and 5 is neither a severity nor a print level. The
    // last call fails because no work library was opened in this test.
    for (const Case &test : cases) {
        EXPECT_THROW(test.mCall(status), vifSessionStop);
        EXPECT_EQ(status, test.mStatus);
        EXPECT_EQ(vifLastStopStatus, test.mStatus);
    }
}

TEST_F(Reader, UnitsOfTheFixtureAreReadWithTheUnitsTheyUse) {
    openWork();
    // Units are found by name in either case of letters, while the table gives the name in
    // capitals. An unknown name gives -1 and no stop.
    EXPECT_EQ(vifWorkUnitIndex("fix"), 0);
    EXPECT_EQ(vifWorkUnitIndex("NONE"), -1);
    ASSERT_EQ(vifWorkUnitCount(), 1);
    EXPECT_STREQ(vifWorkUnitName(0), "FIX");
    vifUnitHandle *handle = openFix();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->mKind, 3);
    // The root is the design unit. The package hangs below it, and its name is reached through its
    // entry.
    vifNode root = vifUnitRoot(handle);
    EXPECT_EQ(vifKind(root), va_design_unit);
    vifNode package = vifGet_has_unit(root);
    EXPECT_EQ(vifKind(package), va_package_decl);
    EXPECT_STREQ(vifEntryExpandedName(vifGet_has_id(package)), "WORK.FIX");

    // The declarations, walked both ways.
    vifList declarations = vifGet_has_decl_s(package);
    int32_t length = vifListLength(declarations);
    // The length is checked as a number first, then both walks must agree with it, so a broken
    // link in one direction shows up as a differing count.
    EXPECT_EQ(length, 31);
    int32_t forward = 0;
    for (vifItem item = vifListFirst(declarations); item != 0; item = vifItemNext(item))
        forward++;
    int32_t backward = 0;
    for (vifItem item = vifListLast(declarations); item != 0; item = vifItemPrevious(item))
        backward++;
    EXPECT_EQ(forward, length);
    EXPECT_EQ(backward, length);
    vifNode constant = vifItemNode(vifListFirst(declarations));
    EXPECT_EQ(vifKind(constant), va_constant_decl);
    EXPECT_STREQ(vifEntryExpandedName(vifGet_has_id(constant)), "WORK.FIX.K");

    // STANDARD came with it, without a handle of its own.
    vifUnitHandle *standard = nullptr;
    EXPECT_NE(vifFindLoadedUnit("std", "standard", standard), kVifNullNode);
    EXPECT_EQ(standard, nullptr);

    // Opened again: the same handle and a note, which does not stop.
    vifUnitHandle *again = nullptr;
    // The variable again takes the result of the second opening, so that both pointers can be
    // compared.
    int32_t status = -1;
    vifOpenUnit("FIX", kVifReadMode, again, status);
    EXPECT_EQ(again, handle);
    EXPECT_EQ(status, VIF_UNIT_ALREADY_OPEN);

    // Closing the last user unloads the unit and what it used; opening reads them again.
    vifCloseUnit(handle, status);
    // The closing sets the variable it is given to null. The copy in again keeps its old address
    // and serves from here on just as an output argument.
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(vifFindLoadedUnit("WORK", "FIX", again), kVifNullNode);
    EXPECT_EQ(vifFindLoadedUnit("STD", "STANDARD", standard), kVifNullNode);
    handle = openFix();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(vifKind(vifGet_has_unit(vifUnitRoot(handle))), va_package_decl);
    // The library closes with FIX still open, so units need not be closed one by one before it.
    vifCloseWorkLibrary(status);
    EXPECT_EQ(status, VIF_STATUS_OK);
}

TEST_F(Reader, ListsAndTextsCheckWhatTheyAreGiven) {
    openWork();
    // A status set beforehand shows that the length of an empty list leaves it untouched. Asking
    // for the first item of the same list is a fault.
    vifStatus = VIF_UNIT_ALREADY_OPEN;
    EXPECT_EQ(vifListLength(kVifEmptyList), 0);
    EXPECT_EQ(vifStatus, VIF_UNIT_ALREADY_OPEN);
    // With the fault lowered, each call here returns a fixed value besides its status: 0 for an
    // item, the null node, the kind 22 or a null string.
    EXPECT_EQ(statusOf(VIF_LIST_IS_NULL, [] { EXPECT_EQ(vifListFirst(kVifEmptyList), 0u); }),
              VIF_LIST_IS_NULL);
    EXPECT_EQ(statusOf(VIF_LIST_ITEM_IS_NULL, [] { EXPECT_EQ(vifItemNode(0), kVifNullNode); }),
              VIF_LIST_ITEM_IS_NULL);
    EXPECT_EQ(statusOf(VIF_NODE_IS_NULL, [] { EXPECT_EQ(vifKind(kVifNullNode), 22); }),
              VIF_NODE_IS_NULL);
    EXPECT_EQ(statusOf(VIF_STRING_IS_NULL, [] { EXPECT_EQ(vifNewString(nullptr), nullptr); }),
              VIF_STRING_IS_NULL);
    vifUnitHandle *handle = openFix();
    vifNode package = vifGet_has_unit(vifUnitRoot(handle));
    // A package has no port list.
    EXPECT_EQ(statusOf(VIF_ATTRIBUTE_NODE_MISMATCH, [&] { vifGet_has_port_s(package); }),
              VIF_ATTRIBUTE_NODE_MISMATCH);
    // A package declaration is a node but not a symbol table entry, and expanded names are read
    // from entries.
    EXPECT_EQ(statusOf(VIF_INVALID_NODE, [&] { vifEntryExpandedName(package); }), VIF_INVALID_NODE);
    const char *copy = vifNewString("a \"text\"");
    EXPECT_STREQ(copy, "a \"text\"");
    // A lack of memory is a status that stops the reading, never the end of the process.
    std::string huge(4 << 20, 'x');
    // By now statusOf has restored the print level, so the message appears, and this fault keeps
    // its severity of an error, so it stops.
    std::string out =
        captured([&] { EXPECT_THROW(vifNewString(huge.c_str()), vifSessionStop); }).first;
    EXPECT_EQ(vifLastStopStatus, VIF_MEMORY_ALLOCATION_FAILURE);
    EXPECT_EQ(out.rfind("QELT> Volatile memory allocation failure\n"
                        "QELT> Session stopped on status VIF_MEMORY_ALLOCATION_FAILURE with "
                        "severity VIF_ERROR\n",
                        0),
              0u)
        << out;
}

TEST_F(Reader, LibrariesOpenOnlyWithTheirIndexAndAVersionOfTheReader) {
    EXPECT_STREQ(vifVersionText, "2.6.0");
    EXPECT_EQ(vifLibraryVersion((mDir / "WORK").c_str()), "2.6.0");
    struct Case {
        const char *mWhat;
        // Goes into word 0 of the index. In the rows with a busy, locked or absent state the
        // language word is 0, and the status expected is that of the state.
        uint32_t mState;
        // Four characters packed from the highest byte down: a blank, '2', '6' and '0' give
        // 0x20323630, which reads as version 2.6.0. A last character of '3' is accepted as well,
        // but '5' in place of '6' is not.
        uint32_t mVersion;
        uint32_t mLanguage;
        int32_t mStatus;
    } cases[] = {
        {"the analyser's own", kIndexValid, ' ' << 24 | '2' << 16 | '6' << 8 | '0', kIndexAmsStamp,
         VIF_STATUS_OK},
        {"a revision of the same release", kIndexValid, ' ' << 24 | '2' << 16 | '6' << 8 | '3',
         kIndexAmsStamp, VIF_STATUS_OK},
        {"an older release", kIndexValid, ' ' << 24 | '2' << 16 | '5' << 8 | '0', kIndexAmsStamp,
         VIF_INCOMPATIBLE_LIBRARY_VERSION},
        {"another language", kIndexValid, ' ' << 24 | '2' << 16 | '6' << 8 | '0', 0x1000,
         VIF_INCOMPATIBLE_LIBRARY_VERSION},
        {"a busy one", kIndexBusy, ' ' << 24 | '2' << 16 | '6' << 8 | '0', 0, VIF_LOCKED_LIBRARY},
        {"a locked one", kIndexLocked, ' ' << 24 | '2' << 16 | '6' << 8 | '0', 0,
         VIF_LOCKED_LIBRARY},
        {"no state", 0, ' ' << 24 | '2' << 16 | '6' << 8 | '0', 0, VIF_INCORRECT_LIBRARY},
    };
    for (const Case &test : cases) {
        // The three words are rewritten for every row, so nothing is carried over from the row
        // before.
        setIndexWord(mDir / "WORK", 0, test.mState);
        setIndexWord(mDir / "WORK", 1, test.mVersion);
        setIndexWord(mDir / "WORK", 2, test.mLanguage);
        // vifStatus itself is the status argument, so the value that the opening writes is the one
        // statusOf reads.
        EXPECT_EQ(
            statusOf(test.mStatus, [&] { vifOpenWorkLibrary((mDir / "WORK").c_str(), vifStatus); }),
            test.mStatus)
            << test.mWhat;
        // A refused library was not opened. An accepted one must be closed, or the next row would
        // get VIF_LIBRARY_WORK_ALREADY_OPEN.
        if (test.mStatus == VIF_STATUS_OK)
            vifCloseWorkLibrary(vifStatus);
    }
    EXPECT_EQ(statusOf(VIF_PHYSICAL_LIBRARY_NOT_FOUND,
                       [&] {
                           vifOpenWorkLibrary((mDir / "NOWHERE").c_str(), vifStatus);
                           // Asking for the version of a missing library gives an empty text.
                           EXPECT_EQ(vifLibraryVersion((mDir / "NOWHERE").c_str()), "");
                       }),
              VIF_PHYSICAL_LIBRARY_NOT_FOUND);
}

TEST_F(Reader, UnitsAndLibrariesThatAreNotThere) {
    int32_t status = 0;
    vifUnitHandle *handle = nullptr;
    // This check has to come before openWork, since it needs the state without a work library.
    EXPECT_EQ(statusOf(VIF_LIBRARY_WORK_NOT_OPEN,
                       [&] { vifOpenUnit("FIX", kVifReadMode, handle, vifStatus); }),
              VIF_LIBRARY_WORK_NOT_OPEN);
    openWork();
    EXPECT_EQ(statusOf(VIF_LIBRARY_WORK_ALREADY_OPEN,
                       [&] { vifOpenWorkLibrary((mDir / "WORK").c_str(), vifStatus); }),
              VIF_LIBRARY_WORK_ALREADY_OPEN);
    EXPECT_EQ(statusOf(VIF_UNIT_NOT_FOUND,
                       [&] { vifOpenUnit("ABSENT", kVifReadMode, handle, vifStatus); }),
              VIF_UNIT_NOT_FOUND);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(
        statusOf(VIF_LOGICAL_LIBRARY_NOT_FOUND,
                 [&] { vifOpenLibraryUnit("UNMAPPED", "X", kVifReadMode, handle, vifStatus); }),
        VIF_LOGICAL_LIBRARY_NOT_FOUND);
    // The unit exists, so the mode 2 is what gets refused here.
    EXPECT_EQ(statusOf(VIF_ILLEGAL_OPEN_MODE, [&] { vifOpenUnit("FIX", 2, handle, vifStatus); }),
              VIF_ILLEGAL_OPEN_MODE);
    // The handle is null after the failed openings, and closing a null handle counts as a unit not
    // found.
    EXPECT_EQ(statusOf(VIF_UNIT_NOT_FOUND, [&] { vifCloseUnit(handle, vifStatus); }),
              VIF_UNIT_NOT_FOUND);
    EXPECT_EQ(statusOf(VIF_UNIT_NOT_FOUND, [&] { vifUnitTimeStamp("WORK", "ABSENT"); }),
              VIF_UNIT_NOT_FOUND);
    EXPECT_NE(vifUnitTimeStamp("std", "standard"), 0u);
    vifSourceInfo info;
    EXPECT_TRUE(vifUnitSourceInfo("WORK", "FIX", info));
    EXPECT_EQ(info.mSourceFile, "fix.vhd");
    EXPECT_EQ(info.mFirstLine, 1);
    // The source information and the time stamp call must agree on the time of the same unit.
    EXPECT_EQ(info.mTime, vifUnitTimeStamp("WORK", "FIX"));
    // A unit that another one still uses keeps its closed handle, refused until it is opened
    // again.
    handle = openFix();
    vifUnitHandle *standard = nullptr;
    vifOpenLibraryUnit("STD", "STANDARD", kVifReadMode, standard, status);
    ASSERT_NE(standard, nullptr);
    // The closing nulls standard, so a copy is needed to try the closed handle. FIX still uses
    // STANDARD, which is why the handle remains.
    vifUnitHandle *kept = standard;
    vifCloseUnit(standard, status);
    EXPECT_EQ(statusOf(VIF_UNIT_NOT_OPEN, [&] { vifUnitRoot(kept); }), VIF_UNIT_NOT_OPEN);
    EXPECT_EQ(statusOf(VIF_UNIT_NOT_OPEN, [&] { vifCloseUnit(kept, vifStatus); }),
              VIF_UNIT_NOT_OPEN);
    vifOpenLibraryUnit("STD", "STANDARD", kVifReadMode, standard, status);
    EXPECT_EQ(standard, kept);
    // A plain success and not VIF_UNIT_ALREADY_OPEN, because the handle had been closed in
    // between.
    EXPECT_EQ(status, VIF_STATUS_OK);
    EXPECT_EQ(vifKind(vifUnitRoot(standard)), va_design_unit);
}

// A message at a node quotes the node's line of the unit's stored source and marks its token,
// whitespace before it kept as written.
TEST_F(Reader, MessagesQuoteTheSourceLineAndMarkTheToken) {
    openWork();
    vifUnitHandle *handle = openFix();
    vifNode package = vifGet_has_unit(vifUnitRoot(handle));
    vifNode constant = vifItemNode(vifListFirst(vifGet_has_decl_s(package)));
    EXPECT_STREQ(vifFormatNodeMessage(constant, "constant %s is %d", "K", 3),
                 "constant K is 3 in WORK.FIX\n"
                 "fix.vhd(2):   constant K : INTEGER := 3;\n"
                 "                       ^\n");
    // Without a position, or without a node, no source line can be quoted: the message stands
    // alone after an empty line. A text that already ends in a line end gets no second one.
    EXPECT_STREQ(vifFormatSourceMessage(constant, 0, "no place"), "\nno place\n");
    EXPECT_STREQ(vifFormatSourceMessage(kVifNullNode, 1 << 24 | 1, "ends\n"), "\nends\n");

    // Tokens of the line " \tA XYZ <= 'c' \"s\"\"t\" -- c": in the fixture unit's stored text.
    vifRef record = gVifStore.mUnits[static_cast<size_t>(handle->mNumber)];
    char *text = vif_Text(vif_Word(record, VIF_UNIT_SOURCE_TEXT));
    const char *line = " \tA XYZ <= 'c' \"s\"\"t\" -- c\n";
    ASSERT_LT(strlen(line), strlen(text));
    strcpy(text, line);
    struct Case {
        uint32_t mColumn;
        const char *mMarks; // under the line, after the prefix
    } cases[] = {{5, " \t  ^^^"},
                 {9, " \t      ^"},
                 {12, " \t         ^^^"},
                 {16, " \t             ^^^^^^"},
                 {23, " \t                    ^^^^"},
                 {1, "^"}};
    // Twelve blanks, as wide as the prefix of the quoted line. The marks then repeat the line's
    // own blank and tab, so they stay aligned at any tab width.
    std::string head(strlen("fix.vhd(1): "), ' ');
    // A name, a character literal, a string with its doubled quote and a comment are marked over
    // their whole length; column 9 and the blank at column 1 get one mark. The carriage return
    // that ends the message is dropped.
    for (const Case &test : cases)
        EXPECT_EQ(std::string(vifFormatSourceMessage(constant, test.mColumn << 24 | 1, "m\r")),
                  "m in WORK.FIX\nfix.vhd(1):  \tA XYZ <= 'c' \"s\"\"t\" -- c\n" + head +
                      test.mMarks + "\n")
            << test.mColumn;
    // The whole path, or the file name alone.
    vifSetFullPathInMessages(true);
    // The stored name gets a directory, so that the two settings give different texts.
    vif_Word(record, VIF_UNIT_SOURCE_NAME) = vif_NewString("/some/dir/fix.vhd");
    // "m in WORK.FIX" and its line end take 14 characters, so the quoted line starts at 14. Its
    // prefix with the path, up to the tab, is 24 long; with the file name alone it is 14.
    EXPECT_EQ(std::string(vifFormatSourceMessage(constant, 1 << 24 | 1, "m")).substr(14, 24),
              "/some/dir/fix.vhd(1):  \t");
    vifSetFullPathInMessages(false);
    EXPECT_EQ(std::string(vifFormatSourceMessage(constant, 1 << 24 | 1, "m")).substr(14, 14),
              "fix.vhd(1):  \t");
}

// Entity E and its architectures, stored by the analyser's writer at the given times.
class ReaderArchitectures : public testing::Test {
protected:
    // Makes an empty library, and the opening proves that it can be used. The reader is not
    // started here: the tests first write their units and then call vifInitialize.
    void SetUp() override {
        ASSERT_EQ(lib_CreateIndex(mDir / "WORK"), 0);
        ASSERT_NE(lib_OpenWorkLibrary(mDir / "WORK", nullptr), nullptr);
        lib_CloseWorkLibrary();
    }
    void TearDown() override { vifTerminate(); }

    // A design unit of the kind (entity or architecture of E) in library WORK; an architecture
    // loads E, which its unit file then lists as a unit it depends on.
    void store(const char *inName, int inKind, uint32_t inTime) {
        // Each unit is written in a session of its own: the library is opened, the tables are set
        // up, and at the end both are released. The entity has to be stored before its
        // architectures, which load it.
        ASSERT_NE(lib_OpenWorkLibrary(mDir / "WORK", nullptr), nullptr);
        // The source name is set just for the setting up of the unit tables and cleared right
        // after.
        gVifStore.mSourceName = "e.vhd";
        vif_InitUnitTables();
        gVifStore.mSourceName.clear();
        symtab_Init();
        sem_ResetUnitState();
        if (inKind == kArchitectureKind) {
            ASSERT_NE(vif_LoadUnitTimed("WORK", "E"), kVifNullNode);
        }
        SymbolEntry library = symtab_EnterGlobal("WORK");
        vifNode design = vif_AllocPermanentNode(va_design_unit);
        vifNode unit =
            vif_AllocPermanentNode(inKind == kEntityKind ? va_entity_decl : va_architecture_body);
        // The entry carries the full unit name, "A1/E" for an architecture.
        SymbolEntry entry = symtab_Enter(library, inName);
        // Entry and unit point to each other, and so do unit and design. The reader needs these
        // links to get from the root to the unit and from there to its name.
        vifSet_has_def(entry, unit);
        vifSet_has_id(unit, entry);
        vifSet_has_root(unit, design);
        vifSet_has_unit(design, unit);
        symtab_CutAtUnitBoundary();
        vifRef header[kVifHeaderReferences];
        // Puts the chosen time into the header; the tests compare units by this stamp and not by
        // when they were written.
        vif_PrepareHeader(design, inTime, header);
        int32_t source[3] = {1, 1, 1};
        T_UnitWrite write;
        // The file is begun, written and then committed, in this order, under the unit's name and
        // kind.
        FILE *file = lib_BeginUnitFile(inName, inKind, write);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(vif_WriteUnitFile(file, source, header));
        ASSERT_TRUE(lib_CommitUnitFile(write));
        lib_CloseWorkLibrary();
        // Empties the store, so the next unit, or the reader, does not find the nodes of this one.
        vif_FreeStore();
    }

    // The architectures of E in the order of the library's table.
    std::vector<std::string> architectures() {
        std::vector<std::string> names;
        T_LibraryEntry *work = lib_WorkLibrary();
        // The chain starts at E's own entry, so the walk begins with the one after it. Two
        // characters are enough for a name: "A1/E" gives "A1". The work library must be open and
        // hold E.
        for (T_UnitEntry *scan = lib_FindUnitEntry(work, "E")->mNextSecondary; scan != nullptr;
             scan = scan->mNextSecondary)
            names.push_back(work->mUnitNames[scan->mIndex].substr(0, 2));
        return names;
    }

    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
};

TEST_F(ReaderArchitectures, AnArchitectureOlderThanItsEntityIsRefused) {
    store("E", kEntityKind, 2000);
    store("A1/E", kArchitectureKind, 3000);
    store("A2/E", kArchitectureKind, 2500);
    // E analysed again after A2.
    store("E", kEntityKind, 2800);
    // Started after the last store, since writer and reader share the unit store.
    vifInitialize();
    int32_t status = 0;
    vifSetPrintLevel(VIF_FAILURE, status);
    vifSetSeverity(VIF_OBSOLETE_UNIT, VIF_WARNING, status);
    vifOpenWorkLibrary((mDir / "WORK").c_str(), status);
    vifUnitHandle *handle = nullptr;
    // A2 has the stamp 2500 and E now has 2800, so A2 is refused. A1 with 3000 is newer than E and
    // opens below.
    vifOpenUnit("A2/E", kVifReadMode, handle, status);
    EXPECT_EQ(status, VIF_OBSOLETE_UNIT);
    EXPECT_EQ(handle, nullptr);
    // E was released again.
    vifUnitHandle *entity = nullptr;
    EXPECT_EQ(vifFindLoadedUnit("WORK", "E", entity), kVifNullNode);
    vifOpenUnit("A1/E", kVifReadMode, handle, status);
    EXPECT_EQ(status, VIF_STATUS_OK);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(vifKind(vifGet_has_unit(vifUnitRoot(handle))), va_architecture_body);
    EXPECT_NE(vifFindLoadedUnit("WORK", "E", entity), kVifNullNode);
    // E's new analysis made both architectures obsolete in the library.
    EXPECT_EQ(vifLatestArchitecture("work", "e"), "");
}

TEST_F(ReaderArchitectures, EqualStampsGiveTheArchitectureListedLater) {
    store("E", kEntityKind, 1000);
    store("A1/E", kArchitectureKind, 2000);
    store("A2/E", kArchitectureKind, 2000);
    vifInitialize();
    int32_t status = 0;
    vifOpenWorkLibrary((mDir / "WORK").c_str(), status);
    // The order is read from the library and not assumed, because both stamps are 2000 and the
    // place in the table alone decides.
    std::vector<std::string> order = architectures();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(vifLatestArchitecture("WORK", "E"), order[1]);
    // Only a name that denotes an entity can be asked for its architectures; that of an
    // architecture is not found.
    EXPECT_EQ(statusOf(VIF_UNIT_NOT_FOUND, [] { vifLatestArchitecture("WORK", "A1/E"); }),
              VIF_UNIT_NOT_FOUND);
}

} // namespace
