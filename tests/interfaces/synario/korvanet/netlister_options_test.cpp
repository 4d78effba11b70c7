/*
 * Checks the netlister's option readers against small option files written into a scratch
 * directory. The readers take no path: they open whatever the global gOptionFile names, so a test
 * sets that first and then calls them. ReadOption and its yes/no helpers return values directly,
 * while ReadWriterOptions fills the global gWriterOptions. Both globals outlive a test, so the
 * fixture puts them back afterwards and the tests can run in any order.
 */
#include "netlister_options.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "scratch.h"

namespace {

class OptionFile : public testing::Test {
protected:
    void write(const std::string &inText) {
        gOptionFile = mDir / "opts.ini";
        writeFile(gOptionFile, inText);
    }
    void TearDown() override {
        gOptionFile = "korvanet.ini";
        gWriterOptions = T_WriterOptions();
    }

    ScratchDir mDir;
};

TEST_F(OptionFile, AbsentFileGivesEveryNetlisterDefault) {
    gOptionFile = mDir / "missing.ini";
    // The enumerators run from 0 to OPTION_COUNT without gaps, so a new option is covered here
    // without editing the test.
    for (int option = 0; option < OPTION_COUNT; option++)
        EXPECT_EQ(ReadOption(T_Option(option)), OptionKey(T_Option(option)).mDefault)
            << OptionKey(T_Option(option)).mKey;
    EXPECT_TRUE(ReadLibraryPaths().empty());
    ReadWriterOptions();
    EXPECT_EQ(gWriterOptions.mLanguages,
              unsigned(LANGUAGE_SPICE | LANGUAGE_VERILOG | LANGUAGE_VHDL));
    EXPECT_EQ(gWriterOptions.mDefaultLanguage, 'D');
    EXPECT_TRUE(gWriterOptions.mUseNamedPort);
    EXPECT_EQ(gWriterOptions.mNameCase, 'U');
}

TEST_F(OptionFile, DefaultOnlyWhenTheKeyIsAbsent) {
    // The file mixes cases on purpose: "[defaults]" and "FLAT" are still found. A key with nothing
    // after "=" counts as present and gives an empty string, not the default. Blanks around a
    // value are dropped.
    write("[defaults]\nFLAT=\nvhdl=Yes\n[VHDL]\nnet_type=\nbus_type=  bit_vector()  \n");
    EXPECT_EQ(ReadOption(OPTION_FLAT), "");
    EXPECT_TRUE(OptionIsYes(OPTION_VHDL));
    EXPECT_EQ(ReadOption(OPTION_NET_TYPE), "");
    EXPECT_EQ(ReadOption(OPTION_BUS_TYPE), "bit_vector()");
    EXPECT_EQ(ReadOption(OPTION_ARCHI_NAME), "SCHEMATIC");
}

TEST_F(OptionFile, EditorAndGenerateKeys) {
    // Absent, the netlister starts the editor; only "no" in any case stops the run.
    struct Case {
        const char *mText;
        bool mStartsEditor;
        bool mStops;
    } cases[] = {
        {"[Defaults]\n", true, false},
        {"[Defaults]\nopen_config_dialog=no\ngenerate=NO\n", false, true},
        {"[Defaults]\nopen_config_dialog=YES\ngenerate=false\n", true, false},
        {"[Defaults]\nopen_config_dialog=true\ngenerate=\n", false, false},
    };
    // The yes and no tests are not opposites. The value "true" is not a yes, so the editor stays
    // shut, and "false" or an empty value is not a no, so the run goes on.
    for (const Case &c : cases) {
        write(c.mText);
        EXPECT_EQ(OptionIsYes(OPTION_OPEN_CONFIG_DIALOG), c.mStartsEditor) << c.mText;
        EXPECT_EQ(OptionIsNo(OPTION_GENERATE), c.mStops) << c.mText;
    }
}

TEST_F(OptionFile, NumberedListsStopAtTheFirstGap) {
    // With path1 missing, path2 is never reached. An empty line2 ends its list in the same way,
    // although line3 has text.
    write("[Library_path]\npath0=C:\\lib\\x\npath2=/opt/models\n"
          "[Generic]\nline0=library ieee;\nLINE1=use ieee.std_logic_1164.all;\nline2=\n"
          "line3=use work.all;\n");
    EXPECT_EQ(ReadLibraryPaths(), std::vector<std::string>{"C:\\lib\\x"});
    EXPECT_EQ(ReadDefinitionLines("generic"),
              (std::vector<std::string>{"library ieee;", "use ieee.std_logic_1164.all;"}));
    EXPECT_TRUE(ReadDefinitionLines("Other").empty());
}

// The unit of 60 characters comes back as its first 49 and the path of 300 as its first 259. The
// precision key is absent, so its default must survive next to the overlong unit.
TEST_F(OptionFile, LongValuesAreCutToTheReadersLength) {
    std::string unit(60, 'u');
    std::string path(300, 'p');
    write("[Verilog]\nuse_define_timescale=yes\ntimescale_unit=" + unit +
          "\n[Library_path]\npath0=" + path + "\n");
    ReadWriterOptions();
    EXPECT_EQ(gWriterOptions.mTimescaleUnit, unit.substr(0, 49));
    EXPECT_EQ(gWriterOptions.mTimescalePrecision, "1ps");
    EXPECT_EQ(ReadLibraryPaths(), std::vector<std::string>{path.substr(0, 259)});
}

TEST_F(OptionFile, BareNameIsInTheWorkingDirectory) {
    writeFile(mDir / "korvanet.ini", "[Verilog]\ncase=L\n");
    char *previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(mDir.path().c_str()), 0);
    gOptionFile = "korvanet.ini";
    // The value is kept and compared only after the directory is restored, so a wrong value can't
    // leave later tests in the scratch directory.
    std::string value = ReadOption(OPTION_CASE);
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_EQ(value, "L");
}

TEST_F(OptionFile, NamesInOptionLists) {
    // Comma, blank, semicolon and tab all separate names. A name must match a whole entry in any
    // case: "VC" is only part of "vcc", and the gap between the comma and the blank does not make
    // the empty name a member.
    write("[Verilog]\nsupply0=GND, vcc;VDD\tVSS\nsupply1=\n");
    for (const char *name : {"gnd", "VCC", "vdd", "VSS"})
        EXPECT_TRUE(NameInOptionList(OPTION_SUPPLY0, name)) << name;
    for (const char *name : {"VC", "GND,", ""})
        EXPECT_FALSE(NameInOptionList(OPTION_SUPPLY0, name)) << name;
    EXPECT_FALSE(NameInOptionList(OPTION_SUPPLY1, "GND"));
}

// A default that is not among the allowed languages is replaced by an allowed one: "nyy" with "A"
// gives 'D', since Spice is off. With all three off, all three become allowed and the default is
// 'D', even where the file asks for "a".
TEST_F(OptionFile, DefaultLanguageFollowsTheAllowedLanguages) {
    struct Case {
        const char *mLanguages; // spice, verilog, vhdl as y or n
        const char *mDefault;
        unsigned mAllowed;
        char mLanguage;
    } cases[] = {
        {"nyn", "A", LANGUAGE_VERILOG, 'D'},
        {"ynn", "V", LANGUAGE_SPICE, 'A'},
        {"nny", "", LANGUAGE_VHDL, 'V'},
        {"yny", "d", LANGUAGE_SPICE | LANGUAGE_VHDL, 'A'},
        {"yny", "V", LANGUAGE_SPICE | LANGUAGE_VHDL, 'V'},
        {"yyn", "A", LANGUAGE_SPICE | LANGUAGE_VERILOG, 'A'},
        {"yyn", "V", LANGUAGE_SPICE | LANGUAGE_VERILOG, 'D'},
        {"nyy", "A", LANGUAGE_VERILOG | LANGUAGE_VHDL, 'D'},
        {"nyy", "Vhdl", LANGUAGE_VERILOG | LANGUAGE_VHDL, 'V'},
        {"nnn", "a", LANGUAGE_SPICE | LANGUAGE_VERILOG | LANGUAGE_VHDL, 'D'},
        {"yyy", "A", LANGUAGE_SPICE | LANGUAGE_VERILOG | LANGUAGE_VHDL, 'A'},
    };
    for (const Case &c : cases) {
        auto flag = [&](int inIndex) { return c.mLanguages[inIndex] == 'y' ? "yes" : "no"; };
        write(std::string("[Defaults]\nspice=") + flag(0) + "\nverilog=" + flag(1) +
              "\nvhdl=" + flag(2) + "\ndefault_korvatype=" + c.mDefault + "\n");
        ReadWriterOptions();
        EXPECT_EQ(gWriterOptions.mLanguages, c.mAllowed) << c.mLanguages << " " << c.mDefault;
        EXPECT_EQ(gWriterOptions.mDefaultLanguage, c.mLanguage)
            << c.mLanguages << " " << c.mDefault;
    }
}

} // namespace
