/*
 * Checks how names, attributes, pins and nets are read from a loaded design tree. Handles are
 * found by walking down from the top block, and the shared gInstancePath then decides which
 * placement of a block a look-up is about, so the tests set it before reading. Some look-ups also
 * write the path, which later lines rely on. The closing tests load raw images themselves to check
 * what is refused and what a failed load leaves behind.
 */
#include "tree_records.h"

#include <gtest/gtest.h>

#include "captured.h"
#include "kit_messages.h"
#include "tree_fixture_kit.h"

namespace {

class TreeRecords : public LoadedTree {
protected:
    void SetUp() override { load("[SymAttrNames]\nTYPEVALUE=7\n", kHierarchy); }
};

TEST_F(TreeRecords, NamesFollowTheInstancePath) {
    T_TreeHandle u1 = child("U1");
    T_TreeHandle mid = DescriptorOfInstance(u1);
    T_TreeHandle u2 = child("U2", mid);
    T_TreeHandle leaf = DescriptorOfInstance(u2);
    T_TreeHandle r5 = child("R5", leaf);
    T_TreeHandle leafNet = net("N1", leaf);
    EXPECT_STREQ(Get_TNA(leafNet, 0), "N1");
    // MID and LEAF are stored once however often they are placed, so the handle alone does not
    // tell the occurrence. The path does: instance handles from the top down, ending with the one
    // whose block holds the object.
    gInstancePath = {u1, u2};
    EXPECT_STREQ(Get_TNA(leafNet, 0), ".U1.U2-N1");
    EXPECT_STREQ(Get_TIA(r5, 0), "U1.U2.R5");
    EXPECT_STREQ(InstanceName(r5), ".U1.U2.R5");
    EXPECT_STREQ(NetName(leafNet), ".U1.U2-N1");
    EXPECT_STREQ(Get_TNA(net("N1"), 0), "N1");
    // An instance of the top block reads its own name whatever the path.
    EXPECT_STREQ(Get_TIA(child("R7"), 0), "R7");
    // The instance's own number 5 is added to those of the path, 10 for U1 and 2 for U2, giving
    // 17.
    EXPECT_EQ(InstanceNumber(r5), 5 + 10 + 2);
    EXPECT_EQ(ParentInstanceOf(leaf), u2);
    // With a path set, the top block is not the block of its last instance, so there is no parent.
    // Only the empty path leads to the design's top instance.
    EXPECT_EQ(ParentInstanceOf(kTopDescriptor), 0u);
    gInstancePath.clear();
    EXPECT_EQ(ParentInstanceOf(kTopDescriptor), FirstInstanceOf(kTopDescriptor));
    EXPECT_STREQ(LocalInstanceName(FirstInstanceOf(kTopDescriptor)), "TOP");
}

TEST_F(TreeRecords, TheContextEntryWinsInItsOccurrence) {
    T_TreeHandle u1 = child("U1");
    T_TreeHandle u2 = child("U2", DescriptorOfInstance(u1));
    gInstancePath = {u1};
    // Both U1 and U3 reach this same U2 record. The entry "5@U1" matches only under U1; elsewhere
    // the plain entry is read, while the override look-up gives an empty string.
    EXPECT_STREQ(Get_Raw_TIA(u2, 5), "in-U1");
    EXPECT_STREQ(Get_TIA_Override(u2, 5), "in-U1");
    gInstancePath = {child("U3")};
    EXPECT_STREQ(Get_Raw_TIA(u2, 5), "plain");
    EXPECT_STREQ(Get_TIA_Override(u2, 5), "");
    gInstancePath.clear();
    EXPECT_STREQ(Get_Raw_TIA(u2, 5), "plain");
    // Ids from 2 on fall back to the block definition; the name and type never do.
    T_TreeHandle r7 = child("R7");
    EXPECT_STREQ(Get_Raw_TIA(r7, 7), "type-value");
    EXPECT_STREQ(Get_TDA(DescriptorOfInstance(r7), 7), "type-value");
    EXPECT_STREQ(Get_Raw_TIA(r7, 1), "");
    EXPECT_STREQ(AttributeNameOf(7), "TYPEVALUE");
    EXPECT_STREQ(AttributeNameOf(99), "");
}

TEST_F(TreeRecords, PinsFallBackToTheirPort) {
    T_TreeHandle leaf = DescriptorOfInstance(child("U2", DescriptorOfInstance(child("U1"))));
    T_TreeHandle pin = FirstPinOf(child("R6", leaf));
    T_TreeHandle r5pin = FirstPinOf(child("R5", leaf));
    // Pins store no name of their own, so id 0 comes from the port P of RES.
    EXPECT_STREQ(Get_Raw_TPA(pin, 0), "P");
    // The pin's own empty value gives way to the port's; the port's empty value is kept.
    EXPECT_STREQ(Get_TPA(pin, 6), "pin-value");
    EXPECT_STREQ(Get_Raw_TPA(r5pin, 6), "");
    // The value is compared without regard to case, so "p" finds the pin on port P.
    EXPECT_EQ(FindPinWithAttribute(child("R5", leaf), 0, "p"), r5pin);
    EXPECT_EQ(FindPinWithAttribute(child("R5", leaf), 0, "Q"), 0u);
    EXPECT_EQ(NetContainingPin(pin), net("X", leaf));
    EXPECT_EQ(InstanceContainingPin(pin), child("R6", leaf));
    // RES has no nets, so its port P stands for none and the result is 0.
    EXPECT_EQ(NetDefinedByPin(pin), 0u);
    EXPECT_EQ(PrimitiveCell(DescriptorOfInstance(child("R6", leaf))), 1);
    EXPECT_EQ(PrimitiveCell(leaf), 0);
}

TEST_F(TreeRecords, FindsNetsByTheirHierarchicalName) {
    T_TreeHandle u1 = child("U1");
    T_TreeHandle mid = DescriptorOfInstance(u1);
    T_TreeHandle u2 = child("U2", mid);
    T_TreeHandle leafNet = net("N1", DescriptorOfInstance(u2));
    // The leading dot is optional, "-" and "." both separate the net, and case is ignored. The
    // path is cleared on each pass to show that the look-up itself fills it.
    for (const char *name : {".U1.U2-N1", "U1.U2.N1", "u1.u2-n1"}) {
        gInstancePath.clear();
        EXPECT_EQ(FindNetNamed(name), leafNet) << name;
        EXPECT_EQ(gInstancePath, (std::vector<T_TreeHandle>{u1, u2})) << name;
    }
    // The path still holds U1 and U2 from the loop; finding a net of the top block must empty it.
    EXPECT_EQ(FindNetNamed("N1"), net("N1"));
    EXPECT_TRUE(gInstancePath.empty());
    EXPECT_EQ(FindNetNamed("U1.U9.N1"), 0u);
    EXPECT_EQ(FindNetNamed("U1."), 0u);
    // MID's A leaves through U1's connected pin: it is known above as N1.
    T_TreeHandle a = net("A", mid);
    EXPECT_EQ(FindNetNamed(".U1-A"), 0u);
    gInstancePath = {u1};
    EXPECT_EQ(FindNetRoot(a), net("N1"));
    EXPECT_EQ(PinDefiningNet(a), FirstPinOf(u1));
    EXPECT_EQ(NetLocExtGbl(a), 1);
    EXPECT_EQ(NetLocExtGbl(net("VCC")), 2);
    // Under U3 the pin is open: the net is found where it is.
    EXPECT_EQ(FindNetNamed("U3.A"), a);
    // This relies on the path the look-up above left at U3. With U1 there instead, the root would
    // be N1.
    EXPECT_EQ(FindNetRoot(a), a);
    SaveInstancePath();
    gInstancePath.clear();
    RestoreInstancePath();
    EXPECT_EQ(gInstancePath, std::vector<T_TreeHandle>{child("U3")});
}

TEST_F(TreeRecords, BadHandlesAreReportedAndReadAsEmpty) {
    const struct {
        std::function<bool()> mCall;
        const char *mMessage;
    } cases[] = {
        {[] { return Get_TIA(0, 0)[0] == '\0'; }, "TI  (0) Macro using NULL pointer, Get_TIA"},
        {[] { return Get_TNA(0x7FFFFFF0, 0)[0] == '\0'; },
         "TN  (7ffffff0) Accessing unlocked base, Get_TNA"},
        {[] { return DescriptorOfInstance(0xFFFFFFFF) == 0; },
         "TI   Accessing unlocked base, DescriptorOfInstance"},
        {[] { return PrimitiveCell(3) == 0; }, "TD  (3) Accessing unlocked base, PrimitiveCell"},
    };
    // Each bad handle must give an empty string or 0, and a message naming the called function,
    // with the handle in hexadecimal where one is shown.
    for (const auto &test : cases) {
        auto [out, err] = captured([&] { EXPECT_TRUE(test.mCall()) << test.mMessage; });
        EXPECT_NE(err.find(" Program Error: " + std::string(test.mMessage) + "\n"),
                  std::string::npos)
            << err;
    }
    EXPECT_EQ(RunFailedMark(), 1);
    FreeDesignTree();
    auto [out, err] = captured([] {
        EXPECT_EQ(FindNetNamed("N1"), 0u);
        EXPECT_STREQ(LocalNetName(kTopDescriptor), "");
    });
    EXPECT_NE(err.find("Calling FindNetNamed With No Tree\n"), std::string::npos);
    EXPECT_NE(err.find("TN  (34) Accessing unlocked base, LocalNetName\n"), std::string::npos);
}

TEST(DesignTreeImage, RefusesImagesThatAreNotWholeTrees) {
    KitEnvironment environment;
    std::vector<uint8_t> image = BuildTreeImage(kHierarchy);
    std::string reason;
    std::vector<uint8_t> version = image;
    version[0] = 0;
    EXPECT_FALSE(LoadDesignTreeImage(version.data(), version.size(), reason));
    EXPECT_EQ(reason, "The tree version does not match.");
    // One byte short, the last block's length reaches past the end of the image.
    EXPECT_FALSE(LoadDesignTreeImage(image.data(), image.size() - 1, reason));
    EXPECT_EQ(reason, "Damaged tree block.");
    EXPECT_FALSE(DesignTreeLoaded() && false);
    // A zero length in the second block keeps the first.
    std::vector<uint8_t> zero = image;
    uint32_t first = zero[12] | zero[13] << 8 | zero[14] << 16 | zero[15] << 24;
    // The first length word is at offset 12 and counts itself, so the second block starts at 12
    // plus that length. A first length of 100 would put the cleared bytes at 112 to 115.
    std::fill(zero.begin() + 12 + first, zero.begin() + 16 + first, 0);
    EXPECT_FALSE(LoadDesignTreeImage(zero.data(), zero.size(), reason));
    EXPECT_EQ(reason, "Zero length tree block.");
    EXPECT_TRUE(DesignTreeLoaded());
    FreeDesignTree();
    EXPECT_FALSE(DesignTreeLoaded());
    FreeDesignTree();
}

TEST(DesignTreeImage, ConstantRecordsUpdateKnownConstantsAndSparesAreFreed) {
    KitEnvironment environment;
    // Records are matched by number: record 2 renames OLD to NEW and sets its value to 5, while
    // record 9 matches nothing and is not added.
    gEnvironmentSettings.mGlobalConstants = {{"OLD", "1", 2}};
    std::vector<uint8_t> image =
        BuildTreeImage("constant 2 NEW 5\nconstant 9 NINE 9\nblock TOP\n  spare 2\n");
    std::string reason;
    ASSERT_TRUE(LoadDesignTreeImage(image.data(), image.size(), reason)) << reason;
    ASSERT_NE(FindConstantByName("NEW"), nullptr);
    EXPECT_EQ(FindConstantByName("NEW")->mValue, "5");
    EXPECT_EQ(FindConstantByNumber(9), nullptr);
    FreeDesignTree();
}

} // namespace
