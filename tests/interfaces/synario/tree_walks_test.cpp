/*
 * Checks the order, the count and the early end of the walks over blocks, instances, nets, pins
 * and attributes. A callback returning 0 lets a walk go on, and another result ends it and becomes
 * the walk's own. Walks over occurrences keep gInstancePath at the current placement, so callbacks
 * can read names from it, and leave it empty at the end. Block scans instead depend on marks that
 * SetupBlockScan clears and that last from one scan to the next.
 */
#include "tree_walks.h"

#include <gtest/gtest.h>

#include "captured.h"
#include "tree_fixture_kit.h"

namespace {

class Walks : public LoadedTree {
protected:
    void SetUp() override { load("[SymAttrNames]\nFIVE=5\nSEVEN=7\nTPL=*9\n", kHierarchy); }
    // A block is named by the type of the first instance placing it.
    std::string DescriptorName(T_TreeHandle inDescriptor) {
        if (inDescriptor == kTopDescriptor)
            return "TOP";
        T_TreeHandle first = FirstInstanceOf(inDescriptor);
        std::string name = LocalInstanceName(first);
        return name == "U1" ? "MID" : name == "U2" ? "LEAF" : "RES";
    }
    // Joins the local names along the path, so the expected texts show the path the walk has set
    // and do not depend on how the tree look-ups build names.
    std::string occurrence(T_TreeHandle inInstance) {
        std::string text;
        for (T_TreeHandle above : gInstancePath)
            text += std::string(LocalInstanceName(above)) + ".";
        return text + LocalInstanceName(inInstance);
    }
};

TEST_F(Walks, BlocksComeOnceAfterTheBlocksTheyUse) {
    std::vector<std::string> blocks;
    SetupBlockScan();
    // LEAF comes before MID, and MID before TOP. MID appears once although U1 and U3 both place
    // it, and RES is left out because it places nothing.
    EXPECT_EQ(ForEachBlock([&](T_TreeHandle inDescriptor) {
                  blocks.push_back(DescriptorName(inDescriptor));
                  return 0;
              }),
              0);
    EXPECT_EQ(blocks, (std::vector<std::string>{"LEAF", "MID", "TOP"}));
    // The marks stay until the next set-up: only the top comes again.
    blocks.clear();
    ForEachBlock([&](T_TreeHandle inDescriptor) {
        blocks.push_back(DescriptorName(inDescriptor));
        return 0;
    });
    EXPECT_EQ(blocks, std::vector<std::string>{"TOP"});
    // A block marked done from the callback is not scanned again.
    SetupBlockScan();
    blocks.clear();
    // Marking MID also keeps LEAF out, since LEAF is reached only through MID.
    MarkBlockDone(DescriptorOfInstance(child("U1")));
    ForEachBlock([&](T_TreeHandle inDescriptor) {
        blocks.push_back(DescriptorName(inDescriptor));
        return 0;
    });
    EXPECT_EQ(blocks, std::vector<std::string>{"TOP"});
}

TEST_F(Walks, PrimitiveOccurrencesCarryTheirPath) {
    std::vector<std::string> seen;
    // A path left over from earlier must not end up in front of the occurrences: the walk starts
    // again from the top.
    gInstancePath = {child("U1")};
    EXPECT_EQ(ForEachPrimitiveInstance([&](T_TreeHandle inInstance) {
                  seen.push_back(occurrence(inInstance));
                  return 0;
              }),
              0);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"U1.U2.R5", "U1.U2.R6", "U3.U2.R5", "U3.U2.R6", "R7"}));
    EXPECT_TRUE(gInstancePath.empty());
    seen.clear();
    ForEachInstance([&](T_TreeHandle inInstance) {
        seen.push_back(occurrence(inInstance));
        return 0;
    });
    EXPECT_EQ(seen.front(), "U1");
    // Three instances in TOP, U2 under both U1 and U3, and R5 and R6 under each U2: 3 + 2 + 4 = 9.
    // A placing instance comes before those inside it.
    EXPECT_EQ(seen.size(), 9u);
    seen.clear();
    // A net joined to one above through a connected pin is reported only there. LEAF's X is part
    // of MID's A, which is N1 under U1 but stays .U3-A under U3, so X never shows up.
    ForEachNet([&](T_TreeHandle inNet) {
        seen.push_back(Get_TNA(inNet, 0));
        return 0;
    });
    // U1's A is N1 above; U3's A is open and stays its own net.
    EXPECT_EQ(seen, (std::vector<std::string>{"N1", "VCC", ".U1-N1", ".U1.U2-N1", ".U3-A", ".U3-N1",
                                              ".U3.U2-N1"}));
}

TEST_F(Walks, ACallbackResultEndsTheWalkFromDeepInside) {
    int calls = 0;
    // Only the first call returns 7. If an outer level went on after it, the count would pass 1.
    auto stopAtLeaf = [&](T_TreeHandle) { return ++calls == 1 ? 7 : 0; };
    SetupBlockScan();
    EXPECT_EQ(ForEachBlock(stopAtLeaf), 7);
    EXPECT_EQ(calls, 1);
    calls = 0;
    EXPECT_EQ(ForEachPrimitiveInstance(stopAtLeaf), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(gInstancePath.empty());
    T_TreeHandle top = FirstChildInstance(kTopDescriptor);
    std::vector<T_TreeHandle> pins;
    EXPECT_EQ(ForEachInstancePin(top,
                                 [&](T_TreeHandle inPin) {
                                     pins.push_back(inPin);
                                     return 0;
                                 }),
              0);
    EXPECT_EQ(pins.size(), 1u);
    EXPECT_EQ(ForEachNetLocalPin(net("N1"), [&](T_TreeHandle) { return 3; }), 3);
    EXPECT_EQ(ForEachSubBlock(kTopDescriptor, [&](T_TreeHandle) { return 0; }), 0);
    int descriptors = 0;
    ForEachDescriptor([&](T_TreeHandle) { return ++descriptors, 0; });
    // TOP, MID, LEAF and RES: this walk includes the primitive block that ForEachBlock leaves out.
    EXPECT_EQ(descriptors, 4);
}

TEST_F(Walks, AttributesByIdRange) {
    T_TreeHandle u1 = child("U1");
    T_TreeHandle u2 = child("U2", DescriptorOfInstance(u1));
    std::vector<std::string> seen;
    auto record = [&](int inId, const char *inName, const char *inValue) {
        seen.push_back(std::to_string(inId) + inName + "=" + inValue);
        return 0;
    };
    // The range is empty because its first id is above its last.
    EXPECT_EQ(ForEachTIA(u2, 5, 4, 0, record), 0);
    EXPECT_TRUE(seen.empty());
    gInstancePath = {u1};
    // With 0 the path is ignored even though it is set: the local name and the plain value are
    // read. Id 9 is listed with an empty value although U2 has no such attribute.
    ForEachTIA(u2, 0, 10, 0, record);
    EXPECT_EQ(seen, (std::vector<std::string>{"0InstName=U2", "5FIVE=plain", "9TPL="}));
    seen.clear();
    ForEachTIA(u2, 0, 10, 6, record);
    EXPECT_EQ(seen, (std::vector<std::string>{"0InstName=U1.U2", "5FIVE=in-U1", "9TPL="}));
    seen.clear();
    // With 4 only the entries for the current context are listed, so the name and the empty id 9
    // drop out.
    ForEachTIA(u2, 0, 10, 4, record);
    EXPECT_EQ(seen, std::vector<std::string>{"5FIVE=in-U1"});
    seen.clear();
    // With 1 the values come from the placed block: the name is RES, not R7.
    ForEachTIA(child("R7"), 0, 10, 1, record);
    EXPECT_EQ(seen, (std::vector<std::string>{"0InstName=RES", "7SEVEN=type-value", "9TPL="}));
    EXPECT_EQ(gInstancePath, std::vector<T_TreeHandle>{u1});
}

// A damaged tree whose block A places B, which places A again: every walk that descends ends
// with its message instead of running on.
class WalksOverACycle : public LoadedTree {};

TEST_F(WalksOverACycle, EndWithTheirMessage) {
    load("", R"(
block TOP
  inst U1 A
block A
  net N
  inst U2 B
    pin P N
block B
  port P
  inst U3 A
)");
    auto [out, err] = captured([] {
        int instances = 0;
        // The limit keeps a walk that misses the cycle from running on forever. It would then end
        // with 2, so the expected 1 shows that the walk itself noticed the damage.
        EXPECT_EQ(ForEachInstance([&](T_TreeHandle) { return ++instances > 100 ? 2 : 0; }), 1);
        EXPECT_EQ(ForEachNet([](T_TreeHandle) { return 0; }), 1);
        EXPECT_EQ(ForEachPrimitiveInstance([](T_TreeHandle) { return 0; }), 1);
        SetupBlockScan();
        EXPECT_EQ(ForEachBlock([](T_TreeHandle) { return 0; }), 1);
    });
    EXPECT_NE(err.find("Damaged tree: a block is placed inside itself"), std::string::npos) << err;
}

// This needs no tree to be loaded, which holds because the fixtures free theirs in TearDown.
TEST(WalksWithoutTree, SayWhoWasCalled) {
    auto [out, err] = captured([] {
        EXPECT_EQ(ForEachBlock([](T_TreeHandle) { return 0; }), 1);
        EXPECT_EQ(ForEachPrimitiveInstance([](T_TreeHandle) { return 0; }), 1);
        SetupBlockScan();
    });
    EXPECT_NE(err.find("Calling ForEachBlock With No Tree\n"), std::string::npos);
    EXPECT_NE(err.find("Calling ForEachPrimitiveInstance With No Tree\n"), std::string::npos);
    EXPECT_NE(err.find("Calling SetupBlockScan With No Tree\n"), std::string::npos);
}

} // namespace
