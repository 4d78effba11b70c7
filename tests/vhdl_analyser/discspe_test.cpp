/*
 * Checks which disconnection specifications the compiler accepts, with what message it refuses the
 * others, and how it stores them. Tables of complete packages, built from one common list of
 * declarations, go through checkVerdicts(), and those on which both tools agree also go through
 * checkGhdlVerdicts(). The last test loads a stored package, looks at the specifications of single
 * signal elements, prints the package as VHDL and compiles that text again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declaration_fixture.h"

namespace {

// Leaves the package open, so each case adds its own declarations and the closing 'end p;'. The
// signals s and v are guarded because they are declared 'bus'; u has the same resolved subtype as
// s but no signal kind and is not guarded. The elements of v are themselves of the resolved
// subtype rbit, which is what allows specifications for v(1) or a slice of v.
#define GUARDED_SIGNALS                                                                            \
    "package p is\n"                                                                               \
    "  type bits is array (natural range <>) of bit;\n"                                            \
    "  function res (v : bits) return bit;\n"                                                      \
    "  subtype rbit is res bit;\n"                                                                 \
    "  type rbits is array (0 to 3) of rbit;\n"                                                    \
    "  type words is array (natural range <>) of rbits;\n"                                         \
    "  function resw (v : words) return rbits;\n"                                                  \
    "  subtype rword is resw rbits;\n"                                                             \
    "  signal s : rbit bus;\n"                                                                     \
    "  signal v : rword bus;\n"                                                                    \
    "  signal u : rbit;\n"

// Disconnection specifications, their verdict and first message ('93 rules); GHDL gives each the
// same verdict.
const T_Verdict kDisconnectionCases[] = {
    {GUARDED_SIGNALS "  disconnect s : rbit after 1 ns;\n"
                     "end p;\n",
     false, true, nullptr},
    {GUARDED_SIGNALS "  disconnect others : rbit after 1 ns;\n"
                     "end p;\n",
     false, true, nullptr},
    {GUARDED_SIGNALS "  disconnect u : rbit after 1 ns;\n"
                     "end p;\n",
     false, false, "Illegal disconnection specification: U is not a guarded signal"},
    {GUARDED_SIGNALS "  disconnect s : bit after 1 ns;\n"
                     "end p;\n",
     false, false,
     "Type mark WORK.P.RBIT of signal is not the same as specified type mark STD.STANDARD.BIT"},
    {GUARDED_SIGNALS "  constant k : integer := 1; disconnect k : integer after 1 ns;\n"
                     "end p;\n",
     false, false, "Expecting signal name in disconnection specification"},
};

// Elements and slices of a composite signal (GHDL fails on them), a second specification of one
// signal and a guarded signal declared after 'all' (GHDL accepts both).
const T_Verdict kOwnDisconnectionCases[] = {
    {GUARDED_SIGNALS "  disconnect s : rbit after 1 ns; disconnect s : rbit after 2 ns;\n"
                     "end p;\n",
     false, false, "A disconnection specification is already associated with the signal S"},
    {GUARDED_SIGNALS "  disconnect all : rbit after 1 ns; signal w : rbit bus;\n"
                     "end p;\n",
     false, false,
     "Illegal guarded signal declaration: following disconnection specification on all guarded "
     "signals of subtype"},
    {GUARDED_SIGNALS "  disconnect v(1) : rbit after 2 ns;\n"
                     "  disconnect v(2 to 3) : rword after 3 ns;\n"
                     "end p;\n",
     false, true, nullptr},
    {GUARDED_SIGNALS
     "  disconnect v(1) : rbit after 1 ns; disconnect v(0 to 1) : rword after 2 ns;\n"
     "end p;\n",
     false, false, "A disconnection specification is already associated with the signal V"},
    {GUARDED_SIGNALS "  disconnect v : rword after 1 ns; disconnect v(1) : rbit after 2 ns;\n"
                     "end p;\n",
     false, false, "A disconnection specification is already associated with the signal V"},
    {GUARDED_SIGNALS "  disconnect all : rbit after 1 ns; disconnect all : rbit after 2 ns;\n"
                     "end p;\n",
     false, false, "A disconnection specification is already associated with the signal S"},
};

TEST_F(DeclarationTest, DisconnectionSpecificationsAreStoredOrRefused) {
    checkVerdicts(kDisconnectionCases);
    // Two specifications may share a signal as long as they share no element. v(1) and v(2 to 3)
    // are accepted together, while v(1) and v(0 to 1) both cover element 1 and are refused. A
    // second 'all' is refused at S, the one guarded signal of subtype rbit.
    checkVerdicts(kOwnDisconnectionCases);
}

TEST_F(DeclarationTest, GhdlGivesDisconnectionSpecificationsTheSameVerdicts) {
    checkGhdlVerdicts(kDisconnectionCases);
}

// The elements of a signal keep their specifications in the direction of its index range, and
// the printed unit says them again.
TEST_F(DeclarationTest, DisconnectedElementsFollowTheIndexRange) {
    // The package is analysed against a STANDARD of the same language, so that one is built first,
    // in the same place.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    // The elements are given in the order 3, 5, 4, which is neither ascending nor descending. The
    // stored order can then not be the order of the source by chance.
    ASSERT_EQ(work("k93",
                   GUARDED_SIGNALS "  type down is array (7 downto 0) of rbit;\n"
                                   "  signal d : down bus;\n"
                                   "  disconnect d(3) : rbit after 1 ns;\n"
                                   "  disconnect d(5) : rbit after 2 ns;\n"
                                   "  disconnect d(4) : rbit after 3 ns;\n"
                                   "end p;\n",
                   {"-k", "93"})
                  .mResult,
              1);
    vifNode root = load("P");
    ASSERT_NE(root, kVifNullNode);
    vifNode signal = kVifNullNode;
    vif_ForEachElement(vifGet_has_decl_s(vifGet_has_unit(root)), [&](vifNode inItem) {
        // The name is compared in upper case, since identifiers are stored that way even though
        // the source writes d. Checking the kind first keeps other declarations out.
        if (vif_KindOf(inItem) == va_signal_decl &&
            std::string(vif_Text(vifGet_has_simple_name(vifGet_has_id(inItem)))) == "D")
            signal = inItem;
    });
    ASSERT_NE(signal, kVifNullNode);
    vifNode level = vifGet_has_disconnect_specs(signal);
    // A signal with specifications for single elements holds an aggregate at this place, with one
    // association from an index value to its specification.
    ASSERT_EQ(vif_KindOf(level), va_signal_spec_agg);
    std::vector<int32_t> keys;
    vif_ForEachElement(vifGet_has_spec_s(level), [&](vifNode inAssociation) {
        keys.push_back(vifGet_has_int_32(vifGet_is_associated_to(inAssociation)));
        EXPECT_EQ(vif_KindOf(vifGet_has_associated_spec(inAssociation)), va_signal_disconnect_spec);
    });
    // The index range is 7 downto 0, so the keys must run downwards: 5, 4, 3.
    EXPECT_EQ(keys, (std::vector<int32_t>{5, 4, 3}));
    // Prints the stored unit as VHDL. The delay of 2 ns must still belong to element 5 after the
    // reordering.
    ASSERT_EQ(run({"reverse", "-w", mLastWork, "-o", path("p.vhd"), "P"}).mResult, 1);
    std::string printed = readFile(path("p.vhd"));
    EXPECT_TRUE(contains(printed, "disconnect D(5) : RBIT after 2 ns;")) << printed;
    // The printed text has to be valid input again, so it is compiled into the same library with
    // the same language option.
    T_TavikRun again = run({"comp", "-w", mLastWork, "-k", "93", path("p.vhd")});
    EXPECT_EQ(again.mResult, 1) << again.mErr;
}

} // namespace
