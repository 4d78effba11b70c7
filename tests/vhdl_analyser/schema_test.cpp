/*
 * Pins the numeric layout of the node schema tables, runs the table generator on good and altered
 * schema texts, and exercises the accessors built on the tables. The table tests find kinds and
 * attributes by name through two lookup helpers and compare the resulting numbers with literals,
 * so a shift in numbering shows up here. The accessor tests use a fixture that initialises the
 * unit tables before a test and frees the store after it. They also share one process-wide fault
 * handler, which is put back to the default at teardown because the recording handler would
 * otherwise stay installed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "program_run.h"
#include "support/captured.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/schema_access.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Searches the kind name table for an exact name. Numbers may have gaps, whose entries are null
// and are skipped before strcmp. Node kinds, classes such as ITEM and enumeration types such as
// Direction share this numbering, so one lookup serves them all. An unknown name gives -1.
int schema_Kind(const char *inName) {
    for (int k = 0; k < kVifNameCount; k++)
        if (kVifKindNames[k] != nullptr && strcmp(kVifKindNames[k], inName) == 0)
            return k;
    return -1;
}

// Returns the attribute's number, or -1 for an unknown name. There is no null check here, so the
// attribute name table must have a string in each slot below kVifAttributeCount.
int schema_Attribute(const char *inName) {
    for (int a = 0; a < kVifAttributeCount; a++)
        if (strcmp(kVifAttributeNames[a], inName) == 0)
            return a;
    return -1;
}

TEST(SchemaTest, KindsKeepTheirNumbersSizesAndWordOrder) {
    struct Case {
        const char *mKind;
        int mNumber;
        int mWords;
        const char *mAttribute;
        // Index of the attribute's word inside the node, counted from word 0. In real_value, for
        // example, has_void is word 1 and has_double is word 2, which makes the last of its 3
        // words.
        int mWord;
    } cases[] = {
        {"access_type_decl", 23, 13, "has_value_type", 6},
        {"block_stm", 37, 19, "has_concurrent_stms", 17},
        {"real_value", 135, 3, "has_double", 2},
        {"implicit_subnature_decl", 206, 9, "has_generated_name", 8},
        {"design_unit", 59, 8, "has_hdl_kind", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mKind);
        EXPECT_EQ(schema_Kind(c.mKind), c.mNumber);
        EXPECT_EQ(vif_NodeWords(c.mNumber), c.mWords);
        EXPECT_EQ(vif_WordIndex(c.mNumber, schema_Attribute(c.mAttribute)), c.mWord);
        EXPECT_EQ(vif_WordIndex(c.mNumber, kVifHasVoid), 1);
    }
    // The markers that bound the numbering are not nodes themselves, so they have a size of zero
    // words.
    EXPECT_EQ(vif_NodeWords(kVifLastNode), 0);
    EXPECT_EQ(vif_NodeWords(kVifFirstClass), 0);
}

TEST(SchemaTest, ARealReadOfARealValueSeesItsDouble) {
    // has_real and has_double both resolve to word 2 of real_value (135), so two attribute names
    // can share a word. An access_type_decl (23) lacks the attribute, which is reported as -1.
    EXPECT_EQ(vif_WordIndex(135, schema_Attribute("has_real")), 2);
    EXPECT_EQ(vif_WordIndex(23, schema_Attribute("has_real")), -1);
}

TEST(SchemaTest, SlotTypesNameKindsClassesAndListsByNumber) {
    EXPECT_EQ(kVifAttributeSlots[kVifHasVoid], 0);
    // The sign tells a list from a single value: has_decl_s is a list of ITEM and gives -257,
    // while has_root refers to one design_unit and gives +59. A slot value of 0, as for has_void,
    // names no type.
    EXPECT_EQ(kVifAttributeSlots[schema_Attribute("has_decl_s")], -schema_Kind("ITEM"));
    EXPECT_EQ(kVifAttributeSlots[schema_Attribute("has_root")], schema_Kind("design_unit"));
    EXPECT_EQ(kVifAttributeSlots[schema_Attribute("has_direction")], schema_Kind("Direction"));
    EXPECT_EQ(schema_Kind("ITEM"), 257);
    EXPECT_STREQ(kVifAttributeNames[193], "UD_LastAttribute");
    EXPECT_STREQ(kVifKindNames[kUdBadValue], "UD_BadValue");
}

TEST(SchemaTest, FlagsMarkOwnedChildrenAndReferences) {
    int kind = schema_Kind("architecture_body");
    int entity = vif_WordIndex(kind, schema_Attribute("has_entity_name"));
    int decls = vif_WordIndex(kind, schema_Attribute("has_decl_s"));
    // The flag table starts at word 1, hence the index one below the word, while the storage table
    // below is indexed by the word itself. Mixing the two conventions would read the neighbouring
    // attribute's entry.
    EXPECT_EQ(kVifKindFlags[kind][entity - 1], 0x1a);
    EXPECT_EQ(kVifKindFlags[kind][decls - 1], 0x15);
    EXPECT_EQ(kVifKindStorage[kind][entity], VIF_STORE_NODE);
    EXPECT_EQ(kVifKindStorage[kind][decls], VIF_STORE_LIST);
    EXPECT_EQ(kVifKindStorage[kind][vif_WordIndex(kind, kVifHasTmp)], VIF_STORE_ZERO);
    EXPECT_EQ(kVifKindStorage[kind][vif_WordIndex(kind, schema_Attribute("has_srcpos"))],
              VIF_STORE_PLAIN);
    EXPECT_EQ(kVifKindStorage[135][2], VIF_STORE_EIGHT);
}

TEST(SchemaTest, ClassesHoldTheirKindsAndClasses) {
    int universe = schema_Kind("UNIVERSE");
    for (int kind = kVifFirstKind; kind <= kVifLastKind; kind++) {
        // These four kinds are the exceptions to membership in UNIVERSE; 206 is
        // implicit_subnature_decl. A new kind that is left out of the class by mistake fails with
        // its number printed.
        bool outside = kind == 186 || kind == 201 || kind == 204 || kind == 206;
        EXPECT_EQ(vif_IsMember(universe, kind), !outside) << kind;
    }
    EXPECT_TRUE(vif_IsMember(schema_Kind("STATEMENT"), schema_Kind("SIMULTANEOUS_STM")));
    // Kind 178 tells the two name classes apart: it belongs to NAME_EXP but not to VHDL_NAME_EXP.
    EXPECT_TRUE(vif_IsMember(schema_Kind("NAME_EXP"), 178));
    EXPECT_FALSE(vif_IsMember(schema_Kind("VHDL_NAME_EXP"), 178));
    // Membership is reflexive, so a plain kind can be tested against itself without a special
    // case.
    EXPECT_TRUE(vif_IsMember(62, 62));
}

TEST(SchemaTest, EnumerationWordsArePerTypeOrdinals) {
    int direction = schema_Kind("Direction");
    EXPECT_STREQ(kVifEnumLiterals[direction][1], "VIF_Direction_Ascending");
    int attribute = schema_Kind("Predefined_Attribute");
    // Ordinals start at 0 within each type, so 46 literals end at index 45.
    EXPECT_EQ(kVifEnumLiteralCounts[attribute], 46);
    EXPECT_STREQ(kVifEnumLiterals[attribute][45], "Slew_Attr");
    EXPECT_STREQ(kVifEnumLiterals[schema_Kind("VIF_Boolean")][0], "False");
}

// A schema file that loses or repeats an entry fails the build with a reason.
TEST(SchemaTest, TheGeneratorRefusesASchemaThatDiffers) {
    std::ifstream input(VIF_SCHEMA_DEF);
    std::stringstream text;
    text << input.rdbuf();
    std::string schema = text.str();
    std::string repeatedLiteral = schema;
    // Replaces the 7 characters of " tList\n" with a second True. If the schema no longer has that
    // text, find gives npos and replace throws, so the test cannot pass on an unchanged copy.
    repeatedLiteral.replace(repeatedLiteral.find(" tList\n"), 7, " True\n");
    std::string lastKind = "kind 206 ";
    std::string withoutKind = schema;
    // Cuts the whole line of kind 206; the + 1 takes its newline too. One kind fewer is what turns
    // the expected count of 184 into 183.
    withoutKind.erase(withoutKind.find(lastKind),
                      withoutKind.find('\n', withoutKind.find(lastKind)) -
                          withoutKind.find(lastKind) + 1);
    // An empty reason marks the one text that must be accepted. It expects exit status 0, and
    // because searching for an empty string succeeds at position 0, it puts no condition on the
    // error output.
    struct Case {
        std::string mText;
        const char *mReason;
    } cases[] = {
        {schema, ""},
        {withoutKind, "counts 183/192/79/13 instead of 184/192/79/13"},
        {schema + "attr 5 has_other ITEM\n", "attribute number has_other"},
        {schema + "kind 300 extra 3 has_void:5 has_tmp:5\n", "kind number extra"},
        {repeatedLiteral, "enumeration literal True repeated"},
    };
    ScratchDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mReason);
        // The stream is a temporary that is destroyed at the end of the statement, so the text is
        // flushed and closed before the generator opens the file.
        std::ofstream(dir / "schema.def") << c.mText;
        T_ProgramRun run = runProgram(
            dir, "", {VIF_SCHEMA_GEN, dir / "schema.def", dir / "tables.cpp", dir / "accessors.h"});
        EXPECT_EQ(run.mStatus == 0, c.mReason[0] == '\0');
        EXPECT_NE(run.mErr.find(c.mReason), std::string::npos) << run.mErr;
    }
}

struct T_RecordedFault {
    T_VifAccessFault mFault;
    vifNode mNode;
    int mAttribute;
    unsigned mLine;
};

// The handler is a free function without a context argument, so its records go to a global. A test
// clears it before the accesses it wants to count.
std::vector<T_RecordedFault> gRecordedFaults;

void schema_RecordFault(T_VifAccessFault inFault, vifNode inNode, int inAttribute,
                        const T_VifCallSite &inWhere) {
    gRecordedFaults.push_back({inFault, inNode, inAttribute, inWhere.mLine});
}

class AccessorTest : public testing::Test {
protected:
    void SetUp() override { vif_InitUnitTables(); }
    void TearDown() override {
        vif_FreeStore();
        vif_SetAccessFaultHandler(nullptr);
    }
};

TEST_F(AccessorTest, AccessorsReadAndWriteTheKindsOwnWord) {
    vifNode entry = vif_AllocPermanentNode(va_symbol_entry_in_table);
    vifNode constant = vif_AllocPermanentNode(va_constant_decl);
    vifSet_has_h_value(entry, -1);
    vifSet_has_def(entry, constant);
    vifSet_has_id(constant, entry);
    EXPECT_EQ(vifGet_has_h_value(entry), -1);
    // Reads the word through its table index instead of the accessor, which shows that both agree
    // on the place and that -1 is held as 0xffffffff.
    EXPECT_EQ(vif_Word(entry, vif_WordIndex(va_symbol_entry_in_table, vifAttr_has_h_value)),
              uint32_t(-1));
    EXPECT_EQ(vifGet_has_id(vifGet_has_def(entry)), entry);
    EXPECT_TRUE(vif_HasAttribute(constant, vifAttr_has_value_exp));
    EXPECT_FALSE(vif_HasAttribute(entry, vifAttr_has_value_exp));
    EXPECT_FALSE(vif_HasAttribute(kVifNullNode, vifAttr_has_id));
    EXPECT_EQ(vifEnum::Locally_Static_Evaluation, 1);
    EXPECT_EQ(va_ITEM, 257);
}

// A wrong access reaches the handler with its fault and the caller's line; a handler that returns
// leaves the node alone and reads 0.
TEST_F(AccessorTest, AWrongAccessIsAFaultWithTheCallersPlace) {
    vifNode entry = vif_AllocPermanentNode(va_symbol_entry_in_table);
    // Two words with 7 in word 0, where a node has its kind. The accessor must reject this as an
    // invalid node instead of looking up attributes for it.
    vifNode garbage = vif_AllocPermanentBytes(8);
    vif_Word(garbage, 0) = 7;
    vif_SetAccessFaultHandler(schema_RecordFault);
    gRecordedFaults.clear();
    // Line of the first of three faulty accesses. They must stay on consecutive lines, because the
    // loop below expects fault f at line + f.
    unsigned line = __LINE__ + 1;
    vifSet_has_unit(entry, entry);
    EXPECT_EQ(vifGet_has_id(kVifNullNode), kVifNullNode);
    EXPECT_EQ(vifGet_has_id(garbage), kVifNullNode);
    ASSERT_EQ(gRecordedFaults.size(), 3u);
    const T_VifAccessFault faults[] = {VIF_FAULT_MISSING_ATTRIBUTE, VIF_FAULT_NULL_NODE,
                                       VIF_FAULT_INVALID_NODE};
    for (size_t f = 0; f < 3; f++) {
        EXPECT_EQ(gRecordedFaults[f].mFault, faults[f]);
        EXPECT_EQ(gRecordedFaults[f].mLine, line + f);
    }
    EXPECT_EQ(gRecordedFaults[0].mAttribute, vifAttr_has_unit);
    // Starts at 1 because word 0 holds the kind. The other words are still zero, so the refused
    // write did not land in some other attribute's word.
    for (int word = 1; word < vif_NodeWords(va_symbol_entry_in_table); word++)
        EXPECT_EQ(vif_Word(entry, word), 0u);
}

TEST_F(AccessorTest, TheAnalysersHandlerEndsTheRunNamingTheNodeAndThePlace) {
    vifNode entry = vif_AllocPermanentNode(va_symbol_entry_in_table);
    // A null handler selects the built-in one, which reports the error and then throws T_RunAbort
    // instead of returning to the accessor.
    vif_SetAccessFaultHandler(nullptr);
    auto [out, err] = captured([&] { EXPECT_THROW(vifGet_has_unit(entry), T_RunAbort); });
    EXPECT_NE(err.find("Internal error: a node symbol_entry_in_table has no attribute has_unit "
                       "(file vhdl_analyser/schema_test, line "),
              std::string::npos)
        << err;
}

} // namespace
