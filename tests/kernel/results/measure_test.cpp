// Measurements: .MEASURE lines read into the table and printed back, the management exports,
// and the extraction kinds run over small master trace files written here.
#include "kernel/results/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/common/circuit_fixture.h"
#include "kernel/core/params.h"
#include "kernel/core/runstate.h"
#include "kernel/results/fft.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/traces.h"
#include "korva/measures.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

// Circuit fixture for measurements. A test either reads lines with parse and looks at the table,
// or first calls writeMaster and then measure, which parses, runs the kind and returns the text of
// the result file.
class Measures : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        // Results then print with four significant digits: 0.693147 comes out as 693.1m.
        gCircuit.mOptions.mDigits = 3;
    }

    void TearDown() override {
        setLoadedCircuit(nullptr);
        CircuitTest::TearDown();
    }

    // The buffer must hold the longest line of the tests, whose formula alone has 3000 characters.
    static std::string descriptor(int32_t inIndex) {
        char text[4096] = "";
        EXPECT_EQ(KORVA_MeasureGetDescriptor(inIndex, text, sizeof text), 0) << inIndex;
        return text;
    }

    // Writes a master file of one kind beside a circuit file and makes that circuit the loaded
    // one: x and the rows of the signals (complex rows: real parts, then imaginary parts).
    void writeMaster(int32_t inKind, const std::vector<const char *> &inNames,
                     const std::vector<std::vector<double>> &inRows) {
        writeFile(mDir / "m.cir", "* measured\n");
        // The measurements look for their data beside the loaded circuit, so the master file below
        // must share its base name m.
        setLoadedCircuit((mDir / "m.cir").c_str());
        std::vector<T_MasterEntry> entries;
        for (const char *name : inNames)
            entries.push_back({0, name});
        // The extension comes from the kind, so the kind given here must be the one later given to
        // measure.
        std::string path = mDir.path() + "/m" + master_GetExtension(inKind);
        ASSERT_EQ(master_OpenFile(inKind, path.c_str(), 0, entries), 1);
        for (const std::vector<double> &row : inRows)
            master_AppendRow(inKind, row[0], row.data() + 1, static_cast<int32_t>(row.size() - 1));
        output_CloseMasterFile(inKind);
    }

    // Reads the lines into the table, runs the kind and gives its measurement file.
    std::string measure(int32_t inKind, const std::vector<std::string> &inLines) {
        // The lines join the table in this order, and the result file is written from the table
        // after the last of them is read.
        for (const std::string &line : inLines)
            parse(line.c_str());
        EXPECT_EQ(measure_RunOnResultFile(inKind), 1);
        std::string path;
        // The path is derived from the loaded circuit and the kind, so the circuit set by
        // writeMaster must still be loaded.
        EXPECT_EQ(measure_BuildResultPath(path, inKind), 1);
        return readFile(path);
    }

    ScratchDir mDir;
};

TEST_F(Measures, DefinitionsPrintBackAsKeywordLines) {
    struct Case {
        const char *mLine;
        const char *mDescriptor;
    };
    // Keywords come back in one fixed order whatever the order of the line, short forms become the
    // full ones (LABEL is NAME, AVG is AVERAGE), and PRINT=YES is added when missing. Numbers are
    // printed with scale suffixes, 0.001 as 1m, and an occurrence of 2.5 is rounded to 3.
    const Case cases[] = {
        {".MEASURE NAME=A ANALYSIS=TRAN VALUE=0.001",
         ".MEASURE NAME=A VALUE=1m ANALYSIS=TRAN PRINT=YES"},
        {".MEAS LABEL=B ANALYSIS=TRANSIENT WAVEFORM=V(OUT) EXTRACT=AVG XMIN=1u PRINT=NO",
         ".MEASURE NAME=B WAVEFORM=V(OUT) EXTRACT=AVERAGE XMIN=1u ANALYSIS=TRAN PRINT=NO"},
        {".MEASURE NAME=C ANALYSIS=AC WAVEFORM=VDB(OUT) EXTRACT=X ATY=-3 OCCUR=LAST CROSS=DOWN",
         ".MEASURE NAME=C WAVEFORM=VDB(OUT) EXTRACT=X ATY=-3 CROSS=DOWN ANALYSIS=AC PRINT=YES"},
        {".MEASURE NAME=D ANALYSIS=TRAN WAVEFORM=V(OUT) EXTRACT=X ATYATX=1u OCCUR=2.5",
         ".MEASURE NAME=D WAVEFORM=V(OUT) EXTRACT=X OCCUR=3 ANALYSIS=TRAN PRINT=YES"},
        {".MEASURE NAME=E ANALYSIS=TRAN WAVEFORM=V(OUT) EXTRACT=SLOPE ATY=0.5 XSCALE=DEC",
         ".MEASURE NAME=E WAVEFORM=V(OUT) EXTRACT=SLOPE ATY=500m XSCALE=DEC ANALYSIS=TRAN "
         "PRINT=YES"},
        {".MEASURE NAME=F ANALYSIS=OPERATING WAVEFORM=V(OUT)",
         ".MEASURE NAME=F WAVEFORM=V(OUT) ANALYSIS=OP PRINT=YES"},
        {".MEASURE NAME=G ANALYSIS=TRAN WAVEFORM=V(A) EXTRACT=DX WAVEFORM2=V(B) ATY=1 ATY2=2 "
         "CROSS2=UP OCCUR2=2",
         ".MEASURE NAME=G WAVEFORM=V(A) EXTRACT=DX WAVEFORM2=V(B) ATY=1 ATY2=2 OCCUR2=2 "
         "CROSS2=UP ANALYSIS=TRAN PRINT=YES"},
        {".MEASURE NAME=H ANALYSIS=TRAN WAVEFORM=V(A) EXTRACT=Y WHENWAVE=V(B) ATY=V(C)",
         ".MEASURE NAME=H WAVEFORM=V(A) EXTRACT=Y WHENWAVE=V(B) ATY=V(C) ANALYSIS=TRAN "
         "PRINT=YES"},
        // An occurrence beyond 32 bits stays the largest one, never wraps to another.
        {".MEASURE NAME=I ANALYSIS=TRAN WAVEFORM=V(OUT) EXTRACT=X ATY=1 OCCUR=1E12",
         ".MEASURE NAME=I WAVEFORM=V(OUT) EXTRACT=X ATY=1 OCCUR=2147483647 ANALYSIS=TRAN "
         "PRINT=YES"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parse(c.mLine), "") << c.mLine;
        // A new definition goes to the end of the table, so count - 1 is the line just read.
        EXPECT_EQ(descriptor(KORVA_MeasureGetCount(0) - 1), c.mDescriptor) << c.mLine;
    }
}

TEST_F(Measures, TheTableKeepsItsOrderThroughDeletions) {
    for (const char *line :
         {".MEASURE NAME=A ANALYSIS=TRAN VALUE=1", ".MEASURE NAME=B ANALYSIS=AC VALUE=2",
          ".MEASURE NAME=C ANALYSIS=TRAN VALUE=3"})
        parse(line);
    EXPECT_EQ(KORVA_MeasureGetCount(0), 3);
    // An argument of 0 counts the whole table; 5 counts the transient measurements, here A and C.
    EXPECT_EQ(KORVA_MeasureGetCount(5), 2);
    EXPECT_EQ(KORVA_MeasureGetIndex("C"), 2);
    // Lookup by name respects case, and -1 says that there is none.
    EXPECT_EQ(KORVA_MeasureGetIndex("c"), -1);
    EXPECT_EQ(KORVA_MeasureDelete("B"), 0);
    // The second deletion finds nothing and reports 1.
    EXPECT_EQ(KORVA_MeasureDelete("B"), 1);
    EXPECT_STREQ(KORVA_MeasureGetName(0), "A");
    // C moves down from 2 to 1, so an index obtained before a deletion must not be used after it.
    EXPECT_STREQ(KORVA_MeasureGetName(1), "C");
    // Indices past either end give an empty string rather than a null pointer.
    EXPECT_STREQ(KORVA_MeasureGetName(2), "");
    EXPECT_STREQ(KORVA_MeasureGetName(-1), "");
    EXPECT_EQ(KORVA_MeasureDelete("A"), 0);
    EXPECT_EQ(KORVA_MeasureDelete("C"), 0);
    EXPECT_EQ(KORVA_MeasureGetCount(0), 0);
    char text[8] = "x";
    EXPECT_EQ(KORVA_MeasureGetDescriptor(0, text, sizeof text), 1);
}

TEST_F(Measures, DescriptorsAreCutAndTerminatedAndLongFormulasKept) {
    // Grows to exactly 3000 characters: the four of GAIN and 1498 times two. The quotes around it
    // are not part of the stored formula.
    std::string formula = "GAIN";
    while (formula.size() < 3000)
        formula += "+1";
    parse((".MEASURE NAME=LONG ANALYSIS=TRAN VALUE='" + formula + "'").c_str());
    EXPECT_EQ(descriptor(0), ".MEASURE NAME=LONG VALUE=" + formula + " ANALYSIS=TRAN PRINT=YES");
    char text[12];
    // Filled first, so that a byte written beyond the given size would be noticed.
    memset(text, 'x', sizeof text);
    // A size of 10 leaves room for nine characters and the terminator. Cutting the text is no
    // failure, so the result is still 0, and byte 10 must keep its x.
    EXPECT_EQ(KORVA_MeasureGetDescriptor(0, text, 10), 0);
    EXPECT_STREQ(text, ".MEASURE ");
    EXPECT_EQ(text[10], 'x');
}

TEST_F(Measures, FaultyLinesSayWhy) {
    // Exists for the RVAL case: measurements become parameters when they run, so their names may
    // not collide with a .PARAM.
    ASSERT_NE(param_Create(&gCircuit.mParams, nullptr, "RVAL", 1.0, "1", 1), nullptr);
    struct Case {
        const char *mLine;
        // The result expected from parse: 0 for a line refused with an error, 1 for one that gets
        // by with a warning.
        int16_t mAccepted;
        const char *mMessage;
    };
    const Case cases[] = {
        {".MEASURE ANALYSIS=TRAN VALUE=1", 0,
         "ERROR: no name found in directive: .MEASURE\n name=<measure_name> expected.\n"},
        {".MEASURE NAME=A VALUE=1", 0, "ERROR: ANALYSIS is not defined in .MEASURE directive.\n"},
        {".MEASURE NAME=A ANALYSIS=TRAN", 0,
         "ERROR: WAVEFORM or VALUE are not defined in .MEASURE directive:\n"},
        {".MEASURE NAME=A ANALYSIS=TRAN WAVEFORM=V(A) VALUE=1", 0,
         "ERROR: WAVEFORM and VALUE are defined both in .MEASURE directive.\n"},
        {".MEASURE NAME=A ANALYSIS=TRAN WAVEFORM=V(A) EXTRACT=X ATY=1 ATYATX=2", 0,
         "ERROR: ATY and ATYATX are defined both in .MEASURE directive.\n"},
        {".MEASURE NAME=A ANALYSIS=TRAN WAVEFORM=V(A) EXTRACT=SLOPE ATY=1 ATX=2", 0,
         "use of both ATX and ATY is not allowed for SLOPE measurement.\n"},
        {".MEASURE NAME=RVAL ANALYSIS=TRAN VALUE=1", 0,
         "'RVAL' name is already used for a .PARAM definition. Choose unique identifiers.\n"},
        {".MEASURE NAME=A ANALYSIS=TRAN WAVEFORM=V(A) EXTRACT=FOO", 1,
         "WARNING: unrecognized token EXTRACT = 'FOO' in .MEASURE directive.\n"},
        {".MEASURE NAME=A ANALYSIS=TRAN WAVEFORM=V(A) EXTRACT=DX WAVEFORM2=V(B) WAVEFORM2=V(C)", 1,
         "WARNING: unrecognized token 'WAVEFORM2 = V(C)' in directive .MEASURE, token will be "
         "ignored.\n"},
    };
    for (const Case &c : cases)
        EXPECT_NE(parse(c.mLine, c.mAccepted).find(c.mMessage), std::string::npos) << c.mLine;
    // The line with the ignored token is kept; the usage text came once, then its reminder.
    EXPECT_EQ(KORVA_MeasureGetCount(0), 1);
    // Of the two WAVEFORM2 tokens the first stays in force, as the warning about V(C) says.
    EXPECT_NE(descriptor(0).find(" WAVEFORM2=V(B) "), std::string::npos) << descriptor(0);
    // The full list of syntaxes has already been printed for the faults above. This later fault on
    // the same circuit refers back to it.
    std::string again = parse(".MEASURE NAME=B ANALYSIS=TRAN", 0);
    EXPECT_NE(again.find("See the valid syntaxes given above for .MEASURE directive.\n"),
              std::string::npos)
        << again;
    EXPECT_EQ(again.find("Valid syntaxes are:"), std::string::npos);
}

TEST_F(Measures, TheHspiceDialectReadsPositionalLines) {
    gCircuit.mOptions.mFlavor = FLAVOR_HSPICE;
    struct Case {
        const char *mLine;
        const char *mDescriptor;
    };
    // The positional forms turn into the same definitions as keyword lines: TRIG with TARG is DX,
    // WHEN alone is X, FIND with WHEN is Y, and PARAM is VALUE. RISE and FALL give both the
    // direction and the occurrence, so FALL=2 becomes OCCUR=2 with CROSS=DOWN.
    const Case cases[] = {
        {".MEAS TRAN D TRIG V(IN) VAL=0.5 RISE=1 TARG V(OUT) VAL=0.5 FALL=LAST",
         ".MEASURE NAME=D WAVEFORM=V(IN) EXTRACT=DX WAVEFORM2=V(OUT) ATY=500m OCCUR=1 CROSS=UP "
         "ATY2=500m CROSS2=DOWN ANALYSIS=TRAN PRINT=YES"},
        {".MEAS AC W WHEN VDB(OUT)=-3 FALL=2",
         ".MEASURE NAME=W WAVEFORM=VDB(OUT) EXTRACT=X ATY=-3 OCCUR=2 CROSS=DOWN ANALYSIS=AC "
         "PRINT=YES"},
        {".MEAS TRAN F FIND V(OUT) WHEN V(IN)=0.5",
         ".MEASURE NAME=F WAVEFORM=V(OUT) EXTRACT=Y WHENWAVE=V(IN) ATY=500m ANALYSIS=TRAN "
         "PRINT=YES"},
        {".MEAS DC A AVG I(R1) FROM=1 TO=2",
         ".MEASURE NAME=A WAVEFORM=I(R1) EXTRACT=AVERAGE XMIN=1 XMAX=2 ANALYSIS=DC PRINT=YES"},
        {".MEAS TRAN P PARAM='2*D'", ".MEASURE NAME=P VALUE=2*D ANALYSIS=TRAN PRINT=YES"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parse(c.mLine), "") << c.mLine;
        EXPECT_EQ(descriptor(KORVA_MeasureGetCount(0) - 1), c.mDescriptor) << c.mLine;
    }
    // Valid in neither syntax: both messages.
    EXPECT_NE(parse(".MEAS FOO")
                  .find("WARNING: unrecognized token 'FOO' in directive .MEAS\n or: "
                        "(Hspice Flavor) unrecognized token 'FOO' in directive .MEAS, "
                        "TRAN|AC|DC expected\n"),
              std::string::npos);
}

TEST_F(Measures, AddingReadsTheLineAndSaysWhetherItWasKept) {
    // No circuit is loaded at this point; the same line is accepted once one is.
    EXPECT_EQ(KORVA_MeasureAdd("A", ".MEASURE NAME=A ANALYSIS=TRAN VALUE=1"), 1)
        << "no circuit to add to";
    writeFile(mDir / "m.cir", "* measured\n");
    setLoadedCircuit((mDir / "m.cir").c_str());
    EXPECT_EQ(KORVA_MeasureAdd("A", ".MEASURE NAME=A ANALYSIS=TRAN VALUE=1"), 0);
    // A directive of another sort is refused even with a circuit loaded.
    EXPECT_EQ(KORVA_MeasureAdd("B", ".TRAN 1n 10n"), 1);
    captured([] { EXPECT_EQ(KORVA_MeasureAdd("C", ".MEASURE NAME=C ANALYSIS=TRAN"), 1); });
    captured([] { EXPECT_EQ(KORVA_MeasureAdd("D", ".MEAS D EXTRACT=FOO"), 1); });
    // Only A was kept, so each call that reported 1 left the table as it was.
    EXPECT_EQ(KORVA_MeasureGetCount(0), 1);
    EXPECT_EQ(KORVA_MeasureCheck(nullptr), 0);
    char message[64] = "";
    double value = -1.0;
    // Index 3 lies past the single entry; the call must fail and also leave a reason in the
    // message.
    EXPECT_EQ(KORVA_MeasureCompute(3, &value, message, sizeof message), 1);
    EXPECT_STRNE(message, "");
}

TEST(MeasureWaveNames, DecodeIntoTheNamesLookedForAndThePart) {
    // mFirst and mSecond are the columns to search for, the second filled when the wave is a
    // difference of two nodes. An empty mRebuilt means that the name can be looked up only as it
    // is spelled.
    struct Case {
        const char *mName;
        bool mAc;
        const char *mRebuilt;
        const char *mFirst;
        const char *mSecond;
        int32_t mPart;
    };
    // The part may be a suffix of the letter, as in VDB(OUT), or a function around a whole name,
    // as in P(V(A,B)). I(V(OUT)) in a small-signal analysis is therefore the imaginary part of
    // V(OUT) and no current.
    const Case cases[] = {
        {"VDB(OUT)", false, "V(OUT)", "V(OUT)", "", PART_DB},
        {"V(A,B)", false, "V(A,B)", "V(A)", "V(B)", PART_REAL},
        {"IBDB(Q1)", false, "IB(Q1)", "IB(Q1)", "", PART_DB},
        {"IX(Q1)", false, "I(Q1)", "I(Q1)", "", PART_REAL},
        {"I(V(OUT))", true, "V(OUT)", "V(OUT)", "", PART_IMAGINARY},
        {"P(V(A,B))", true, "V(A,B)", "V(A)", "V(B)", PART_PHASE},
        {"VM(OUT)", true, "V(OUT)", "V(OUT)", "", PART_MAGNITUDE},
        {"ICY(Q1)", true, "IC(Q1)", "IC(Q1)", "", PART_GROUP_DELAY},
        {"IDB(R1)", true, "I(R1)", "I(R1)", "", PART_DB},
        {"V(OUT)", true, "", "", "", PART_REAL},
        {"ONOISE", false, "", "", "", PART_REAL},
    };
    for (const Case &c : cases) {
        T_DecodedWave decoded;
        ASSERT_TRUE(measure_DecodeWaveName(c.mName, c.mAc, decoded)) << c.mName;
        EXPECT_EQ(decoded.mRebuilt, c.mRebuilt) << c.mName;
        EXPECT_EQ(decoded.mFirstNode, c.mFirst) << c.mName;
        EXPECT_EQ(decoded.mSecondNode, c.mSecond) << c.mName;
        EXPECT_EQ(decoded.mPart, c.mPart) << c.mName;
        // The flag must agree with the rebuilt name: set when nothing was rebuilt, clear when
        // there is another name to look for.
        EXPECT_EQ(decoded.mWholeOnly, c.mRebuilt[0] == '\0') << c.mName;
    }
    T_DecodedWave decoded;
    // An empty name is the one input here that cannot be decoded.
    EXPECT_FALSE(measure_DecodeWaveName("", false, decoded));
}

// y = x from 0 to 3 in steps of 1/1000, then down to 0 and up again.
std::vector<std::vector<double>> triangle() {
    std::vector<std::vector<double>> rows;
    // x is computed from the whole number i and not summed up, so rounding errors do not grow
    // along the 9001 rows.
    for (int i = 0; i <= 9000; i++) {
        double x = i / 1000.0;
        // Rises over 0 to 3, falls over 3 to 6 and rises again to 3 at x = 9. A level such as 0.5
        // is thus crossed at 0.5 (up), 5.5 (down) and 6.5 (up).
        double y = x <= 3.0 ? x : x <= 6.0 ? 6.0 - x : x - 6.0;
        // The third number is the constant signal V(ONE), used for the difference in DIFF.
        rows.push_back({x, y, 1.0});
    }
    return rows;
}

TEST_F(Measures, TransientKindsOverAKnownWave) {
    writeMaster(kAnalysisTransient, {"V(A)", "V(ONE)"}, triangle());
    // Keywords may come in any order, so NAME stands last and each case continues with its own
    // name. A later WAVEFORM, as in DIFF, takes the place of the one given here.
    const std::string head = ".MEASURE ANALYSIS=TRAN WAVEFORM=V(A) NAME=";
    // ATAT takes its level from the wave itself: y is 2.5 at x = 2.5, and the second crossing of
    // 2.5 is at 3.5. INSIDE has a window between two samples and so no value. DY is the full width
    // of the settling band: 0.2 around 0 means within 0.1, reached at x = 5.9, whereas at the end
    // of the window at 5 the wave is still at 1.
    std::string text = measure(
        kAnalysisTransient,
        {head + "UP2 EXTRACT=X ATY=0.5 CROSS=UP OCCUR=2", head + "ANY2 EXTRACT=X ATY=0.5 OCCUR=2",
         head + "LASTX EXTRACT=X ATY=2 OCCUR=LAST", head + "ATAT EXTRACT=X ATYATX=2.5 OCCUR=2",
         head + "INSIDE EXTRACT=AVERAGE XMIN=1.0001 XMAX=1.0002",
         head + "DEC EXTRACT=DX YL=1e-3 YH=0.1 XSCALE=DEC",
         head + "OCT EXTRACT=DX YL=1 YH=2 XSCALE=OCT",
         head + "OUTSIDE EXTRACT=SETTLING ATY=0 DY=0.2 XMAX=5",
         head + "SETTLED EXTRACT=SETTLING ATY=0 DY=0.2 XMAX=5.95",
         head + "DIFF EXTRACT=Y ATX=2.5 WAVEFORM=V(A,ONE)", head + "SPAN EXTRACT=PEAKTOPEAK XMAX=4",
         head + "WHERE EXTRACT=ATMAX", head + "AREA2 EXTRACT=AREA XMAX=2",
         head + "SLOPEAT EXTRACT=SLOPE ATX=4.5", ".MEASURE NAME=TWICE ANALYSIS=TRAN VALUE='2*UP2'",
         head + "DELAY EXTRACT=DX ATY=1 WAVEFORM2=V(A) ATY2=2"});
    // The settling wave leaves its band at the window's end: no value; the difference of two
    // columns is taken before the extraction.
    const char *expected =
        "UP2 = 6.5\nANY2 = 5.5\nLASTX = 8\nATAT = 3.5\nINSIDE = NaN\nDEC = 2\nOCT = 693.1m\n"
        "OUTSIDE = NaN\nSETTLED = 5.9\nDIFF = 1.5\nSPAN = 3\nWHERE = 3\n"
        "AREA2 = 2\nSLOPEAT = -1\nDELAY = 1\nTWICE = 13\n";
    // Compared as a whole, so the order counts too: TWICE is defined before DELAY but printed
    // after it, because formulas are worked out once the measurements on waves have their values.
    EXPECT_EQ(text, expected);
    double twice = 0.0;
    // The result is also a circuit parameter, and it holds the full value and not the printed
    // text.
    ASSERT_EQ(param_GetValue(&gCircuit.mParams,
                             param_GetIndex(&gCircuit.mParams, nullptr, "TWICE", 0), &twice),
              1);
    EXPECT_EQ(twice, 13.0);
    // A measurement without value drops its parameter.
    EXPECT_EQ(param_GetIndex(&gCircuit.mParams, nullptr, "INSIDE", 0), -1);
}

TEST_F(Measures, SmallSignalPartsDecibelsAndUnwrappedPhases) {
    // V(OUT) circles the origin once and a half at unit magnitude; V(G) falls from 1 to 0.1.
    std::vector<std::vector<double>> rows;
    for (int k = 0; k <= 9; k++) {
        // Steps of 60 degrees, turned into radians by the 57.29... degrees of one radian. At k = 9
        // the angle is 540 degrees, which a plain arctangent would give as 180; the phase must be
        // followed from point to point to get 540.
        double angle = k * 60.0 / 57.29577951308232;
        double gain = k == 0 ? 1.0 : 0.1;
        // Order of a complex row: x, the real parts of V(OUT) and V(G), then their imaginary
        // parts.
        rows.push_back({static_cast<double>(k), cos(angle), gain, sin(angle), 0.0});
    }
    writeMaster(kAnalysisAc, {"V(OUT)", "V(G)"}, rows);
    const std::string head = ".MEASURE ANALYSIS=AC NAME=";
    std::string text = measure(kAnalysisAc, {head + "TURN WAVEFORM=VP(OUT) EXTRACT=Y ATX=9",
                                             head + "IMAG WAVEFORM=I(V(OUT)) EXTRACT=Y ATX=1",
                                             head + "MEAN WAVEFORM=VDB(G) EXTRACT=AVERAGE XMAX=1"});
    // IMAG is sin(60 degrees) = 0.866. MEAN averages the magnitudes first and converts afterwards:
    // (1 + 0.1) / 2 = 0.55 gives -5.193 dB, while the mean of 0 dB and -20 dB would be -10.
    EXPECT_EQ(text, "TURN = 540\nIMAG = 866m\nMEAN = -5.193\n");
}

} // namespace

namespace {

// The stream of a generic-window trace as (x, value) pairs.
std::vector<double> samples(const char *inName) {
    // Walks the traces of window 10. The result is flat, with x at 2i and the value at 2i + 1, and
    // it is empty when no trace has the name.
    for (ViewerTrace *trace = gResultLists.mTraces[10]; trace != nullptr; trace = trace->mNext)
        if (std::string(trace->mName) == inName) {
            int32_t count = 0;
            double *x = nullptr;
            double *y = nullptr;
            // Both readers hand over buffers that the caller must free. The pointers start as null
            // so that a reader that yields nothing can be recognised below, and freeing null does
            // no harm.
            fft_ReadTraceAbscissas(trace, &x, &count);
            fft_ReadTraceSamples(trace, &y, &count, nullptr, nullptr);
            std::vector<double> pairs;
            for (int32_t i = 0; x != nullptr && y != nullptr && i < count; i++) {
                pairs.push_back(x[i]);
                pairs.push_back(y[i]);
            }
            free(x);
            free(y);
            return pairs;
        }
    return {};
}

TEST_F(Measures, RunTablesAndTheirWaveforms) {
    writeFile(mDir / "m.cir", "* measured\n");
    setLoadedCircuit((mDir / "m.cir").c_str());
    for (const char *line :
         {".MEASURE NAME=A ANALYSIS=TRAN VALUE=1", ".MEASURE NAME=B ANALYSIS=TRAN VALUE=2",
          ".MEASURE NAME=C ANALYSIS=AC VALUE=3"})
        parse(line);
    // No measurement of the analysis: no table.
    EXPECT_EQ(measure_BeginRunTable(kAnalysisDc), 0);
    // The table takes the two transient measurements as its columns and leaves out C, which
    // belongs to the small-signal analysis.
    ASSERT_EQ(measure_BeginRunTable(kAnalysisTransient), 1);
    // A spreads over the runs, B stays.
    for (int run = 0; run <= 10; run++) {
        // The values are set by hand in place of a real run. Slots 0 and 1 are A and B, in the
        // order of their definition.
        gMeasureRun.mTable[0].mValue = run;
        gMeasureRun.mTable[1].mValue = 5.0;
        // The second argument is the x of the row, here 100 to 110, one per run.
        ASSERT_EQ(measure_AppendRunRow(kAnalysisTransient, 100.0 + run), 1);
    }
    std::string table = readFile(mDir / "m.tran.mes.icd");
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // file begins.
    EXPECT_EQ(table.rfind("ICD_block\n2\nA\nB\n1.000000e+02 0.000000e+00 5.000000e+00\n", 0), 0u);
    EXPECT_NE(table.find("\n1.100000e+02 1.000000e+01 5.000000e+00\n"), std::string::npos);

    ASSERT_EQ(measure_ComputeRunWaveforms(kAnalysisTransient, "caption", 0), 1);
    std::vector<double> a = samples("A");
    // Eleven runs with two numbers each; elements 20 and 21 are the last run, x = 110 with A = 10.
    ASSERT_EQ(a.size(), 22u);
    EXPECT_EQ(a[20], 110.0);
    EXPECT_EQ(a[21], 10.0);
    EXPECT_EQ(samples("B")[1], 5.0);

    // Eleven classes (the Monte Carlo settings' count after a load) around the mean 5 of A, one
    // run in each, placed by their lower ends; B, constant, has none.
    gCircuit.mMonteCarlo.mBins = 11;
    ASSERT_EQ(measure_ComputeRunWaveforms(kAnalysisTransient, "caption", 1), 1);
    std::vector<double> histogram = samples("H(A)");
    ASSERT_EQ(histogram.size(), 22u);
    // A runs from 0 to 10 around 5: the squared deviations add up to 110, and divided by the 11
    // runs that is 10. Dividing by 10, as for a sample, would give 11.
    double deviation = sqrt(10.0);
    for (int k = 0; k < 11; k++) {
        // x is counted in standard deviations from the mean. The classes are one unit of A wide
        // and begin 5.5 below the mean, so class 0 starts at -5.5 / 3.162 = -1.739.
        EXPECT_NEAR(histogram[2 * k], (k - 5.5) / deviation, 1e-12) << k;
        // Heights are percentages of the runs: one of eleven is 9.09.
        EXPECT_NEAR(histogram[2 * k + 1], 100.0 / 11.0, 1e-12) << k;
    }
    std::vector<double> cumulative = samples("P(|dev(A)|<x)");
    // Five points for eleven classes, because classes at equal distance on both sides of the mean
    // count together. The first reaches 1.5 units of A from the mean, and the last has gathered
    // 100 percent.
    ASSERT_EQ(cumulative.size(), 10u);
    EXPECT_NEAR(cumulative[0], 1.5 / deviation, 1e-12);
    EXPECT_NEAR(cumulative[9], 100.0, 1e-9);
    // The deviation of B is 0, which leaves no scale for the x of a histogram. Its plain wave over
    // the runs is still produced.
    EXPECT_TRUE(samples("H(B)").empty());
    EXPECT_EQ(samples("B")[1], 5.0);
    // Another count of the settings gives as many classes.
    gCircuit.mMonteCarlo.mBins = 5;
    ASSERT_EQ(measure_ComputeRunWaveforms(kAnalysisTransient, "caption", 1), 1);
    // Five classes with two numbers each. The count is read at each computation, so the same table
    // can be classed again without new runs.
    EXPECT_EQ(samples("H(A)").size(), 10u);
}

} // namespace
