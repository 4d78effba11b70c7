/*
 * Checks how the viewer's traces turn back into directive text, first as a block in memory and
 * then inside a pattern file on disk. Both tests fill graphs and traces of kind 5 and compare the
 * complete result. The traces borrow output items that live on the stack, so both tests clear
 * those pointers before they return.
 */
#include "kernel/viewer/directives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/shell/session.h"
#include "support/scratch.h"
#include "viewer_fixture.h"

namespace {

// Graph 2 has no traces and still yields an empty line, so the lines of the block keep step with
// the graphs. The formula is rewritten with blanks around its operators, and the range of an
// analog graph follows its last trace.
TEST(TraceDirectives, OneLinePerGraphByTheFormsOfItsTraces) {
    ViewerFixture fixture(5);
    T_OutputItem formula = {};
    formula.mKind = OUTPUT_FORMULA;
    char text[] = "v(x)*2-1";
    formula.mFormulaText = text;
    T_OutputItem voltage = {};
    voltage.mKind = OUTPUT_VOLTAGE;
    fixture.graph(1, 0, 100, -1.5, 2.0);
    fixture.graph(0, 100, 120, 0, 1);
    fixture.graph(1, 120, 220, 0, 1);
    fixture.graph(0, 220, 240, 0, 1);
    fixture.trace(TRACE_ANALOG, 0, 1, "a")->mOutput = &formula;
    ViewerTrace *reference = fixture.trace(TRACE_ANALOG, 0, 2, "V(y)");
    reference->mOutput = &voltage;
    reference->mFlags |= TRACE_REFERENCE;
    ViewerTrace *bus = fixture.trace(TRACE_BUS, 1, 1, "D[3:0]");
    bus->mRadix = RADIX_BIN;
    strcpy(bus->mAlias, "DATA");
    fixture.trace(TRACE_VHDL_LOGIC, 3, 1, "CLK");
    fixture.trace(TRACE_VHDL_INTEGER, 3, 2, "COUNT");
    std::string block;
    viewer_WriteTraceDirectives(5, block);
    // The items were declared after the fixture and end before it, so its destructor must not meet
    // pointers to them.
    for (ViewerTrace *trace = gResultLists.mTraces[5]; trace != nullptr; trace = trace->mNext)
        trace->mOutput = nullptr;
    EXPECT_EQ(block, ".Trace  Tran   {a = v(x) * 2 - 1} V(y)&Ref Min=-1.5000000E+00 "
                     "Max=2.0000000E+00\n"
                     ".LTrace Tran   Bin D[3:0] Alias DATA \n"
                     "\n"
                     ".VhdlTrace Tran   CLK COUNT \n");
}

// The directive in the block comment and the one behind .END survive. The first live one goes
// together with its + continuation line, and .PLOT goes without a replacement.
TEST(TraceDirectives, ThePatternFileGetsTheBlockWhereTheFirstDirectiveStood) {
    std::string path = tempPath(".pat");
    snprintf(gSession.mPattern, sizeof gSession.mPattern, "%s", path.c_str());
    int16_t loaded = gSession.mLoaded;
    gSession.mLoaded = 1;
    ViewerFixture fixture(5);
    T_OutputItem voltage = {};
    fixture.graph(1, 0, 100, 0.0, 1.0);
    fixture.trace(TRACE_ANALOG, 0, 1, "V(OUT)")->mOutput = &voltage;
    writeFile(path, "* stimuli\n/*\n.TRACE TRAN V(A)\n*/\nV1 in 0 1\n.trace tran V(IN)\n"
                    "+ V(X)\n.PLOT TRAN V(B)\n.END\n.TRACE TRAN V(C)\n");
    EXPECT_EQ(viewer_UpdatePatternTraces(1), 1);
    EXPECT_EQ(readFile(path), "* stimuli\n/*\n.TRACE TRAN V(A)\n*/\nV1 in 0 1\n"
                              ".Trace  Tran   V(OUT) Min=0.0000000E+00 Max=1.0000000E+00\n"
                              ".END\n.TRACE TRAN V(C)\n");
    // Without the preference or a change nothing is written.
    writeFile(path, ".END\n");
    viewer_SetModified(5, 0);
    EXPECT_EQ(viewer_UpdatePatternTraces(0), 0);
    EXPECT_EQ(readFile(path), ".END\n");
    gResultLists.mTraces[5]->mOutput = nullptr;
    gSession.mLoaded = loaded;
    gSession.mPattern[0] = '\0';
}

} // namespace
