/*
 * Loads the product's settings from small configuration files and checks the tables and values
 * that result. A test first installs an ecs.ini and a registry whose Root points to it, then
 * loads, then reads the global settings or asks the look-up functions. The inputs mix good lines
 * with ones that are refused, repeated or out of range, so the expected values show which line
 * wins. The last tests cover a missing registry and the differences between two builds of the kit.
 */
#include "environment_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "captured.h"
#include "kit_build.h"
#include "kit_fixture.h"

namespace {

// A product whose root holds config/ecs.ini with the text given.
class Settings : public testing::Test {
protected:
    // Must run before load(), which finds ecs.ini through the Root written here. A later call
    // within a test replaces both files.
    void install(const std::string &inEcs, const std::string &inSymbols = "",
                 const std::string &inStrings = "") {
        std::filesystem::create_directories(mEnvironment.path("root/config"));
        writeFile(mEnvironment.path("root/config/ecs.ini"), inEcs);
        mEnvironment.writeRegistry("Root=" + mEnvironment.path("root") + "/\n", inStrings,
                                   inSymbols);
    }
    bool load(FILE *inReport = nullptr) { return LoadEnvironmentSettings(inReport); }

    KitEnvironment mEnvironment;
};

// A line gives a name, an optional mark, an id and an optional extra number. The mark chooses the
// flags: "Plain=20,7" has none and gets 0x27 with extra 7, "Bang=!21" gets 0x20. The extra is 255
// when left out, and also for "PINTYPE=*9,4", where the star's line ignores its 4. InstName,
// PinUse and NetName keep flags other than the star's 0x2F, and Type and Location are there
// without a line.
TEST_F(Settings, AttributeNameLinesSetIdsAndFlags) {
    install("[SymAttrNames]\nSPICEMODEL=*12\nInstName=*0\nPlain=20,7\nBang=!21\nDash=-22\n"
            "Dollar=$23\nTilde=~24\nHash=#25\nTooHigh=250\nNoId=*\nSPICEMODEL=13\n"
            "[PinAttrNames]\nPinUse=*1\nPINTYPE=*9,4\n[NetAttrNames]\nNetName=*0\nBUS=*3\n");
    load();
    const struct {
        T_AttributeTable mTable;
        const char *mName;
        int mId;
        int mFlags;
        int mExtra;
    } cases[] = {{ATTRIBUTES_SYMBOL, "SPICEMODEL", 12, 0x2F, 255},
                 {ATTRIBUTES_SYMBOL, "InstName", 0, 0x30, 255},
                 {ATTRIBUTES_SYMBOL, "Type", 1, 0x20, 1},
                 {ATTRIBUTES_SYMBOL, "Plain", 20, 0x27, 7},
                 {ATTRIBUTES_SYMBOL, "Bang", 21, 0x20, 255},
                 {ATTRIBUTES_SYMBOL, "Dash", 22, 0x21, 255},
                 {ATTRIBUTES_SYMBOL, "Dollar", 23, 0x23, 255},
                 {ATTRIBUTES_SYMBOL, "Tilde", 24, 0x07, 255},
                 {ATTRIBUTES_SYMBOL, "Hash", 25, 0x67, 255},
                 {ATTRIBUTES_SYMBOL, "Location", 253, 0x00, 255},
                 {ATTRIBUTES_PIN, "PinUse", 1, 0x21, 255},
                 {ATTRIBUTES_PIN, "PINTYPE", 9, 0x2F, 255},
                 {ATTRIBUTES_NET, "NetName", 0, 0x20, 255},
                 {ATTRIBUTES_NET, "BUS", 3, 0x2F, 255}};
    for (const auto &test : cases) {
        const T_AttributeName *entry = FindAttributeByName(test.mTable, test.mName);
        ASSERT_NE(entry, nullptr) << test.mName;
        EXPECT_EQ(entry->mId, test.mId) << test.mName;
        EXPECT_EQ(entry->mFlags, test.mFlags) << test.mName;
        EXPECT_EQ(entry->mExtra, test.mExtra) << test.mName;
        // The same pointer is expected, so both look-ups must reach one entry and not two equal
        // ones.
        EXPECT_EQ(FindAttributeById(test.mTable, test.mId), entry) << test.mName;
    }
    // "InstName" keeps id 0 and SPICEMODEL its first id: a name is never moved to another.
    EXPECT_EQ(FindAttributeById(ATTRIBUTES_SYMBOL, 13), nullptr);
    // An id of 250 is refused in a line, although the built-in Location has 253, and a mark
    // without a number gives no entry.
    EXPECT_EQ(FindAttributeByName(ATTRIBUTES_SYMBOL, "TooHigh"), nullptr);
    EXPECT_EQ(FindAttributeByName(ATTRIBUTES_SYMBOL, "NoId"), nullptr);
    EXPECT_TRUE(IsTemplateAttribute(ATTRIBUTES_SYMBOL, 12));
    // The star on InstName's line does not turn id 0 into a template.
    EXPECT_FALSE(IsTemplateAttribute(ATTRIBUTES_SYMBOL, 0));
    const auto &symbols = gEnvironmentSettings.mSymAttrNames;
    // The lines above are not in order of id, so the table must have been sorted while loading.
    EXPECT_TRUE(std::is_sorted(
        symbols.begin(), symbols.end(),
        [](const T_AttributeName &inA, const T_AttributeName &inB) { return inA.mId < inB.mId; }));
}

// One section sets many controls at once. Some values are taken, some are replaced by a fixed one,
// and controls without a line show their defaults.
TEST_F(Settings, ControlsKeepTheirDefaultsAndTheirBounds) {
    install("[Controls]\nGlobalNets=vcc gnd VDD\nHierarchyChar=/\nNameBarChar=-\n"
            "PinNameOffset=40\nDefaultPinNameOffset=40\nRetainParentheses=<\nGrid=0.25\n"
            "DescendingBus=n\nAlphaAxis=v\nUnits=m\nHorzZones=6\nEditor=gedit\n"
            "Simulator=sim.cfg\nMasterSymbols=A b\n[Controls]\nMasterSymbols=B c\n");
    load();
    const T_EnvironmentSettings &settings = gEnvironmentSettings;
    ASSERT_EQ(settings.mGlobalNets.size(), 3u);
    // A small first letter is taken off the name and kept as its class, counted from a = 0: "vcc"
    // gives "cc" with class 21, "gnd" gives "nd" with class 6. "VDD" starts with a capital, stays
    // whole and has class -1.
    EXPECT_EQ(settings.mGlobalNets[0].mName, "cc");
    EXPECT_EQ(settings.mGlobalNets[0].mClass, 21);
    EXPECT_EQ(settings.mGlobalNets[1].mName, "nd");
    EXPECT_EQ(settings.mGlobalNets[1].mClass, 6);
    EXPECT_EQ(settings.mGlobalNets[2].mName, "VDD");
    EXPECT_EQ(settings.mGlobalNets[2].mClass, -1);
    // The search uses the shortened name and ignores case, so "ND" is found and "gnd" is not.
    EXPECT_EQ(IsGlobalNet("ND"), 1);
    EXPECT_EQ(IsGlobalNet("gnd"), 0);
    std::vector<std::string> seen;
    // A result other than 0 stops the walk and is returned. The callback gives 5 at the second
    // net, so the third is not visited.
    EXPECT_EQ(ForEachGlobalNet([&](const char *inName) {
                  seen.push_back(inName);
                  return seen.size() == 2 ? 5 : 0;
              }),
              5);
    EXPECT_EQ(seen, (std::vector<std::string>{"cc", "nd"}));
    // The slash, the dash and the 40 given for PinNameOffset are not taken; these three settings
    // have their fixed values. DefaultPinNameOffset does take its 40.
    EXPECT_EQ(settings.mHierarchyChar, '.');
    EXPECT_EQ(settings.mNameBarChar, '_');
    EXPECT_EQ(settings.mPinNameOffset, 127);
    EXPECT_EQ(settings.mDefaultPinNameOffset, 40);
    // The opening bracket alone is configured, and the closing one follows from it.
    EXPECT_EQ(settings.mBusOpen, '<');
    EXPECT_EQ(settings.mBusClose, '>');
    // The grid is held in hundredths, so 0.25 becomes 25.
    EXPECT_EQ(settings.mGrid, 25);
    EXPECT_FALSE(settings.mDescendingBus);
    EXPECT_TRUE(settings.mAlphaAxis);
    EXPECT_EQ(settings.mUnits, 2);
    EXPECT_EQ(settings.mHorzZones, 6);
    // VertZones has no line and shows its default, as the viewer does below.
    EXPECT_EQ(settings.mVertZones, 4);
    EXPECT_EQ(settings.mEditor, "gedit");
    EXPECT_EQ(settings.mViewer, "xdg-open");
    // The file is placed in the configuration directory, and its ending .cfg becomes .ini.
    EXPECT_EQ(settings.mSimulatorSettingsFile, mEnvironment.path("root/config/sim.ini"));
    // Only the first section of a name is read.
    EXPECT_EQ(settings.mMasterSymbols, (std::vector<std::string>{"A", "b"}));
}

TEST_F(Settings, ConstantsSourcesAndSheetSizes) {
    // Numbers and names are both unique among the constants. WIDTH takes number 3, "WIDTH=4,9" is
    // ignored because the name is in use, and OTHER then takes number 3 over, so WIDTH is gone in
    // the end. Number 20 is refused. LEN and OTHER remain, in order of number.
    install("[GlobalConstants]\nWIDTH=3,1.5 extra\nLEN=0,2\nBAD=20,1\nWIDTH=4,9\nOTHER=3,7\n"
            "[Sources]\n.sch=x\n.v=vlog\n.V=verilog\nempty=\n"
            "[SchSheetSizes]\nA=11 8.5\nTiny=0.1 0.1\n");
    load();
    const auto &constants = gEnvironmentSettings.mGlobalConstants;
    ASSERT_EQ(constants.size(), 2u);
    EXPECT_EQ(constants[0].mName, "LEN");
    EXPECT_EQ(constants[1].mName, "OTHER");
    EXPECT_EQ(constants[1].mValue, "7");
    EXPECT_EQ(FindConstantByName("width"), nullptr);
    UpdateGlobalConstant(0, "LENGTH", "4");
    // An update changes an existing constant, name included, and does not add one: number 9 stays
    // unknown.
    UpdateGlobalConstant(9, "NINE", "9");
    EXPECT_EQ(FindConstantByNumber(0)->mName, "LENGTH");
    EXPECT_EQ(FindConstantByName("length")->mValue, "4");
    EXPECT_EQ(FindConstantByNumber(9), nullptr);

    const auto &sources = gEnvironmentSettings.mSources;
    // The endings ".v" and ".V" count as one: the first spelling stays and the last value wins.
    // The line for .sch and the one with an empty value are dropped.
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].first, ".v");
    EXPECT_EQ(sources[0].second, "verilog");

    // 1100 and 850 hundredths in grid units of 0.10: 1760 and 1360.
    const auto &sizes = gEnvironmentSettings.mSheetSizes;
    // The tiny sheet is refused. The default size holds the same two numbers with the smaller one
    // first.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].mFirst, 1760);
    EXPECT_EQ(gEnvironmentSettings.mDefaultSheetSize[0], 1360);
    EXPECT_EQ(gEnvironmentSettings.mDefaultSheetSize[1], 1760);
}

TEST_F(Settings, LibraryListsFollowTheFileReadLast) {
    namespace fs = std::filesystem;
    for (const char *dir : {"libs/parts", "libs/more", "root/config/local"})
        fs::create_directories(mEnvironment.path(dir));
    // The two files differ in how they begin. Only text.lib is reported as invalid below, so the
    // start of the file decides, not its ending.
    writeFile(mEnvironment.path("libs/cells.lib"), "\xA2\x2A rest");
    writeFile(mEnvironment.path("libs/text.lib"), "plain text");
    // $(LIBS) is replaced from the registry's symbols, and a backslash in a path works like a
    // slash. A relative name such as "local" is taken from the configuration directory.
    install("[SymbolLibraries]\n$(LIBS)\\parts=Y\n$(LIBS)/more=yes\nlocal=1\n" +
                mEnvironment.path("libs/cells.lib") + "=Y\n" + mEnvironment.path("libs/text.lib") +
                "=Y\nmissing=Y\n[ProjectLibraries]\nlocal=Y\n",
            "PreferenceFile=prefs.ini\nProjectType=board\n",
            "LIBS=" + mEnvironment.path("libs") + "\n");
    // The preference file is read after ecs.ini. Its "Y" moves libs/more ahead of libs/parts
    // without listing it twice, and its "N" takes cells.lib out again.
    writeFile(mEnvironment.path("root/config/prefs.ini"),
              "[SymbolLibraries]\n" + mEnvironment.path("libs/more") + "=Y\n" +
                  mEnvironment.path("libs/cells.lib") + "=N\n");
    char *text = nullptr;
    size_t size = 0;
    FILE *report = open_memstream(&text, &size);
    // Loading succeeds although two paths are invalid; they are only reported.
    EXPECT_TRUE(load(report));
    // The stream must be closed before text and size are read, and the buffer then belongs to the
    // caller, who frees it.
    fclose(report);
    std::string reported(text, size);
    free(text);
    std::string local = mEnvironment.path("root/config/local");
    // "local" stands in both library sections and therefore appears twice, while the model
    // libraries hold it once.
    EXPECT_EQ(gEnvironmentSettings.mSymbolLibraries,
              (std::vector<std::string>{local, mEnvironment.path("libs/more"),
                                        mEnvironment.path("libs/parts"), local}));
    EXPECT_EQ(gEnvironmentSettings.mModelLibraries, std::vector<std::string>{local});
    EXPECT_TRUE(gEnvironmentSettings.mBoardProject);
    std::string ecs = mEnvironment.path("root/config/ecs.ini");
    // The invalid paths are gathered under one heading in the order of their lines, each in its
    // full form.
    EXPECT_EQ(reported, "The SymbolLibraries section of " + ecs +
                            " has problems.\nPlease run the Ini Editor to correct them.\n"
                            "\tInvalid path '" +
                            mEnvironment.path("libs/text.lib") + "'\n\tInvalid path '" +
                            mEnvironment.path("root/config/missing") + "'\n");
}

// No install() runs here, so loading reports failure and the configuration directory is empty. The
// tables still hold their built-in entries, and the editor has its default.
TEST_F(Settings, WithoutARegistryOnlyTheBuiltInsExist) {
    captured([] {
        EXPECT_FALSE(LoadEnvironmentSettings(nullptr));
        EXPECT_EQ(ConfigurationDirectory(), "");
    });
    EXPECT_EQ(gEnvironmentSettings.mSymAttrNames.size(), 4u);
    EXPECT_EQ(gEnvironmentSettings.mPinAttrNames.size(), 4u);
    EXPECT_EQ(gEnvironmentSettings.mEditor, "xdg-open");
}

TEST_F(Settings, TheCrossProbingBuildNeedsTheProductRoot) {
    install("[Controls]\nBrowser=firefox\n");
    SelectKitBuild(KIT_BUILD_CROSSPROBE);
    load();
    // In this build the Browser line has no effect, though the configuration directory is found.
    // The netlister's build reads the same line at the end.
    EXPECT_EQ(gEnvironmentSettings.mBrowser, "");
    EXPECT_EQ(ConfigurationDirectory(), mEnvironment.path("root/config"));
    // Without a "Root" the netlister's build takes the program's directory instead.
    mEnvironment.writeRegistry("Other=" + mEnvironment.path("root") + "\n");
    // The directory is worked out anew at each call, so the new registry counts without another
    // load.
    EXPECT_EQ(ConfigurationDirectory(), "");
    SelectKitBuild(KIT_BUILD_NETLISTER);
    EXPECT_NE(ConfigurationDirectory(), "");
    // This writes the registry with its Root again, so that ecs.ini is found once more.
    install("[Controls]\nBrowser=firefox\n");
    load();
    EXPECT_EQ(gEnvironmentSettings.mBrowser, "firefox");
}

} // namespace
