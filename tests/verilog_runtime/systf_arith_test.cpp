// The system tasks (channel output, files, $stop and $finish messages, reals as bit patterns) and
// the element-wise operators of vectors of integers and reals.
#include <gtest/gtest.h>

#include <string>

#include "support/captured.h"
#include "support/scratch.h"
#include "values.h"
#include "verilog_dt_signal.hpp"

namespace {

// Returns the message of the vdtError the action throws, or a fixed text that makes the comparison
// fail readably. Exceptions of another type pass through to gtest.
std::string sThrown(const std::function<void()> &inAction) {
    try {
        inAction();
    } catch (const vdtError &inError) {
        return inError.mMessage;
    }
    return "nothing thrown";
}

TEST(SystemTasks, RealsAndTheirBitPatterns) {
    V one = vbtSystTF::smRealToBits(1.0);
    EXPECT_EQ(one.MSB(), 63);
    EXPECT_EQ(one.LSB(), 0);
    EXPECT_FALSE(one.mIsSigned());
    // IEEE 754 stores 1.0 with the biased exponent 1023, ten ones in positions 52 to 61; position
    // 62, the sign in 63 and the 52 fraction bits stay zero.
    for (uint32_t position = 0; position < 64; position++)
        EXPECT_EQ(one.mGetElement(position).mIs1(), position >= 52 && position <= 61)
            << "element " << position;
    EXPECT_EQ(vbtSystTF::smBitsToReal(one.mToInt64()).mValue, 1.0);
    // Minus zero equals 0.0 in a comparison, so only the bit pattern and signbit can show that the
    // sign survives the trip there and back.
    V minusZero = vbtSystTF::smRealToBits(-0.0);
    EXPECT_EQ(bits(minusZero), "1" + std::string(63, '0'));
    EXPECT_TRUE(signbit(vbtSystTF::smBitsToReal(minusZero.mToInt64()).mValue));
}

TEST(SystemTasks, StopAndFinishReportWhereAndWhen) {
    vprModule module("top.v", "top", "top", 9, 12);
    // The call with level 0 prints nothing, so the expected text holds just the $stop line of
    // level 2. The time goes in as seconds: 12.345e-9 is shown as 12.345000 ns.
    auto [out, err] = captured([&] {
        vbtSystTF::smStopFinish(12, &module, "$finish", 12.345e-9, 0);
        vbtSystTF::smStopFinish(12, &module, "$stop", 12.345e-9, 2);
    });
    EXPECT_EQ(out + err, "** top.v(12):\ntop: $stop: time = 12.345000 ns\n");
    // Level 3 lies outside 0 to 2 and is answered with a printed error, not an exception.
    auto [badOut, badErr] =
        captured([&] { vbtSystTF::smStopFinish(7, &module, "$finish", 1e-9, 3); });
    EXPECT_NE(badOut + badErr, "");
    EXPECT_EQ(badOut + badErr,
              "ERROR: ** top.v(7):\nERROR: top: $finish, only 0, 1 or 2 are allowed\n");
}

TEST(SystemTasks, FilesTakeWhatIsDisplayedOnTheirChannels) {
    ScratchDir dir;
    std::string path = dir / "out.txt";
    long file = vbtSystTF::smFopen(path.c_str());
    auto [out, err] = captured([&] {
        vbtSystTF::smDisplay(file, "first %d\n", 42);
        vbtSystTF::smDisplay(file, "%s", "");
        // A descriptor is a set of channel bits: with bit 0 added, one call writes the line to the
        // file and to standard output, and both expectations below contain it.
        vbtSystTF::smDisplay(file | 1, "second %s\n", "be");
        vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, "third\n");
        vbtSystTF::smFclose(file);
    });
    EXPECT_EQ(readFile(path), "first 42\nsecond be\n");
    EXPECT_EQ(out + err, "second be\nthird\n");
    EXPECT_EQ(sThrown([&] { vbtSystTF::smFclose(file); }),
              "$fclose: unable to close file with descriptor '0x" +
                  (std::stringstream() << std::hex << file).str() + "'\n");
    auto [failOut, failErr] = captured([&] {
        EXPECT_EQ(sThrown([&] { vbtSystTF::smDisplay(file, "lost\n"); }),
                  "$fdisplay: unable to write data with channel descriptor '0x" +
                      (std::stringstream() << std::hex << file).str() + "'\n");
        EXPECT_EQ(sThrown([] { vbtSystTF::smFopen("/nonexistent/dir/x.txt"); }),
                  "$fopen: unable to open file '/nonexistent/dir/x.txt'\n");
    });
}

// The words a memory file stores, as "address:bits" in the order stored.
std::string sReadMem(const std::string &inText, long inStart, long inEnd, bool inHex,
                     long inLow = 0, long inHigh = 7) {
    ScratchDir dir;
    std::string path = dir / "words.mem";
    writeFile(path, inText);
    std::string stored;
    // inStart and inEnd give the range to fill, inLow and inHigh the bounds of the memory itself.
    // The callback captures nothing, so the string it appends to travels as the last argument, a
    // void pointer.
    vbtReadMem(
        "top.v", 4, path.c_str(), inStart, inEnd, inLow, inHigh, inHex,
        [](void *ioStored, long inAddress, const V &inWord) {
            *static_cast<std::string *>(ioStored) +=
                std::to_string(inAddress) + ":" + bits(inWord) + " ";
        },
        &stored);
    return stored;
}

TEST(SystemTasks, MemoryFilesFillFromTheStartTowardsTheEnd) {
    // Each hex digit gives four bits and each binary digit one, so 'z' becomes zzzz and 'x1z'
    // stays three elements. Underscores and both comment forms are skipped, even across a line
    // end. '@6' moves the next address, leaving 2 to 5 unstored. With start 7 and end 5 the
    // addresses count down: 7, 6, 5.
    const struct {
        const char *mText;
        long mStart;
        long mEnd;
        bool mHex;
        const char *mStored;
    } cases[] = {
        {"@0 12 34 ab cd", 0, 7, true, "0:00010010 1:00110100 2:10101011 3:11001101 "},
        {"// words\n1_0 /* skipped\n lines */ x1\n@6 z", 0, 7, true,
         "0:00010000 1:xxxx0001 6:zzzz "},
        {"101 x1z\n", 0, 7, false, "0:101 1:x1z "},
        {"1 2 3", 7, 5, true, "7:0001 6:0010 5:0011 "},
        {"@3 1 2", 0, 7, true, "3:0001 4:0010 "},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(sReadMem(entry.mText, entry.mStart, entry.mEnd, entry.mHex), entry.mStored)
            << entry.mText;
}

TEST(SystemTasks, MemoryFileFaultsNameTheFileAndItsLine) {
    EXPECT_NE(sThrown([] { sReadMem("12\n\n3g", 0, 7, true); }).find("words.mem(3): bad word '3g'"),
              std::string::npos);
    EXPECT_NE(sThrown([] { sReadMem("0 2", 0, 7, false); }).find("words.mem(1): bad word '2'"),
              std::string::npos);
    EXPECT_NE(
        sThrown([] { sReadMem("@9 1", 0, 7, true); }).find("address outside the range read '@9'"),
        std::string::npos);
    // End 9 exceeds the memory's default high bound 7. This is a fault of the call, so the message
    // names the Verilog source and line, not the memory file.
    EXPECT_NE(sThrown([] { sReadMem("1", 0, 9, true); }).find("top.v(4): $readmemh: address range"),
              std::string::npos);
    // A null callback and context suffice because opening fails before a word could be stored.
    EXPECT_EQ(sThrown([] {
                  vbtReadMem("top.v", 4, "/nonexistent/m.hex", 0, 1, 0, 1, true, nullptr, nullptr);
              }),
              "top.v(4): $readmemh: unable to open file '/nonexistent/m.hex'");
    // More words than addresses: the range is filled and the rest left with a warning.
    auto [out, err] =
        captured([] { EXPECT_EQ(sReadMem("1 2 3", 0, 1, true, 0, 1), "0:0001 1:0010 "); });
    EXPECT_NE((out + err).find("more words than the addresses 0 to 1"), std::string::npos)
        << out << err;
}

// Fills by position counted from the left bound, whatever the direction of the range; inValues
// must not have more entries than the range has elements.
vdtArithVector<vdtInteger> sIntegers(long inLeft, long inRight, std::vector<long> inValues) {
    vdtArithVector<vdtInteger> vector(inLeft, inRight);
    for (size_t position = 0; position < inValues.size(); position++)
        vector.mElement(static_cast<int32_t>(position)) = vdtInteger(inValues[position]);
    return vector;
}

std::string sShown(const vdtArithVector<vdtInteger> &inVector) {
    std::string text = std::to_string(inVector.MSB()) + ":" + std::to_string(inVector.LSB());
    for (int32_t position = 0; position < inVector.LENGTH(); position++)
        text += " " + std::to_string(inVector.mElement(position).mValue);
    return text;
}

TEST(ArithmeticVectors, ElementsCombineByPosition) {
    vdtArithVector<vdtInteger> a = sIntegers(1, 3, {1, 2, 3});
    vdtArithVector<vdtInteger> b = sIntegers(3, 1, {4, 5, 6});
    // Elements pair by position, not index: 1*4 + 2*5 + 3*6 = 32, whereas pairing equal indices
    // would give 28. Sums, differences and negations come back with the bounds 0:2, not those of
    // an operand.
    EXPECT_EQ((a * b).mValue, 32);
    EXPECT_EQ(sShown(a + b), "0:2 5 7 9");
    EXPECT_EQ(sShown(a - b), "0:2 -3 -3 -3");
    EXPECT_EQ(sShown(-a), "0:2 -1 -2 -3");
    EXPECT_EQ((sIntegers(0, 0, {7}) * sIntegers(5, 5, {-3})).mValue, -21);
    EXPECT_EQ(a[2].mValue, 2);
    EXPECT_EQ(b[3].mValue, 4) << "the left index is position 0";
    // Reading an index outside 1 to 3 gives zero and does not throw.
    EXPECT_EQ(a[9].mValue, 0);

    vdtArithVector<vdtReal> r(0, 1);
    r[0] = vdtReal(0.5);
    r[1] = vdtReal(1.5);
    EXPECT_EQ((r * r).mValue, 2.5);

    vdtArithVector<vdtInteger> longer = sIntegers(0, 3, {1, 1, 1, 1});
    for (auto operation : std::initializer_list<std::function<void()>>{
             [&] { a + longer; }, [&] { a - longer; }, [&] { a *longer; }})
        EXPECT_EQ(sThrown(operation),
                  "Illegal arithmetic operation on vectors with different size");
}

TEST(ArithmeticVectors, SlicesAndAliasesShareTheElements) {
    vdtArithVector<vdtInteger> a = sIntegers(0, 3, {1, 2, 3, 4});
    // With true, the bounds select elements by the indices of a, so slice[2] is a[2]. With false,
    // they renumber the elements from the left: alias index 7 is a[0] and 4 is a[3].
    vdtArithVector<vdtInteger> slice(1, 2, a, true);
    vdtArithVector<vdtInteger> reversed(2, 1, a, true);
    vdtArithVector<vdtInteger> alias(7, 4, a, false);
    slice[2] = vdtInteger(30);
    EXPECT_EQ(sShown(a), "0:3 1 2 30 4");
    EXPECT_EQ(sShown(reversed), "2:1 30 2");
    alias[4] = vdtInteger(40);
    EXPECT_EQ(a[3].mValue, 40);
    vdtArithVector<vdtInteger> copy(a);
    copy[0] = vdtInteger(-1);
    EXPECT_EQ(a[0].mValue, 1) << "an owner's copy is its own";
    vdtArithVector<vdtInteger> viewCopy(slice);
    viewCopy[1] = vdtInteger(20);
    EXPECT_EQ(a[1].mValue, 20) << "a view's copy is the same view";
    EXPECT_EQ(sThrown([&] { vdtArithVector<vdtInteger>(0, 5, a, true); }),
              "view of length 6 on a vector of length 4");
}

} // namespace
