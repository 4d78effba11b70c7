/*
 * Checks stored settings through their C calls: registry values for user and machine, private
 * profile files, report prefixes and circuit preferences. The fixture points KORVA_CONFIG_DIR at a
 * scratch directory, so a test starts without the files another one wrote. Setters report success
 * or refusal. Getters fill an output with the stored value or with the caller's default, and most
 * tests check the return value together with that output. Circuit preferences also depend on the
 * circuit loaded at the moment, which is state outside the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/core/report.h"
#include "support/session.h"
#include "korva/settings.h"
#include "support/scratch.h"

namespace {

// Every test has a store and a preference file of its own.
class Settings : public testing::Test {
protected:
    // The loaded circuit outlives the fixture object, so without this reset a later test would
    // still see this one's path. The body runs before the members are destroyed, while the scratch
    // directory still exists.
    ~Settings() override { setLoadedCircuit(nullptr); }

    // The file is always named test.ini, so a test can have one such file at a time. Callers keep
    // the returned string alive while they pass its c_str().
    std::string ini(const std::string &inText) {
        std::string path = mDir / "test.ini";
        writeFile(path, inText);
        return path;
    }

    // The order of these members matters: mConfig is built from mDir, and the environment variable
    // from mConfig. Destruction runs in reverse, so the variable is released before the directory.
    ScratchDir mDir;
    std::string mConfig = mDir / "config";
    ScopedEnv mConfigEnv{"KORVA_CONFIG_DIR", mConfig};
};

TEST_F(Settings, RegistryRoundTrips) {
    // A null key addresses the top of the store rather than a named key.
    EXPECT_EQ(KORVA_SetUserRegistryLong(nullptr, "Count", -42), 1);
    EXPECT_EQ(KORVA_SetUserRegistryDouble("Viewer", "Ratio", 0.123456789), 1);
    // Outer blanks, quotes, backslashes, a line feed and a carriage return would all be lost or
    // misread if written raw into a line-based file, so the text has to survive a round trip
    // unchanged.
    const std::string text = "  a \"quoted\" \\path\\ with\nlines\r  ";
    EXPECT_EQ(KORVA_SetUserRegistryString("Viewer\\Waveforms", "Text", text.c_str()), 1);
    // The whole store lives in the configuration directory.
    EXPECT_TRUE(pathExists(mConfig + "/registry.ini"));

    int32_t count = 0;
    // Written as "Count" and read as "count": names match without regard to case. The default 7
    // differs from -42, so a failed lookup would show.
    EXPECT_EQ(KORVA_GetUserRegistryLong(nullptr, "count", 7, &count), 1);
    EXPECT_EQ(count, -42);
    double ratio = 0;
    EXPECT_EQ(KORVA_GetUserRegistryDouble("viewer", "Ratio", 1.0, &ratio), 1);
    EXPECT_EQ(ratio, 0.123457); // six significant digits
    char buffer[64];
    EXPECT_EQ(KORVA_GetUserRegistryString("Viewer\\Waveforms", "Text", "d", buffer, sizeof buffer),
              1);
    EXPECT_EQ(std::string(buffer), text);
    // Cut to the buffer.
    EXPECT_EQ(KORVA_GetUserRegistryString("Viewer\\Waveforms", "Text", "d", buffer, 5), 1);
    // A size of 5 leaves four characters and the terminating null. A cut string still counts as
    // found and returns 1.
    EXPECT_STREQ(buffer, "  a ");
}

TEST_F(Settings, RegistryValuesOfAnotherKindGiveTheDefault) {
    KORVA_SetUserRegistryString(nullptr, "Number", "12");
    KORVA_SetUserRegistryLong(nullptr, "Dword", 12);
    KORVA_SetUserRegistryString(nullptr, "Word", "abc");
    int32_t number = 0;
    // The kind a value was stored with decides, not its text: the string "12" is not read as the
    // number 12.
    EXPECT_EQ(KORVA_GetUserRegistryLong(nullptr, "Number", 5, &number), 0);
    EXPECT_EQ(number, 5);
    double value = 0;
    // A whole number is not widened to a double either, so 12 is passed over for the default 2.5.
    EXPECT_EQ(KORVA_GetUserRegistryDouble(nullptr, "Dword", 2.5, &value), 0);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(KORVA_GetUserRegistryDouble(nullptr, "Word", 3.5, &value), 0);
    EXPECT_EQ(value, 3.5);
    char buffer[16];
    EXPECT_EQ(KORVA_GetUserRegistryString(nullptr, "Dword", "dflt", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "dflt");
}

TEST_F(Settings, MissingKeysAndValuesGiveDefaults) {
    int32_t number = 0;
    double value = 0;
    // The junk makes an untouched buffer visible. A null default has to produce an empty string.
    char buffer[16] = "junk";
    EXPECT_EQ(KORVA_GetUserRegistryLong("Absent", "X", 9, &number), 0);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(KORVA_GetUserRegistryDouble("Absent", "X", 1.5, &value), 0);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(KORVA_GetUserRegistryString("Absent", "X", nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // Now the key exists and only the value is missing, which is a separate path from the absent
    // key above.
    KORVA_SetUserRegistryLong("Present", "Y", 1);
    EXPECT_EQ(KORVA_GetUserRegistryLong("Present", "X", 9, &number), 0);
    EXPECT_EQ(number, 9);
    // A value of a sub-key is not one of its parent.
    EXPECT_EQ(KORVA_GetUserRegistryLong(nullptr, "Y", 9, &number), 0);
}

TEST_F(Settings, MachineValuesAreApart) {
    EXPECT_EQ(KORVA_SetMachineRegistryString("Paths", "Root", "/opt/korva"), 1);
    char buffer[32];
    EXPECT_EQ(KORVA_GetMachineRegistryString("Paths", "Root", "", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/opt/korva");
    // The user's store is asked for the very key and name just written for the machine, and must
    // not find them.
    EXPECT_EQ(KORVA_GetUserRegistryString("Paths", "Root", "none", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "none");
}

TEST_F(Settings, DeletingKeys) {
    KORVA_SetUserRegistryLong("Viewer\\Colors", "Red", 1);
    KORVA_SetUserRegistryLong("Viewer", "Zoom", 2);
    // A key with sub-keys stays.
    EXPECT_EQ(KORVA_DeleteUserRegistry(nullptr, "Viewer"), 0);
    // Sub-keys have to go before their parent can. The repeated call returns 0 because nothing is
    // left to delete.
    EXPECT_EQ(KORVA_DeleteUserRegistry("Viewer", "Colors"), 1);
    EXPECT_EQ(KORVA_DeleteUserRegistry("Viewer", "Colors"), 0);
    int32_t number = 0;
    EXPECT_EQ(KORVA_GetUserRegistryLong("Viewer\\Colors", "Red", 0, &number), 0);
    // With Colors gone the key can be deleted, although it still holds the value Zoom, which goes
    // with it.
    EXPECT_EQ(KORVA_DeleteUserRegistry(nullptr, "viewer"), 1);
    EXPECT_EQ(KORVA_GetUserRegistryLong("Viewer", "Zoom", 0, &number), 0);
}

TEST_F(Settings, NamesThatAnIniLineCannotHoldAreRefused) {
    // An equals sign would end the name early, and a closing bracket would end the section name,
    // so neither could be read back as written.
    EXPECT_EQ(KORVA_SetUserRegistryLong(nullptr, "a=b", 1), 0);
    EXPECT_EQ(KORVA_SetUserRegistryLong(nullptr, "", 1), 0);
    EXPECT_EQ(KORVA_SetUserRegistryLong("bad]key", "x", 1), 0);
    EXPECT_EQ(KORVA_SetUserRegistryString(nullptr, "x", nullptr), 0);
}

TEST_F(Settings, ProfileNumbersGoThroughTheNumberReader) {
    std::string path = ini("[Sim]\nR=10k\nF=2.9\nN=-2.9\nW=word\nE=\nC=4.7u\nM=1MEG\n");
    // mFound is the return value expected of both readers. 77 and 7.5 are the defaults passed in,
    // so rows with those numbers are lookups that failed: a word, an empty value and an absent
    // key.
    const struct {
        const char *mKey;
        int16_t mFound;
        int32_t mLong;
        double mDouble;
    } cases[] = {
        {"R", 1, 10000, 1e4},   {"F", 1, 2, 2.9},  {"N", 1, -2, -2.9}, {"C", 1, 0, 4.7e-6},
        {"M", 1, 1000000, 1e6}, {"W", 0, 77, 7.5}, {"E", 0, 77, 7.5},  {"Absent", 0, 77, 7.5},
    };
    for (const auto &c : cases) {
        int32_t number = 0;
        double value = 0;
        EXPECT_EQ(KORVA_GetPrivateProfileLong("Sim", c.mKey, 77, &number, path.c_str()), c.mFound)
            << c.mKey;
        // The long reader truncates toward zero: 2.9 gives 2, -2.9 gives -2, and 4.7u gives 0.
        // That last 0 is a value found, not a default.
        EXPECT_EQ(number, c.mLong) << c.mKey;
        EXPECT_EQ(KORVA_GetPrivateProfileDouble("sim", c.mKey, 7.5, &value, path.c_str()),
                  c.mFound);
        EXPECT_DOUBLE_EQ(value, c.mDouble) << c.mKey;
    }
    int32_t number = 0;
    std::string missing = mDir / "missing.ini";
    EXPECT_EQ(KORVA_GetPrivateProfileLong("Sim", "R", 3, &number, missing.c_str()), 0);
    EXPECT_EQ(number, 3);
}

TEST_F(Settings, ProfileStringsAndWrites) {
    std::string path = ini("[A]\nx=1\n; keep me\n[B]\ny=2\n");
    // The new entry goes to the end of section A, found as "a", after the comment line and before
    // [B]. The other lines keep their text and order.
    EXPECT_EQ(KORVA_WritePrivateProfileString("a", "z", "3", path.c_str()), 1);
    EXPECT_EQ(readFile(path), "[A]\nx=1\n; keep me\nz=3\n[B]\ny=2\n");
    char buffer[8];
    EXPECT_EQ(KORVA_GetPrivateProfileString("B", "Y", "", buffer, sizeof buffer, path.c_str()), 1);
    EXPECT_STREQ(buffer, "2");
}

TEST_F(Settings, ReportPrefixesFromThePreferenceFile) {
    const struct {
        const char *mText;
        int16_t mVerilog;
        int16_t mVhdl;
    } cases[] = {
        {"", 1, 1},
        {"[Defaults]\nverilog_report_prefix=no\nvhdl_report_prefix=YES\n", 0, 1},
        {"[defaults]\nVHDL_REPORT_PREFIX = off\n", 1, 0},
    };
    std::filesystem::create_directories(mConfig);
    for (const auto &c : cases) {
        // The cases run in sequence on the same globals. The second leaves the Verilog prefix at 0
        // and the third does not mention it, so reading has to set an absent entry back to 1
        // instead of keeping the last value.
        writeFile(mConfig + "/korva.ini", c.mText);
        report_ReadVerilogPrefixSetting();
        report_ReadVhdlPrefixSetting();
        EXPECT_EQ(gVerilogReportPrefix, c.mVerilog) << c.mText;
        EXPECT_EQ(gVhdlReportPrefix, c.mVhdl) << c.mText;
    }
    // These globals outlive the test, so they are put back to the value an empty file gives.
    gVerilogReportPrefix = 1;
    gVhdlReportPrefix = 1;
}

TEST_F(Settings, CircuitPreferencesLiveInTheOutputDirectory) {
    // The output directory sits beside the circuit and takes its base name: amp.nsx goes with
    // amp-korva, and the preference file in it is amp.preferences.
    std::filesystem::create_directories(mDir / "proj/amp-korva");
    writeFile(mDir / "proj/amp.nsx", "* amp\n");
    setLoadedCircuit((mDir / "proj/amp.nsx").c_str());

    EXPECT_EQ(KORVA_SetCircuitPreferenceLong("Trace", "Count", 42), 1);
    EXPECT_EQ(KORVA_SetCircuitPreferenceDouble("Trace", "Scale", 0.123456789), 1);
    EXPECT_EQ(KORVA_SetCircuitPreferenceString("Window", "Title", "Amp out"), 1);
    EXPECT_EQ(readFile(mDir / "proj/amp-korva/amp.preferences"),
              "[Trace]\nCount=42\nScale=0.123457\n[Window]\nTitle=Amp out\n");

    int32_t count = 0;
    double scale = 0;
    char title[16];
    EXPECT_EQ(KORVA_GetCircuitPreferenceLong("trace", "count", 0, &count), 1);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(KORVA_GetCircuitPreferenceDouble("Trace", "Scale", 0, &scale), 1);
    EXPECT_EQ(scale, 0.123457);
    // Unlike the long and double getters, the string getter returns a length: "Amp out" has 7
    // characters.
    EXPECT_EQ(KORVA_GetCircuitPreferenceString("Window", "Title", "", title, sizeof title), 7);
    EXPECT_STREQ(title, "Amp out");
    EXPECT_EQ(KORVA_GetCircuitPreferenceLong("Trace", "Absent", 5, &count), 0);
    EXPECT_EQ(count, 5);
}

TEST_F(Settings, CircuitPreferencesNeedTheOutputDirectory) {
    writeFile(mDir / "amp.cir", "* amp\n");
    setLoadedCircuit((mDir / "amp.cir").c_str());
    // The setter refuses instead of creating the missing directory, which the next check confirms.
    EXPECT_EQ(KORVA_SetCircuitPreferenceLong("Trace", "Count", 42), 0);
    EXPECT_FALSE(pathExists(mDir / "amp-korva"));

    setLoadedCircuit(nullptr);
    int32_t count = 0;
    char buffer[8];
    EXPECT_EQ(KORVA_GetCircuitPreferenceLong("Trace", "Count", 3, &count), 0);
    EXPECT_EQ(count, 3);
    // The length of the default is returned, 4 for "dflt", so a nonzero result does not prove that
    // a preference was found.
    EXPECT_EQ(KORVA_GetCircuitPreferenceString("Trace", "Count", "dflt", buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(KORVA_SetCircuitPreferenceString("Trace", "Count", "1"), 0);
}

} // namespace
