// Pattern-file lines read into the analysis settings of the circuit record: what each directive
// sets, refuses and warns, and what the settings reset gives back between the passes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/elaboration/interpret.h"
#include "kernel/netlist/directives.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/setvalue.h"
#include "kernel/netlist/subckt.h"
#include "kernel/results/export.h"
#include "kernel/results/traces.h"
#include "kernel/solver/settings.h"
#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/tolerances.h"

namespace {

class Directives : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(circuit_CreateTables(), 1);
        // The reset derives the maximum step (10n) from the start step in force before it.
        gCircuit.mTransient.mHstart = 1e-9;
        settings_Reset(1);
        ASSERT_NE(subckt_CreateTopLevel(), nullptr);
        // The lines here come from no file, whatever an earlier reader read.
        netlist_SetLastStatement("", 0);
    }

    void TearDown() override {
        subckt_FreeAll();
        circuit_FreeTables();
        free(mWords);
    }

    // Reads a pattern-file line as the second directive pass does: the grammar takes the
    // directives it knows, the word-level interpreter the others. The output of both channels.
    std::string read(const char *inLine, int16_t inAccepted = 1) {
        std::string word(inLine, strcspn(inLine, " "));
        bool grammar =
            directive_FindKeyword(word.c_str()) != nullptr && word != ".TRACE" && word != ".PLOT";
        int16_t accepted = -1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        if (grammar)
            accepted = netlist_ParseEntry(nullptr, nullptr, nullptr, inLine);
        else
            accepted = netlist_InterpretDirective(inLine, &mWords, &mCapacity, &mCount);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(accepted, inAccepted) << inLine << "\n" << err << out;
        return err + out;
    }

    static bool has(const std::string &inText, const std::string &inPart) {
        return inText.find(inPart) != std::string::npos;
    }

private:
    T_NetlistWord *mWords = nullptr;
    int32_t mCapacity = 0;
    int32_t mCount = 0;
};

TEST_F(Directives, TranChecksItsTimesBeforeStoringThem) {
    const T_TransientSettings &t = gCircuit.mTransient;
    struct Case {
        const char *mLine;
        const char *mWarning;
    };
    const Case refused[] = {
        {".TRAN 100n 100n", "invalid .TRAN directive ignored (duration is less than print step)"},
        {".TRAN 1n 100n 100n", "invalid .TRAN directive ignored (duration is less than start "
                               "time)"},
        {".TRAN 0 1u", "invalid .TRAN directive ignored (negative or zero print step value)"},
        {".TRAN 1n 1u -1n", "invalid .TRAN directive ignored (negative start time value)"},
    };
    for (const Case &c : refused) {
        EXPECT_TRUE(has(read(c.mLine, 0), std::string("WARNING: ") + c.mWarning)) << c.mLine;
        EXPECT_EQ(t.mDefined, 0) << c.mLine;
        EXPECT_DOUBLE_EQ(t.mDuration, 1e-7) << c.mLine;
    }

    EXPECT_EQ(read(".TRAN 2n 1u 0.1u op=no traceBreak=0"), "");
    EXPECT_EQ(t.mDefined, 1);
    EXPECT_DOUBLE_EQ(t.mDisplayStep, 2e-9);
    EXPECT_DOUBLE_EQ(t.mDuration, 1e-6);
    EXPECT_DOUBLE_EQ(t.mDisplayStart, 1e-7);
    EXPECT_EQ(t.mOpFirst, 0);
    EXPECT_EQ(t.mTraceBreak, 0);

    // Evaluated first, a formula of constants is a number; .AC looks at kinds before.
    EXPECT_EQ(read(".TRAN 1n 1u noisestep='3*10n'"), "");
    EXPECT_DOUBLE_EQ(t.mNoiseStep, 3e-8);
    EXPECT_TRUE(has(read(".AC DEC 10 1 1G op='1'"),
                    "unexpected .AC directive parameter 'OP=\"1\"' ignored (unexpected dynamic "
                    "formula value)"));
    EXPECT_TRUE(has(read(".TRAN 1n 1u op=maybe"),
                    "unexpected .TRAN directive parameter 'OP=MAYBE' ignored (bad value)"));
    EXPECT_TRUE(has(read(".TRAN 1n 1u 0 5n"), "unexpected .TRAN directive syntax\n"
                                              "Valid syntaxes are:\n"
                                              "    .TRAN <print step> <duration> [<start "
                                              "time>] [op=yes|no]\n"));
}

// The noise step is at least the print step and then the maximum step (10n after the reset);
// the adjustments are reported only with noise=yes.
TEST_F(Directives, TranNoiseStepAdjustments) {
    std::string text = read(".TRAN 1n 1u noisestep=0.1n noise=yes");
    EXPECT_TRUE(has(text, ".TRAN noise step must be greater than print step (value adjusted to "))
        << text;
    EXPECT_TRUE(has(text, ".TRAN noise step must be greater than maximum time step"));
    EXPECT_DOUBLE_EQ(gCircuit.mTransient.mNoiseStep, 1e-8);
    EXPECT_EQ(gCircuit.mTransient.mNoiseSpecified, 1);
    EXPECT_EQ(read(".TRAN 1n 1u noisestep=0.1n noise=no"), "");
    EXPECT_DOUBLE_EQ(gCircuit.mTransient.mNoiseStep, 1e-8);
}

TEST_F(Directives, EpsSetsTheTolerancesTogether) {
    EXPECT_EQ(read(".EPS 2u 0.1 3p"), "");
    EXPECT_DOUBLE_EQ(gCircuit.mTransient.mRelativeAccuracy, 0.001);
    EXPECT_DOUBLE_EQ(*gCircuit.mTransient.mVoltageAccuracy, 2e-6);
    EXPECT_DOUBLE_EQ(*gCircuit.mTransient.mCurrentAccuracy, 3e-12);
    EXPECT_EQ(gCircuit.mTransient.mVoltageAccuracy, KORVA_InstantiateTolerance("DEFAULT_VOLTAGE"));

    EXPECT_TRUE(has(read(".EPS 1u 0 1p"), "WARNING: .EPS relative tolerance value 0.000000e+00 "
                                          "negative or zero ignored (using default values)"));
    EXPECT_DOUBLE_EQ(*gCircuit.mTransient.mVoltageAccuracy, 2e-6);
    EXPECT_TRUE(has(read(".EPS 1u 0.1"), "unexpected .EPS directive syntax"));
    read(".TOLERANCE DEFAULT_VOLTAGE 5u");
    EXPECT_DOUBLE_EQ(*gCircuit.mTransient.mVoltageAccuracy, 5e-6);
    EXPECT_TRUE(has(read(".TOLERANCE DEFAULT_CURRENT \"x\""),
                    "unexpected .TOLERANCE directive value 'x' ignored (unexpected value)"));
}

TEST_F(Directives, TimeStepsAndTheirChecks) {
    const T_TransientSettings &t = gCircuit.mTransient;
    EXPECT_EQ(read(".H 1p"), "");
    EXPECT_DOUBLE_EQ(t.mHstart, 1e-12);
    EXPECT_DOUBLE_EQ(t.mHmin, 1e-15);
    EXPECT_DOUBLE_EQ(t.mHmax, 1e-8);
    EXPECT_EQ(t.mHGiven, 1);
    EXPECT_TRUE(has(read(".H 1e-16"), ".H start value 1.000000e-16 less than minimum "
                                      "1.000000e-15 ignored (using default values)"));
    EXPECT_EQ(t.mHGiven, 0);
    EXPECT_DOUBLE_EQ(t.mHstart, 1e-12);
    EXPECT_TRUE(has(read(".H 1n 1p 1u 2"), ".H divider value 2.000000e+00 greater than 1.0"));
    EXPECT_TRUE(has(read(".H"), "Valid syntaxe is:\n    .H <start> [<min> [<max> [<div> "
                                "[<mul>]]]]\n"));
}

TEST_F(Directives, MethodChangesAllOrNothing) {
    const T_TransientSettings &t = gCircuit.mTransient;
    EXPECT_TRUE(has(read(".METHOD GEAR FACTOR=200"), ".METHOD factor 2.000000e+02 greater than "
                                                     "100 (using default values)"));
    EXPECT_EQ(t.mMethod, METHOD_TRAP);
    EXPECT_TRUE(has(read(".METHOD FOO CURRENT=yes"), "unexpected .METHOD directive parameter "
                                                     "'FOO' ignored"));
    EXPECT_EQ(t.mMethodCurrents, 0);
    EXPECT_EQ(read(".METHOD BDF CURRENT=yes SYNC=lockstep VOLTAGE_SCALE=2"), "");
    EXPECT_EQ(t.mMethod, METHOD_BDF);
    EXPECT_EQ(t.mLteControl, 1);
    EXPECT_EQ(t.mMethodVoltages, 1);
    EXPECT_EQ(t.mMethodCurrents, 1);
    EXPECT_EQ(t.mSync, 1);
    EXPECT_DOUBLE_EQ(t.mVoltageScale, 2.0);
    // The line the transient dialog writes for the trapezoidal rule under truncation-error
    // control reads back as that control, with its scaling.
    gCircuit.mTransient.mLteControl = 0;
    EXPECT_EQ(read(".METHOD TRAP current=yes factor=5 scale=yes voltage_scale=3"), "");
    EXPECT_EQ(t.mMethod, METHOD_TRAP);
    EXPECT_EQ(t.mLteControl, 1);
    EXPECT_EQ(t.mMethodScale, 1);
    EXPECT_DOUBLE_EQ(t.mMethodFactor, 5.0);
    EXPECT_EQ(read(".METHOD SCALE=no"), "");
    EXPECT_EQ(t.mMethodScale, 0);
}

TEST_F(Directives, RelaxLatencyTurnsOffWithNo) {
    read(".RELAX LAT=2u");
    EXPECT_DOUBLE_EQ(gCircuit.mRelax.mLatency, 2e-6);
    EXPECT_EQ(read(".RELAX LAT=no UND=yes"), "");
    EXPECT_EQ(gCircuit.mRelax.mLatency, 0.0);
    EXPECT_EQ(gCircuit.mRelax.mUnd, 1);
}

TEST_F(Directives, SingleValuesAndFlags) {
    const T_Options &o = gCircuit.mOptions;
    struct Case {
        const char *mLine;
        int16_t mDigits;
    };
    for (const Case &c : {Case{".DIGITS 0", 1}, Case{".DIGITS 40", 12}, Case{".DIGITS 12", 12},
                          Case{".DIGITS 11.5", 11}}) {
        read(c.mLine);
        EXPECT_EQ(o.mDigits, c.mDigits) << c.mLine;
    }
    read(".IMAXJUNC 1m");
    EXPECT_EQ(o.mGdsmosGiven, 1);
    EXPECT_DOUBLE_EQ(o.mImaxjunc.mValue, 1e-3);
    read(".LUFREQ 2.5");
    EXPECT_EQ(o.mLufreq, 3);
    read(".TEMP 50");
    EXPECT_DOUBLE_EQ(o.mTemperature.mValue, 50.0);
    EXPECT_DOUBLE_EQ(o.mNominalTemperature.mValue, 50.0);
    EXPECT_DOUBLE_EQ(KORVA_GetFTemperature(), 323.15); // what the device models read
    read(".RELAX ICW=2");
    EXPECT_DOUBLE_EQ(gCircuit.mRelax.mIcw, 1.0);
    EXPECT_EQ(gCircuit.mRelax.mEnabled, 1);
    read(".EXCLUSIVE");
    EXPECT_EQ(o.mExclusive, 1);
    EXPECT_TRUE(has(read(".GMIN 1n 2n"), "Valid syntaxes are:\n"
                                         "    .GMIN <value>|<param>|'<formula>'\n"));
    EXPECT_TRUE(has(read(".HIERCHAR AB"), "unexpected .HIERCHAR directive syntax"));
    EXPECT_EQ(o.mHierChar, '.');
    read(".HIERCHAR X");
    EXPECT_EQ(o.mHierChar, 'X');
    read(".FLAVOR hspice");
    EXPECT_EQ(o.mFlavor, FLAVOR_HSPICE);
}

TEST_F(Directives, SelectDelayComparesWithCase) {
    std::string text = read(".SELECTDELAY FAST");
    EXPECT_TRUE(has(text, ".SELECTDELAY unknown delay selection type 'FAST' ignored"));
    EXPECT_TRUE(has(text, "unexpected .SELECTDELAY directive syntax"));
    EXPECT_EQ(gCircuit.mOptions.mDelaySelect, 1);
    read(".SELECTDELAY MAX");
    EXPECT_EQ(gCircuit.mOptions.mDelaySelect, 2);
}

// .OPTIONS is read in the first pass; the partial reset before the second pass gives its solver
// settings back, while seed, exports, tuning and warning limits stay. Each item the reset undoes
// is said to reach nothing, naming the directive that does.
TEST_F(Directives, OptionsAroundThePartialReset) {
    const T_Options &o = gCircuit.mOptions;
    EXPECT_EQ(read(".OPTIONS GMIN=1n SEED=6 METHOD=GEAR SPI3ASC RAWBIN DAT=1n TUNING=SLOW"),
              "WARNING: .OPTIONS directive parameter 'GMIN=1N' has no effect on the analyses "
              "(use .GMIN)\n"
              "WARNING: .OPTIONS directive parameter 'METHOD=GEAR' has no effect on the analyses "
              "(use .METHOD)\n");
    EXPECT_DOUBLE_EQ(o.mGmin.mValue, 1e-9);
    EXPECT_EQ(gCircuit.mTransient.mMethod, METHOD_GEAR);
    settings_Reset(0);
    EXPECT_DOUBLE_EQ(o.mGmin.mValue, 1e-12);
    EXPECT_EQ(gCircuit.mTransient.mMethod, METHOD_TRAP);
    EXPECT_EQ(o.mSeed, 6);
    EXPECT_EQ(o.mExportFormats, kExportSpi3 | kExportRaw | kExportRawBinary | kExportDat);
    EXPECT_EQ(o.mDatMode, kResampleOwnStep);
    EXPECT_DOUBLE_EQ(o.mDatStep, 1e-9);
    read(".GMIN 1n");
    EXPECT_DOUBLE_EQ(o.mGmin.mValue, 1e-9);
    read(".OPTIONS DAT");
    EXPECT_EQ(o.mDatMode, kResampleOwnStep);
    struct Case {
        const char *mItem;
        const char *mWhatWorks;
    };
    const Case cases[] = {{"GMINDC=1P", ".GMINDC"},
                          {"HMIN=1P", ".H"},
                          {"HMAX=1N", ".H"},
                          {"BDF=1", ".METHOD"},
                          {"PARHIER=LOCAL", ".METHOD"},
                          {"GMINUSEM=NO", "the preference GminUseMultiplicity"},
                          {"GMININCURRENT=YES", "the preference GminInDeviceCurrent"}};
    for (const Case &c : cases)
        EXPECT_EQ(read((std::string(".OPTIONS ") + c.mItem).c_str()),
                  std::string("WARNING: .OPTIONS directive parameter '") + c.mItem +
                      "' has no effect on the analyses (use " + c.mWhatWorks + ")\n");
}

TEST_F(Directives, OptionItemsAreRefusedOneByOne) {
    struct Case {
        const char *mLine;
        const char *mWarning;
    };
    const Case cases[] = {
        {".OPTIONS METHOD=FOO",
         "unexpected .OPTIONS directive parameter 'METHOD=FOO' ignored (bad value)"},
        {".OPTIONS SEED='2*3'",
         "unexpected .OPTIONS directive parameter 'SEED=\"2*3\"' ignored (unexpected dynamic "
         "formula value)"},
        {".OPTION FOO=1", "unexpected .OPTION directive parameter 'FOO=1' ignored"},
        {".OPTIONS 5", "unexpected .OPTIONS directive parameter 5 ignored (unexpected real value)"},
        {".OPTIONS FROB", "unexpected .OPTIONS directive parameter 'FROB' ignored (unexpected "
                          "identifier value)"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(has(read(c.mLine), std::string("WARNING: ") + c.mWarning)) << c.mLine;
    EXPECT_EQ(gCircuit.mOptions.mSeed, 0);
    EXPECT_TRUE(has(read(".OPTIONS PARHIER=GLOBAL"),
                    "ERROR: unexpected .OPTIONS directive parameter value 'PARHIER=GLOBAL'"));
}

// A limit only goes down, never below the warnings already counted.
TEST_F(Directives, WarningLimits) {
    for (int i = 0; i < 7; i++)
        KORVA_TypedWarning(WARNING_MISC, "warning %d\n", i);
    KORVA_TypedWarning(WARNING_HZ, "earlier\n");
    read(".OPTIONS WARNLIMIT=5 NOWARN=HZ");
    EXPECT_EQ(gCircuit.mWarnings[WARNING_MISC].mLimit, 7);
    EXPECT_EQ(gCircuit.mWarnings[WARNING_DEVGEO].mLimit, 5);
    EXPECT_EQ(gCircuit.mWarnings[WARNING_HZ].mLimit, 1);
    EXPECT_EQ(gCircuit.mWarnings[WARNING_HZ].mCount, 1);
}

TEST_F(Directives, SetValueAndParam) {
    EXPECT_TRUE(has(read(".SETVALUE k='2*3'"), ".SETVALUE definition 'K=2*3' ignored (bad "
                                               "value)"));
    read(".SETVALUE a=1 A=2");
    int32_t index = KORVA_GetDotSetValueIndex("a");
    ASSERT_EQ(index, 0);
    EXPECT_DOUBLE_EQ(KORVA_GetDotSetValue(index), 2.0);
    EXPECT_EQ(KORVA_GetDotSetValueIndex("k"), -1);
    EXPECT_DOUBLE_EQ(KORVA_GetDotSetValue(-1), 0.0);
    EXPECT_DOUBLE_EQ(KORVA_GetDotSetValue(1), 0.0);

    read(".PARAM x");
    EXPECT_EQ(param_GetIndex(&gCircuit.mParams, nullptr, "X", 0), 0);
    EXPECT_TRUE(has(read(".PARAM 5"), ".PARAM definition '5' ignored (expected parameter "
                                      "name)"));
    read(".PARAM w=2 y='w*3'");
    double value = 0.0;
    param_GetValue(&gCircuit.mParams, param_GetIndex(&gCircuit.mParams, nullptr, "Y", 0), &value);
    EXPECT_DOUBLE_EQ(value, 6.0);
}

TEST_F(Directives, AnalysisSettings) {
    read(".AC DEC 10 1 1G op=no sens=yes");
    EXPECT_EQ(gCircuit.mAc.mOpFirst, 0);
    EXPECT_EQ(gCircuit.mAc.mSensitivities, 1);
    EXPECT_DOUBLE_EQ(gCircuit.mAc.mFstop, 1e9);
    EXPECT_TRUE(has(read(".AC LIN 0 1 10", 0), ".AC point count 0 must be greater or equal to "
                                               "1 (set to default values)"));
    EXPECT_DOUBLE_EQ(gCircuit.mAc.mPoints, 10.0);
    EXPECT_EQ(gCircuit.mLogAxis[ANALYSIS_AC], 1);

    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    read(".OP HEURISTICS=1 MAXITER=20.5 CLAMPHI=5 BIASINFO=LONG");
    EXPECT_EQ(op.mHeuristics, HEURISTICS_DELTA_V);
    EXPECT_EQ(op.mMaxIter, 21);
    EXPECT_DOUBLE_EQ(op.mVmax, 5.0);
    EXPECT_EQ(op.mBiasInfo, BIASINFO_LONG);
    EXPECT_TRUE(has(read(".OP HEURISTICS=-3 MAXITER=0"), ".OP HEURISTICS=-3 is not a valid "
                                                         "heuristics (using default instead)"));
    EXPECT_EQ(op.mHeuristics, HEURISTICS_DELTA_V);
    EXPECT_EQ(op.mMaxIter, 21);
    settings_Reset(0);
    EXPECT_EQ(op.mHeuristics, HEURISTICS_LOG);

    EXPECT_TRUE(has(read(".POWERUP 1u 0.5u"), ".POWERUP rise time value 1.000000e-06 incorrect "
                                              "(ignored)"));
    read(".POWERUP 0 1u");
    EXPECT_DOUBLE_EQ(gCircuit.mPowerup.mDuration, 1e-6);
    EXPECT_DOUBLE_EQ(gCircuit.mPowerup.mRiseTime, 0.0);

    std::string useop = read(".USEOP /no/such/file.op");
    EXPECT_TRUE(
        has(useop, "bias file \"/no/such/file.op\" specified in .USEOP directive not found"))
        << useop;
    EXPECT_EQ(op.mUseLastOp, 0);
    EXPECT_EQ(op.mUseBiasFile, 0);
    read(".OPHELP GDSMOS 1m 1n 0.1");
    EXPECT_EQ(op.mHelpTarget, &gCircuit.mOptions.mGdsmos);
    EXPECT_DOUBLE_EQ(op.mHelpValues[2], 0.1);
}

TEST_F(Directives, RefusedInsideSubcircuits) {
    T_SubcktDefinition *definition = subckt_AllocEntry();
    definition->mName = "AMP";
    for (const char *line : {".TRAN 1n 1u", ".OPTIONS SEED=1", ".EPS 1u 0.1 1p"}) {
        int16_t accepted = -1;
        testing::internal::CaptureStderr();
        accepted = netlist_ParseEntry(nullptr, nullptr, definition, line);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(accepted, 0) << line;
        std::string directive(line, strcspn(line, " "));
        EXPECT_TRUE(has(err, "unexpected " + directive + " directive found in sub-circuit AMP"))
            << err;
    }
}

TEST_F(Directives, DcSweepNamesAndStepCounts) {
    KORVA_HashString(gCircuit.mDeviceNames, nullptr, "V1");
    KORVA_HashSetData(gCircuit.mDeviceNames, 0, "V1");
    KORVA_HashString(gCircuit.mDeviceNames, nullptr, "R1");
    KORVA_HashSetData(gCircuit.mDeviceNames, 0, "R1");
    KORVA_HashString(gCircuit.mDeviceNames, nullptr, "M1");
    KORVA_HashSetData(gCircuit.mDeviceNames, 0, "M1");
    struct Case {
        const char *mLine;
        const char *mName;
        int32_t mCount;
        int16_t mLog;
    };
    const Case cases[] = {{".DC V1 0 5 0.1", "V1.VALUE", 50, 0},
                          {".DC DEC R1.VALUE 1 1k 10", "R1.VALUE", 30, 1},
                          {".DC M1.WIDTH 1u 10u 1u", "M1.WIDTH", 9, 0},
                          {".DC TEMPERATURE -20 80 10", "TEMPERATURE.VALUE", 10, 0},
                          // 2.1 / 0.3 is a few ulps above 7: seven steps, the last at 2.1.
                          {".DC LIN V1 0 2.1 0.3", "V1.VALUE", 7, 0},
                          {".DC LIN V1 2.1 0 0.3", "V1.VALUE", 7, 0},
                          // A step that does not divide the span goes once past the stop.
                          {".DC LIN V1 0 1 0.3", "V1.VALUE", 4, 0},
                          {".DC DEC R1.VALUE 1 1k 3", "R1.VALUE", 9, 1},
                          {".DC DEC R1.VALUE 1 2 10", "R1.VALUE", 4, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(read(c.mLine), "") << c.mLine;
        EXPECT_STREQ(gCircuit.mDc.mName, c.mName) << c.mLine;
        EXPECT_EQ(gCircuit.mDc.mCount, c.mCount) << c.mLine;
        EXPECT_EQ(gCircuit.mDc.mLog, c.mLog) << c.mLine;
        EXPECT_EQ(gCircuit.mLogAxis[ANALYSIS_DC], c.mLog) << c.mLine;
    }
    EXPECT_TRUE(has(read(".DC M1 0 1 0.1"), "DC analysis directive ignored (cannot find field "
                                            "(.Value, .Width or .Length) in: M1)\n.DC M1 0 1 "
                                            "0.1\n"));
    EXPECT_TRUE(has(read(".DC M1.VALUE 0 1 0.1"), "(cannot find field (.Width or .Length)"));
    EXPECT_TRUE(has(read(".DC R2.VALUE 0 1 0.1"), "(cannot find device: R2)"));
    EXPECT_TRUE(has(read(".DC V1 0 1 2"), "DC analysis directive ignored (Step value is too "
                                          "large)."));
    EXPECT_TRUE(has(read(".DC V1 0 1 0"), "DC analysis directive ignored (Step value is too "
                                          "large)."));
    EXPECT_TRUE(has(read(".DC V1 0 1 0.5 V2 0 1 0.5"),
                    "DC analysis directive ignored (one swept value only, a .STEP parameter sweep "
                    "steps a second: V2)\n.DC V1 0 1 0.5 V2 0 1 0.5\n"));
}

TEST_F(Directives, TracesAndResistancesAndMath) {
    nametable_Register(&gCircuit.mAnalogNodes, "1");
    EXPECT_EQ(read(".TRACE TRAN Max=1e40 V(1)"), "");
    ASSERT_EQ(viewer_GetGraphCount(ANALYSIS_TRAN), 1);
    EXPECT_DOUBLE_EQ(viewer_GetGraph(ANALYSIS_TRAN, 0)->mYMax, 1e30);
    EXPECT_EQ(viewer_IsModified(ANALYSIS_TRAN), 0);
    read(".TRACE TRAN");
    EXPECT_EQ(viewer_GetGraphCount(ANALYSIS_TRAN), 1);
    EXPECT_TRUE(has(read(".TRACE TRAN V(9)"), "analog element 'V(9)' referenced in .TRACE "
                                              "directive does not exist...\n"));
    EXPECT_EQ(viewer_GetGraphCount(ANALYSIS_TRAN), 1);
    EXPECT_TRUE(has(read(".TRACE FFT V(1)"), "Analysis type keyword expected..."));

    read(".RTOLOW_ST0 50");
    EXPECT_DOUBLE_EQ(gCircuit.mInterface.mVerilogRtoLow[13], 50.0);
    read(".VHDLRTOHIGH_X 30");
    EXPECT_DOUBLE_EQ(gCircuit.mInterface.mVhdlRtoHigh[3], 30.0);
    EXPECT_TRUE(has(read(".RTOLOW_STRONG 50"), "unrecognized directive ignored\n"));
    EXPECT_TRUE(has(read(".RTOLOW_SU1 abc", 0), "ERROR: unable to extract .RTOLOW_SU1 value "
                                                "'abc'"));

    read(".MATH p 1 10 2");
    const T_MathSettings &math = gCircuit.mMath;
    EXPECT_EQ(math.mDefined, 1);
    EXPECT_EQ(math.mMode, MATH_LINEAR);
    EXPECT_DOUBLE_EQ(math.mStep, 2.0);
    read(".MATH q 1 100 DEC 10");
    EXPECT_EQ(math.mMode, MATH_DECADE);
    EXPECT_NEAR(math.mStep, 1.2589254117941673, 1e-15);
    EXPECT_TRUE(has(read(".MATH r 1 1 2"), ".MATH directive ignored (start and stop value are "
                                           "identical)"));
    read(".MATH s LIST 1 2 3");
    EXPECT_EQ(math.mMode, MATH_LIST);
    EXPECT_EQ(math.mCount, 3);
}

} // namespace
