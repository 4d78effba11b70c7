/*
 * Checks how attribute numbers are read from two settings files, and how those numbers and the
 * writer options decide a cell's language letter and model name. The language and model tests load
 * one design tree, whose instances override or inherit attributes of their blocks. The tree,
 * options and numbers must be prepared before any query, since the queries depend on them.
 */
#include "cell_languages.h"

#include <gtest/gtest.h>

#include "netlist_fixture.h"

namespace {

// The -2 passed in is the fallback for a missing table, a missing name or a value without a usable
// number. Two characters ahead of the digits are skipped, a minus sign among them, so #-5 gives 5
// and *!112 gives 112, while ~~~7 with three gives the fallback. Reading stops at the first
// non-digit: 12,4 gives 12.
TEST(AttributeNumbers, FlagCharactersBeforeTheNumberAreSkipped) {
    ScratchDir dir;
    std::string preferences = dir / "prefs.ini";
    std::string settings = dir / "ecs.ini";
    writeFile(settings, "[SymAttrNames]\nA=*!112\nB=!\nC=12,4\nD=#-5\nE=~~~7\nF=abc\nG=\nH=-7\n"
                        "P=1\n[PinAttrNames]\nA=$103\n");
    // P stands in both files and the preferences win, giving 150 instead of 1.
    writeFile(preferences, "[SymAttrNames]\nP=*150\nG=\n");
    struct Case {
        const char *mTable;
        const char *mName;
        int mNumber;
    } cases[] = {
        {"SymAttrNames", "A", 112}, {"SymAttrNames", "B", -2}, {"SymAttrNames", "C", 12},
        {"SymAttrNames", "D", 5},   {"SymAttrNames", "E", -2}, {"SymAttrNames", "F", -2},
        {"SymAttrNames", "G", -2},  {"SymAttrNames", "H", 7},  {"SymAttrNames", "P", 150},
        {"PinAttrNames", "A", 103}, {"NetAttrNames", "A", -2}, {"SymAttrNames", "Z", -2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LookUpAttributeNumber(c.mTable, c.mName, -2, preferences, settings), c.mNumber)
            << c.mTable << " " << c.mName;
    EXPECT_EQ(LookUpAttributeNumber("SymAttrNames", "P", -2, "", settings), 1);
    EXPECT_EQ(LookUpAttributeNumber("SymAttrNames", "A", -2, "", ""), -2);
}

// Cells with their KORVATYPE (attribute 112), the model attributes KORVAMODEL (150 by the
// settings), KORVAUSEMODEL (111), HILOMODEL (70) and VHDLMODEL (80).
constexpr const char *kLanguagesTree = R"(
block TOP
  inst U1 VCELL
  inst U2 STARRED
    attr 112 a
  inst U3 PLAIN
  inst U4 MODELLED
  inst U5 MODELLED
    attr 150 LIB
  inst U6 MODELLED
    attr 111 no
  inst U7 PLAIN
    attr 150 *X
block VCELL
  attr 112 v
block STARRED
  attr 112 *V
block PLAIN
  attr 70 nand
  attr 80 ent
block MODELLED
  attr 112 X
  attr 150 OWN
  attr 70 hilo
)";

class Languages : public NetlistTree {
protected:
    // Gives KORVAMODEL its number 150 on top of the shared settings; without that line attribute
    // 150 in the tree means nothing to the look-ups.
    void use(const char *inOptions) {
        prepare(kLanguagesTree, inOptions,
                std::string(kNetlistSettings) + "[SymAttrNames]\nKORVAMODEL=150\n");
    }
    // Instances of one block share its descriptor, so U4, U5 and U6 lead to the same cell.
    T_TreeHandle cell(const char *inInstance) { return DescriptorOfInstance(child(inInstance)); }
};

TEST_F(Languages, KorvaTypeWithinTheAllowedLanguages) {
    use("[Defaults]\nspice=yes\nvhdl=yes\ndefault_korvatype=A\n");
    EXPECT_EQ(CellLanguage(cell("U1")), 'V');
    EXPECT_FALSE(CellLanguageIsDefault(cell("U1")));
    // A value starting with a star counts as not set, so *V yields the default A.
    EXPECT_EQ(CellLanguage(cell("U2")), 'A');
    EXPECT_TRUE(CellLanguageIsDefault(cell("U2")));
    EXPECT_EQ(InstanceLanguage(child("U2")), 'A');
    EXPECT_EQ(InstanceLanguage(child("U1")), 'V');
    // A letter the options do not allow gives the default.
    EXPECT_EQ(CellLanguage(cell("U4")), 'A');
    // The cell does name a type, X, so it is not reported as defaulted even though its letter came
    // from the default.
    EXPECT_FALSE(CellLanguageIsDefault(cell("U4")));
}

// With one language allowed, neither the cell's own type nor default_korvatype counts, and even U1
// and U4, which name a type, are reported as defaulted.
TEST_F(Languages, SingleLanguageDecidesEverything) {
    use("[Defaults]\nverilog=yes\ndefault_korvatype=V\n");
    for (const char *name : {"U1", "U2", "U3", "U4"}) {
        EXPECT_EQ(CellLanguage(cell(name)), 'D') << name;
        EXPECT_EQ(InstanceLanguage(child(name)), 'D') << name;
        EXPECT_TRUE(CellLanguageIsDefault(cell(name))) << name;
    }
}

// A cell's KORVAMODEL goes before the attribute asked for, and the block name serves when neither
// is set. A model set on the instance itself, as LIB on U5, appears in the text while the name
// falls back to the block. Switching models off on U6 empties the text, and the starred value on
// U7 is passed over.
TEST_F(Languages, ModelNames) {
    use("[Defaults]\n");
    EXPECT_EQ(SymbolModelName(cell("U3"), gAttributeNumbers.mHiloModel), "nand");
    EXPECT_EQ(SymbolModelName(cell("U3"), gAttributeNumbers.mVhdlModel), "ent");
    EXPECT_EQ(SymbolModelName(cell("U1"), gAttributeNumbers.mHiloModel), "VCELL");
    EXPECT_EQ(SymbolModelName(cell("U4"), gAttributeNumbers.mVhdlModel), "OWN");
    struct Case {
        const char *mInstance;
        const char *mName;
        const char *mText;
    } cases[] = {
        {"U3", "nand", "nand"}, {"U4", "OWN", "OWN"},   {"U5", "MODELLED", "LIB"},
        {"U6", "MODELLED", ""}, {"U7", "nand", "nand"}, {"U1", "VCELL", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InstanceModelName(child(c.mInstance), gAttributeNumbers.mHiloModel), c.mName)
            << c.mInstance;
        EXPECT_EQ(InstanceModelText(child(c.mInstance)), c.mText) << c.mInstance;
    }
}

// Without a number for KORVAMODEL, the values OWN and LIB under attribute 150 are ignored and
// HILOMODEL supplies hilo.
TEST_F(Languages, KorvaModelNeedsANumber) {
    prepare(kLanguagesTree, "[Defaults]\n");
    EXPECT_EQ(gAttributeNumbers.mKorvaModel, kNoAttribute);
    EXPECT_EQ(InstanceModelName(child("U4"), gAttributeNumbers.mHiloModel), "hilo");
    EXPECT_EQ(InstanceModelText(child("U5")), "hilo");
}

} // namespace
