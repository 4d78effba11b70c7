// Fuzz target: one input through every result-file reader, as a reader that recognises a file
// by its content may hand it to any of them; the rows are read in full so that a row shorter
// than its header said shows.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "waves/icd_format.h"
#include "waves/master_format.h"
#include "waves/spice_raw.h"
#include "waves/waves_internal.h"

namespace {

// Touches each value a reader delivers, so that a row with fewer values than the header named is
// read past its end, where a memory checker can see it.
class T_FuzzSink : public T_WaveSink {
public:
    int16_t header(const std::vector<std::string> &inNames, int16_t) override {
        mCount = inNames.size();
        return 1;
    }
    int16_t row(double inX, const double *inReal, const double *inImaginary) override {
        mSum = mSum + inX;
        // The bound is the name count from the last header, not a length passed with the row;
        // before a header it is 0 and only X is read.
        for (size_t i = 0; i < mCount; i++)
            mSum = mSum + inReal[i] + (inImaginary != nullptr ? inImaginary[i] : 0.0);
        return 1;
    }
    void note(T_WaveNote, const std::string &) override {}

private:
    size_t mCount = 0;
    // Volatile, so that the compiler can't drop the sums, and with them the reads, as unused.
    volatile double mSum = 0.0;
};

// Gives each reader its own stream at byte 0 and a new sink, so neither position nor name count
// carries over from the reader before.
template <typename Read> void readWith(const uint8_t *inData, size_t inSize, Read inRead) {
    FILE *stream = fmemopen(const_cast<uint8_t *>(inData), inSize, "rb");
    if (stream == nullptr)
        return;
    T_FuzzSink sink;
    inRead(stream, sink);
    fclose(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    if (inSize == 0)
        return 0;
    readWith(inData, inSize, [](FILE *ioStream, T_WaveSink &ioSink) {
        if (icd_IsIcdText(ioStream))
            icd_Read(ioStream, "fuzz.icd", ioSink);
    });
    readWith(inData, inSize, [](FILE *ioStream, T_WaveSink &ioSink) {
        int16_t complex;
        if (csdf_ReadDataType(ioStream, &complex)) {
            // The type check has moved the stream, and the full read starts from the first byte.
            rewind(ioStream);
            csdf_Read(ioStream, "fuzz.csdf", ioSink);
        }
    });
    readWith(inData, inSize, [](FILE *ioStream, T_WaveSink &ioSink) {
        int32_t kind;
        spiceraw_Read(ioStream, "fuzz.raw", ioSink, &kind);
    });
    readWith(inData, inSize, [](FILE *ioStream, T_WaveSink &ioSink) {
        std::vector<std::string> names;
        int16_t swapped;
        if (!master_ReadNamesAnyOrder(ioStream, names, &swapped) || !ioSink.header(names, 0))
            return;
        // X comes first, then one value per name: two names make rows of three doubles. A short
        // last row ends the loop undelivered.
        std::vector<double> row(names.size() + 1);
        int32_t count = static_cast<int32_t>(row.size());
        while (master_ReadDoubles(ioStream, count, swapped, row.data()) == count)
            ioSink.row(row[0], row.data() + 1, nullptr);
    });
    return 0;
}
