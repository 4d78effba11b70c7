// The formula dialog in the generic window: its lists, the text its lists insert, and the
// formula trace it computes over a chosen file's signals, replaced or only selected again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/runstate.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/results/fft.h"
#include "kernel/viewer/viewer_fixture.h"
#include "platform/windowing.h"
#include "setup_fixture.h"
#include "viewer_dialogs.h"

namespace {

// Two tests drive the formula dialog with a script that is set up before viewer_RunFormulaDialog
// is called and acts as soon as the dialog opens. The fixture writes a small column file and lets
// the scripted file chooser answer with it, so signal names and samples come from known data. The
// lambdas work the controls and note trace pointers and field texts, while the traces are judged
// after the dialog has closed. V(IN)-V(OUT) is exp(-t / 1 ms), which gives worstError an exact
// curve to compare with.
constexpr int32_t kFormulaView = 1;
constexpr int32_t kFormulaClose = 2;
constexpr int32_t kFormulaSignalList = 1234;
constexpr int32_t kFormulaNameField = 1235;
constexpr int32_t kFormulaOperatorList = 1236;
constexpr int32_t kFormulaFunctionList = 1237;
constexpr int32_t kFormulaMessageLine = 1239;
constexpr int32_t kFormulaField = 1240;

// The generic window reads an RC step as columns: V(IN) at 1, V(OUT) = 1 - exp(-t / 1 ms).
class FormulaDialog : public SetupDialogs {
protected:
    void SetUp() override {
        SetupDialogs::SetUp();
        sColumns = mDirectory / "rc.txt";
        std::string text = "TIME V(IN) V(OUT)\n";
        // 51 rows from 0 to 5 ms. std::to_string keeps six decimals, so the times are written
        // exactly and V(OUT) is off by at most 5e-7, well under the 1e-5 the tests allow.
        for (int i = 0; i <= 50; i++) {
            double t = 1e-4 * i;
            text += std::to_string(t) + " 1 " + std::to_string(1.0 - std::exp(-t / 1e-3)) + "\n";
        }
        writeFile(sColumns, text);
        mChoosers.sOpened = sColumns;
    }
    // The trace's values against exp(-t / 1 ms), the largest difference.
    static double worstError(ViewerTrace *inTrace) {
        // Both arrays are handed over by the readers, and this function has to free them.
        double *values = nullptr;
        double *times = nullptr;
        int32_t count = 0;
        int32_t timeCount = 0;
        fft_ReadTraceSamples(inTrace, &values, &count, nullptr, nullptr);
        fft_ReadTraceAbscissas(inTrace, &times, &timeCount);
        // A trace with the wrong number of points starts at 1.0, so it fails the 1e-5 limit even
        // if the points it has are right.
        double worst = count == 51 && timeCount == 51 ? 0.0 : 1.0;
        for (int32_t i = 0; i < count && i < timeCount; i++)
            worst = std::max(worst, std::fabs(values[i] - std::exp(-times[i] / 1e-3)));
        free(values);
        free(times);
        return worst;
    }

    static inline std::string sColumns;
    // The order of these members matters: the document is built on the context of mGeneric, and
    // mWindow is taken from the document.
    ViewerFixture mGeneric{kTraceGenericKind};
    TestDocument mDocument{"Generic", mGeneric.mContext};
    void *mWindow = mDocument.mWindow;
    ScriptedChoosers mChoosers;
};

TEST_F(FormulaDialog, TheDifferenceOfTwoSignalsIsComputedOnceForItsText) {
    ViewerTrace *first = nullptr;
    ViewerTrace *again = nullptr;
    DialogScript script([&](int32_t, void *inDialog) {
        // The TIME column is the abscissa and is not offered as a signal.
        EXPECT_EQ(entries(inDialog, kFormulaSignalList),
                  (std::vector<std::string>{"V(IN)", "V(OUT)"}));
        EXPECT_EQ(entries(inDialog, kFormulaOperatorList),
                  (std::vector<std::string>{"+", "-", "*", "/", "%", "^", "**", "(", ")"}));
        EXPECT_EQ(entries(inDialog, kFormulaFunctionList).back(), "x");
        // View stays grey while there is neither a name nor a formula; it is checked again once
        // both are filled.
        EXPECT_FALSE(dialog_IsItemEnabled(inDialog, kFormulaView));
        type(inDialog, kFormulaNameField, "d");
        // The lists write the formula at the caret.
        for (auto [list, entry] : {std::pair{kFormulaSignalList, "V(IN)"},
                                   {kFormulaOperatorList, "-"},
                                   {kFormulaSignalList, "V(OUT)"}}) {
            // Choosing an entry only selects it. The double-click notification sent next is what
            // inserts its text.
            choose(inDialog, list, entry);
            dialog_Command(inDialog, list, kNotifyDoubleClick);
        }
        EXPECT_EQ(text(inDialog, kFormulaField), "V(IN)-V(OUT)");
        EXPECT_TRUE(dialog_IsItemEnabled(inDialog, kFormulaView));
        click(inDialog, kFormulaView);
        EXPECT_EQ(text(inDialog, kFormulaMessageLine), "");
        first = viewer_FindTrace(kTraceGenericKind, "D");
        // A second View with the same name and text must find the trace already there; the equal
        // pointers checked below show that it was not built anew.
        click(inDialog, kFormulaView);
        // The name was typed as "d", but the trace is looked up as "D".
        again = viewer_FindTrace(kTraceGenericKind, "D");
        choose(inDialog, kFormulaFunctionList, "sqrt");
        EXPECT_EQ(text(inDialog, kFormulaMessageLine), "sqrt(v) -> square root of real/complex v");
        click(inDialog, kFormulaClose);
    });
    EXPECT_EQ(viewer_RunFormulaDialog(mWindow), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_LT(worstError(first), 1e-5);
    EXPECT_NE(first->mFlags & TRACE_SELECTED, 0);
    // The range of the generic kind ends at the last row of the file, 50 * 0.1 ms.
    EXPECT_DOUBLE_EQ(gResultLists.mXEnd[kTraceGenericKind], 5e-3);
}

// Another text under the same name replaces the trace in its graph; a formula that does not
// compute says why and adds nothing.
TEST_F(FormulaDialog, AChangedTextReplacesTheTraceAndAWrongOneIsRefused) {
    DialogScript script([&](int32_t, void *inDialog) {
        type(inDialog, kFormulaNameField, "D");
        type(inDialog, kFormulaField, "V(OUT)");
        click(inDialog, kFormulaView);
        // Same name, new text. Had the V(OUT) trace stayed, worstError would give 1.0, since at t
        // = 0 V(OUT) is 0 and the expected curve is 1.
        type(inDialog, kFormulaField, "V(IN)-V(OUT)");
        click(inDialog, kFormulaView);
        type(inDialog, kFormulaNameField, "E");
        type(inDialog, kFormulaField, "V(NOPE)");
        click(inDialog, kFormulaView);
        EXPECT_NE(text(inDialog, kFormulaMessageLine), "");
        // The name of an existing formula brings its text back.
        type(inDialog, kFormulaNameField, "d");
        EXPECT_EQ(text(inDialog, kFormulaField), "V(IN)-V(OUT)");
        click(inDialog, kFormulaClose);
    });
    viewer_RunFormulaDialog(mWindow);
    ViewerTrace *trace = viewer_FindTrace(kTraceGenericKind, "D");
    ASSERT_NE(trace, nullptr);
    EXPECT_LT(worstError(trace), 1e-5);
    // The replacement went into the graph of the old trace, and the refused E opened none.
    EXPECT_EQ(viewer_GetGraphCount(kTraceGenericKind), 1);
    EXPECT_EQ(viewer_FindTrace(kTraceGenericKind, "E"), nullptr);
}

} // namespace
