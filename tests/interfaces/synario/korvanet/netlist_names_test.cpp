/*
 * Checks the port, signal and pin lists gathered from a design tree, the order in which pins are
 * written, and the names made for unconnected pins and identifiers. Lists grow by one call for
 * each pin or net, with bits of one bus merged into a single entry; an index of -1 marks a name
 * without a bit. The results also depend on the global writer options and netlist text, which the
 * base fixture resets after each test.
 */
#include "netlist_names.h"

#include <gtest/gtest.h>

#include "netlist_fixture.h"
#include "tree_walks.h"

namespace {

// U1's pins meet their bus bits out of order; U2's pins carry connection orders 0, 2, 2 and
// one pin none; the design holds a net named like the first unconnected pin.
constexpr const char *kNamesTree = R"(
block TOP
  net NC1
  net N[0]
  net N[1]
  net M
  net LOCAL
  net PORT external
  net VCC global
  inst U1 BUS3
    pin A[2] N[1]
    pin A[0] N[0]
    pin A[1] M
    pin B LOCAL
      attr 101 BX
    pin G VCC
  inst U2 ORDERED
    pin P
    pin Q
    pin R
    pin S
block BUS3
  net VCC global
  port A[2]
  port A[0]
  port A[1]
  port B
  port G VCC
block ORDERED
  port P
    attr 103 2
  port Q
    attr 103 0
  port R
  port S
    attr 103 2
)";

class Names : public NetlistTree {
protected:
    void SetUp() override { prepare(kNamesTree, "[Defaults]\nverilog=yes\n"); }
    // Feeds the instance's pins one by one into a shared list, so that a later bit can widen an
    // earlier entry, then renders entries as "name first:last".
    std::vector<std::string> ports(T_TreeHandle inInstance, int inPortNameAttribute) {
        std::vector<T_PortEntry> list;
        for (T_TreeHandle pin = FirstPinOf(inInstance); pin != 0; pin = NextPin(pin))
            GeneratePort(list, pin, inPortNameAttribute);
        std::vector<std::string> texts;
        for (const T_PortEntry &entry : list)
            texts.push_back(entry.mName + " " + std::to_string(entry.mFirst) + ":" +
                            std::to_string(entry.mLast));
        return texts;
    }
};

// Bits 2, 0 and 1 become A 2:0, keeping the falling direction in which they were met. G is absent
// because it sits on global VCC. Attribute 101 renames B to BX, while pins without it keep their
// own names.
TEST_F(Names, PortsGatherBusBitsAndLeaveGlobalPinsOut) {
    T_TreeHandle u1 = child("U1");
    EXPECT_EQ(ports(u1, kNameAttribute), (std::vector<std::string>{"A 2:0", "B -1:-1"}));
    EXPECT_EQ(ports(u1, 101), (std::vector<std::string>{"A 2:0", "BX -1:-1"}));
    // Flat busses keep each bit as a port of its own, index included in the name.
    gWriterOptions.mFlatBusses = true;
    EXPECT_EQ(ports(u1, kNameAttribute),
              (std::vector<std::string>{"A[2] -1:-1", "A[0] -1:-1", "A[1] -1:-1", "B -1:-1"}));
}

TEST_F(Names, SignalListsAndPinNetLists) {
    std::vector<T_PortEntry> nets;
    auto collect = [&](bool inExternal) {
        // The list is cleared because both calls share it; leftovers would merge with the new
        // nets.
        nets.clear();
        ForEachBlockNet(kTopDescriptor, [&](T_TreeHandle inNet) {
            CollectNet(nets, inNet, inExternal);
            return 0;
        });
        std::string names;
        for (const T_PortEntry &entry : nets)
            names += entry.mName + "(" + std::to_string(entry.mFirst) + ":" +
                     std::to_string(entry.mLast) + ") ";
        return names;
    };
    EXPECT_EQ(collect(false), "NC1(-1:-1) N(0:1) M(-1:-1) LOCAL(-1:-1) ");
    EXPECT_EQ(collect(true), "NC1(-1:-1) N(0:1) M(-1:-1) LOCAL(-1:-1) PORT(-1:-1) ");

    std::vector<T_PinNetEntry> pins;
    for (T_TreeHandle pin = FirstPinOf(child("U1")); pin != 0; pin = NextPin(pin))
        GetPinNetList(pins, pin);
    std::string text;
    for (const T_PinNetEntry &entry : pins)
        text += entry.mPinBase + std::to_string(entry.mPinIndex) + "=" + entry.mNetBase +
                std::to_string(entry.mNetIndex) + " ";
    // The pairing is by bit, so A[1] can meet the plain net M, shown with -1. The pin on global
    // VCC is left out here too.
    EXPECT_EQ(text, "A2=N1 A0=N0 A1=M-1 B-1=LOCAL-1 ");
}

TEST_F(Names, PinsInConnectionOrder) {
    std::string written;
    // The class name is needed because the local string hides the fixture's function.
    std::string text = NetlistTree::written([&] {
        WritePinsInOrder(child("U2"), 103,
                         [&](T_TreeHandle inPin) { written += PinNameOf(inPin); });
    });
    // Order 0, then both pins of order 2 in pin order; R is reported at each order 0 to 2.
    EXPECT_EQ(written, "QPS");
    std::string block = "* " + std::string(70, '-') + "\n* ERROR: missing order for pin R\n";
    EXPECT_EQ(text, "\n" + block + "\n" + block + "\n" + block);
    // R is counted once for each order from 0 to 2, even for order 1, which no pin has.
    EXPECT_EQ(gNetlistText.mErrorCount, 3);

    written.clear();
    // No pin of U1 has an order, so they come in pin order without the global G.
    WritePinsInOrder(child("U1"), 103, [&](T_TreeHandle inPin) { written += PinNameOf(inPin); });
    EXPECT_EQ(written, "A[2]A[0]A[1]B");
}

// NC1 is the name of a net in the design, so numbering moves on to 2. The counter keeps the last
// number given, which prevents repeats.
TEST_F(Names, UnconnectedPinsPassOverNamesOfNets) {
    EXPECT_EQ(NewUnconnectedName(), "NC2");
    EXPECT_EQ(NewUnconnectedName(), "NC3");
    EXPECT_EQ(gNetlistText.mLastUnconnected, 3);
}

// The option letter is itself case-sensitive: a small l leaves the name unchanged, just as A does.
TEST_F(Names, IdentifierCase) {
    struct Case {
        char mCase;
        const char *mName;
    } cases[] = {{'U', "NAND2_X"}, {'L', "nand2_x"}, {'A', "Nand2_x"}, {'l', "Nand2_x"}};
    for (const Case &c : cases) {
        gWriterOptions.mNameCase = c.mCase;
        EXPECT_EQ(ApplyNameCase("Nand2_x"), c.mName) << c.mCase;
    }
}

} // namespace
