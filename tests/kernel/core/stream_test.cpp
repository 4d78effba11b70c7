/*
 * Exercises a stream that keeps its bytes in memory or in a temporary file. The open call chooses
 * between them, and the choice holds until the stream is destroyed, except that memory which
 * cannot grow moves to a file. Tests write, open the same stream again for reading and compare
 * what comes back. The fixture sends temporary files to a scratch directory and restores the
 * allocation hook that one test replaces.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/stream.h"
#include "support/scratch.h"

namespace {

// Has to equal the number of bytes by which the memory buffer grows, since capacities and seek
// limits below are computed from it.
constexpr int32_t kStep = 100000;

class Streams : public testing::Test {
protected:
    Streams() { stream_Init(&mStream); }
    // The stream goes first, while its temporary directory still exists. The allocation hook is
    // global, so a replacement left in place would reach the following tests.
    ~Streams() override {
        stream_Destroy(&mStream);
        gStreamRealloc = realloc;
    }

    // Byte i is i * 7 + 3 cut to eight bits: 3, 10, 17 and so on, with 255 at index 36 and 6 at
    // index 37. Neighbouring bytes differ, so a block that was lost or shifted by a growth step
    // shows up in a comparison.
    std::vector<char> pattern(size_t inSize) {
        std::vector<char> data(inSize);
        for (size_t i = 0; i < inSize; i++)
            data[i] = static_cast<char>(i * 7 + 3);
        return data;
    }

    // Reads from the current position, so callers rewind or open the stream again first. Items of
    // one byte let the last, partly filled chunk count as well.
    std::vector<char> readAll() {
        std::vector<char> data;
        char chunk[4096];
        size_t count;
        while ((count = stream_Read(chunk, 1, sizeof chunk, &mStream)) > 0)
            data.insert(data.end(), chunk, chunk + count);
        return data;
    }

    ScratchDir mTemp;
    ScopedEnv mTempEnv{"TMPDIR", mTemp.path()};
    // Declared last, so TMPDIR is already set when the constructor initialises the stream.
    T_KernelStream mStream;
};

TEST_F(Streams, MemoryWriteThenReadBack) {
    ASSERT_EQ(stream_Open(&mStream, "w", 1), 1);
    EXPECT_EQ(stream_IsEof(&mStream), 1);
    const double values[3] = {1.5, -2.5, 3.25};
    EXPECT_EQ(stream_Write(values, 8, 3, &mStream), 3u);
    ASSERT_EQ(stream_Open(&mStream, "r", 1), 1);
    double back[5] = {};
    // Five items are asked for and three exist: the result counts items, not bytes.
    EXPECT_EQ(stream_Read(back, 8, 5, &mStream), 3u);
    EXPECT_EQ(back[2], 3.25);
    EXPECT_EQ(stream_IsEof(&mStream), 1);
    // Only whole items are read.
    stream_Rewind(&mStream);
    char odd[3][5];
    // The 24 bytes hold four items of 5 with 4 bytes over. The first call takes three items, and
    // the second finds 9 bytes left and delivers one.
    EXPECT_EQ(stream_Read(odd, 5, 3, &mStream), 3u);
    EXPECT_EQ(stream_Read(odd, 5, 3, &mStream), 1u);
}

TEST_F(Streams, MemoryGrowsInWholeSteps) {
    ASSERT_EQ(stream_Open(&mStream, "wb", 1), 1);
    std::vector<char> data = pattern(2 * kStep + kStep / 2);
    EXPECT_EQ(stream_Write(data.data(), 1, data.size(), &mStream), data.size());
    // 250000 bytes need three steps of 100000, although the third is only half used.
    EXPECT_EQ(mStream.mCapacity, 3 * kStep);
    EXPECT_EQ(mStream.mInMemory, 1);
    stream_Rewind(&mStream);
    EXPECT_EQ(readAll(), data);
}

TEST_F(Streams, AppendContinuesAfterClose) {
    ASSERT_EQ(stream_Open(&mStream, "w", 1), 1);
    stream_Write("abc", 1, 3, &mStream);
    stream_Close(&mStream);
    // Closing ends access, so there is no position and writes store nothing, but the contents
    // remain for the append below.
    EXPECT_EQ(stream_Tell(&mStream), -1);
    EXPECT_EQ(stream_Write("x", 1, 1, &mStream), 0u);
    EXPECT_EQ(stream_IsOpen(&mStream), 1); // the data stays
    ASSERT_EQ(stream_Open(&mStream, "a", 1), 1);
    stream_Write("de", 1, 2, &mStream);
    ASSERT_EQ(stream_Open(&mStream, "r", 1), 1);
    std::vector<char> all = readAll();
    EXPECT_EQ(std::string(all.begin(), all.end()), "abcde");
}

TEST_F(Streams, TellAndSeekInMemory) {
    ASSERT_EQ(stream_Open(&mStream, "w", 1), 1);
    stream_Write("0123456789", 1, 10, &mStream);
    EXPECT_EQ(stream_Tell(&mStream), 10);
    // The last argument is the origin: 0 for the start, 1 for the current position, 2 for the end
    // of the data.
    EXPECT_EQ(stream_Seek(&mStream, 2, 0), 0);
    EXPECT_EQ(stream_Tell(&mStream), 2);
    EXPECT_EQ(stream_Seek(&mStream, 3, 1), 0);
    EXPECT_EQ(stream_Tell(&mStream), 5);
    EXPECT_EQ(stream_Seek(&mStream, 0, 2), 0);
    EXPECT_EQ(stream_Tell(&mStream), 10);
    // Positions stay inside the buffer.
    EXPECT_EQ(stream_Seek(&mStream, -11, 1), -1);
    // The limit is the allocated capacity, not the data length: 100001 is refused here, while 12
    // is accepted below with only 10 bytes written.
    EXPECT_EQ(stream_Seek(&mStream, kStep + 1, 0), -1);
    EXPECT_EQ(stream_Seek(&mStream, 0, 3), -1);
    EXPECT_EQ(stream_Seek(nullptr, 0, 0), -1);
    // Failed seeks must leave the position where it was.
    EXPECT_EQ(stream_Tell(&mStream), 10);
    // Writing past the end raises it, the gap reads as zeros.
    EXPECT_EQ(stream_Seek(&mStream, 12, 0), 0);
    stream_Write("Z", 1, 1, &mStream);
    stream_Rewind(&mStream);
    std::vector<char> all = readAll();
    // The length is given explicitly because the literal holds null characters: ten digits, two
    // zeros and the Z make 13.
    EXPECT_EQ(std::string(all.begin(), all.end()), std::string("0123456789\0\0Z", 13));
}

TEST_F(Streams, FileStreamsStayFilesUntilDestroyed) {
    ASSERT_EQ(stream_Open(&mStream, "wb", 0), 1);
    ASSERT_NE(mStream.mPath, nullptr);
    // Copied because the path is still needed after the stream has been destroyed.
    std::string path = mStream.mPath;
    // Temporary files are made with mkstemp in the temporary directory.
    EXPECT_EQ(path.rfind(mTemp / "t_", 0), 0u) << path;
    stream_Write("file data", 1, 9, &mStream);
    // The 1 asks for memory, but the stream already has a file and stays with it.
    ASSERT_EQ(stream_Open(&mStream, "rb", 1), 1);
    EXPECT_EQ(mStream.mInMemory, 0);
    EXPECT_EQ(mStream.mPath, path);
    std::vector<char> all = readAll();
    EXPECT_EQ(std::string(all.begin(), all.end()), "file data");
    EXPECT_EQ(stream_IsEof(&mStream), 1);
    stream_Close(&mStream);
    EXPECT_TRUE(pathExists(path));
    stream_Destroy(&mStream);
    EXPECT_FALSE(pathExists(path));
    EXPECT_EQ(stream_IsOpen(&mStream), 0);
    // After destruction the next open chooses anew.
    ASSERT_EQ(stream_Open(&mStream, "w", 1), 1);
    EXPECT_EQ(mStream.mInMemory, 1);
}

TEST_F(Streams, FileOffsetsAreSixtyFourBits) {
    ASSERT_EQ(stream_Open(&mStream, "wb+", 0), 1);
    // Above 4294967296, so an offset cut to 32 bits anywhere on the way would come back wrong.
    const int64_t far = 5000000000;
    ASSERT_EQ(stream_Seek(&mStream, far, 0), 0);
    EXPECT_EQ(stream_Tell(&mStream), far);
    EXPECT_EQ(stream_Seek(&mStream, -far + 4, 1), 0);
    EXPECT_EQ(stream_Tell(&mStream), 4);
    char buffer[8192];
    EXPECT_EQ(stream_SetBuffer(&mStream, buffer, _IOFBF, sizeof buffer), 0);
}

// When memory runs out, the data so far and the rest of the write go to a temporary file.
TEST_F(Streams, MemoryMovesToAFileWhenItCannotGrow) {
    ASSERT_EQ(stream_Open(&mStream, "wb", 1), 1);
    // The first 1000 bytes fit the first step. The remaining 99500 bring the total to 100500 and
    // force the buffer to grow.
    std::vector<char> data = pattern(kStep + 500);
    ASSERT_EQ(stream_Write(data.data(), 1, 1000, &mStream), 1000u);
    // Installed after the first write, so that the stream already holds data in memory when
    // growing fails.
    gStreamRealloc = [](void *, size_t) -> void * { return nullptr; };
    EXPECT_EQ(stream_Write(data.data() + 1000, 1, data.size() - 1000, &mStream),
              data.size() - 1000);
    EXPECT_EQ(mStream.mInMemory, 0);
    EXPECT_EQ(mStream.mData, nullptr);
    ASSERT_NE(mStream.mPath, nullptr);
    // The position counts the moved bytes and the new ones together, as if the stream had been a
    // file from the start.
    EXPECT_EQ(stream_Tell(&mStream), static_cast<int64_t>(data.size()));
    ASSERT_EQ(stream_Open(&mStream, "rb", 1), 1);
    EXPECT_EQ(readAll(), data);
}

TEST_F(Streams, ModesAreChecked) {
    EXPECT_EQ(stream_Open(&mStream, "x", 1), 0);
    EXPECT_EQ(stream_Open(&mStream, "wb+t", 1), 0);
    EXPECT_EQ(stream_IsOpen(&mStream), 0);
    EXPECT_EQ(stream_IsOpen(nullptr), 0);
    // Reading a stream that was never written finds it empty.
    ASSERT_EQ(stream_Open(&mStream, "r", 1), 1);
    EXPECT_EQ(stream_IsEof(&mStream), 1);
    EXPECT_EQ(stream_SetBuffer(&mStream, nullptr, _IONBF, 0), -1);
}

} // namespace
