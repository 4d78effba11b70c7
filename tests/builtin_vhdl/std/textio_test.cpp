// Package STD.TEXTIO: READLINE and WRITELINE on TEXT files, the files INPUT and OUTPUT and the
// package entry points, the access type LINE and the enumeration SIDE.
#include <string>
#include <vector>

#include "files_fixture.h"

namespace {

using namespace STD;

using TextFiles = FilesTest;
using TextTypes = RuntimeTest;

// Every line READLINE gives for a file of these bytes, until it gives a null line.
std::vector<std::string> linesOf(const std::string &inPath) {
    // Each call opens its own file object, so a case starts at the first byte and the object ends
    // its life with the call.
    TEXTIO_TEXT file(STANDARD_STRING(inPath.c_str()), kRead);
    std::vector<std::string> lines;
    TEXTIO_LINE line;
    // A successful READ at the end of the file gives a null line, so both results have to be
    // tested: false stops on a failure, null on the normal end. The limit of 10 lines, more than
    // any case holds, keeps a READ that never gives null from looping for ever.
    while (file.READ(line) && line != nullptr && lines.size() < 10) {
        lines.push_back(lineText(line));
        line.DEALLOCATE();
    }
    EXPECT_TRUE(file.ENDFILE());
    return lines;
}

// Each case is a file's bytes and the lines expected from it. A final newline ends the last line
// and doesn't start another: "one\n" gives one line. A carriage return goes only when a newline
// follows it, so "inner\rcr" and "bare\r" keep theirs. The NUL case passes its length, 11, because
// a plain C string would stop at the NUL; without the newline, 10 bytes remain.
TEST_F(TextFiles, ReadlineGivesEachLineWithoutItsEnd) {
    // With the case of 1024 characters, these lengths lie below, at and well above 1024, so a long
    // line must come back in one piece.
    const std::string longLine(3000, 'q');
    const std::string almostBuffer(1023, 'w');
    const struct {
        std::string mBytes;
        std::vector<std::string> mLines;
    } cases[] = {
        {"first\nlast", {"first", "last"}},
        {"one\n", {"one"}},
        {"\n\nx\n", {"", "", "x"}},
        {"", {}},
        {"dos\r\nlines\r\n", {"dos", "lines"}},
        {"inner\rcr\n", {"inner\rcr"}},
        {"bare\r", {"bare\r"}},
        {longLine + "\nnext\n", {longLine, "next"}},
        {almostBuffer, {almostBuffer}},
        {std::string(1024, 'e') + "\n", {std::string(1024, 'e')}},
        {std::string("nul\0inside\n", 11), {std::string("nul\0inside", 10)}},
    };
    int n = 0;
    for (const auto &c : cases) {
        std::vector<std::string> lines;
        // The counter gives every case a file of its own (f0, f1 and so on). The lines are filled
        // inside the lambda so that the same call also proves that reading reports nothing.
        EXPECT_EQ(
            messagesOf([&] { lines = linesOf(withBytes("f" + std::to_string(n++), c.mBytes)); }),
            "");
        // Only the first 20 bytes go into the failure text, which keeps the case of 3000
        // characters readable.
        EXPECT_EQ(lines, c.mLines) << c.mBytes.substr(0, 20);
    }
}

TEST_F(TextFiles, AnEmptyLineIsAnEmptyStringAndTheEndANullLine) {
    TEXTIO_TEXT file(STANDARD_STRING(withBytes("f", "\n").c_str()), kRead);
    TEXTIO_LINE line;
    ASSERT_TRUE(file.READ(line));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->LENGTH(), 0);
    // READ returns true here too, so its result alone can't tell a caller that the file has ended;
    // the null line does.
    ASSERT_TRUE(file.READ(line)) << "the end of the file is no failure";
    EXPECT_EQ(line, nullptr) << "READLINE frees the line it is given";
    EXPECT_TRUE(file.ENDFILE());
}

TEST_F(TextFiles, WritelineWritesTheLineAndANewlineAndFreesTheLine) {
    const std::string name = path("out.txt");
    {
        // The block ends this object's life before the same name is opened again to append, and
        // the second block does so before the bytes are compared.
        TEXTIO_TEXT file(STANDARD_STRING(name.c_str()), kWrite);
        TEXTIO_LINE line = lineOf("abc");
        EXPECT_TRUE(file.WRITE(line));
        EXPECT_EQ(line, nullptr);
        EXPECT_TRUE(file.WRITE(line)) << "a null line is an empty line";
        // The length is given so that the NUL becomes part of the line. The bytes add up to 14: 4
        // for "abc", 1 for the null line, 4 for this one and 5 for "more", newlines included.
        line = lineOf(std::string("a\0b", 3));
        EXPECT_TRUE(file.WRITE(line));
    }
    {
        TEXTIO_TEXT file(STANDARD_STRING(name.c_str()), kAppend);
        TEXTIO_LINE line = lineOf("more");
        EXPECT_TRUE(file.WRITE(line));
    }
    EXPECT_EQ(bytesOf(name), std::string("abc\n\na\0b\nmore\n", 14));
}

// A caller can't try again with the same line: it is null after a failed WRITE or READ just as
// after a successful one, and its text is gone.
TEST_F(TextFiles, ARefusedFileStillFreesTheLine) {
    TEXTIO_TEXT file(STANDARD_STRING(withBytes("in.txt", "x\n").c_str()), kRead);
    TEXTIO_LINE line = lineOf("lost");
    EXPECT_EQ(messagesOf([&] { EXPECT_FALSE(file.WRITE(line)); }),
              "ERROR: STD.TEXTIO.TEXT: WRITELINE unable to write to '" + path("in.txt") +
                  "' opened in READ mode\n");
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
    TEXTIO_TEXT closed;
    // The refused WRITE left the line null, so it needs a new string to show that a failed READ
    // frees it as well. The file object was never opened, hence a message without a name.
    line = lineOf("old");
    EXPECT_EQ(messagesOf([&] { EXPECT_FALSE(closed.READ(line)); }),
              "ERROR: STD.STANDARD.FILE: READLINE unable to read from unknown file\n");
    EXPECT_EQ(line, nullptr);
}

// A directory can be named as a file to read, but reading its bytes fails. READ must then return
// false, with the system's reason in the message, although the line is null as it is at the end of
// a file; only the result tells the two apart.
TEST_F(TextFiles, AReadErrorIsNoEndOfFile) {
    std::filesystem::create_directory(path("directory"));
    TEXTIO_TEXT text(STANDARD_STRING(path("directory").c_str()), kRead);
    TEXTIO_LINE line = lineOf("old");
    EXPECT_EQ(messagesOf([&] { EXPECT_FALSE(text.READ(line)); }),
              "ERROR: STD.TEXTIO.TEXT: READLINE unable to read from '" + path("directory") +
                  "' (Is a directory)\n");
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
}

// INPUT and OUTPUT are global objects that Initialize sets up and Finalize takes down, so the
// order of these calls matters. After Finalize, OUTPUT fails like a file that was never opened,
// until an Initialize with another stamp. The last Finalize keeps the open state from reaching
// other tests.
TEST_F(TextFiles, OutputWritesMessageLinesAndInputIsNeverRead) {
    STD_TEXTIO_Initialize(41);
    TEXTIO_LINE line = lineOf("abc");
    EXPECT_EQ(messagesOf([&] {
                  // The first WRITE leaves the line null, so the second one writes an empty line,
                  // which is the second newline expected.
                  EXPECT_TRUE(TEXTIO_OUTPUT.WRITE(line));
                  EXPECT_TRUE(TEXTIO_OUTPUT.WRITE(line));
              }),
              "abc\n\n");
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(
        messagesOf([&] { EXPECT_FALSE(TEXTIO_INPUT.READ(line)); }),
        "ERROR: STD.STANDARD.FILE: READLINE unable to read from 'STD_INPUT' (not supported)\n");
    EXPECT_EQ(messagesOf([] { STD_TEXTIO_Initialize(41); }), "") << "once per stamp";
    STD_TEXTIO_Finalize();
    EXPECT_EQ(messagesOf([&] { EXPECT_FALSE(TEXTIO_OUTPUT.WRITE(line)); }),
              "ERROR: STD.STANDARD.FILE: WRITELINE unable to write to unknown file\n");
    STD_TEXTIO_Initialize(42);
    EXPECT_TRUE(TEXTIO_OUTPUT.OkForWrite()) << "a new stamp opens OUTPUT again";
    STD_TEXTIO_Finalize();
}

TEST_F(TextFiles, TheEntryPointsWithoutWorkSucceed) {
    EXPECT_EQ(STD_TEXTIO_Elaborate(1), 1);
    EXPECT_EQ(STD_TEXTIO_AmsLink(1, nullptr), 1);
    EXPECT_EQ(STD_TEXTIO_AmsBim(1, nullptr, nullptr), 1);
    EXPECT_EQ(STD_TEXTIO_AmsConverge(1, nullptr, nullptr, nullptr, ANALYSISTYPE()), 1);
}

// Copying a line copies the pointer and not the text, so both objects reach one string. The checks
// on the copy therefore come before DEALLOCATE is called on the line; DEALLOCATE on a line that is
// already null does nothing.
TEST_F(TextTypes, ALineSharesItsStringWithItsCopiesUntilDeallocated) {
    TEXTIO_LINE none;
    none.DEALLOCATE();
    EXPECT_EQ(none, nullptr);
    TEXTIO_LINE line = lineOf("text");
    const TEXTIO_LINE copy = line;
    EXPECT_EQ(static_cast<STANDARD_STRING *>(copy), static_cast<STANDARD_STRING *>(line));
    EXPECT_EQ(copy->LENGTH(), 4);
    EXPECT_EQ(copy.LAST_VALUE(), nullptr);
    EXPECT_TRUE(copy.IsDense());
    EXPECT_FALSE(copy.EVENT());
    line.DEALLOCATE();
    EXPECT_EQ(line, nullptr);
}

// The pointer's text may need 18 characters on a 64-bit machine: it is printed whole or as "+".
TEST_F(TextTypes, ALinePrintsItsPointerWhenItFits) {
    TEXTIO_LINE line = lineOf("x");
    char expected[32];
    snprintf(expected, sizeof expected, "0x%lx", reinterpret_cast<unsigned long>(&*line));
    const std::string pointer = expected;
    // The size passed counts the terminating NUL, so the text needs one more than its length. One
    // less gives "+" instead of a cut address that could be taken for a real one; a size of 2 just
    // holds "+" and its NUL, and a size of 1 only the NUL.
    EXPECT_EQ(image(line, pointer.size() + 1), pointer);
    EXPECT_EQ(image(line, pointer.size()), "+");
    EXPECT_EQ(image(line, 2), "+");
    EXPECT_EQ(image(line, 1), "");
    EXPECT_EQ(line.GetValue(nullptr, 40), 0u);
    line.DEALLOCATE();
    EXPECT_EQ(image(line, 12), "0x0");
}

TEST_F(TextTypes, SideReportsValuesOutOfItsRangeAndStoresThem) {
    TEXTIO_SIDE side;
    EXPECT_EQ(side.GetValue(), 0) << "RIGHT";
    EXPECT_EQ(messagesOf([&] { side = 2L; }),
              "ERROR: STD.TEXTIO.SIDE: value 2 out of range [0, 1]\n");
    // The error doesn't stop the assignment: the value 2 stays in the object, so code that reads a
    // side can't rely on finding 0 or 1.
    EXPECT_EQ(side.GetValue(), 2);
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
    // The status keeps the 3 of the error until it is reset; without this the last check couldn't
    // show that a valid assignment leaves it at 0.
    KORVA_VHDL_SetStatus(0);
    EXPECT_EQ(messagesOf([&] { side = TEXTIO_SIDE(1L); }), "");
    EXPECT_EQ(static_cast<long>(side), 1);
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 0);
}

// Times are set in seconds and reported in femtoseconds: the event at 1 ns, seen from 3 ns, is 2e6
// fs old. That makes the side stable for 1e6 but not for 3e6.
TEST_F(TextTypes, SideKeepsItsEventUntilTheNextAssignment) {
    TEXTIO_SIDE side(0L);
    at(1e-9, 1);
    ASSERT_TRUE(side.Assign(1L));
    EXPECT_TRUE(side.EVENT());
    EXPECT_EQ(side.LAST_VALUE(), 0);
    at(3e-9, 1);
    EXPECT_DOUBLE_EQ(side.LAST_EVENT(), 2e6);
    EXPECT_TRUE(side.STABLE(1e6));
    EXPECT_FALSE(side.STABLE(3e6));
    EXPECT_TRUE(side.EVENT()) << "no delta cycle is kept";
    // Assigning the value it already has returns false and clears the event, yet it counts as
    // activity: LAST_ACTIVE becomes 0 and QUIET is false, while LAST_EVENT still counts from 1 ns.
    EXPECT_FALSE(side.Assign(1L));
    EXPECT_FALSE(side.EVENT());
    EXPECT_DOUBLE_EQ(side.LAST_ACTIVE(), 0.0);
    EXPECT_FALSE(side.QUIET(0.0));
    // A copy takes over the times but neither the index nor a pending event.
    const TEXTIO_SIDE copy = side;
    EXPECT_EQ(copy.mIndex, -1);
    EXPECT_FALSE(copy.EVENT());
    EXPECT_DOUBLE_EQ(copy.LAST_EVENT(), 2e6) << "the copy keeps the times";
}

TEST_F(TextTypes, SideAndWidthConvertTheirImages) {
    EXPECT_STREQ(TEXTIO_SIDE_IMAGE(0), "RIGHT");
    EXPECT_STREQ(TEXTIO_SIDE_IMAGE(1), "LEFT");
    // IMAGE and VALUE answer what they can't convert with a warning and the first literal, RIGHT
    // or 0, so the result alone doesn't show the failure. VALUE ignores case.
    EXPECT_EQ(messagesOf([] { EXPECT_STREQ(TEXTIO_SIDE_IMAGE(5), "RIGHT"); }),
              "WARNING: STD.TEXTIO.SIDE: IMAGE unable to convert 5\n");
    EXPECT_EQ(TEXTIO_SIDE_VALUE("left"), 1);
    EXPECT_EQ(TEXTIO_SIDE_VALUE("Right"), 0);
    EXPECT_EQ(messagesOf([] { EXPECT_EQ(TEXTIO_SIDE_VALUE("middle"), 0); }),
              "WARNING: STD.TEXTIO.SIDE: VALUE unable to convert 'middle'\n");
    // VAL moves a position outside the range to the nearest bound: -3 becomes 0 and 9 becomes 1.
    EXPECT_EQ(TEXTIO_SIDE_VAL(-3), 0);
    EXPECT_EQ(TEXTIO_SIDE_VAL(9), 1);
    EXPECT_EQ(TEXTIO_SIDE_RANGE::LEFT(), 0);
    EXPECT_EQ(TEXTIO_SIDE_RANGE::RIGHT(), 1);
    EXPECT_STREQ(TEXTIO_WIDTH_IMAGE(12), "12");
    EXPECT_EQ(TEXTIO_WIDTH_VALUE("34"), 34);
    EXPECT_EQ(TEXTIO_WIDTH_VAL(-1), 0);
    EXPECT_EQ(TEXTIO_WIDTH_VAL(7), 7);
    EXPECT_EQ(TEXTIO_WIDTH_RANGE::RIGHT(), 2147483647);

    TEXTIO_SIDE left(1L);
    EXPECT_EQ(image(left, 5), "LEFT");
    EXPECT_EQ(image(left, 4), "+");
}

// Assign returns 1 only when the value changes the signal; an equal value, a null signal and a
// kind it can't take all give 0. The refused REAL leaves the side at 1, which the reads below
// still find.
TEST_F(TextTypes, TheKernelSetsReadsAndPrintsSideSignals) {
    TEXTIO_SIDE side;
    T_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_INT;
    value._Z3AV_INT = 1;
    EXPECT_EQ(TEXTIO_SIDE_Assign(&side, value), 1);
    EXPECT_EQ(TEXTIO_SIDE_Assign(&side, value), 0) << "no event";
    EXPECT_EQ(TEXTIO_SIDE_Assign(nullptr, value), 0);
    value.mZ3AVType = Z3AV_REAL;
    EXPECT_EQ(messagesOf([&] { EXPECT_EQ(TEXTIO_SIDE_Assign(&side, value), 0); }),
              "ERROR: STD.TEXTIO.SIDE: unable to assign a value of kind 6\n");
    T_Z3AVValue read = {};
    ASSERT_EQ(TEXTIO_SIDE_GetValue(&side, &read), 1);
    // The value went in as Z3AV_INT but is read back as Z3AV_ENUM, with the position in the same
    // integer member.
    EXPECT_EQ(read.mZ3AVType, Z3AV_ENUM);
    EXPECT_EQ(read._Z3AV_INT, 1);
    EXPECT_EQ(TEXTIO_SIDE_GetValue(nullptr, &read), 0);
    char text[8];
    // The count returned leaves out the terminating NUL: 4 for "LEFT".
    EXPECT_EQ(TEXTIO_SIDE_GetStringValue(&side, text, sizeof text), 4);
    EXPECT_STREQ(text, "LEFT");
}

} // namespace
