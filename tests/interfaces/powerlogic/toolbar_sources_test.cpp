// The toolbar's dealings with PowerLogic alone, against plsim: the edited source lines of the
// pattern file carried into the parts, and the name maps read beside the design.
#include "plsim_test.h"
#include "toolbar_session.h"

namespace {

// The divider with a source whose gate name the netlister mapped and a PWL source.
const std::string kSources = std::string(kDivider) + "part 1V VSRC\n"
                                                     "part VW VSRC\n"
                                                     "attribute VW PERIOD=1u\n";

// The last section decides which pattern lines may change the design. VHAND is missing from it, so
// its line is passed over; VGONE is listed but has no part in the design. VI_1V reaches the part
// 1V through the component section.
const char *const kNameMap = "[NetKORVAtoSCH]\n0=GND\n"
                             "[CmpKORVAtoSCH]\nVI_1V=1V\n"
                             "[SchToPat]\nV1=1\nVI_1V=1\nVW=1\nVGONE=1\nR1=1\n";

class ToolbarSources : public PowerLogicTest {
protected:
    void TearDown() override {
        // The toolbar lets go of its connection while the simulator still runs; the base class
        // stops the simulator afterwards.
        toolbar_DisconnectPowerLogic(mToolbar);
        PowerLogicTest::TearDown();
    }
    // The value of a part's attribute in the saved design, or "(none)".
    std::string attribute(const std::string &inPart, const std::string &inName) {
        // The file is read anew at each call, so the result shows what has been saved by then.
        const std::string saved = file("divider.plf");
        const std::string key = "attribute " + inPart + " " + inName + "=";
        // The newline in front ties the match to the start of a line. The design line comes first
        // in the file, so no attribute line is missed by this.
        size_t at = saved.find("\n" + key);
        if (at == std::string::npos)
            return "(none)";
        at += key.size() + 1;
        // An attribute with an empty value gives "", which differs from the "(none)" of a missing
        // one. On a last line without a newline the length is cut to the end of the text.
        return saved.substr(at, saved.find('\n', at) - at);
    }
    T_Toolbar mToolbar;
};

TEST_F(ToolbarSources, EditedLinesOfTheSchematicsSourcesReachTheirParts) {
    startPowerLogic(kSources);
    writeFile(mDir / "divider.cfg", kNameMap);
    // The commented line has DC 1 and the live one DC 7, so the value found tells which was used.
    // The live line ends in a carriage return as well, which must not reach the AC phase of 90.
    writeFile(mDir / "divider.pat", "* V1 IN 0 DC 1\n"
                                    "V1        IN 0  DC 7 AC 1 90\r\n"
                                    "VI_1V A 0 SIN (0 1 1K 0 0 0)\n"
                                    "VHAND IN 0 DC 9 AC 2 0\n"
                                    "VGONE IN 0 DC 9\n"
                                    "VW A 0 PWL (0 0 1u 5)\n"
                                    ".PARAM R1_VALUE=1k\n");
    UpdateAnalogSourcesFromPattern(mToolbar);
    EXPECT_EQ(attribute("V1", "DC MAGNITUDE"), "7");
    EXPECT_EQ(attribute("V1", "AC MAGNITUDE"), "1");
    EXPECT_EQ(attribute("V1", "AC PHASE"), "90");
    EXPECT_EQ(attribute("1V", "AMPLITUDE"), "1");
    EXPECT_EQ(attribute("1V", "FREQUENCY"), "1K");
    EXPECT_EQ(attribute("1V", "AC MAGNITUDE"), "0");
    // A SIN line carries no DC value, so none is written.
    EXPECT_EQ(attribute("1V", "DC MAGNITUDE"), "(none)");
    // The fixture gave this part a period of 1u; the PWL line has no .REP, so the old value is
    // overwritten with an empty one.
    EXPECT_EQ(attribute("VW", "PERIOD"), "");
    EXPECT_EQ(attribute("VW", "T/V PAIRS"), " 0 0 1u 5");
    // Hand-written lines and the resistor's parameter leave the design alone.
    EXPECT_EQ(file("divider.plf").find("VHAND"), std::string::npos);
    // VHAND and VGONE both carry DC 9, so one search covers the two of them.
    EXPECT_EQ(file("divider.plf").find("MAGNITUDE=9\n"), std::string::npos);
    EXPECT_EQ(attribute("R1", "VALUE"), "1k");
}

TEST_F(ToolbarSources, WithoutTheNameMapNothingChangesAndWithoutThePatternFileItFails) {
    startPowerLogic(kSources);
    writeFile(mDir / "divider.pat", "V1        IN 0  DC 7 AC 1 90\n");
    UpdateAnalogSourcesFromPattern(mToolbar);
    // Without the .cfg file no source is listed as coming from the schematic, so the fixture's 5
    // stays.
    EXPECT_EQ(attribute("V1", "DC MAGNITUDE"), "5");
    EXPECT_EQ(attribute("V1", "AC MAGNITUDE"), "(none)");

    unlink((mDir / "divider.pat").c_str());
    writeFile(mDir / "divider.cfg", kNameMap);
    try {
        UpdateAnalogSourcesFromPattern(mToolbar);
        // ADD_FAILURE records the failure when the call returns normally; the catch below is for
        // the expected exception.
        ADD_FAILURE() << "no failure without the pattern file";
    } catch (const std::runtime_error &failure) {
        EXPECT_NE(std::string(failure.what()).find(mDir / "divider.pat"), std::string::npos)
            << failure.what();
    }
}

TEST_F(ToolbarSources, NameMapsComeFromBesideTheDesign) {
    startPowerLogic(kSources);
    writeFile(mDir / "divider.cfg", kNameMap);
    std::vector<std::string> statuses;
    T_ToolbarView view;
    // The callback collects the texts in order. Components are loaded before nets, and a single
    // blank follows each load in place of its message.
    view.mStatus = [&](const std::string &inText) { statuses.push_back(inText); };
    toolbar_LoadNameMaps(mToolbar, view);
    EXPECT_EQ(toolbar_ToSimulator(mToolbar.mNets, "GND"), "0");
    EXPECT_EQ(toolbar_ToSchematic(mToolbar.mComponents, "VI_1V"), "1V");
    EXPECT_EQ(statuses, (std::vector<std::string>{"Loading component name mapping...", " ",
                                                  "Loading net name mapping...", " "}));
}

} // namespace
