// Formula traces over the columns of a master file, in its native and its byte-reversed form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/loaded_circuit.h"
#include "kernel/results/formulatrace.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "support/scratch.h"

namespace {

// A master file of V(IN) and V(OUT), little-endian or with every field byte-reversed.
std::string masterBytes(const std::vector<std::vector<double>> &inRows, bool inSwapped) {
    // Byte i of the value, lowest first, lands at position i, or at the mirrored position when
    // swapped: field(2, 2) is 02 00 or 00 02.
    auto field = [&](uint64_t inValue, int inWidth) {
        std::string bytes(static_cast<size_t>(inWidth), '\0');
        for (int i = 0; i < inWidth; i++)
            bytes[inSwapped ? inWidth - 1 - i : i] = static_cast<char>((inValue >> (8 * i)) & 0xff);
        return bytes;
    };
    // Two names are announced, then each has a 2-byte index from 1, a 4-byte length that counts
    // the final zero (6 for "V(IN)") and its text, which is not reversed. Each row then starts
    // with the unnamed abscissa.
    std::string data = field(2, 2);
    int index = 1;
    for (const char *name : {"V(IN)", "V(OUT)"})
        data += field(index++, 2) + field(strlen(name) + 1, 4) + std::string(name) + '\0';
    for (const std::vector<double> &row : inRows)
        for (double value : row) {
            // Taking the bits as an integer lets the doubles pass through the same byte reversal
            // as the header fields.
            uint64_t bits;
            memcpy(&bits, &value, sizeof bits);
            data += field(bits, 8);
        }
    return data;
}

class FormulaTrace : public LoadedCircuit {
protected:
    void TearDown() override {
        stream_Destroy(&mTrace.mSamples);
        LoadedCircuit::TearDown();
    }

    // Opens and closes the stream itself, so it must be closed on entry and can be filled again
    // afterwards.
    std::vector<std::pair<double, double>> samples() {
        std::vector<std::pair<double, double>> out;
        EXPECT_EQ(stream_Open(&mTrace.mSamples, "rb", 0), 1);
        double point[2];
        while (stream_Read(point, sizeof point, 1, &mTrace.mSamples) == 1)
            out.emplace_back(point[0], point[1]);
        stream_Close(&mTrace.mSamples);
        return out;
    }

    ScratchDir mDir;
    char mText[32] = "V(IN)-V(OUT)";
    T_OutputItem mItem = {};
    ViewerTrace mTrace = {};
};

TEST_F(FormulaTrace, ADifferenceOfColumnsInEitherByteOrder) {
    mItem.mKind = OUTPUT_FORMULA;
    mItem.mFormulaText = mText;
    mTrace.mOutput = &mItem;
    mTrace.mKind = kTraceGenericKind;
    // Each row is x, V(IN), V(OUT): 1.0 - 0.25 = 0.75 and 2.0 - 0.5 = 1.5. These values are exact
    // in binary, so plain equality holds.
    const std::vector<std::vector<double>> rows = {{0.0, 1.0, 0.25}, {1e-9, 2.0, 0.5}};
    const std::vector<std::pair<double, double>> expected = {{0.0, 0.75}, {1e-9, 1.5}};
    // Both rounds fill the same trace; the second must replace the first one's points, not add to
    // them.
    for (bool swapped : {false, true}) {
        std::string path = mDir / (swapped ? "swapped.tmf" : "native.tmf");
        writeFile(path, masterBytes(rows, swapped));
        char message[256] = "";
        ASSERT_EQ(trace_ComputeFormulaFromFile(&mTrace, path.c_str(), message, sizeof message), 1)
            << message;
        EXPECT_EQ(samples(), expected) << swapped;
    }

    char message[256] = "";
    std::string bad = mDir / "bad.tmf";
    writeFile(bad, "not a waveform");
    EXPECT_EQ(trace_ComputeFormulaFromFile(&mTrace, bad.c_str(), message, sizeof message), 0);
    EXPECT_STREQ(message,
                 "unable to compute formula 'V(IN)-V(OUT)' (unable to read master file header)\n");
    // The formula text is still set, but an item of another kind counts as having no formula, and
    // this is reported instead of the unreadable header.
    mItem.mKind = OUTPUT_VOLTAGE;
    EXPECT_EQ(trace_ComputeFormulaFromFile(&mTrace, bad.c_str(), message, sizeof message), 0);
    EXPECT_STREQ(message, "unable to compute formula (empty formula)\n");
}

} // namespace
