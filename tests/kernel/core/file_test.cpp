/*
 * Checks the file helpers on real files in scratch directories: testing extensions, existence and
 * times, building names from the loaded netlist, and expanding a name to a full path. The name
 * builders take no netlist; they read the one last given to setLoadedCircuit, so that must come
 * first and be reset afterwards. Full names depend on the working directory and on the environment
 * held by the Tcl interpreter.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "kernel/core/file.h"
#include "kernel/shell/tcl.h"
#include "support/scratch.h"
#include "support/session.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

TEST(FileKinds, ExtensionsWithoutRegardToCase) {
    // The result is the position of the dot, or -1 without a match. Only the last part of the path
    // counts, so the dot of "a.b" is passed over. In "/x.y/net.cir" the dot that counts is at 8.
    EXPECT_EQ(file_HasExtension("c:\\a.b\\net", ".b"), -1);
    EXPECT_EQ(file_HasExtension("net.NSX", ".nsx"), 3);
    EXPECT_EQ(file_HasExtension("/x.y/net.cir", ".cir"), 8);
    EXPECT_EQ(file_HasExtension("noext", ".x"), -1);
    EXPECT_EQ(file_HasExtension(nullptr, ".x"), -1);

    using Test = int16_t (*)(const char *);
    // A table of functions and names lets one loop cover all the kinds. The whole extension must
    // match: "a.spi" is no .sp netlist and "out.spi" no .spi3 waveform.
    const struct {
        Test mTest;
        const char *mPath;
        int16_t mResult;
    } cases[] = {
        {file_IsNetlist, "a.nsx", 1},          {file_IsNetlist, "A.CIR", 1},
        {file_IsNetlist, "a.Sp", 1},           {file_IsNetlist, "a.spi", 0},
        {file_IsNsxNetlist, "a.NSX", 1},       {file_IsNsxNetlist, "a.cir", 0},
        {file_IsPatternFile, "a.PAT", 1},      {file_IsPatternFile, "a.pa_", 0},
        {file_IsWaveformFile, "out.SPI3", 1},  {file_IsWaveformFile, "out.spi", 0},
        {file_IsWaveformFile, "out.tmf", 1},   {file_IsWaveformFile, "out.raw", 1},
        {file_IsWaveformFile, "out.icd", 1},   {file_IsBinaryHistoryFile, "h.BHF", 1},
        {file_IsBinaryHistoryFile, "h.bh", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.mTest(c.mPath), c.mResult) << c.mPath;
}

TEST(Files, ExistenceDirectoriesAndTimes) {
    ScratchDir dir;
    writeFile(dir / "file", "keep");
    EXPECT_EQ(file_Exists((dir / "file").c_str()), 1);
    // A directory doesn't count as an existing file.
    EXPECT_EQ(file_Exists(dir.path().c_str()), 0);
    EXPECT_EQ(file_Exists((dir / "none").c_str()), 0);

    // A file that already has the name makes the call fail, and its text must survive.
    EXPECT_EQ(file_EnsureDirectory((dir / "file").c_str()), 0);
    EXPECT_EQ(readFile(dir / "file"), "keep");
    EXPECT_EQ(file_EnsureDirectory((dir / "sub").c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    // A directory that is already there counts as success.
    EXPECT_EQ(file_EnsureDirectory((dir / "sub").c_str()), 1);
    // Only the last level is created; with the parent missing the result is 0.
    EXPECT_EQ(file_EnsureDirectory((dir / "no/such").c_str()), 0);

    // The first time is the last access and the second the modification. They differ so that
    // returning the wrong one shows.
    utimbuf times{1000000000, 1234567890};
    ASSERT_EQ(utime((dir / "file").c_str(), &times), 0);
    EXPECT_EQ(file_GetModificationTime((dir / "file").c_str()), 1234567890);
    EXPECT_EQ(file_GetModificationTime((dir / "none").c_str()), -1);
}

class CircuitNames : public testing::Test {
protected:
    // Runs before mDir is destroyed, so the global circuit name is cleared while its directory
    // still exists.
    ~CircuitNames() override { setLoadedCircuit(nullptr); }

    // Each builder, with its result; the buffer keeps "untouched" when nothing is built.
    struct Built {
        // 0 when the name was built and 1 when it was not, the reverse of the file functions
        // tested above.
        int16_t mResult;
        std::string mText;
    };
    // A template, so that each lambda can be passed directly. The buffer becomes a string before
    // it goes out of scope.
    template <typename F> Built build(F inBuilder) {
        char buffer[KORVA_PATH_SIZE] = "untouched";
        int16_t result = inBuilder(buffer);
        return {result, buffer};
    }

    ScratchDir mDir;
};

TEST_F(CircuitNames, NamesFollowTheNetlist) {
    std::filesystem::create_directories(mDir / "proj");
    // An empty file will do, but it must exist: the builders give nothing for a netlist that isn't
    // there.
    writeFile(mDir / "proj/amp.nsx", "");
    setLoadedCircuit((mDir / "proj/amp.nsx").c_str());
    std::string proj = mDir / "proj";

    auto outputDir = build([](char *b) { return file_BuildOutputDirName(b); });
    EXPECT_EQ(outputDir.mResult, 0);
    EXPECT_EQ(outputDir.mText, proj + "/amp-korva");
    // The directory and the file name both come from the netlist's base name: proj/amp.nsx gives
    // proj/amp-korva/amp.rpt.
    auto report = build([](char *b) { return file_BuildOutputFileName(b, ".rpt"); });
    EXPECT_EQ(report.mText, proj + "/amp-korva/amp.rpt");
    auto pattern = build([](char *b) { return file_BuildCircuitFileName(b, ".pat"); });
    EXPECT_EQ(pattern.mText, proj + "/amp.pat");
    // Without an extension to put in its place, the netlist's own is kept.
    auto netlist = build([](char *b) { return file_BuildCircuitFileName(b, nullptr); });
    EXPECT_EQ(netlist.mText, proj + "/amp.nsx");
    auto base = build([](char *b) { return file_BuildCircuitBaseName(b, ".op"); });
    EXPECT_EQ(base.mText, "amp.op");
    // The exported functions must give the same names as the internal ones.
    auto exported = build([](char *b) { return KORVA_BuildOutputName(b, ".log"); });
    EXPECT_EQ(exported.mResult, 0);
    EXPECT_EQ(exported.mText, proj + "/amp-korva/amp.log");
    EXPECT_EQ(build([](char *b) { return KORVA_BuildOutputDir(b); }).mText, outputDir.mText);
    EXPECT_EQ(build([](char *b) { return KORVA_BuildFilePathName(b, ".pat"); }).mText,
              pattern.mText);
}

TEST_F(CircuitNames, RelativeNetlistsGiveFullOutputNames) {
    std::filesystem::create_directories(mDir / "proj");
    writeFile(mDir / "proj/amp.cir", "");
    std::string previous = workingDir();
    ASSERT_EQ(chdir(mDir.path().c_str()), 0);
    setLoadedCircuit("proj/amp.cir");
    // Both names are built before the working directory is restored, because the relative netlist
    // can be found only from there.
    auto report = build([](char *b) { return file_BuildOutputFileName(b, ".rpt"); });
    auto pattern = build([](char *b) { return file_BuildCircuitFileName(b, ".pat"); });
    ASSERT_EQ(chdir(previous.c_str()), 0);
    // Output names are made absolute, while a name beside the netlist stays relative, as the
    // netlist was given.
    EXPECT_EQ(report.mText, mDir / "proj/amp-korva/amp.rpt");
    EXPECT_EQ(pattern.mText, "proj/amp.pat");
}

// A dot in a directory name is no extension.
TEST_F(CircuitNames, DotsInDirectoriesStayPut) {
    // The netlist has no extension, so ".pat" must be added after "amp"; cutting at the last dot
    // of the path would damage "v1.2" instead.
    std::filesystem::create_directories(mDir / "v1.2");
    writeFile(mDir / "v1.2/amp", "");
    setLoadedCircuit((mDir / "v1.2/amp").c_str());
    EXPECT_EQ(build([](char *b) { return file_BuildCircuitFileName(b, ".pat"); }).mText,
              mDir / "v1.2/amp.pat");
    EXPECT_EQ(build([](char *b) { return file_BuildOutputFileName(b, ".rpt"); }).mText,
              mDir / "v1.2/amp-korva/amp.rpt");
}

TEST_F(CircuitNames, NothingWithoutALoadedCircuitOrItsFile) {
    // Used for two states: no circuit loaded, then a circuit whose file doesn't exist. In both,
    // the builders must give 1 and leave the buffer as it was.
    auto check = [this] {
        for (auto built : {build([](char *b) { return file_BuildOutputDirName(b); }),
                           build([](char *b) { return file_BuildOutputFileName(b, ".rpt"); }),
                           build([](char *b) { return file_BuildCircuitFileName(b, ".pat"); }),
                           build([](char *b) { return file_BuildCircuitBaseName(b, nullptr); }),
                           build([](char *b) { return KORVA_BuildOutputDir(b); })}) {
            EXPECT_EQ(built.mResult, 1);
            EXPECT_EQ(built.mText, "untouched");
        }
    };
    check();
    setLoadedCircuit((mDir / "deleted.cir").c_str());
    check();
}

class FullPath : public testing::Test {
protected:
    // A length of 0 is a failure and becomes "<failed>", so it can't be taken for an empty name.
    // mLength keeps the length of the last call for the test to compare.
    std::string full(const char *inName, int32_t inSize = 512) {
        char buffer[512] = "";
        int32_t length = KORVA_GetFullPathName(inName, inSize, buffer, nullptr);
        mLength = length;
        return length > 0 ? std::string(buffer) : "<failed>";
    }
    int32_t mLength = 0;
    std::string mCwd = workingDir();
};

TEST_F(FullPath, ExpandsAndMakesAbsolute) {
    // The variables must be set before tcl_ImportEnvironment hands them to the interpreter. The
    // nullopt removes the last one, in case the machine running the test defines it.
    ScopedEnv dir("KORVA_TEST_DIR", std::string("/data/korva"));
    ScopedEnv home("HOME", std::string("/home/someone"));
    ScopedEnv undefined("KORVA_UNDEFINED_DIR", std::nullopt);
    // Names are expanded by the kernel's Tcl interpreter, which holds the environment as the
    // command line hands it over.
    ASSERT_EQ(tcl_CreateInterpreter(), 1);
    ASSERT_EQ(tcl_ImportEnvironment(), 1);
    // Besides variables, backslashes become slashes and "." and ".." are resolved: a/./b/../c.txt
    // gives a/c.txt below the working directory. A tilde is expanded only at the start of a name,
    // so "/~/x" stays, and so does a dollar sign with no name after it.
    const struct {
        const char *mName;
        std::string mFull;
    } cases[] = {
        {"$KORVA_TEST_DIR/lib/x.so", "/data/korva/lib/x.so"},
        {"${KORVA_TEST_DIR}/x", "/data/korva/x"},
        {"$env(KORVA_TEST_DIR)/x", "/data/korva/x"},
        {"~/models", "/home/someone/models"},
        {"~", "/home/someone"},
        {"a/./b/../c.txt", mCwd + "/a/c.txt"},
        {"a\\b.txt", mCwd + "/a/b.txt"},
        {"cost$", mCwd + "/cost$"},
        // An undefined variable leaves the name as given.
        {"$KORVA_UNDEFINED_DIR/x", mCwd + "/$KORVA_UNDEFINED_DIR/x"},
        {"/~/x", "/~/x"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(full(c.mName), c.mFull) << c.mName;
        // The length leaves the terminator out.
        EXPECT_EQ(mLength, static_cast<int32_t>(c.mFull.size()));
    }
}

TEST_F(FullPath, FilePartAndBufferSize) {
    char buffer[64];
    char *filePart = nullptr;
    // "/a/b/" has 5 characters and "name.txt" 8, so the length is 13 and the file part starts at
    // buffer + 5.
    EXPECT_EQ(KORVA_GetFullPathName("/a/b/name.txt", sizeof buffer, buffer, &filePart), 13);
    EXPECT_EQ(filePart, buffer + 5);
    EXPECT_EQ(KORVA_GetFullPathName("/a/b/", sizeof buffer, buffer, &filePart), 5);
    // A path that ends in a slash has no file part, and the pointer left by the call before must
    // be cleared.
    EXPECT_EQ(filePart, nullptr);
    // The size includes the terminator: 13 characters don't fit in 13 bytes but do in 14.
    EXPECT_EQ(full("/a/b/name.txt", 13), "<failed>");
    EXPECT_EQ(full("/a/b/name.txt", 14), "/a/b/name.txt");
    // A null name gives 0, and the null buffer shows that nothing is written.
    EXPECT_EQ(KORVA_GetFullPathName(nullptr, 10, nullptr, nullptr), 0);
}

} // namespace
