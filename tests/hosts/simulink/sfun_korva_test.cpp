// The block's parameters, ports, life cycle and time synchronisation, on the stand-in kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "block_host.h"

namespace {

using SfunBlock = BlockHost;

TEST_F(SfunBlock, SizesDeclareDynamicPortsTwoSampleTimesAndOneSlot) {
    // The fraction of a port count is dropped: 2.9 inputs make the two ports expected below.
    setParameters({text(mNetlist.c_str()), number(2.9), number(1), number(0)});
    ASSERT_EQ(call(mCallbacks->mInitializeSizes), "");
    EXPECT_EQ(mBlock.mExpectedParameterCount, 4);
    ASSERT_EQ(mBlock.mPortCount[SFUN_INPUT], 2);
    ASSERT_EQ(mBlock.mPortCount[SFUN_OUTPUT], 1);
    for (int16_t direction : {SFUN_INPUT, SFUN_OUTPUT})
        for (int32_t port = 0; port < mBlock.mPortCount[direction]; port++) {
            const T_SfunPort &entry = mBlock.mPorts[direction][port];
            // Width and data type are both left open at this stage, to be settled later from what
            // the ports are connected to.
            EXPECT_EQ(entry.mWidth, SFUN_DYNAMIC);
            EXPECT_EQ(entry.mDataType, SFUN_DYNAMIC);
            // The comparison gives 1 for inputs and 0 for outputs: the outputs depend on the
            // inputs of the same step.
            EXPECT_EQ(entry.mDirectFeedThrough, direction == SFUN_INPUT);
        }
    EXPECT_EQ(mBlock.mSampleTimeCount, 2);
    EXPECT_EQ(mBlock.mPointerSlotCount, 1);
    ASSERT_EQ(call(mCallbacks->mInitializeSampleTimes), "");
    // A variable sample time is what makes the simulator ask the block for its next hit; the
    // second entry adds the continuous rate, held fixed in minor steps.
    EXPECT_EQ(mBlock.mSampleTimes[0].mPeriod, SFUN_VARIABLE_SAMPLE_TIME);
    EXPECT_EQ(mBlock.mSampleTimes[0].mOffset, 0.0);
    EXPECT_EQ(mBlock.mSampleTimes[1].mPeriod, SFUN_CONTINUOUS_SAMPLE_TIME);
    EXPECT_EQ(mBlock.mSampleTimes[1].mOffset, SFUN_FIXED_IN_MINOR_STEP_OFFSET);
}

// Each parameter checked in order; the first that fails is the error.
TEST_F(SfunBlock, SizesCheckTheFirstThreeParameters) {
    const std::string missing = mScratch / "missing.cir";
    // Each row names the one error expected. In "negative inputs" the outputs are negative too, so
    // the message proves that the inputs are checked first. The value 1e12 does not fit a 32-bit
    // count and gets the same message as a negative one.
    const struct {
        const char *mWhat;
        std::vector<T_SfunParameter> mParameters;
        int32_t mPortLimit;
        std::string mError;
    } cases[] = {
        {"netlist as number",
         {number(1), number(1), number(1), number(0)},
         100,
         "Netlist file parameter does not match. It must be a file name"},
        {"missing netlist",
         {text(missing.c_str()), number(1), number(1), number(0)},
         100,
         "The netlist file (" + missing + ") not found"},
        {"netlist is a folder",
         {text(mScratch.path().c_str()), number(1), number(1), number(0)},
         100,
         "The netlist file (" + mScratch.path() + ") not found"},
        {"negative inputs",
         {text(mNetlist.c_str()), number(-1), number(-5), number(0)},
         100,
         "Number of inputs value must be positive"},
        {"inputs as text",
         {text(mNetlist.c_str()), text("1"), number(1), number(0)},
         100,
         "Number of inputs value must be positive"},
        {"negative outputs",
         {text(mNetlist.c_str()), number(0), number(-0.5 - 1), number(0)},
         100,
         "Number of outputs must be positive"},
        {"inputs refused",
         {text(mNetlist.c_str()), number(3), number(1), number(0)},
         2,
         "Number of inputs failed"},
        {"outputs refused",
         {text(mNetlist.c_str()), number(1), number(3), number(0)},
         2,
         "Number of outputs failed"},
        {"too many inputs",
         {text(mNetlist.c_str()), number(1e12), number(1), number(0)},
         100,
         "Number of inputs value must be positive"},
        // The graphic flag waits for the start.
        {"graphic 2", {text(mNetlist.c_str()), number(0), number(0), number(2)}, 100, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The two "refused" rows ask for 3 ports with a limit of 2, so the count itself is valid
        // and the failure comes from the host. The other rows stay below the limit of 100 or fail
        // earlier.
        mPortLimit = c.mPortLimit;
        setParameters(c.mParameters);
        EXPECT_EQ(call(mCallbacks->mInitializeSizes), c.mError);
    }
}

// The simulator itself reports a count that differs.
TEST_F(SfunBlock, ThreeParametersLeaveTheCountToTheHost) {
    // The expected count is declared even so, but the callback then returns early without an
    // error: no ports and no sample times are set up.
    setParameters({text(mNetlist.c_str()), number(1), number(1)});
    EXPECT_EQ(call(mCallbacks->mInitializeSizes), "");
    EXPECT_EQ(mBlock.mExpectedParameterCount, 4);
    EXPECT_EQ(mBlock.mPortCount[SFUN_INPUT], 0);
    EXPECT_EQ(mBlock.mSampleTimeCount, 0);
}

TEST_F(SfunBlock, EveryBuiltInTypeButUint32IsTaken) {
    ASSERT_EQ(initializeSizes(1, 1), "");
    for (int16_t direction : {SFUN_INPUT, SFUN_OUTPUT})
        for (int32_t type = SFUN_DOUBLE; type <= SFUN_BOOLEAN + 3; type++) {
            SCOPED_TRACE(type);
            // The callback is called directly here, so the error is cleared by hand; otherwise the
            // one from uint32 would still be there for the types after it.
            mBlock.mErrorStatus = nullptr;
            mCallbacks->mSetPortDataType(&mBlock, direction, 0, type);
            if (type == SFUN_UINT32) {
                ASSERT_NE(mBlock.mErrorStatus, nullptr);
                EXPECT_STREQ(mBlock.mErrorStatus, "unit32 port type not supported");
            } else {
                EXPECT_EQ(mBlock.mErrorStatus, nullptr);
                EXPECT_EQ(mPorts[direction][0].mDataType, type);
            }
        }
}

TEST_F(SfunBlock, TheStartLoadsTheNetlistAndRunsToTheStopTime) {
    // Must be set before the start, which hands the final time to the kernel as the transient's
    // duration.
    mBlock.mFinalTime = 5e-6;
    ASSERT_EQ(start({}, {}), "");
    // The banner is compared line by line: two rules of 65 dashes around two lines of text.
    EXPECT_EQ(mPrinted, (std::vector<std::string>{
                            std::string(65, '-'), "- KORVA mixed-signal simulation kernel",
                            "- Simulink interface 1.0.1 ", std::string(65, '-')}));
    EXPECT_NE(mBlock.mPointerSlot, nullptr);
    EXPECT_EQ(mKernel->mContexts, 1);
    EXPECT_EQ(std::string(mKernel->mNetlist), mNetlist);
    EXPECT_EQ(mKernel->mExclusiveFlag, 1);
    EXPECT_EQ(mKernel->mExclusiveRate, 0);
    EXPECT_EQ(mKernel->mDuration, 5e-6);
    EXPECT_EQ(mKernel->mTransientInits, 1);
    // One start must be matched by exactly one end of the transient and one finalised context, and
    // the slot must be empty afterwards.
    terminate();
    EXPECT_EQ(mBlock.mPointerSlot, nullptr);
    EXPECT_EQ(mKernel->mTransientEnds, 1);
    EXPECT_EQ(mKernel->mFinalized, 1);
    EXPECT_EQ(mBoxes, std::vector<std::string>{
                          "KORVA S-Function: Transient simulation is finished correctly\n"});
}

// A failed start shows its warnings, ends what it made and leaves no record; the message box
// appears once a context was made.
TEST_F(SfunBlock, AFailedStartEndsWhatItMade) {
    // The rows follow the order of the start: graphic flag, release, context, circuit, transient.
    // Each breaks one stage, and mContexts tells whether a context existed by then, which decides
    // about clean-up and message box.
    const struct {
        const char *mWhat;
        double mGraphic;
        double mVersion;
        int16_t mRefuseContext;
        int16_t mLoadResult;
        int16_t mTransientInitResult;
        std::string mError;
        int32_t mContexts;
    } cases[] = {
        {"graphic 2", 2, 5.5, 0, 1, 1, "Enable graphic parameter mismatch. Boolean value expected",
         0},
        {"graphic -1", -1, 5.5, 0, 1, 1,
         "Enable graphic parameter mismatch. Boolean value expected", 0},
        {"release 5.4", 0, 5.4, 0, 1, 1,
         "KORVA release does not match (KORVA: used 5.400000.7 / required 5.5).", 0},
        {"release 6.5", 0, 6.5, 0, 1, 1,
         "KORVA release does not match (KORVA: used 6.500000.7 / required 5.5).", 0},
        {"no context", 0, 5.5, 1, 1, 1, "Unable to create KORVA context. Check KORVA report file",
         0},
        {"no circuit", 0, 5.5, 0, 0, 1, "Load circuit failed. Check KORVA report file.", 1},
        {"no transient", 0, 5.5, 0, 1, 0,
         "Transient initialization failed. Check KORVA report file.", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mWhat);
        mKernel->mVersion = c.mVersion;
        // The revision is seen only in the release message: version 5.4 is printed with six
        // decimals and followed by the revision, giving "5.400000.7".
        mKernel->mRevision = 7;
        mKernel->mRefuseContext = c.mRefuseContext;
        mKernel->mLoadResult = c.mLoadResult;
        mKernel->mTransientInitResult = c.mTransientInitResult;
        // The kernel's table outlives a row, so the counters are cleared to count this start
        // alone. mTransientEnds needs no reset because it has to stay 0 in every row.
        mKernel->mContexts = mKernel->mFinalized = 0;
        mBoxes.clear();
        mStarted = false;
        EXPECT_EQ(start({}, {}, c.mGraphic), c.mError);
        EXPECT_EQ(mBlock.mPointerSlot, nullptr);
        EXPECT_EQ(mKernel->mContexts, c.mContexts);
        // Each context made is finalised by the failed start itself, before terminate is called.
        EXPECT_EQ(mKernel->mFinalized, c.mContexts);
        // A transient that never began is not ended, not even when its initialisation was tried
        // and failed.
        EXPECT_EQ(mKernel->mTransientEnds, 0);
        EXPECT_EQ(mBoxes.size(), static_cast<size_t>(c.mContexts));
        if (!mBoxes.empty()) {
            EXPECT_EQ(mBoxes[0], "KORVA S-Function: Error, transient simulation was aborted\n");
        }
        // The simulator ends every block it started; nothing is left to end.
        terminate();
        // Checked again after terminate: the context must not be finalised a second time.
        EXPECT_EQ(mKernel->mFinalized, c.mContexts);
    }
}

TEST_F(SfunBlock, AKernelWithoutARequiredEntryIsRefused) {
    // The fixture was already set up with the ordinary kernel, so that is taken down first.
    // GoogleTest runs TearDown once more after the body, which is why the old handles are cleared
    // before install brings in the other build.
    TearDown();
    mBlockLibrary = mKernelLibrary = nullptr;
    install(SFUN_KERNEL_FIXTURE_WITHOUT_DRIVERS, "interfaces/simulink");
    EXPECT_EQ(start({}, {}), "KORVA intialization failed.");
    // The error status stays general; the cause, with the path of the library, goes into a single
    // warning.
    ASSERT_EQ(mWarnings.size(), 1u);
    EXPECT_EQ(mWarnings[0], "block 'model/dut': " + (mRoot / "lib/libkorva.so").string() +
                                " lacks entries the block needs");
    // The missing entry is noticed before any context is made, so there is nothing to finalise and
    // no message box.
    EXPECT_EQ(mKernel->mContexts, 0);
    EXPECT_TRUE(mBoxes.empty());
}

TEST_F(SfunBlock, TheOptionalEntriesMayBeMissing) {
    TearDown();
    mBlockLibrary = mKernelLibrary = nullptr;
    // This build lacks the version string, the second revision entry, both time step setters and
    // the VHDL driver entry, and the start must still succeed.
    install(SFUN_KERNEL_FIXTURE_WITHOUT_OPTIONAL, "interfaces/simulink");
    EXPECT_EQ(start({}, {}), "");
}

TEST_F(SfunBlock, ABlockOutsideAnInterfacesFolderFindsNoKernel) {
    TearDown();
    mBlockLibrary = mKernelLibrary = nullptr;
    // Only the folder name differs from the usual layout: without a parent called "interfaces" the
    // block cannot work out where the kernel lies.
    install(SFUN_KERNEL_FIXTURE, "blocks/simulink");
    EXPECT_EQ(start({}, {}), "Enable to find sfun_korva.so");
    EXPECT_EQ(mKernel->mContexts, 0);
}

// An installation that lies below a folder of that name still finds its own kernel.
TEST_F(SfunBlock, TheKernelIsTheOneOfTheBlocksOwnInstallation) {
    TearDown();
    mBlockLibrary = mKernelLibrary = nullptr;
    // The path now holds "interfaces" twice. Cutting it at the first one would lead to the scratch
    // folder, while the kernel lies below mRoot, so the last one must count. mRoot has to be
    // changed before install uses it.
    mRoot = mScratch / "interfaces/korva";
    install(SFUN_KERNEL_FIXTURE, "interfaces/simulink");
    EXPECT_EQ(start({}, {}), "");
    EXPECT_EQ(mKernel->mContexts, 1);
}

TEST_F(SfunBlock, AMissingKernelLibraryFailsTheStart) {
    // The test's own handle is closed before the file is removed, since a library that is still
    // loaded could be found by its path without the file. mKernel points into that library, so the
    // checks below do not read it.
    dlclose(mKernelLibrary);
    mKernelLibrary = nullptr;
    std::filesystem::remove(mRoot / "lib/libkorva.so");
    EXPECT_EQ(start({}, {}), "KORVA intialization failed.");
    ASSERT_EQ(mWarnings.size(), 1u);
    // Only the file name is looked for, because the rest of the loader's text depends on the
    // system.
    EXPECT_NE(mWarnings[0].find("libkorva.so"), std::string::npos) << mWarnings[0];
}

// The next hit is the kernel's next time point, the minimum step when that is 0; a point not
// after the present time stops the run.
TEST_F(SfunBlock, TheNextHitIsTheKernelsNextTimePoint) {
    // In the first row -1.0 makes the kernel add its step to the time, 0.0 + 1e-3. In the second
    // the point 0.0 is replaced by the minimum step, 1e-12. The last two give a point equal to and
    // before 0.25, and both are refused.
    const struct {
        double mTime;
        double mNextTimePoint;
        double mNextHit;
        std::string mError;
    } cases[] = {
        {0.0, -1.0, 1e-3, ""},
        {0.0, 0.0, 1e-12, ""},
        {0.25, 0.5, 0.5, ""},
        {0.25, 0.25, 0.0, "Kernel synchronisation failed during the computation of the next hit"},
        {0.25, 0.125, 0.0, "Kernel synchronisation failed during the computation of the next hit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mNextTimePoint);
        ASSERT_EQ(start({}, {}), "");
        mKernel->mNextTimePoint = c.mNextTimePoint;
        // Both fields are preset so that a failing row shows the hit left at 0.0 and the stop
        // request comes from this call, not from the row before.
        mBlock.mNextHit = 0.0;
        mBlock.mStopRequested = 0;
        mBlock.mTime = c.mTime;
        EXPECT_EQ(call(mCallbacks->mGetTimeOfNextVarHit), c.mError);
        EXPECT_EQ(mBlock.mNextHit, c.mNextHit);
        EXPECT_EQ(mBlock.mStopRequested, !c.mError.empty());
        // The kernel has been run to the present time first, also in the rows that then fail.
        EXPECT_EQ(mKernel->mTime, c.mTime);
        terminate();
        // Boxes pile up over the rows, so only the last belongs to this run. A failed
        // synchronisation turns the closing text into the aborted one.
        EXPECT_EQ(mBoxes.back(),
                  c.mError.empty() ? "KORVA S-Function: Transient simulation is finished "
                                     "correctly\n"
                                   : "KORVA S-Function: Error, transient simulation was aborted\n");
    }
}

// Outputs after the next hit at the same time do not run the kernel again; outputs alone do.
TEST_F(SfunBlock, OutputsRunTheKernelOnlyWithoutANextHitBefore) {
    ASSERT_EQ(start({}, {}), "");
    ASSERT_EQ(step(0.0), "");
    // The step makes one run although it covers both the next hit and the outputs.
    EXPECT_EQ(mKernel->mRuns, 1);
    // The time is moved by hand and no next hit is asked for, so the outputs have to bring the
    // kernel to 0.5 themselves.
    mBlock.mTime = 0.5;
    ASSERT_EQ(call(mCallbacks->mOutputs), "");
    EXPECT_EQ(mKernel->mRuns, 2);
    EXPECT_EQ(mKernel->mTime, 0.5);
}

// A run that reaches its end inside the kernel stops the model at that hit and reports a run
// that finished; a stop asked for before skips the kernel.
TEST_F(SfunBlock, TheEndOfTheKernelsRunStopsTheModel) {
    mKernel->mEndTime = 0.5;
    ASSERT_EQ(start({}, {}), "");
    // 0.25 lies before the kernel's end of 0.5, so the run goes on and no stop is requested.
    ASSERT_EQ(step(0.25), "");
    EXPECT_EQ(mBlock.mStopRequested, 0);
    // Reaching 0.5 makes the kernel's run return 0, which counts as a normal end: a stop is
    // requested but no error is set.
    EXPECT_EQ(step(0.5), "");
    EXPECT_EQ(mBlock.mStopRequested, 1);
    // A hit is still owed to the simulator, so it is placed at twice the final time, beyond the
    // end of the model.
    EXPECT_EQ(mBlock.mNextHit, 2.0 * mBlock.mFinalTime);
    // The transient is ended at once, not left for terminate.
    EXPECT_EQ(mKernel->mTransientEnds, 1);
    EXPECT_EQ(step(0.75), "");
    // Still the two runs at 0.25 and 0.5: the step at 0.75 never reached the kernel.
    EXPECT_EQ(mKernel->mRuns, 2);
    terminate();
    // Terminate must see that the transient is over and only finalise the context; a second end
    // would make this 2.
    EXPECT_EQ(mKernel->mTransientEnds, 1);
    EXPECT_EQ(mKernel->mFinalized, 1);
    EXPECT_EQ(mBoxes, std::vector<std::string>{
                          "KORVA S-Function: Transient simulation is finished correctly\n"});
}

TEST_F(SfunBlock, ZeroCrossingsAreNotOffered) {
    // The callback is present but only reports an error, and it does so on a block that was never
    // started.
    EXPECT_EQ(call(mCallbacks->mZeroCrossings),
              "To have nonsampled zero crossings, you must define MDL_ZERO_CROSSINGS and have a "
              "mdlZeroCrossings routine");
}

} // namespace
