/*
 * Writes small library files into a scratch directory, loads sub-circuits and macros from them by
 * name, and checks the definitions that come back, what reached the top level and the messages. A
 * test first writes its files, then calls catalogue(), and only then loads, since the lookup goes
 * through the catalogue and not through the directory. The catalogue and the sub-circuit
 * definitions are shared state, so a test that rewrites one file in a loop has to drop and rebuild
 * what the previous turn left.
 */
#include "kernel/netlist/library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/common/circuit_files.h"
#include "kernel/common/no_line_memory.h"
#include "kernel/netlist/encipher.h"
#include "kernel/netlist/macro.h"
#include "kernel/netlist/subckt.h"

namespace {

class LibraryFiles : public CircuitFilesTest {
protected:
    // Catalogues the files written below "libs".
    void catalogue() { catalog_CatalogDirectory((mDir / "libs").c_str(), CATALOG_CIRCUIT); }

    // Loads a sub-circuit; the output of both channels.
    std::string load(const char *inName, T_SubcktDefinition **outDefinition) {
        // The definition goes out through the pointer while the text is returned, so one call
        // serves both checks. Joining the channels lets a test search for a message without
        // knowing where it was printed, but loses the order between the two.
        auto [out, err] = captured([&] { *outDefinition = library_LoadSubckt(inName); });
        return out + err;
    }

    // Counts the device cards that ended up outside any sub-circuit, which shows how far the
    // reader went on after .ENDS.
    static int32_t topLevelLines() { return topLevel()->mDeviceLineCount; }
};

TEST_F(LibraryFiles, ASubCircuitFileIsReadWithTheCardsThatFollowItsDefinition) {
    std::string path = file("libs/amp.ckt", "* an amplifier\n"
                                            ".SUBCKT AMP IN OUT\n"
                                            "R1 IN OUT 1k\n"
                                            ".ENDS\n"
                                            "R9 A B 1\n");
    catalogue();
    T_SubcktDefinition *amp = nullptr;
    // The request is in lower case and the definition in upper case, so this also covers a lookup
    // that ignores case.
    std::string output = load("amp", &amp);
    ASSERT_NE(amp, nullptr) << output;
    EXPECT_STREQ(amp->mName, "AMP");
    EXPECT_EQ(amp->mDeviceLineCount, 1);
    EXPECT_EQ(topLevelLines(), 1) << "the line after .ENDS is parsed at the top level";
    EXPECT_NE(output.find("Processing library file: " + path + " - amp\n"), std::string::npos)
        << output;
}

TEST_F(LibraryFiles, OnlyTheRegionOfACataloguedEntryIsRead) {
    // The region of INV runs from its .subckt line up to the one of BUF. R8 lies inside it and
    // lands at the top level; BUF and R9 lie behind it and must leave no trace.
    file("libs/cells.lib", ".subckt INV A Y\n"
                           "R1 A Y 1k\n"
                           ".ends\n"
                           "R8 A B 1\n"
                           ".subckt BUF A Y\n"
                           "R1 A Y 1k\n"
                           ".ends\n"
                           "R9 A B 1\n");
    catalogue();
    T_SubcktDefinition *inv = nullptr;
    std::string output = load("INV", &inv);
    ASSERT_NE(inv, nullptr) << output;
    EXPECT_EQ(subckt_FindDefinition("BUF"), nullptr);
    // This has to stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(topLevelLines(), 1);
    EXPECT_STREQ(topLevel()->mDeviceLines[0].mName, "R8");
}

TEST_F(LibraryFiles, ALibraryThatDoesNotHoldWhatItsNameSaysIsRefused) {
    struct Case {
        const char *mFile;
        const char *mText;
        const char *mError;
    };
    // The cases fail at successive stages: the name differs, the first card is no .SUBCKT, the
    // file ends before any card, and last the header itself is wrong because pin A is given twice.
    // The second expected text also holds the offending card, which is shown below the message.
    const Case cases[] = {
        {"libs/amp.ckt", ".SUBCKT OTHER A B\n.ENDS\n",
         "contains .SUBCKT OTHER (name/content mismatch)\n"},
        {"libs/amp.ckt", ".MODEL AMP NPN\n", "(expected .SUBCKT keyword)\n.MODEL AMP NPN\n"},
        {"libs/amp.ckt", "* only a comment\n", "(line read error)\n"},
        {"libs/amp.ckt", ".SUBCKT AMP A A\n.ENDS\n", "unable to parse library file '"},
    };
    for (const Case &c : cases) {
        std::string path = file(c.mFile, c.mText);
        // Each turn rewrites libs/amp.ckt, so the entries taken from the previous text are dropped
        // before the directory is catalogued again.
        catalog_FreeCircuitLibraryList();
        catalogue();
        T_SubcktDefinition *amp = nullptr;
        std::string output = load("AMP", &amp);
        EXPECT_EQ(amp, nullptr) << c.mText;
        EXPECT_NE(output.find(c.mError), std::string::npos) << c.mText << output;
        EXPECT_NE(output.find("'" + path + "'"), std::string::npos) << output;
        // A turn may leave definitions behind. All are freed and a new top level is made, so that
        // the next case does not meet an AMP or cards from this one.
        subckt_FreeAll();
        ASSERT_NE(subckt_CreateTopLevel(), nullptr);
    }
}

TEST_F(LibraryFiles, RunningOutOfMemoryIsNoEndOfTheFile) {
    // The overlong card stands after .ENDS, so AMP is already complete when the reading fails. The
    // load must still give null and not the finished definition.
    std::string path = file("libs/amp.ckt", ".SUBCKT AMP A B\n.ENDS\n" + overlongCard());
    catalogue();
    T_SubcktDefinition *amp = nullptr;
    std::string output;
    {
        // The inner block ends the life of this object right after the load, so the checks and
        // their messages run without it.
        NoLineMemory noMemory;
        output = load("AMP", &amp);
    }
    EXPECT_EQ(amp, nullptr);
    EXPECT_NE(output.find("unable to read library file '" + path + "' (out of memory)\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("line read error"), std::string::npos) << output;
}

TEST_F(LibraryFiles, ANameTheCatalogueDoesNotKnowGivesNothingAndNoMessage) {
    T_SubcktDefinition *none = nullptr;
    EXPECT_EQ(load("NONE", &none), "");
    EXPECT_EQ(none, nullptr);
    // Starting at 1 means that the 0 expected below has to come from the two calls, whose results
    // are added.
    int16_t loaded = 1;
    auto [out, err] =
        captured([&] { loaded = library_LoadModel("NONE") + library_LoadMacro("X"); });
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(out + err, "");
}

TEST_F(LibraryFiles, AnEncipheredSubCircuitIsReadFromItsPlainTextInMemory) {
    std::string path = mDir / "libs/secret.tkc";
    std::filesystem::create_directories(mDir / "libs");
    writeEnciphered(path, "* not to be seen\n.SUBCKT SECRET A B\nR1 A B 1k\n.ENDS\n");
    catalogue();
    T_SubcktDefinition *secret = nullptr;
    std::string output = load("SECRET", &secret);
    ASSERT_NE(secret, nullptr) << output;
    EXPECT_EQ(secret->mDeviceLineCount, 1);
    // The message names the entry in lower case, like the file, although SECRET was asked for.
    EXPECT_NE(output.find("Processing encrypted library file: " + path + " - secret\n"),
              std::string::npos)
        << output;
    // Nothing but the enciphered file was written anywhere.
    int32_t files = 0;
    // The walk also visits the directory libs, so only regular files are counted. A plain text
    // copy left below the scratch directory would raise the count from 2 to 3.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(mDir.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2) << "the netlist and the enciphered library";
}

TEST_F(LibraryFiles, APlainSubCircuitFileComesBeforeAnEncipheredOne) {
    file("libs/amp.ckt", ".SUBCKT AMP A B\nR1 A B 1\n.ENDS\n");
    // The two versions differ in their number of cards, one against two, so the count below tells
    // which file was read.
    writeEnciphered(mDir / "libs/amp.tkc", ".SUBCKT AMP A B\nR1 A B 1\nR2 A B 1\n.ENDS\n");
    catalogue();
    T_SubcktDefinition *amp = nullptr;
    std::string output = load("AMP", &amp);
    ASSERT_NE(amp, nullptr) << output;
    EXPECT_EQ(amp->mDeviceLineCount, 1);
}

TEST_F(LibraryFiles, AnEncipheredFileThatDoesNotDecipherIsRefused) {
    const std::string plain = ".SUBCKT SECRET A B\nR1 A B 1k\n.ENDS\n";
    std::string good = encipheredText(plain, 7);
    std::string flipped = good;
    // One bit is changed in the fourth byte after the header. The header stays intact, so the
    // refusal has to come from the enciphered part.
    flipped[kCipherHeaderSize + 3] ^= 0x20;
    // In order: a changed byte, one byte missing at the end, one byte too many, text that was
    // never enciphered, and an empty file. They all have to end in the same message.
    const std::string cases[] = {flipped, good.substr(0, good.size() - 1), good + "x", plain, ""};
    for (const std::string &text : cases) {
        std::string path = file("libs/secret.tkc", text);
        catalog_FreeCircuitLibraryList();
        catalogue();
        T_SubcktDefinition *secret = nullptr;
        std::string output = load("SECRET", &secret);
        EXPECT_EQ(secret, nullptr);
        EXPECT_NE(output.find("unable to decrypt library file '" + path + "'\n"), std::string::npos)
            << output;
    }
}

// The reader's own messages leave the deciphered lines out; those of the sub-circuit reader and
// the grammar, which it calls, stay as they are.
TEST_F(LibraryFiles, TheReaderDoesNotShowLinesOfAnEncipheredFile) {
    std::filesystem::create_directories(mDir / "libs");
    writeEnciphered(mDir / "libs/secret.tkc", "R1 A B TOPSECRETVALUE\n");
    std::string hidden = mDir / "libs/hidden.tkc";
    writeEnciphered(hidden, ".SUBCKT HIDDEN A A TOPSECRETPIN\n.ENDS\n");
    catalogue();
    T_SubcktDefinition *definition = nullptr;
    std::string output = load("SECRET", &definition);
    EXPECT_EQ(definition, nullptr);
    // The empty line stands where a plain file would have its offending card shown, as with .MODEL
    // AMP NPN in the refusal cases above.
    EXPECT_NE(output.find("(expected .SUBCKT keyword)\n\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("TOPSECRET"), std::string::npos) << output;
    output = load("HIDDEN", &definition);
    EXPECT_EQ(definition, nullptr);
    EXPECT_NE(output.find("unable to parse library file '" + hidden + "'\n\n"), std::string::npos)
        << output;
}

TEST_F(LibraryFiles, MacrosComeFromTheirLibraryFiles) {
    file("libs/pulses.mac", "* pulses\nDEFINE_MACRO PULSES(NODE)\nV1 NODE 0 1\nEND_MACRO\n");
    file("libs/wrong.mac", "DEFINE_MACRO OTHER\nEND_MACRO\n");
    catalogue();
    int16_t loaded = 0;
    auto [out, err] = captured([&] { loaded = library_LoadMacro("pulses"); });
    EXPECT_EQ(loaded, 1) << out << err;
    // macro_Find gives -1 for an unknown name, so any index from 0 up means found. The macro was
    // asked for as "pulses" and is found as PULSES.
    EXPECT_GE(macro_Find("PULSES"), 0);
    std::tie(out, err) = captured([&] { loaded = library_LoadMacro("WRONG"); });
    EXPECT_EQ(loaded, 0);
    EXPECT_NE(err.find("contains DEFINE_MACRO OTHER (name/content mismatch)"), std::string::npos)
        << err;
}

} // namespace
