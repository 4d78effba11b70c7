/*
 * Checks how model and library files on disk become entries that can be looked up by name and
 * kind. Each test writes small files, has them catalogued, and then compares what lookUp returns
 * with the text it wrote. Plain model files are entered whole under their file name, while library
 * files are first preprocessed into a .vib copy and entered definition by definition, with offsets
 * into that copy. The entries live in lists outside the tests, one for the circuit and one for
 * global libraries, so a test that indexes a file afresh frees the circuit's list first.
 */
#include "kernel/compiled/libcatalog.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "kernel/common/circuit_files.h"
#include "korva/files.h"
#include "korva/libraries.h"
#include "korva/settings.h"

namespace {

// What the catalogue answers for a name and kind.
struct Lookup {
    bool found = false;
    std::string name;
    std::string file;
    std::string description;
    // -1 is a real answer, given for a file catalogued whole, so the numbers start at -2 to show
    // when nothing was written.
    int32_t start = -2;
    int32_t end = -2;
    int32_t line = -2;
};

// A successful look-up is not a pure query: it also marks the library as used, which
// catalog_AnyLibraryChanged goes by.
Lookup lookUp(const char *inName, const char *inKind) {
    Lookup result;
    char name[KORVA_LIBRARY_NAME_SIZE];
    char file[KORVA_PATH_SIZE];
    char description[KORVA_PATH_SIZE];
    result.found = KORVA_FindFileDirectory(inName, inKind, name, file, description, &result.start,
                                           &result.end, &result.line) != 0;
    // The buffers start uninitialised, so they are copied only after a hit; on a miss the strings
    // stay empty.
    if (result.found) {
        result.name = name;
        result.file = file;
        result.description = description;
    }
    return result;
}

// Sets the access time along with the modification time, in whole seconds. A failed ASSERT here
// leaves only this helper, and the calling test runs on.
void setModificationTime(const std::string &inPath, time_t inTime) {
    utimbuf times = {inTime, inTime};
    ASSERT_EQ(utime(inPath.c_str(), &times), 0);
}

using Catalogue = CircuitFilesTest;

TEST_F(Catalogue, FilesAreCataloguedByTheirExtensionThroughTheDirectoryTree) {
    std::string amp = file("libs/amp.ckt", ".SUBCKT AMP A B\n.ENDS\n");
    std::string nmos = file("libs/deep/er/nmos.MDL", ".MODEL NMOS NMOS\n");
    file("libs/notes.txt", ".MODEL NOTES NMOS\n");
    file("libs/source.vhd", "entity x is end;\n");
    catalog_CatalogDirectory((mDir / "libs").c_str(), CATALOG_CIRCUIT);

    Lookup found = lookUp("Amp", ".CKT");
    ASSERT_TRUE(found.found);
    // The name comes from the file name, not from the .SUBCKT line, which spells it AMP. The
    // look-up itself ignores case in both the name and the kind.
    EXPECT_EQ(found.name, "amp");
    EXPECT_EQ(found.file, amp);
    EXPECT_EQ(found.description, amp + " - amp");
    // Offsets and line are -1 because the entry stands for the whole file and not for a part of
    // it.
    EXPECT_EQ(found.start, -1);
    EXPECT_EQ(found.end, -1);
    EXPECT_EQ(found.line, -1);
    EXPECT_EQ(lookUp("nmos", ".mdl").file, nmos);
    // The extension decides, not the content: notes.txt holds a valid .MODEL line and is still
    // left out.
    EXPECT_FALSE(lookUp("notes", ".txt").found);
    EXPECT_FALSE(lookUp("source", ".vhd").found);
    // A name is catalogued under its own kind only.
    EXPECT_FALSE(lookUp("amp", ".mdl").found);
}

TEST_F(Catalogue, PathsThatDoNotExistAreReportedAndLinksBackUpTheTreeEnd) {
    auto [out, err] = captured([&] { catalog_CatalogDirectory("nowhere", CATALOG_CIRCUIT); });
    EXPECT_NE(out.find("unable to find file or directory \"nowhere\""), std::string::npos) << out;

    file("libs/amp.ckt", ".SUBCKT AMP A B\n.ENDS\n");
    // The link makes libs/loop lead back to libs, so a walk that followed links blindly would go
    // down libs/loop/loop without end. Reaching the look-up below shows that the walk came back.
    std::filesystem::create_directory_symlink(mDir / "libs", mDir / "libs/loop");
    catalog_CatalogDirectory((mDir / "libs").c_str(), CATALOG_CIRCUIT);
    EXPECT_TRUE(lookUp("amp", ".ckt").found);
}

// A library file of several languages, with the offset of each line that starts a definition.
struct LibraryText {
    std::string text;
    std::vector<std::string> lines;

    // The position in lines, counted from 0, is what the test's table of cases refers to.
    void line(const std::string &inLine) {
        lines.push_back(inLine);
        text += inLine + "\n";
    }
};

// Line inNumber (from 1) of the text.
std::string lineOf(const std::string &inText, int32_t inNumber) {
    size_t at = 0;
    for (int32_t line = 1; line < inNumber && at != std::string::npos; line++)
        at = inText.find('\n', at) == std::string::npos ? std::string::npos
                                                        : inText.find('\n', at) + 1;
    return at == std::string::npos ? "" : inText.substr(at, inText.find('\n', at) - at);
}

TEST_F(Catalogue, LibraryFilesAreIndexedDefinitionByDefinition) {
    LibraryText lib;
    lib.line(">>> SPICE");              // 0
    lib.line("* models");               // 1
    lib.line(".model NPN1 NPN BF=100"); // 2
    lib.line(".MODEL PNP1");            // 3
    lib.line("+ PNP BF=50");            // 4
    // The name INV stands only on the continuation line, yet the definition counts from the line
    // with the keyword.
    lib.line(".subckt");                // 5
    lib.line("+ INV A Y");              // 6
    lib.line(".model INSIDE NPN");      // 7: inside the sub-circuit, not a definition
    lib.line(".ends");                  // 8
    lib.line(">>> VERILOG");            // 9
    lib.line("`timescale 1ns/1ps");     // 10
    lib.line("`define WIDTH 4");        // 11
    lib.line("module counter(clk);");   // 12
    lib.line("endmodule");              // 13
    lib.line("modules gate;");          // 14: "module" as a prefix
    lib.line("endmodule");              // 15
    lib.line(">>> SPICE");              // 16
    lib.line("define_macro PULSES(a)"); // 17
    lib.line("end_macro");              // 18
    std::string path = file("models.lib", lib.text);
    catalog_IndexLibraryFile(path.c_str(), CATALOG_CIRCUIT, ".vib", 0);

    // Offsets and lines are those of the preprocessed library, which holds position markers.
    const std::string target = outputDir() + "/models.vib";
    std::ifstream stream(target);
    std::string preprocessed((std::istreambuf_iterator<char>(stream)),
                             std::istreambuf_iterator<char>());
    struct Case {
        const char *mName;
        const char *mKind;
        int32_t mKeyword; // index of the line of the keyword
        int32_t mNext;    // index of the next definition's line, -1 for none
    };
    const Case cases[] = {
        {"NPN1", ".mdl", 2, 3},    {"PNP1", ".mdl", 3, 5}, {"INV", ".ckt", 5, 12},
        {"counter", ".v", 12, 14}, {"gate", ".v", 14, 17}, {"PULSES", ".mac", 17, -1},
    };
    for (const Case &c : cases) {
        Lookup found = lookUp(c.mName, c.mKind);
        ASSERT_TRUE(found.found) << c.mName;
        EXPECT_EQ(found.file, target) << c.mName;
        EXPECT_EQ(found.description, path + " - " + c.mName) << c.mName;
        // The line is counted from 1 in the preprocessed copy and is that of the keyword: for PNP1
        // it is ".MODEL PNP1", not the "+" line after it.
        EXPECT_EQ(lineOf(preprocessed, found.line), lib.lines[c.mKeyword]) << c.mName;
        ASSERT_GE(found.start, 0) << c.mName;
        // The part must begin at the start of a line, but may begin ahead of the keyword. Testing
        // for 0 first keeps the index from going below the text.
        EXPECT_TRUE(found.start == 0 || preprocessed[found.start - 1] == '\n') << c.mName;
        // The end offset is exclusive, and a negative one means that the part runs to the end of
        // the file.
        std::string body = preprocessed.substr(
            found.start, found.end < 0 ? std::string::npos : found.end - found.start);
        EXPECT_NE(body.find(lib.lines[c.mKeyword] + "\n"), std::string::npos) << c.mName;
        if (c.mNext >= 0) {
            EXPECT_EQ(body.find(lib.lines[c.mNext] + "\n"), std::string::npos) << c.mName;
        }
        // Only the last definition, PULSES, has no end offset; every other one is bounded, so that
        // its text does not run into the next.
        EXPECT_EQ(found.end < 0, c.mNext < 0) << c.mName;
    }
    EXPECT_FALSE(lookUp("INSIDE", ".mdl").found);
}

TEST_F(Catalogue, FaultsOfALibraryFileAreWarned) {
    struct Case {
        const char *mText;
        const char *mWarning;
    };
    const Case cases[] = {
        {".model\n", "(unexpected end of file)"},
        {".model (x)\n", "(missing name of model)"},
        {".subckt OPEN A B\nR1 A B 1\n", "cataloguing model 'OPEN' from '"},
    };
    int32_t n = 0;
    for (const Case &c : cases) {
        // Each case gets its own file name, bad0.lib to bad2.lib, and with it its own copy. Under
        // one shared name, a copy left by an earlier case could be used in place of the new text.
        std::string path = file("bad" + std::to_string(n++) + ".lib", c.mText);
        auto [out, err] =
            captured([&] { catalog_IndexLibraryFile(path.c_str(), CATALOG_CIRCUIT, ".vib", 0); });
        EXPECT_NE(out.find(c.mWarning), std::string::npos) << c.mText << out;
    }
    auto [out, err] = captured([&] {
        catalog_IndexLibraryFile((mDir / "missing.lib").c_str(), CATALOG_CIRCUIT, ".vib", 0);
    });
    // Faults within a library are looked for on the output channel, but a library that cannot be
    // opened is reported on the error channel.
    EXPECT_NE(err.find("This file could not be opened..."), std::string::npos) << err;
}

TEST_F(Catalogue, APreprocessedFileNewerThanItsLibraryIsUsedAsItIs) {
    std::string path = file("models.lib", ".model FIRST NPN\n");
    catalog_IndexLibraryFile(path.c_str(), CATALOG_CIRCUIT, ".vib", 0);
    const std::string target = outputDir() + "/models.vib";
    ASSERT_TRUE(pathExists(target));

    // The library changes but stays older than its preprocessed copy.
    writeFile(path, ".model SECOND NPN\n");
    // Writing the file has just stamped it with the present time, so it is dated back 100 seconds
    // to make it clearly older than the copy.
    setModificationTime(path, time(nullptr) - 100);
    // Without emptying the list, FIRST would still be found from the first indexing and the
    // look-up would prove nothing about the copy.
    catalog_FreeCircuitLibraryList();
    catalog_IndexLibraryFile(path.c_str(), CATALOG_CIRCUIT, ".vib", 0);
    EXPECT_TRUE(lookUp("FIRST", ".mdl").found);
    EXPECT_FALSE(lookUp("SECOND", ".mdl").found);

    // Once newer than the copy, it is preprocessed again.
    setModificationTime(path, time(nullptr) + 100);
    catalog_FreeCircuitLibraryList();
    catalog_IndexLibraryFile(path.c_str(), CATALOG_CIRCUIT, ".vib", 0);
    EXPECT_TRUE(lookUp("SECOND", ".mdl").found);
}

TEST_F(Catalogue, ADefinitionOfTwoLibrariesIsReportedAndTheFirstIsFound) {
    std::string first = file("a.lib", ".model Q1 NPN\n");
    // The two files differ in name as well as directory because copies are named after their
    // library: a.vib and b.vib do not overwrite each other.
    std::string second = file("b/b.lib", ".model Q1 PNP\n");
    catalog_IndexLibraryFile(first.c_str(), CATALOG_CIRCUIT, ".vib", 0);
    auto [out, err] =
        captured([&] { catalog_IndexLibraryFile(second.c_str(), CATALOG_CIRCUIT, ".vib", 0); });
    // The message names the library being indexed first and then the description of the entry
    // already there.
    EXPECT_NE(out.find("Model 'Q1' of library '" + second +
                       "'\n  has already been catalogued from another library:\n  '" + first +
                       " - Q1'"),
              std::string::npos)
        << out;
    EXPECT_EQ(lookUp("Q1", ".mdl").description, first + " - Q1");
}

TEST_F(Catalogue, TheCircuitListComesBeforeTheGlobalOne) {
    ScratchDir config;
    // The settings and the user's library directory are both pointed into a scratch directory, so
    // the test does not depend on the ones of whoever runs it.
    ScopedEnv configDir("KORVA_CONFIG_DIR", config.path());
    ScopedEnv userLibrary("KORVA_USERLIB", config / "userlib");
    std::string global = file("global/amp.ckt", ".SUBCKT AMP A B\n.ENDS\n");
    file("global/lib/models.lib", ".model GLOBALQ NPN\n");
    // The path has to be in the settings before the next call, which takes the global directories
    // from there.
    ASSERT_EQ(KORVA_SetUserRegistryString("LibraryPaths", "Entry0", (mDir / "global").c_str()), 1);
    ASSERT_EQ(catalog_PreprocessUserLibraries(), 1);

    EXPECT_EQ(lookUp("amp", ".ckt").description, global + " - amp (global)");
    // Preprocessed copies of global libraries go to the user's library directory.
    EXPECT_EQ(lookUp("GLOBALQ", ".mdl").file, config / "userlib/models.vib");

    std::string local = file("local/amp.ckt", ".SUBCKT AMP A B\n.ENDS\n");
    catalog_CatalogDirectory((mDir / "local").c_str(), CATALOG_CIRCUIT);
    // Both lists now hold an amp of the same kind. The circuit's wins although it was added later,
    // and its description lacks the "(global)" ending.
    EXPECT_EQ(lookUp("amp", ".ckt").description, local + " - amp");
}

TEST_F(Catalogue, WithoutAUserLibraryDirectoryGlobalLibrariesArePreprocessedInPlace) {
    ScratchDir config;
    ScopedEnv configDir("KORVA_CONFIG_DIR", config.path());
    // nullopt leaves the variable unset, even if the environment of the test run defines it.
    ScopedEnv userLibrary("KORVA_USERLIB", std::nullopt);
    file("global/models.lib", ".model GLOBALQ NPN\n");
    file("other/more.lib", ".model OTHERQ NPN\n");
    KORVA_SetUserRegistryString("LibraryPaths", "Entry0", (mDir / "global").c_str());
    // A second directory is needed to show that the warning is given once for the whole run and
    // not once per library.
    KORVA_SetUserRegistryString("LibraryPaths", "Entry1", (mDir / "other").c_str());
    int16_t done = 0;
    auto [out, err] = captured([&] { done = catalog_PreprocessUserLibraries(); });
    EXPECT_EQ(done, 1);
    const std::string warning = "Unable to use the environment variable KORVA_USERLIB to "
                                "preprocess global model libraies.";
    size_t first = out.find(warning);
    EXPECT_NE(first, std::string::npos) << out;
    // If the warning is missing altogether, first + 1 wraps round to 0 and this check passes; the
    // one above is then the one that fails.
    EXPECT_EQ(out.find(warning, first + 1), std::string::npos) << "shown once\n" << out;
    EXPECT_EQ(lookUp("GLOBALQ", ".mdl").file, mDir / "global/models.vib");
    EXPECT_EQ(lookUp("OTHERQ", ".mdl").file, mDir / "other/more.vib");
}

TEST_F(Catalogue, UsedLibrariesModifiedAfterTheLoadCountAsChanged) {
    std::string amp = file("libs/amp.ckt", ".SUBCKT AMP A B\n.ENDS\n");
    file("libs/unused.ckt", ".SUBCKT UNUSED A B\n.ENDS\n");
    catalog_CatalogDirectory((mDir / "libs").c_str(), CATALOG_CIRCUIT);
    // The file system may stamp a file with a finer clock than time() reads, a little past it.
    time_t loaded = time(nullptr);
    setModificationTime(amp, loaded - 1);
    setModificationTime(mDir / "libs/unused.ckt", loaded + 100);
    // unused.ckt is dated after the load but does not count, as no look-up has found it.
    EXPECT_EQ(catalog_AnyLibraryChanged(loaded), 0);

    ASSERT_TRUE(lookUp("amp", ".ckt").found);
    // Being used is not enough either: amp.ckt is dated one second before the load.
    EXPECT_EQ(catalog_AnyLibraryChanged(loaded), 0);
    setModificationTime(amp, loaded + 100);
    EXPECT_EQ(catalog_AnyLibraryChanged(loaded), 1);
    catalog_ClearUsedMarks();
    // The file is still newer than the load, so the answer falls back to 0 only because the mark
    // is gone.
    EXPECT_EQ(catalog_AnyLibraryChanged(loaded), 0);
}

} // namespace
