/*
 * Checks loading shared libraries, looking up their functions and freeing them, against a small
 * library built for the tests. A load yields a handle that lookups and frees take, and repeated
 * loads of one library share that handle under a use count. File names in Windows style must still
 * reach the library on disk, and a failed load leaves a text that can be fetched afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "korva/files.h"
#include "support/scratch.h"

namespace {

using Function = int (*)();

const std::string kLibrary = KORVA_TEST_SYMBOLS;

// Replaces everything from the last dot on. Without a dot, rfind gives npos, the whole path is
// kept and the extension is appended.
std::string withExtension(const std::string &inPath, const std::string &inExtension) {
    return inPath.substr(0, inPath.rfind('.')) + inExtension;
}

TEST(Libraries, FunctionsByPlainOrDecoratedName) {
    void *library = KORVA_LoadLibrary(kLibrary.c_str());
    ASSERT_NE(library, nullptr) << KORVA_GetLoadLibraryError();
    // The function name is a printf-style format too, so this asks for "Plain".
    auto plain = reinterpret_cast<Function>(KORVA_GetProcAddress(library, "Pla%s", "in"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain(), 1);
    auto decorated = reinterpret_cast<Function>(KORVA_GetProcAddress(library, "Decorated"));
    ASSERT_NE(decorated, nullptr);
    EXPECT_EQ(decorated(), 2);
    EXPECT_EQ(KORVA_GetProcAddress(library, "Absent"), nullptr);
    EXPECT_EQ(KORVA_FreeLibrary(library), 1);
}

// Names written on Windows, upper-cased by the netlist reader.
TEST(Libraries, DllNamesAndUpperCaseNames) {
    // Keeps the trailing slash. For a path without one, npos + 1 wraps to 0 and the directory is
    // empty, which leaves the names relative.
    const std::string dir = kLibrary.substr(0, kLibrary.rfind('/') + 1);
    for (const std::string &name :
         {withExtension(kLibrary, ".dll"), dir + "TEST_SYMBOLS.DLL", dir + "Test_Symbols.so"}) {
        void *library = KORVA_LoadLibrary(name.c_str());
        EXPECT_NE(library, nullptr) << name;
        EXPECT_NE(KORVA_GetProcAddress(library, "Plain"), nullptr) << name;
        EXPECT_EQ(KORVA_FreeLibrary(library), 1);
    }
}

TEST(Libraries, UseCountsGuardFreeing) {
    void *first = KORVA_LoadLibrary(kLibrary.c_str());
    void *second = KORVA_LoadLibrary(kLibrary.c_str());
    ASSERT_NE(first, nullptr);
    // The second load returns the same handle and only raises its use count, so each load needs
    // its own free.
    EXPECT_EQ(first, second);
    EXPECT_EQ(KORVA_FreeLibrary(first), 1);
    EXPECT_NE(KORVA_GetProcAddress(second, "Plain"), nullptr);
    EXPECT_EQ(KORVA_FreeLibrary(second), 1);
    // Freed once too often: refused, not a crash.
    EXPECT_EQ(KORVA_FreeLibrary(second), 0);
    // A handle whose uses are all given back must be recognised as stale, in lookups as well as in
    // frees. A null handle, by contrast, counts as freed successfully.
    EXPECT_EQ(KORVA_GetProcAddress(second, "Plain"), nullptr);
    EXPECT_EQ(KORVA_FreeLibrary(nullptr), 1);
}

TEST(Libraries, FailedLoadsKeepTheLoaderText) {
    ScratchDir dir;
    writeFile(dir / "broken.so", "not a library");
    EXPECT_EQ(KORVA_LoadLibrary((dir / "missing.dll").c_str()), nullptr);
    // Copied into a string before the next failing load can replace the text.
    std::string missing = KORVA_GetLoadLibraryError();
    // The request was for missing.dll, but the message names the file that was really tried.
    EXPECT_NE(missing.find("missing.so"), std::string::npos) << missing;
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;

    EXPECT_EQ(KORVA_LoadLibrary((dir / "broken.so").c_str()), nullptr);
    std::string broken = KORVA_GetLoadLibraryError();
    EXPECT_NE(broken.find("broken.so"), std::string::npos) << broken;
    // Calling back() on an empty string is undefined, so this has to stop the test.
    ASSERT_FALSE(broken.empty());
    EXPECT_NE(broken.back(), '.');
    EXPECT_NE(broken.back(), '\n');
}

} // namespace
