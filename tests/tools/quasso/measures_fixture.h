// Measurements on waveforms set up in memory: one simulation (number 1, VA = 1) whose signal
// table the test fills, and statements parsed from text.
#pragma once

#include "quasso_fixture.h"

#include <map>

#include "tools/quasso/measures.h"
#include "tools/quasso/statements.h"
#include "tools/quasso/waveforms.h"

class QuassoMeasuresTest : public QuassoTest {
protected:
    void SetUp() override {
        QuassoTest::SetUp();
        gQuassoInfo = {{1, "run", "TRAN", {{"VA", 1.0}, {"VMID", 0.5}}}};
        gQuassoInfoRead = true;
        gQuassoSimulation = 1;
    }

    void TearDown() override {
        QuassoClearWaves();
        QuassoTest::TearDown();
    }

    // The signal table: the abscissa and named signals.
    void waves(const std::vector<double> &inX,
               const std::vector<std::pair<std::string, std::vector<double>>> &inSignals) {
        QuassoClearWaves();
        gQuassoWaves.mX = inX;
        for (const auto &[name, values] : inSignals) {
            gQuassoWaves.mNames.push_back(name);
            gQuassoWaves.mValues.push_back(values);
        }
        gQuassoWaves.mSorted = std::is_sorted(inX.begin(), inX.end());
    }

    // Parses one statement and measures it; true when a value was stored.
    bool measure(const std::string &inStatement) {
        T_QuassoText &text = command(".EXTRACTION\n" + inStatement + "\n.RESULTS\n");
        std::vector<T_QuassoVariable> variables;
        size_t before = gQuassoExtracted.size();
        bool stored = false;
        mOutput = reported([&] {
            EXPECT_TRUE(QuassoParseExtraction(text, variables));
            EXPECT_EQ(variables.size(), 1u);
            if (variables.size() != 1)
                return;
            switch (QuassoFamilyOf(variables[0].mFunction)) {
            case FAMILY_TIME:
                stored = QuassoExtractTimeFamily(variables[0]);
                break;
            case FAMILY_FREQUENCY:
                stored = QuassoExtractFrequencyFamily(variables[0]);
                break;
            default:
                stored = QuassoExtractLevelFamily(variables[0]);
                break;
            }
        });
        EXPECT_EQ(stored, gQuassoExtracted.size() > before);
        return stored;
    }

    // The value stored last.
    double value() const { return gQuassoExtracted.back().mValue; }

    T_Reported mOutput;
};
