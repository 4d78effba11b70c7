// The design tree from the tests' Hierarchy Navigator: events, shared memory and every way the
// exchange can fail.
#include "tree_transfer.h"

#include <gtest/gtest.h>

#include "captured.h"
#include "design_tree.h"
#include "host_startup.h"
#include "kit_paths.h"
#include "navigator_fixture.h"
#include "platform/process.h"
#include "tree_fixture.h"
#include "tree_records.h"

namespace {

constexpr const char *kSmallTree = R"(
block TOP
  net N1
  inst U1 LEAF
    pin A N1
block LEAF
  net A external
  port A
)";

class TreeTransfer : public NavigatorTest {
protected:
    // The host state is global, so it is reset before each test. The tree must be served before
    // transfer starts the Navigator.
    void SetUp() override {
        gHostState = T_HostState();
        serveTree(kSmallTree);
    }
    // The bus handle is given up last, because ending the Navigator still sends it a notification
    // and runs the message loop.
    void TearDown() override {
        FreeDesignTree();
        endNavigator();
        TKAppUnregister(gHostState.mBusHandle);
    }
    // A Navigator still running ends with the tool; its log is complete after this.
    void endNavigator() {
        // Tests that read the log end the Navigator themselves, and TearDown calls this again; the
        // flag makes the second call do nothing.
        if (mNavigatorEnded)
            return;
        mNavigatorEnded = true;
        // The loop is run only when the notification went out; otherwise there is just the wait
        // for the process.
        if (NotifyNavigator(kNavigatorToolFinished, nullptr))
            RunMessageLoop();
        platform_WaitForProcessEnd(gHostState.mNavigatorPid, 5000);
    }
    // Starts the Navigator on the design, names it and asks for the tree: the result and the
    // messages shown.
    bool transfer(std::string &outMessages) {
        std::string design = mEnvironment.path("design.sch");
        const char *words[] = {"korvanet", design.c_str()};
        bool loaded = false;
        outMessages = captured([&] {
                          EXPECT_NE(RegisterTapkeepWindow("HierNav Process"), nullptr);
                          // The order matters: the window is registered, the host started and the
                          // design named before the tree is requested. The notification and the
                          // request use the same full path without its extension.
                          EXPECT_EQ(HostStartup(2, words), 1);
                          std::string path = FullPath(ChangeExtension(design, ""));
                          NotifyNavigator(kNavigatorDesignNamed, path.c_str());
                          loaded = GetDesignTree(path);
                      }).second;
        return loaded;
    }
    // The text begins at the colon because tests search for it inside the output and do not
    // compare what stands before it.
    static std::string failure(const std::string &inReason) {
        return ": Failed to get the design hierarchy from the Hierarchy Navigator.\n" + inReason +
               "\n";
    }

    bool mNavigatorEnded = false;
};

TEST_F(TreeTransfer, CopiesTheTreeAndReleasesTheMapping) {
    std::string messages;
    ASSERT_TRUE(transfer(messages)) << messages;
    EXPECT_EQ(messages, "");
    ASSERT_TRUE(DesignTreeLoaded());
    EXPECT_NE(FindNetNamed("N1"), 0u);
    EXPECT_STREQ(LocalInstanceName(FirstChildInstance(kTopDescriptor)), "U1");
    // The log is read only after the Navigator has ended, since its last lines may be missing
    // before that.
    endNavigator();
    EXPECT_NE(navigatorLog().find("released\n"), std::string::npos) << navigatorLog();
}

// The Navigator reports DESIGN.old while the tool asks for the tree of design.sch, and the
// transfer must still succeed.
TEST_F(TreeTransfer, ACurrentTreeDifferingInCaseOrExtensionIsTheDesign) {
    set("KORVA_TEST_NAVIGATOR_CURRENT", mEnvironment.path("DESIGN.old"));
    std::string messages;
    EXPECT_TRUE(transfer(messages)) << messages;
}

// One way for the exchange to fail: the environment variable that makes the test Navigator behave
// so, and the message expected. mWhat becomes part of the test's name, so it must be unique and
// hold only letters and digits.
struct T_FailureCase {
    const char *mWhat;
    const char *mVariable;
    const char *mValue;
    const char *mMessage;
};

class TreeTransferFailure : public TreeTransfer,
                            public testing::WithParamInterface<T_FailureCase> {};

TEST_P(TreeTransferFailure, ShowsItsReason) {
    const T_FailureCase &test = GetParam();
    std::string value = test.mValue;
    // The scratch directory is not known when the cases are listed, so a leading "/" marks a path
    // below it: "/other.sch" becomes other.sch in that directory. The value must not be empty, as
    // front() needs a character.
    if (value.front() == '/')
        value = mEnvironment.path(value.substr(1));
    set(test.mVariable, value);
    std::string messages;
    EXPECT_FALSE(transfer(messages));
    EXPECT_NE(messages.find(test.mMessage), std::string::npos) << messages;
    // No block was copied in these cases, unlike in the damaged trees below, where the blocks
    // before the fault stay loaded.
    EXPECT_FALSE(DesignTreeLoaded());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeTransferFailure,
    testing::Values(
        T_FailureCase{"AnotherDesign", "KORVA_TEST_NAVIGATOR_CURRENT", "/other.sch",
                      ": The Hierarchy Navigator is open on a different design.\nClose the "
                      "Hierarchy Navigator, and restart this process.\n"},
        T_FailureCase{"DiedBuilding", "KORVA_TEST_NAVIGATOR_FAULT", "die-while-building",
                      ": The Hierarchy Navigator died while we were waiting for the tree to "
                      "build.\n"},
        T_FailureCase{"DiedOnTheRequest", "KORVA_TEST_NAVIGATOR_FAULT", "die-on-request",
                      ": Failed to get the design hierarchy from the Hierarchy Navigator.\nThe "
                      "Hierarchy Navigator died while we were waiting for the tree.\n"}),
    [](const testing::TestParamInfo<T_FailureCase> &inInfo) { return inInfo.param.mWhat; });

// The offset of a block's length word in an image without constants.
size_t blockAt(const std::vector<uint8_t> &inImage, int inBlock) {
    // Blocks start after 12 bytes, and each length counts its own word, so adding the lengths
    // steps from one block to the next. With lengths 40 and 60, block 2 is at 112.
    size_t at = 12;
    for (int block = 0; block < inBlock; block++)
        at += inImage[at] | inImage[at + 1] << 8 | inImage[at + 2] << 16 | inImage[at + 3] << 24;
    return at;
}

class DamagedTree : public TreeTransfer, public testing::WithParamInterface<uint8_t> {};

// The nets' block (the third) says it is empty, or longer than the tree.
TEST_P(DamagedTree, KeepsWhatWasCopiedAndIsReleased) {
    std::vector<uint8_t> image = BuildTreeImage(kSmallTree);
    size_t nets = blockAt(image, 2);
    // The same byte fills the whole length word: 0 gives an empty block, and 0xFF gives
    // 0xFFFFFFFF, more than the image holds.
    for (size_t i = 0; i < 4; i++)
        image[nets + i] = GetParam();
    serveImage(image);
    std::string messages;
    EXPECT_FALSE(transfer(messages));
    EXPECT_NE(
        messages.find(failure(GetParam() == 0 ? "Zero length tree block." : "Damaged tree block.")),
        std::string::npos)
        << messages;
    // Descriptors and instances came before the damaged block.
    EXPECT_TRUE(DesignTreeLoaded());
    // A failed copy must still release the mapping, which only the Navigator's finished log can
    // show.
    endNavigator();
    EXPECT_NE(navigatorLog().find("released\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lengths, DamagedTree, testing::Values(0, 0xFF));

TEST_F(TreeTransfer, WithoutTheNavigatorsEventThereIsNoExchange) {
    // The test's own process serves as a Navigator that is running but never set up the exchange.
    // The number is put back to 0 before TearDown, which would otherwise wait for this very
    // process to end.
    gHostState.mNavigatorPid = getpid();
    auto [out, err] = captured([] { EXPECT_FALSE(GetDesignTree("/d/design")); });
    gHostState.mNavigatorPid = 0;
    EXPECT_NE(err.find(": Unable to communicate with the Hierarchy Navigator.\n"),
              std::string::npos)
        << err;
}

} // namespace
