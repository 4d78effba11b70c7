/*
 * Exercises the stored form of design libraries: how unit names become file names, how paths are
 * joined, what the index file holds, and how unit files are written, replaced and read back. The
 * index tests put raw words into __index and then run commands such as setlib or unlock on it. The
 * unit tests store through begin, then commit or abandon. Where they also run dir, they close the
 * work library first and open it again afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tavik_fixture.h"
#include "unit_file.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/listing.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/paths.h"
#include "vhdl_analyser/library/units.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/unit_file.h"

namespace {

// Uses the library's own lib_AppendWord, so the expected bytes follow its byte order. Word n
// starts at byte 4n.
std::string indexWords(const std::vector<uint32_t> &inWords) {
    std::string bytes;
    for (uint32_t word : inWords)
        lib_AppendWord(bytes, word);
    return bytes;
}

// Capitals stay, a lower-case letter gets a plus before it, and slash, dollar and backslash become
// minus, percent and hash. The dot becomes a plus and its three-digit decimal character code, 046.
TEST(LibraryFileNames, EncodeAndDecodeUnitNames) {
    EXPECT_EQ(lib_EncodeFileName("rtl/Counter$1"), "+r+t+l-C+o+u+n+t+e+r%1");
    EXPECT_EQ(lib_EncodeFileName("A\\B.C"), "A#B+046C");
    EXPECT_EQ(lib_EncodeFileName(std::string(250, 'A')), "");

    struct T_Case {
        const char *mFile;
        bool mUnit;
        const char *mName;
        const char *mPrimary;
        bool mObsolete;
    };
    // A unit file ends in .vif, alone or followed by .obs or .zip. Bare lower-case letters decode
    // as capitals. The part after the slash is the primary, and a name without a slash gives @.
    // X+12.vif has one digit too few after the plus.
    const T_Case cases[] = {
        {"+r+t+l-C+o+u+n+t+e+r%1.vif", true, "rtl/Counter$1", "Counter$1", false},
        {"RTL-COUNTER.vif.obs", true, "RTL/COUNTER", "COUNTER", true},
        {"counter.vif", true, "COUNTER", "@", false},
        {"A#B+046C.vif.zip", true, "A\\B.C", "@", false},
        {"COUNTER", false, "", "", false},
        {"COUNTER.vifx", false, "", "", false},
        {"COUNTER.vif.old", false, "", "", false},
        {"X+12.vif", false, "", "", false},
    };
    for (const T_Case &test : cases) {
        std::string name, primary;
        bool obsolete = false;
        EXPECT_EQ(lib_DecodeFileName(test.mFile, name, primary, obsolete), test.mUnit)
            << test.mFile;
        if (!test.mUnit)
            continue;
        EXPECT_EQ(name, test.mName) << test.mFile;
        EXPECT_EQ(primary, test.mPrimary) << test.mFile;
        EXPECT_EQ(obsolete, test.mObsolete) << test.mFile;
    }
}

TEST(LibraryPaths, RelativeAndJoinedForms) {
    // The last component of the second path does not count as a directory: from /a/x/y two steps
    // up reach /a, and z/lib follows.
    EXPECT_EQ(lib_MakeRelativePath("/a/z/lib", "/a/x/y/work"), "../../z/lib");
    EXPECT_EQ(lib_MakeRelativePath("/a/b/lib", "/a/work"), "b/lib");
    EXPECT_EQ(lib_MakeRelativePath("/a/lib", "/a/b/c/work"), "../../lib");
    EXPECT_EQ(lib_MakeRelativePath("/a/lib", "/a/work"), "lib");
    // A shared prefix that ends inside a component is no shared directory.
    EXPECT_EQ(lib_MakeRelativePath("/ab/lib", "/a/work"), "../ab/lib");
    EXPECT_EQ(lib_MakeRelativePath("~/lib", "/a/work"), "~/lib");

    EXPECT_EQ(lib_JoinPath("b", "/d/a"), "/d/b");
    EXPECT_EQ(lib_JoinPath("../libs\\ieee", "/home/u/QELT_ENV"), "/home/libs/ieee");
    EXPECT_EQ(lib_JoinPath("/x//y/./z/", "/d/a"), "/x/y/z");
    ScopedEnv variable("TAVIK_TEST_ROOT", std::string("/r"));
    EXPECT_EQ(lib_MakeAbsolutePath("$TAVIK_TEST_ROOT/$UNDEFINED_TAVIK.x"), "/r/$UNDEFINED_TAVIK.x");
}

class LibraryIndexTest : public TavikTest {};

TEST_F(LibraryIndexTest, AFreshIndexHoldsTheElevenCreationWords) {
    ASSERT_EQ(lib_CreateIndex(path("lib")), 0);
    EXPECT_EQ(readFile(path("lib/__index")),
              indexWords({0x04000000, 0x20323630, 0x40000000, 0x80000000, 0, 0, 0xFFFFFFFF,
                          0xFFFFFFFF, 0xFFFFFFFF, 0, 0}));
    EXPECT_EQ(lib_CreateIndex(""), -1);
}

TEST_F(LibraryIndexTest, UnlockClearsBusyAndLockedStates) {
    struct T_Case {
        uint32_t mState;
        const char *mText;
    };
    // The top byte of the first word holds the state and the rest must survive: 0x05000012 and
    // 0x02000012 both end as 0x04000012.
    const T_Case cases[] = {
        {0x05000012, "was busy, now unlocked"},
        {0x02000012, "was locked, now unlocked"},
        {0x04000012, "was neither locked nor busy"},
    };
    for (const T_Case &test : cases) {
        ASSERT_EQ(lib_CreateIndex(path("lib")), 0);
        writeFile(path("lib/__index"), indexWords({test.mState, 0x20323630, 0x40000000, 0x80000000,
                                                   0, 0, 0, 0, 0, 0, 7}));
        T_TavikRun result = run({"unlock", path("lib")});
        EXPECT_EQ(result.mResult, 1);
        EXPECT_NE(result.mOut.find(test.mText), std::string::npos) << result.mOut;
        EXPECT_EQ(readFile(path("lib/__index")).substr(0, 4), indexWords({0x04000012}));
        // Word 10, at byte 40, was set to 7 to show that unlocking changes the state without
        // resetting that word.
        EXPECT_EQ(readFile(path("lib/__index")).substr(40, 4), indexWords({7}));
    }
    T_TavikRun missing = run({"unlock", path("none")});
    EXPECT_EQ(missing.mResult, 0);
    EXPECT_NE(missing.mErr.find("Library " + path("none") + " not found"), std::string::npos);
}

TEST_F(LibraryIndexTest, StateAndStampsDecideWhetherALibraryOpens) {
    struct T_Case {
        std::vector<uint32_t> mWords;
        bool mOpens;
        std::vector<std::string> mTexts;
    };
    // The last three bytes of the second word are the characters of the version: 0x20323530 reads
    // as 2.5.0. Another last digit, as in 2.6.5, still opens, while the letter in 2.6.a does not.
    // Zero in both the third and fourth words is accepted.
    const T_Case cases[] = {
        {{0x04000000, 0x20323635, 0x40000000, 0x80000000}, true, {}},
        {{0x04000000, 0x20323630, 0, 0}, true, {}},
        {{0x03000000, 0x20323630, 0x40000000, 0x80000000}, false, {"is locked"}},
        {{0x01000000, 0x20323630, 0x40000000, 0x80000000}, false, {"is busy"}},
        {{0, 0x20323630, 0x40000000, 0x80000000}, false, {"is not a valid library"}},
        {{0x04000000, 0x20323530, 0x40000000, 0x80000000},
         false,
         {"was created with version 2.5.0", "This copy of the compiler has version 2.6.0",
          "They are not compatible"}},
        {{0x04000000, 0x20323661, 0x40000000, 0x80000000}, false, {"version 2.6.a"}},
        {{0x04000000, 0x20323630, 0x40000001, 0x80000000},
         false,
         {"was created for the VHDL-AMS languages", "They are not compatible"}},
    };
    for (const T_Case &test : cases) {
        ASSERT_EQ(lib_CreateIndex(path("lib")), 0);
        std::vector<uint32_t> words = test.mWords;
        // Seven zeros bring the four words of a case up to the eleven of a fresh index, so a
        // refusal comes from the stamps and not from a short file.
        words.insert(words.end(), {0, 0, 0, 0, 0, 0, 0});
        writeFile(path("lib/__index"), indexWords(words));
        T_TavikRun result = run({"setlib", path("lib")});
        EXPECT_EQ(result.mResult, test.mOpens ? 1 : 0) << result.mOut << result.mErr;
        for (const std::string &text : test.mTexts)
            EXPECT_NE((result.mOut + result.mErr).find(text), std::string::npos)
                << text << "\n"
                << result.mOut << result.mErr;
    }
}

TEST_F(LibraryIndexTest, ADamagedIndexIsRefusedNotReadPastItsEnd) {
    ASSERT_EQ(lib_CreateIndex(path("lib")), 0);
    const std::string head =
        indexWords({0x04000000, 0x20323630, 0x40000000, 0x80000000, 0, 0, 0, 0, 0});
    // The first is cut after five words. The second has 3 in its tenth word but ends with the
    // eleventh. The third has 4 before the four letters WORK, then 0x7FFFFFFF with no bytes behind
    // it, so a reader that believed it would run off the end.
    const std::string damaged[] = {
        head.substr(0, 20),
        head + indexWords({3, 0}),
        head + indexWords({1, 0, 4}) + "WORK" + indexWords({0x7FFFFFFF}),
    };
    for (const std::string &bytes : damaged) {
        writeFile(path("lib/__index"), bytes);
        T_TavikRun result = run({"setlib", path("lib")});
        EXPECT_EQ(result.mResult, 0);
        EXPECT_NE(result.mErr.find("is not a valid library"), std::string::npos) << result.mErr;
    }
}

TEST_F(LibraryIndexTest, RemovingATreeLeavesWhatALinkPointsTo) {
    ASSERT_EQ(lib_CreateIndex(path("lib")), 0);
    ASSERT_EQ(mkdir(path("keep").c_str(), 0777), 0);
    writeFile(path("keep/file"), "x");
    // The link takes the name of the directory for entity files, so the recursive delete meets it.
    // Following it instead of removing the link itself would delete keep/file.
    ASSERT_EQ(symlink(path("keep").c_str(), path("lib/ENTI").c_str()), 0);
    T_TavikRun result = run({"remlib", "-r", path("lib")});
    EXPECT_EQ(result.mResult, 1) << result.mErr;
    EXPECT_FALSE(pathExists(path("lib")));
    EXPECT_EQ(readFile(path("keep/file")), "x");
}

} // namespace

namespace {

// Gives each test a library a, opened as the work library. Teardown closes it before the base
// class teardown, so a test that closed it for a command opens it again before it ends.
class UnitWriteTest : public TavikTest {
protected:
    void SetUp() override {
        TavikTest::SetUp();
        ASSERT_EQ(run({"newlib", path("a")}).mResult, 1);
        ASSERT_NE(lib_OpenWorkLibraryQuiet(path("a")), nullptr);
    }
    void TearDown() override {
        lib_CloseWorkLibrary();
        TavikTest::TearDown();
    }
    // Kind 1 goes to ENTI and kind 2 to ARCH. False means the file could not be begun or
    // committed. The stream is not closed here: once begun, the record goes to lib_CommitUnitFile
    // or lib_AbandonUnitFile.
    bool write(const std::string &inUnit, int inKind, const std::string &inText) {
        T_UnitWrite unit;
        FILE *file = lib_BeginUnitFile(inUnit, inKind, unit);
        if (file == nullptr)
            return false;
        fwrite(inText.data(), 1, inText.size(), file);
        return lib_CommitUnitFile(unit);
    }
    // Zero means that the table has no entry for the unit. A negative kind marks an obsolete unit,
    // so an architecture of kind 2 turns into -2.
    int kindOf(const std::string &inUnit) {
        T_UnitEntry *entry = lib_FindUnitEntry(lib_WorkLibrary(), inUnit);
        return entry != nullptr ? lib_WorkLibrary()->mKinds[entry->mIndex] : 0;
    }
};

TEST_F(UnitWriteTest, StoringAPrimaryUnitMakesItsSecondariesObsolete) {
    ASSERT_TRUE(write("COUNTER", 1, "entity 1"));
    ASSERT_TRUE(write("RTL/COUNTER", 2, "architecture"));
    EXPECT_EQ(readFile(path("a/ENTI/COUNTER.vif")), "entity 1");

    // An unfinished new file leaves the old one and the table as they were.
    T_UnitWrite abandoned;
    fputs("half", lib_BeginUnitFile("COUNTER", 1, abandoned));
    lib_AbandonUnitFile(abandoned);
    EXPECT_EQ(readFile(path("a/ENTI/COUNTER.vif")), "entity 1");
    EXPECT_EQ(kindOf("RTL/COUNTER"), 2);

    EXPECT_EQ(lib_BackupUnitFile("COUNTER", 1), 0);
    EXPECT_EQ(readFile(path("a/ENTI/__COUNTER.vif")), "entity 1");
    // This commit also touches the architecture: its kind becomes -2 and its file gets .obs added,
    // with the content kept.
    ASSERT_TRUE(write("COUNTER", 1, "entity 2"));
    EXPECT_EQ(readFile(path("a/ENTI/COUNTER.vif")), "entity 2");
    EXPECT_EQ(kindOf("RTL/COUNTER"), -2);
    EXPECT_EQ(readFile(path("a/ARCH/RTL-COUNTER.vif.obs")), "architecture");

    // The obsolete file goes once the architecture is stored again.
    ASSERT_TRUE(write("RTL/COUNTER", 2, "architecture 2"));
    EXPECT_EQ(kindOf("RTL/COUNTER"), 2);
    EXPECT_FALSE(pathExists(path("a/ARCH/RTL-COUNTER.vif.obs")));

    EXPECT_FALSE(write(std::string(250, 'N'), 1, ""));
    lib_CloseWorkLibrary();
    T_TavikRun listed = run({"dir"});
    EXPECT_EQ(listed.mOut.find("__COUNTER"), std::string::npos) << listed.mOut;
    EXPECT_NE(listed.mOut.find("  |ARCHITECTURE            RTL/COUNTER"), std::string::npos);
    ASSERT_NE(lib_OpenWorkLibraryQuiet(path("a")), nullptr);
}

} // namespace

namespace {

TEST_F(UnitWriteTest, StoredSourcesKeepTheirAttributeRun) {
    // The length is given because the text has a zero byte inside: a, the zero, then the attribute
    // byte 5. Reading adds a closing zero, which makes four bytes.
    ASSERT_TRUE(write("A", 1, UnitFileBuilder().build(1, std::string("a\0\5", 3), {})));
    EXPECT_EQ(lib_ReadStoredSource("WORK", "A"), std::string("a\0\5\0", 4));
    // The top bit is dropped on reading, 0xE2 becoming 0x62, the letter b. A source without an
    // attribute run gets just the closing zero.
    ASSERT_TRUE(write("B", 1, UnitFileBuilder().build(1, "\xe2x", {})));
    EXPECT_EQ(lib_ReadStoredSource("WORK", "B"), std::string("bx\0", 3));
    ASSERT_TRUE(write("C", 1, UnitFileBuilder().build(1, "", {})));
    const std::string missing = "-- The original source text was not saved in the library\n";
    EXPECT_EQ(lib_ReadStoredSource("WORK", "C"),
              missing + '\0' + std::string(missing.size(), '\2') + '\0');
    // A header whose body runs past the end of the file is not read.
    std::string cut = UnitFileBuilder().build(1, "text", {});
    ASSERT_TRUE(write("D", 1, cut.substr(0, cut.size() - 8)));
    EXPECT_EQ(lib_ReadStoredSource("WORK", "D"), "No text");
}

} // namespace

namespace {

// A unit stored from the node store reads back through the library manager's header reader.
TEST_F(UnitWriteTest, AUnitStoredFromTheNodeStoreReadsAsAStoredUnit) {
    vif_InitUnitTables();
    vifNode root = vif_AllocPermanentNode(59);
    vif_Word(root, 6) = vif_AllocPermanentNode(62); // has_unit
    ASSERT_TRUE(vif_SaveCurrentUnit("COUNTER", 1, root));
    // With the node store gone, the times and dependencies below must come from what the library
    // kept.
    vif_FreeStore();
    uint32_t first = 0, second = 0, time = 0;
    ASSERT_TRUE(lib_GetUnitTimes(true, "WORK", "COUNTER", first, second));
    EXPECT_GT(first, 0u);
    EXPECT_EQ(first, second);
    std::vector<std::pair<std::string, std::string>> dependencies;
    // No dependency: the answer is false, with the time read all the same.
    EXPECT_FALSE(lib_GetUnitDependencies("WORK", "COUNTER", time, dependencies));
    EXPECT_EQ(time, first);
    EXPECT_TRUE(dependencies.empty());
    lib_CloseWorkLibrary();
    T_TavikRun listed = run({"dir"});
    EXPECT_NE(listed.mOut.find("COUNTER"), std::string::npos) << listed.mOut;
    ASSERT_NE(lib_OpenWorkLibraryQuiet(path("a")), nullptr);
}

} // namespace
