/*
 * Checks how the editor's options are written to and read from the option file, and that the
 * netlister's own reader finds the same values in it. The fixture gives each test a scratch file:
 * save() returns the exact text written, load() parses a given text into a new option set. Tests
 * that compare with the netlister first point the global gOptionFile at that file, because
 * ReadOption() and its relatives take no path. The defaults of a new set and those used for keys
 * absent from a file differ, and both are pinned here.
 */
#include "option_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "file_size_limit.h"
#include "netlister_options.h"
#include "scratch.h"

namespace {

class OptionEditorFile : public testing::Test {
protected:
    // gOptionFile is shared by the whole test program, so it goes back to its usual name after
    // each test; otherwise a later test would look for a scratch file of this one.
    void TearDown() override { gOptionFile = "korvanet.ini"; }

    // Returns the file's bytes so that tests can compare the layout itself, not just what a reader
    // makes of it. A refused save is reported with its reason, and the test goes on.
    std::string save(const NetlistOptions &inOptions) {
        std::string reason;
        EXPECT_TRUE(WriteOptionFile(mPath, inOptions, reason)) << reason;
        return readFile(mPath);
    }
    // Replaces the whole file with the given text, then reads it into a new set. What a test sees
    // for an absent key is therefore the reader's default or the constructor's, never a value left
    // from an earlier load.
    NetlistOptions load(const std::string &inText) {
        writeFile(mPath, inText);
        NetlistOptions options;
        EXPECT_TRUE(ReadOptionFile(mPath, options));
        return options;
    }

    // Must stay above mPath: members are initialised in the order of their declaration, and mPath
    // is built from mDir.
    ScratchDir mDir;
    std::string mPath = mDir / "opts.ini";
};

TEST_F(OptionEditorFile, NewConfigurationSavedAtOnce) {
    // Texts that are unset get no line at all, so supply, timescale and capacitor values are
    // missing, as are the [Library_path] and [VHDL] groups. The two standard Generic lines are
    // part of a new configuration and are written with it.
    EXPECT_EQ(save(NetlistOptions()), "[Defaults]\n"
                                      "release=5.5.0\n"
                                      "spice=yes\n"
                                      "verilog=no\n"
                                      "vhdl=no\n"
                                      "default_korvatype=A\n"
                                      "flat=no\n"
                                      "flat_busses=no\n"
                                      "open_config_dialog=no\n"
                                      "backup_extension=.bak\n"
                                      "show_in_korva=yes\n"
                                      "create_backup_file=no\n"
                                      "add_global=no\n"
                                      "add_dc_sources=no\n"
                                      "generate=no\n"
                                      "show_nsx=no\n"
                                      "show_pat=no\n"
                                      "run_korva=yes\n"
                                      "[Spice]\n"
                                      "add_unit=no\n"
                                      "add_mos_multi_prefix=no\n"
                                      "add_always_prefix=no\n"
                                      "use_spice_primitive=no\n"
                                      "[Verilog]\n"
                                      "use_named_port=no\n"
                                      "case=A\n"
                                      "global_net_as_supply=no\n"
                                      "use_define_timescale=no\n"
                                      "use_define_capacitor=no\n"
                                      "[Generic]\n"
                                      "line0=LIBRARY ieee;\n"
                                      "line1=USE ieee.std_logic_1164.ALL;\n");
}

// Every option set away from its default: what the editor writes, it reads back, and the
// netlister reads the same texts from the same file.
TEST_F(OptionEditorFile, EveryOptionSurvivesSaveAndLoad) {
    NetlistOptions options;
    // These flags are off in a new set and the three set to false below are on, so a flag that is
    // lost on the way can't pass by falling back to its initial value.
    options.open_config_dialog = options.create_backup_file = options.show_nsx = true;
    options.show_pat = options.flat = options.flat_busses = options.add_global = true;
    options.add_dc_sources = options.verilog = options.vhdl = options.add_unit = true;
    options.add_always_prefix = options.add_mos_multi_prefix = options.use_spice_primitive = true;
    options.use_named_port = options.global_net_as_supply = true;
    options.use_define_timescale = options.use_define_capacitor = true;
    options.run_korva = options.show_in_korva = options.spice = false;
    options.default_korvatype = 'V';
    options.case_ = 'L';
    options.backup_extension = ".old";
    options.supply1 = "VDD, VCC";
    options.supply0 = "GND;VSS";
    options.timescale_unit = "10ns";
    options.timescale_precision = "100ps";
    options.capacitor_scale = "2";
    options.capacitor_delay_coefficient = "0.5";
    options.net_type = "bit";
    options.bus_type = "bit_vector()";
    options.archi_name = "RTL";
    options.config_prefix = "CFG";
    options.use_lib_section = "My Lib";
    // A backslash, a "$" and a blank inside a path must come back literally, with no escaping or
    // variable expansion.
    options.libraryPaths = {"C:\\lib\\x", "$HOME/models", "/opt/a b"};
    // Twelve lines take the numbering to line10 and line11. Sorted as text, those keys would come
    // before line2, so the order is only right if lines are taken by number.
    for (int line = 0; line < 12; line++)
        options.AddDefinitionLine("My Lib", "USE work.p" + std::to_string(line) + ".ALL;");
    save(options);

    // A separate set, so that the values compared below can only come from the file or from
    // defaults.
    NetlistOptions read;
    ASSERT_TRUE(ReadOptionFile(mPath, read));
    using O = NetlistOptions;
    // Pointers to members let one loop cover the flags; a new flag has to be added both here and
    // to the assignments above to be tested.
    for (bool O::*flag : {&O::open_config_dialog,
                          &O::create_backup_file,
                          &O::show_nsx,
                          &O::show_pat,
                          &O::flat,
                          &O::flat_busses,
                          &O::add_global,
                          &O::add_dc_sources,
                          &O::verilog,
                          &O::vhdl,
                          &O::add_unit,
                          &O::add_always_prefix,
                          &O::add_mos_multi_prefix,
                          &O::use_spice_primitive,
                          &O::use_named_port,
                          &O::global_net_as_supply,
                          &O::use_define_timescale,
                          &O::use_define_capacitor,
                          &O::run_korva,
                          &O::show_in_korva,
                          &O::spice})
        EXPECT_EQ(read.*flag, options.*flag) << read.*flag;
    // The optionals are compared whole, so an unset text would not equal an empty one. value_or()
    // just makes the failure message printable.
    for (T_OptionText O::*text :
         {&O::backup_extension, &O::supply1, &O::supply0, &O::timescale_unit,
          &O::timescale_precision, &O::capacitor_scale, &O::capacitor_delay_coefficient,
          &O::net_type, &O::bus_type, &O::archi_name, &O::config_prefix, &O::use_lib_section})
        EXPECT_EQ(read.*text, options.*text) << (options.*text).value_or("(unset)");
    EXPECT_EQ(read.default_korvatype, 'V');
    EXPECT_EQ(read.case_, 'L');
    EXPECT_EQ(read.libraryPaths, options.libraryPaths);
    // Has to stop the test on a mismatch, because the loop indexes both lists by the size of one.
    ASSERT_EQ(read.libraryDefinitions.size(), options.libraryDefinitions.size());
    for (size_t i = 0; i < read.libraryDefinitions.size(); i++) {
        EXPECT_EQ(read.libraryDefinitions[i].mName, options.libraryDefinitions[i].mName);
        EXPECT_EQ(read.libraryDefinitions[i].mLine, options.libraryDefinitions[i].mLine);
    }

    // From here on the same file is read through the netlister's functions, which find it by this
    // global.
    gOptionFile = mPath;
    EXPECT_EQ(ReadLibraryPaths(), options.libraryPaths);
    EXPECT_EQ(ReadOption(OPTION_USE_LIB_SECTION), "My Lib");
    std::vector<std::string> lines = ReadDefinitionLines("My Lib");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[11], "USE work.p11.ALL;");
    // The saved value is "GND;VSS": the semicolon separates names, and the lookup ignores case, so
    // "vss" matches the second one.
    EXPECT_TRUE(NameInOptionList(OPTION_SUPPLY0, "vss"));
    EXPECT_EQ(ReadOption(OPTION_TIMESCALE_UNIT), "10ns");
    // Not set by this test: the save writes generate=no by itself, as in the text of a new
    // configuration.
    EXPECT_EQ(ReadOption(OPTION_GENERATE), "no");
}

TEST_F(OptionEditorFile, DefinitionsInByteOrderOfTheirNames) {
    NetlistOptions options;
    options.AddDefinitionLine("alpha", "LIBRARY a;");
    options.AddDefinitionLine("Zeta", "LIBRARY z;");
    // Joins the two lines that Generic starts with, so it is written as line2.
    options.AddDefinitionLine("Generic", "USE ieee.numeric_std.ALL;");
    std::string text = save(options);
    size_t generic = text.find("[Generic]\nline0=LIBRARY ieee;\nline1=USE ieee.std_logic_1164.ALL;"
                               "\nline2=USE ieee.numeric_std.ALL;\n");
    size_t zeta = text.find("[Zeta]\nline0=LIBRARY z;\n");
    size_t alpha = text.find("[alpha]\nline0=LIBRARY a;\n");
    // These must stop the test: npos is the largest size_t, so a group that was not found could
    // still pass the "less than" checks below.
    ASSERT_NE(generic, std::string::npos) << text;
    ASSERT_NE(zeta, std::string::npos) << text;
    ASSERT_NE(alpha, std::string::npos) << text;
    // Byte order puts capitals first: "G" is 0x47, "Z" is 0x5A and "a" is 0x61. An order that
    // ignored case would put alpha first.
    EXPECT_LT(generic, zeta);
    EXPECT_LT(zeta, alpha);
}

TEST_F(OptionEditorFile, ReadingAsTheEditorDefaultsIt) {
    // The text has a gap in the path numbers (no path1), a repeated path, quotes with blanks
    // around them, "Line" keys with a capital, an empty definition line and an unknown key.
    NetlistOptions options = load("[Library_path]\n"
                                  "path0=/lib/one\n"
                                  "path2=  \"/lib/two\"  \n"
                                  "path3=/lib/one\n"
                                  "[Defaults]\n"
                                  "default_korvatype=v\n"
                                  "backup_extension=\n"
                                  "[Verilog]\n"
                                  "case=l\n"
                                  "[VHDL]\n"
                                  "signal0=GND\n"
                                  "[lib]\n"
                                  "Line0=LIBRARY x;\n"
                                  "Line1=\n"
                                  "Line2=USE x.y.ALL;\n");
    EXPECT_FALSE(options.open_config_dialog);
    // An absent key does not keep the value of a new set: run_korva is on in a new configuration
    // but reads as off here, and use_named_port goes the other way.
    EXPECT_FALSE(options.run_korva);
    EXPECT_TRUE(options.use_named_port);
    // The letters count only in upper case: "V" reads back as itself, but "v" gives 'D' and "l"
    // gives 'U'. Neither is the 'A' that a new configuration has.
    EXPECT_EQ(options.default_korvatype, 'D');
    EXPECT_EQ(options.case_, 'U');
    EXPECT_EQ(options.backup_extension, "");
    // The key is absent, and the reader fills in "1ns". An absent net_type becomes a set but empty
    // text, not an unset one.
    EXPECT_EQ(options.timescale_unit, "1ns");
    EXPECT_EQ(options.net_type, "");
    // The gap at path1 does not end the list, and the repeated path stays, although
    // AddLibraryPath() would refuse it.
    EXPECT_EQ(options.libraryPaths, (std::vector<std::string>{"/lib/one", "/lib/two", "/lib/one"}));
    // Only the three lines of [lib], the empty one included: a file without a [Generic] group
    // leaves the set without the two standard lines.
    ASSERT_EQ(options.libraryDefinitions.size(), 3u);
    EXPECT_EQ(options.libraryDefinitions[1].mLine, "");
    EXPECT_EQ(options.libraryDefinitions[2].mLine, "USE x.y.ALL;");

    // The save renumbers the paths, writes the empty line in its place, gives every text key
    // a line and drops the keys the editor does not know.
    std::string text = save(options);
    EXPECT_NE(text.find("[Library_path]\npath0=/lib/one\npath1=/lib/two\npath2=/lib/one\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("backup_extension=\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[lib]\nline0=LIBRARY x;\nline1=\nline2=USE x.y.ALL;\n"), std::string::npos)
        << text;
    // Loading turned these absent texts into empty ones, so the group now gets a line for each,
    // whereas saving a new set leaves [VHDL] out.
    EXPECT_NE(text.find("[VHDL]\nnet_type=\nbus_type=\narchi_name=\nconfig_prefix=\n"
                        "use_lib_section=\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("signal0"), std::string::npos) << text;
}

TEST_F(OptionEditorFile, ValuesReadAsTheNetlisterReadsThem) {
    // Blanks around a value and enclosing quotes go, backslashes and "$" stay.
    NetlistOptions options = load("[Verilog]\n"
                                  "supply1 =  \"VDD VCC\"  \n"
                                  "supply0=$GND\n"
                                  "timescale_unit=C:\\ns\n");
    EXPECT_EQ(options.supply1, "VDD VCC");
    EXPECT_EQ(options.supply0, "$GND");
    EXPECT_EQ(options.timescale_unit, "C:\\ns");
    // The netlister must get the same text from the same file, with the quotes and outer blanks
    // gone and "$" and the backslash kept.
    gOptionFile = mPath;
    EXPECT_EQ(ReadOption(OPTION_SUPPLY1), *options.supply1);
    EXPECT_EQ(ReadOption(OPTION_SUPPLY0), *options.supply0);
    EXPECT_EQ(ReadOption(OPTION_TIMESCALE_UNIT), *options.timescale_unit);
}

// Bytes, not characters: a Latin-1 value and a UTF-8 one come back as they were written.
TEST_F(OptionEditorFile, ValuesKeepTheirBytes) {
    // "\xe9" alone and "\xff" are not valid UTF-8, so any decoding on the way would change them. A
    // hex escape swallows all hex digits that follow, so the character after one must not be such
    // a digit.
    NetlistOptions options = load("[Library_path]\npath0=/lib/caf\xe9\npath1=/lib/caf\xc3\xa9\n"
                                  "[Lib\xe9]\nline0=-- \xff\n");
    EXPECT_EQ(options.libraryPaths, (std::vector<std::string>{"/lib/caf\xe9", "/lib/caf\xc3\xa9"}));
    ASSERT_TRUE(options.HasDefinition("Lib\xe9"));
    std::string text = save(options);
    EXPECT_NE(text.find("path0=/lib/caf\xe9\npath1=/lib/caf\xc3\xa9\n"), std::string::npos);
    EXPECT_NE(text.find("[Lib\xe9]\nline0=-- \xff\n"), std::string::npos);
}

TEST_F(OptionEditorFile, DefinitionGroupsAsTheNetlisterFindsThem) {
    NetlistOptions options;
    options.AddDefinitionLine("Std Lib+1", "LIBRARY std;");
    // Group names match without case, so this definition falls on the [VHDL] option group and no
    // "[vhdl]" appears in the file.
    options.AddDefinitionLine("vhdl", "LIBRARY v;");
    std::string text = save(options);
    // The group keeps its name as written (no quoting backslashes); a definition named like a
    // group of options writes its lines there and is no definition on reading.
    EXPECT_NE(text.find("[Std Lib+1]\nline0=LIBRARY std;\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[vhdl]"), std::string::npos) << text;
    gOptionFile = mPath;
    EXPECT_EQ(ReadDefinitionLines("Std Lib+1"), std::vector<std::string>{"LIBRARY std;"});
    NetlistOptions read;
    ASSERT_TRUE(ReadOptionFile(mPath, read));
    EXPECT_TRUE(read.HasDefinition("Std Lib+1"));
    EXPECT_FALSE(read.HasDefinition("vhdl"));
}

TEST_F(OptionEditorFile, RefusedSavesKeepTheOldFile) {
    // The old content differs from what a default save writes (flat=no), so any change to the file
    // shows in the comparisons below.
    writeFile(mPath, "[Defaults]\nflat=yes\n");
    struct Case {
        const char *mWhat;
        NetlistOptions mOptions;
        std::string mReason;
    } cases[] = {
        {"line break in a value", NetlistOptions(), "a value holds a line break"},
        {"slash in a definition name", NetlistOptions(), "can't hold"},
    };
    // Written as it stands, this value would end its own line and add a [Defaults] group with
    // flat=no to the file, so a value with a line break is refused as a whole.
    cases[0].mOptions.AddLibraryPath("/lib\n[Defaults]\nflat=no");
    cases[1].mOptions.AddDefinitionLine("a/b", "LIBRARY ab;");
    for (Case &c : cases) {
        std::string reason;
        EXPECT_FALSE(WriteOptionFile(mPath, c.mOptions, reason)) << c.mWhat;
        // mReason is just a part of the expected message, so the rest of its wording may change.
        EXPECT_NE(reason.find(c.mReason), std::string::npos) << c.mWhat << ": " << reason;
        EXPECT_EQ(readFile(mPath), "[Defaults]\nflat=yes\n") << c.mWhat;
    }
    // A disk that fills up: the write fails and says why.
    std::string reason;
    {
        // A default configuration is several hundred bytes long, far over this limit, so the write
        // breaks off partway. The block ends the limit before the file is read back and other
        // tests write theirs.
        FileSizeLimit full(64);
        EXPECT_FALSE(WriteOptionFile(mPath, NetlistOptions(), reason));
    }
    // The reason is the system's own text for the error, and the old file is still complete after
    // a write that failed midway.
    EXPECT_EQ(reason, strerror(EFBIG));
    EXPECT_EQ(readFile(mPath), "[Defaults]\nflat=yes\n");
}

TEST_F(OptionEditorFile, MissingFileIsNotRead) {
    NetlistOptions options;
    // Moved away from its default, to show that a failed read leaves the caller's options as they
    // were. A directory in place of a file counts as a failed read too.
    options.flat = true;
    EXPECT_FALSE(ReadOptionFile(mDir / "missing.ini", options));
    EXPECT_FALSE(ReadOptionFile(mDir.path(), options));
    EXPECT_TRUE(options.flat);
}

} // namespace
