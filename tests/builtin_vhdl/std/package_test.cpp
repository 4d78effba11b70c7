// Package STD.STANDARD as compiled units use it: its entry points on a loaded circuit, the check
// of a model's equation count and the report of assertions.
#include <string>

#include "korva/circuit.h"
#include "korva/shell.h"
#include "korva/transient.h"
#include "korva/z3av.h"
#include "runtime_fixture.h"
#include "support/scratch.h"

namespace {

using namespace STD;

// Every elaboration needs a stamp of its own: the package remembers the last one for the
// process.
int32_t nextStamp() {
    // Static, so the count runs on across the tests of the process: the first call gives 101, the
    // next 102.
    static int32_t stamp = 100;
    return ++stamp;
}

// A loaded circuit, whose logic tables the package registers DOMAIN in.
class LoadedCircuit : public testing::Test {
protected:
    void SetUp() override {
        mContext = KORVA_InitPraxo(0);
        writeFile(mScratch / "rc.cir",
                  "* rc\nR1 A B 1K\nC1 B 0 1N\nV1 A 0 1\n.TRAN 1N 20N\n.END\n");
        // The result is kept outside the lambda because an ASSERT inside it would only leave the
        // lambda and let SetUp go on with no circuit.
        int16_t loaded = 0;
        messagesOf([&] { loaded = KORVA_LoadCircuit((mScratch / "rc.cir").c_str()); });
        ASSERT_EQ(loaded, 1);
    }
    void TearDown() override {
        // The package goes first, while the kernel that holds its signal and driver still exists.
        // This also runs after a test that has already finalised the package, which the package
        // accepts.
        STD_STANDARD_Finalize();
        KORVA_FinalizePraxo(mContext);
    }
    ScratchDir mScratch;
    void *mContext = nullptr;
};

TEST_F(LoadedCircuit, TheLibraryIsAUnitOfTheKernelsToolChain) {
    char release[1024] = "";
    // The call is given no size, so the buffer must have room for the whole string.
    GetReleaseString(release);
    EXPECT_STREQ(release, "gcc_5_5_0");
    std::string messages = messagesOf(
        [] { EXPECT_EQ(KORVA_FindAndCatalogModel(KORVA_STD_STANDARD_PATH, 8, 1, 0), 1); });
    EXPECT_EQ(messages, "") << "catalogued as a package unit";
}

TEST_F(LoadedCircuit, ElaborationRegistersDomainOncePerStamp) {
    // Counted before the first elaboration, so that the later comparison shows exactly one added
    // signal after two calls.
    const int32_t signals = KORVA_GetNumberOfLogicNodes();
    const int32_t stamp = nextStamp();
    ASSERT_EQ(STD_STANDARD_Elaborate(stamp), 1);
    // The image table and the driver are noted after the first call. The second call has the same
    // stamp and must leave both as they are rather than create them again.
    void *table = STD_ImageHashTable;
    T_Z3AVHandle driver = STANDARD_DOMAIN_driver;
    ASSERT_EQ(STD_STANDARD_Elaborate(stamp), 1);
    EXPECT_EQ(KORVA_GetNumberOfLogicNodes(), signals + 1) << "one signal";
    EXPECT_EQ(STD_ImageHashTable, table) << "one image table";
    const int32_t domain = KORVA_GetLogicSignalIndex("DOMAIN");
    ASSERT_GE(domain, 0);
    EXPECT_EQ(STANDARD_DOMAIN.mIndex, domain);
    EXPECT_EQ(KORVA_GetDriverOfLogicSignalIndex(domain), driver) << "one driver";
    EXPECT_EQ(KORVA_GetLogicSignalLanguage(domain), LANG_VHDL);
    EXPECT_EQ(KORVA_GetLogicSignalType(domain), Z3AV_ENUM);
    // No process waits on DOMAIN yet, so its list of dispatchers is empty.
    EXPECT_EQ(STANDARD_DOMAIN_dispatchers, nullptr);
    // ASSERT rather than EXPECT, because the next line reads through the pointer.
    ASSERT_NE(t_DEFAULT_VOLTAGE, nullptr);
    EXPECT_GT(*t_DEFAULT_VOLTAGE, 0.0);
    EXPECT_NE(t_DEFAULT_CURRENT, nullptr);
    EXPECT_NE(t_DEFAULT_TOLERANCE, nullptr);
}

TEST_F(LoadedCircuit, InitializationSchedulesTheQuiescentDomainAndCreatesThePools) {
    const int32_t stamp = nextStamp();
    // Elaboration must come before the transient start, since the kernel can only drive a DOMAIN
    // signal that is registered.
    ASSERT_EQ(STD_STANDARD_Elaborate(stamp), 1);
    // The kernel drives DOMAIN to TIME_DOMAIN when the transient analysis starts.
    messagesOf([&] {
        ASSERT_EQ(KORVA_SimulationTransientInit(), 1);
        ASSERT_EQ(KORVA_SimulationTransientRun(2e-9), 1);
        // The domain is given as a position number: 1 is TIME_DOMAIN and 0 is QUIESCENT_DOMAIN.
        EXPECT_EQ(STD_STANDARD_GetAmsDomain(), 1);
        STD_STANDARD_Initialize(stamp);
        EXPECT_EQ(STD_STANDARD_GetAmsDomain(), 1) << "scheduled, not yet there";
        // The change scheduled by Initialize takes effect only when the simulation runs on, here
        // from 2 ns to 4 ns.
        ASSERT_EQ(KORVA_SimulationTransientRun(4e-9), 1);
        EXPECT_EQ(STD_STANDARD_GetAmsDomain(), 0);
        EXPECT_EQ(KORVA_GetLogicSignalInteger(KORVA_GetLogicSignalIndex("DOMAIN")), 0);
        KORVA_SimulationTransientEnd();
    });

    VHDL_Dispatcher *record = VHDL_MallocDispatcher();
    VHDL_TimeQValue *sample = VHDL_MallocTimeQValue();
    EXPECT_TRUE(record != nullptr && sample != nullptr);
    // Both records go back before Finalize, because a pool with a record still out is not freed.
    VHDL_FreeDispatcher(record);
    VHDL_FreeTimeQValue(sample);
    STD_STANDARD_Finalize();
    EXPECT_EQ(STD_ImageHashTable, nullptr);
    STD_STANDARD_Finalize(); // a second finalisation is harmless
}

using Package = RuntimeTest;

TEST_F(Package, AModelWithAsManyEquationsAsUnknownsPassesSilently) {
    // The fields are the free, through and interface quantities, the associated ones that are
    // subtracted, and the number of statements. Here 3 + 1 + 0 - 0 = 4 matches the 4 statements.
    STD_STANDARD_CHARACTERISTIC counts = {3, 1, 0, 0, 4};
    EXPECT_EQ(messagesOf([&] {
                  EXPECT_EQ(STD_STANDARD_CharacteristicNumber("I", "E", "A", counts, 1), 1);
              }),
              "");
    // All terms take part: 2 + 1 + 1 - 1 = 3. Equal counts pass with the last argument 0 as well.
    counts = {2, 1, 1, 1, 3};
    EXPECT_EQ(STD_STANDARD_CharacteristicNumber("I", "E", "A", counts, 0), 1);
}

TEST_F(Package, ACountMismatchIsExplainedTermByTermOrCalledALinkFailure) {
    // The same sum of 4 now meets only 3 statements, so the check returns 0.
    STD_STANDARD_CHARACTERISTIC counts = {3, 1, 0, 0, 3};
    EXPECT_EQ(messagesOf([&] {
                  EXPECT_EQ(STD_STANDARD_CharacteristicNumber("I", "E", "A", counts, 1), 0);
              }),
              "ERROR: instance I of entity E architecture A\n"
              "Characteristic number (4) does not match simultaneous statements (3)\n"
              "Characteristic number = scalar free quantities (3)\n"
              "                      + scalar through quantities (1)\n"
              "                      + scalar interface quantities of mode out (0)\n"
              "                      - scalar quantities associated with formal quantities of "
              "mode out (0)\n");
    // The counts are unchanged; the last argument 0 replaces the breakdown by the message about
    // the sparse matrix.
    EXPECT_EQ(messagesOf([&] {
                  EXPECT_EQ(STD_STANDARD_CharacteristicNumber("I", "E", "A", counts, 0), 0);
              }),
              "ERROR: instance I of entity E architecture A unable to link elements into sparse "
              "matrix\n");
}

TEST_F(Package, AReportPrintsKindSeverityTimeUnitAndInstanceThenTheMessage) {
    // The time is in seconds and the report prints femtoseconds: 1e-9 s is 1000000 FS.
    solving(1e-9);
    EXPECT_EQ(messagesOf([] { STANDARD_REPORT("ASSERTION", "top", "WORK.T(A)", "too late", 2); }),
              "ASSERTION(ERROR) at time 1000000 FS in design unit WORK.T(A) top \ntoo late\n");
    at(3e-12, 1);
    // Position 7 is beyond FAILURE, the last severity at 3, so the brackets are left out
    // altogether. The empty instance name leaves two spaces before the line end.
    EXPECT_EQ(messagesOf([] { STANDARD_REPORT("REPORT", "", "WORK.T(A)", "hello", 7); }),
              "REPORT at time 3000 FS in design unit WORK.T(A)  \nhello\n")
        << "no text for an unknown severity";
    // Even FAILURE does not stop the run or raise the status; it is only printed.
    EXPECT_EQ(messagesOf([] { STANDARD_REPORT("ASSERTION", "", "", "stop", 3); }),
              "ASSERTION(FAILURE) at time 3000 FS in design unit   \nstop\n");
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 0) << "a report only prints";
    // With no message there is no report at all: an error is printed in its place, and this one
    // does set the status to 3.
    EXPECT_EQ(messagesOf([] { STANDARD_REPORT("REPORT", "", "", nullptr, 0); }),
              "ERROR: STANDARD_REPORT: unable to report NULL string\n");
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
}

} // namespace
