/*
 * Checks the global circuit database gCircuit: creating and freeing its tables, with allocations
 * made to fail on purpose, then registering node and global net names in it. The CircuitTables
 * tests create the tables themselves and free them in TearDown, while the Nodes tests start from
 * the tables LoadedCircuit provides, with ground already node 0. All of them work on the same
 * global, so a test must not leave tables or a pending failure behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "korva/circuit.h"
#include "loaded_circuit.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Every member of the database that circuit_FreeTables must leave null.
std::vector<const void *> databaseMembers() {
    // The pointers are read at the moment of the call, so the list must be fetched again after the
    // tables are created or freed. A table added to the database needs an entry here, or these
    // tests won't notice that it was left behind.
    const T_Circuit &c = gCircuit;
    return {
        c.mNetlistWords,         c.mNetlistCaseWords,   c.mDefinitionNames,   c.mInstancePaths,
        c.mDeviceNames,          c.mVhdlPorts,          c.mAmsTerminals,      c.mAmsQuantities,
        c.mAmsEquations,         c.mToleranceNames,     c.mFormulaNames,      c.mCataloguePaths,
        c.mAnalogNodes.mIndex,   c.mAnalogNodes.mNodes, c.mParams.mKeyIndex,  c.mModels.mKeyIndex,
        c.mModels.mLibraries.mPathIndex, c.mPolynomPool,        c.mSpectrumNoisePool, c.mWhiteNoisePool,
        c.mLogicDriverPool,      c.mProcessPool,        c.mModuleWorkArray};
}

void expectEmptyDatabase() {
    for (const void *member : databaseMembers())
        EXPECT_EQ(member, nullptr);
    EXPECT_EQ(gCircuit.mAnalogNodes.mNodeCount, 0);
}

class CircuitTables : public testing::Test {
protected:
    // The counter is cleared as well, so that a failure meant for one test can't hit an allocation
    // of the next.
    void TearDown() override {
        gCircuitFailingAllocation = 0;
        circuit_FreeTables();
    }
};

TEST_F(CircuitTables, CreatedWholeAndFreedToNothing) {
    ASSERT_EQ(circuit_CreateTables(), 1);
    for (const void *member : databaseMembers()) {
        if (member != gCircuit.mAnalogNodes.mNodes && member != gCircuit.mParams.mKeyIndex) {
            EXPECT_NE(member, nullptr);
        }
    }
    EXPECT_EQ(gCircuit.mAnalogNodes.mGlobalVerilogNet, 1);
    circuit_FreeTables();
    expectEmptyDatabase();
}

// Each allocation of the creation fails in turn; what was made before stays for
// circuit_FreeTables, which must free it all (the sanitizer build reports any leak).
TEST_F(CircuitTables, CreationFailingAtAnyStepIsFreedCompletely) {
    // Round n makes the n-th allocation fail. The loop ends in the first round that succeeds, when
    // n is past the last allocation, so created being 1 shows that every step had its turn. The
    // limit of 100 keeps a creation that can't succeed from looping on.
    int16_t created = 0;
    for (int32_t failing = 1; failing < 100 && !created; failing++) {
        SCOPED_TRACE(failing);
        gCircuitFailingAllocation = failing;
        created = circuit_CreateTables();
        circuit_FreeTables();
        expectEmptyDatabase();
    }
    EXPECT_EQ(created, 1);
}

TEST_F(CircuitTables, FailureAtTheLastNameTableKeepsTheEarlierOnes) {
    gCircuitFailingAllocation = 12; // the two word tables, then the tenth name table
    ASSERT_EQ(circuit_CreateTables(), 0);
    // A failed creation stops where it is and undoes nothing: the eleven tables before it are
    // there, and the pools and the node index, which come later, were not started. TearDown frees
    // the rest.
    EXPECT_NE(gCircuit.mNetlistWords, nullptr);
    EXPECT_NE(gCircuit.mNetlistCaseWords, nullptr);
    EXPECT_NE(gCircuit.mFormulaNames, nullptr);
    EXPECT_EQ(gCircuit.mCataloguePaths, nullptr);
    EXPECT_EQ(gCircuit.mPolynomPool, nullptr);
    EXPECT_EQ(gCircuit.mAnalogNodes.mIndex, nullptr);
}

TEST_F(CircuitTables, NamesInternedBeforeALoadAreReleased) {
    char error[256];
    // The parse gives null with no circuit there, but it has already made the table of formula
    // names. The creation that follows must replace that table, so the old name is no longer
    // found.
    EXPECT_EQ(formula_Parse(0, nullptr, "V(A)", nullptr, error, sizeof error), nullptr);
    ASSERT_NE(gCircuit.mFormulaNames, nullptr);
    ASSERT_EQ(circuit_CreateTables(), 1);
    EXPECT_EQ(KORVA_HashFindString(gCircuit.mFormulaNames, "V(A)"), nullptr);
}

using Nodes = LoadedCircuit;

// Names are compared without regard to case and kept in upper case: "a" becomes node 1 and is read
// back as "A", and adding "A" later gives 1 again. The node count leaves ground out, so it is 2
// for indexes 0 to 2.
TEST_F(Nodes, GroundIsNodeZeroAndLaterNamesCountUp) {
    EXPECT_EQ(addNode("a"), 1);
    EXPECT_EQ(addNode("B"), 2);
    EXPECT_EQ(addNode("A"), 1);
    EXPECT_EQ(addNode("0"), 0);
    EXPECT_EQ(gCircuit.mNodeCount, 2);
    EXPECT_EQ(KORVA_GetNumberOfAnalogNodes(), 2);
    EXPECT_STREQ(KORVA_GetNetName(1), "A");
    EXPECT_STREQ(KORVA_GetNetName(0), "0");
    EXPECT_EQ(KORVA_GetNetName(3), nullptr);
    EXPECT_EQ(nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", "b"), 2);
    EXPECT_EQ(nametable_GetIndex(&gCircuit.mAnalogNodes, "unknown"), -1);
    // A record's position equals its index, ground included.
    for (int32_t i = 0; i <= 2; i++)
        EXPECT_EQ(nametable_GetRecord(&gCircuit.mAnalogNodes, i)->mPosition, i);
}

TEST_F(Nodes, NamesAreCheckedOnceAndHierarchicalNamesMarked) {
    CaptureStderr();
    // A refused name is not remembered, so the second attempt reports the same error again.
    EXPECT_EQ(addNode("n%1"), -1);
    EXPECT_EQ(addNode("n%1"), -1);
    EXPECT_EQ(GetCapturedStderr(), "ERROR: unable to register analog node N%1 (incorrect name)\n"
                                   "ERROR: unable to register analog node N%1 (incorrect name)\n");
    // The refused names used up no index, so this is node 1. The dot marks it as hierarchical.
    int32_t index = addNode("X1.OUT");
    ASSERT_EQ(index, 1);
    EXPECT_EQ(nametable_GetRecord(&gCircuit.mAnalogNodes, index)->mNameFlags, NODE_HIERARCHICAL);
    // Punctuation other than the percent sign refused above is accepted.
    EXPECT_EQ(addNode("[]<>_.+-/$!&@#?\\"), 2);
}

TEST_F(Nodes, SpiceNodesAndAmsQuantitiesDoNotMix) {
    struct Case {
        uint8_t mFirst;
        uint8_t mSecond;
        std::string mError;
    };
    const Case cases[] = {
        {NODE_SPICE, NODE_AMS_QUANTITY,
         "ERROR: mixed Spice/Vhdl-Ams: connexion between Spice node 'N' and Vhdl-Ams quantity "
         "not allowed\n"},
        {NODE_AMS_QUANTITY | NODE_UNIT_QUANTITY, NODE_SPICE,
         "ERROR: mixed Spice/Vhdl-Ams: connexion between Vhdl-Ams quantity 'N' and Spice node "
         "not allowed\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mError);
        // Each case needs an empty table so that "n" is node 1 again. SetUp comes last, which
        // leaves the fixture in order for the checks after the loop and for the final TearDown.
        TearDown();
        SetUp();
        ASSERT_EQ(node_Create(&gCircuit.mAnalogNodes, c.mFirst, "n"), 1);
        testing::internal::CaptureStdout();
        CaptureStderr();
        EXPECT_EQ(node_Create(&gCircuit.mAnalogNodes, c.mSecond, "N"), -1);
        EXPECT_EQ(GetCapturedStderr(), c.mError);
        // The error goes to stderr and the explanation to stdout, so both streams are captured.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "       connexion only allowed between Spice nodes and Vhdl-Ams terminals\n");
        // The refused use must not leave its flag on the node.
        EXPECT_EQ(nametable_GetRecord(&gCircuit.mAnalogNodes, 1)->mConnection, c.mFirst);
    }
    // Node 1 is still the "n" of the last case. NODE_UNIT_QUANTITY without NODE_AMS_QUANTITY may
    // join a Spice node, and the two flags are then merged on it.
    EXPECT_EQ(node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "t"), 2);
    EXPECT_EQ(node_Create(&gCircuit.mAnalogNodes, NODE_UNIT_QUANTITY, "T"), 2);
    EXPECT_EQ(nametable_GetRecord(&gCircuit.mAnalogNodes, 2)->mConnection,
              NODE_SPICE | NODE_UNIT_QUANTITY);
}

TEST_F(Nodes, InternalNetsOfDevices) {
    // The two parts are joined without a separator, so the device part brings its own, here the
    // dollar sign.
    int32_t index = KORVA_CreateNet("R$", "L1");
    ASSERT_EQ(index, 1);
    const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, index);
    EXPECT_STREQ(node->mName, "R$L1");
    EXPECT_EQ(node->mConnection, NODE_SPICE);
    EXPECT_EQ(node->mNameFlags, NODE_INTERNAL);
    CaptureStderr();
    EXPECT_EQ(KORVA_CreateNet("bad", "%"), -1);
    // Two messages for one failure: the node's gives the name in upper case, the net's gives it as
    // passed in.
    EXPECT_EQ(GetCapturedStderr(), "ERROR: unable to register analog node BAD% (incorrect "
                                   "name)\nERROR: unable to create internal net 'bad%'\n");
}

TEST_F(Nodes, GlobalNetsAreNamesWithoutNodes) {
    // Ground is a global net from the start, which is why the count is 2 after adding vdd. Adding
    // it again in another case succeeds without counting.
    EXPECT_EQ(globalnet_Contains(&gCircuit.mAnalogNodes, "0"), 1);
    EXPECT_EQ(globalnet_Contains(&gCircuit.mAnalogNodes, "vdd"), 0);
    EXPECT_EQ(globalnet_Add(&gCircuit.mAnalogNodes, "vdd"), 1);
    EXPECT_EQ(globalnet_Add(&gCircuit.mAnalogNodes, "VDD"), 1);
    EXPECT_EQ(gCircuit.mAnalogNodes.mGlobalCount, 2);
    EXPECT_EQ(globalnet_Contains(&gCircuit.mAnalogNodes, "Vdd"), 1);
    // A global name gives no node; the index 1 is given only when addNode registers it.
    EXPECT_EQ(nametable_GetIndex(&gCircuit.mAnalogNodes, "VDD"), -1);
    EXPECT_EQ(addNode("vdd"), 1);
}

TEST_F(Nodes, TablesThatDoNotExistRegisterNothing) {
    circuit_FreeTables();
    CaptureStderr();
    EXPECT_EQ(addNode("a"), -1);
    EXPECT_EQ(globalnet_Add(&gCircuit.mAnalogNodes, "g"), 0);
    EXPECT_EQ(KORVA_GetNetName(0), nullptr);
    // Three calls but two messages: asking for a name only gives null, while the two that would
    // add something report an error.
    EXPECT_EQ(GetCapturedStderr(), "ERROR: unable to create analog node (hash table error)\n"
                                   "ERROR: unable to create global net name 'g' (hash table "
                                   "error)\n");
}

} // namespace
