// VHDL file objects: opening (the console names included), closing, ENDFILE, the checks before
// reading and writing, and the binary records of file types as generated code declares them.
#include <string>

#include "files_fixture.h"

namespace {

using namespace STD;

using Files = FilesTest;

// Opens file objects, moves bytes or records through them and compares the returned status, the
// printed messages and the bytes left on disk. GeneratedFile puts typed READ and WRITE on top of
// STANDARD_FILE, and its typedefs pair an element type with the width of its record. A test that
// checks written bytes first ends the writing object, by CLOSE or by leaving its scope, so that
// the data has reached the disk. A reported error leaves the run time's status at 3, which is why
// the table loops set it back to 0 for each case.
const long kOpenOk = 0, kNameError = 2, kModeError = 3;

// A file type as the generator writes one: READ and WRITE move the element's value as one
// record of the element type's width.
template <class V, typename Record> class GeneratedFile : public STANDARD_FILE {
public:
    // The third argument is the name that starts the messages of this object: NUMBERS takes the
    // place of STD.STANDARD.FILE in the reports checked below.
    GeneratedFile(const STANDARD_STRING &inName, long inOpenKind)
        : STANDARD_FILE(inName, inOpenKind, "NUMBERS") {}
    GeneratedFile() : STANDARD_FILE() {}
    // VALUE changes only when a whole record was read; on false the caller still has its old
    // value.
    bool READ(V &VALUE) const { return ReadRecord<Record>(VALUE); }
    bool WRITE(const V &VALUE) const { return WriteRecord<Record>(VALUE); }
};
typedef GeneratedFile<STANDARD_INTEGER, int32_t> IntegerFile;
typedef GeneratedFile<STANDARD_REAL, double> RealFile;
// The record is unsigned so that a code above 127 survives: 233 is stored as one byte and read
// back as 233, where a signed byte would give -23.
typedef GeneratedFile<STANDARD_CHARACTER, uint8_t> CharacterFile;
typedef GeneratedFile<STANDARD_BOOLEAN, int16_t> BooleanFile;

TEST_F(Files, OpeningGivesTheStatusAndReportsWhatCannotBeOpened) {
    const std::string missing = path("missing.dat");
    const std::string noDirectory = path("none/out.dat");
    // Console names are refused with the full mode name, such as APPEND_MODE, and disk files with
    // the short one, such as APPEND. Reading STD_INPUT stands apart: it gives a name error and
    // prints nothing. Kind 7 lies outside the three positions of FILE_OPEN_KIND.
    const struct {
        std::string mName;
        long mKind;
        long mStatus;
        // Empty when OPEN must stay silent. The loop also derives the expected run-time status
        // from it: 0 when empty, 3 otherwise.
        std::string mReport;
    } cases[] = {
        {"STD_OUTPUT", kWrite, kOpenOk, ""},
        {"STD_OUTPUT", kAppend, kModeError,
         "ERROR: STD.STANDARD.FILE: OPEN unable to open 'STD_OUTPUT' in APPEND_MODE mode\n"},
        {"STD_OUTPUT", kRead, kModeError,
         "ERROR: STD.STANDARD.FILE: OPEN unable to open 'STD_OUTPUT' in READ_MODE mode\n"},
        {"STD_INPUT", kRead, kNameError, ""},
        {"STD_INPUT", kWrite, kModeError,
         "ERROR: STD.STANDARD.FILE: OPEN unable to open 'STD_INPUT' in WRITE_MODE mode\n"},
        {missing, kRead, kModeError,
         "ERROR: STD.STANDARD.FILE: OPEN unable to open '" + missing + "' in READ mode\n"},
        {noDirectory, kWrite, kModeError,
         "ERROR: STD.STANDARD.FILE: OPEN unable to open '" + noDirectory + "' in WRITE mode\n"},
        {noDirectory, kAppend, kModeError,
         "ERROR: STD.STANDARD.FILE: OPEN unable to open '" + noDirectory + "' in APPEND mode\n"},
        {path("new.dat"), 7, kModeError,
         "ERROR: STD.STANDARD.FILE: OPEN unable to open '" + path("new.dat") +
             "' in unexpected mode\n"},
    };
    for (const auto &c : cases) {
        // The status outlives a case, so without the reset a silent case after a failing one would
        // still see 3.
        KORVA_VHDL_SetStatus(0);
        STANDARD_FILE file;
        // No case expects -1, so a status that was not taken from OPEN would show.
        long status = -1;
        EXPECT_EQ(
            messagesOf([&] { status = file.OPEN(STANDARD_STRING(c.mName.c_str()), c.mKind); }),
            c.mReport)
            << c.mName;
        EXPECT_EQ(status, c.mStatus) << c.mName << " " << c.mKind;
        EXPECT_EQ(KORVA_VHDL_GetStatus(), c.mReport.empty() ? 0 : 3) << c.mName;
    }
    EXPECT_FALSE(std::filesystem::exists(path("new.dat"))) << "an unknown kind opens nothing";
}

TEST_F(Files, TheConsoleIsNeitherReadNorAFileOnDisk) {
    STANDARD_FILE input, output;
    // The open fails, yet the object keeps the name: the message of OkForRead below quotes it.
    ASSERT_EQ(input.OPEN(STANDARD_STRING("STD_INPUT"), kRead), kNameError);
    EXPECT_EQ(
        messagesOf([&] { EXPECT_FALSE(input.OkForRead()); }),
        "ERROR: STD.STANDARD.FILE: READLINE unable to read from 'STD_INPUT' (not supported)\n");
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
    ASSERT_EQ(output.OPEN(STANDARD_STRING("STD_OUTPUT"), kWrite), kOpenOk);
    EXPECT_TRUE(output.OkForWrite());
    // The relative name is looked up in the working directory, where opening it as an ordinary
    // file for writing would have created it.
    EXPECT_FALSE(std::filesystem::exists("STD_OUTPUT"));
    // A console file counts as being at its end in both directions, so a loop that reads until
    // ENDFILE stops at once.
    EXPECT_TRUE(input.ENDFILE());
    EXPECT_TRUE(output.ENDFILE());
}

TEST_F(Files, ReadingAndWritingAreCheckedInTurn) {
    const std::string name = withBytes("data.txt", "x");
    // The object never has no name at all, while failed keeps the name of an open that did not
    // succeed. The two give different messages: unknown file against file not open.
    STANDARD_FILE never, reading, writing, failed;
    ASSERT_EQ(reading.OPEN(STANDARD_STRING(name.c_str()), kRead), kOpenOk);
    ASSERT_EQ(writing.OPEN(STANDARD_STRING(path("out.txt").c_str()), kAppend), kOpenOk);
    // The error of this open is expected and checked elsewhere; messagesOf only catches its text
    // here.
    messagesOf([&] { failed.OPEN(STANDARD_STRING(path("none/x").c_str()), kWrite); });
    // The failing cases cover a file without a name, a file opened for the other direction and a
    // named file with no stream behind it. The last two cases pass and print nothing.
    const struct {
        const STANDARD_FILE *mFile;
        bool mRead;
        std::string mReport;
    } cases[] = {
        {&never, true, "ERROR: STD.STANDARD.FILE: READLINE unable to read from unknown file\n"},
        {&never, false, "ERROR: STD.STANDARD.FILE: WRITELINE unable to write to unknown file\n"},
        {&writing, true,
         "ERROR: STD.STANDARD.FILE: READLINE unable to read from '" + path("out.txt") +
             "' opened in APPEND_MODE\n"},
        {&reading, false,
         "ERROR: STD.STANDARD.FILE: WRITELINE unable to write to '" + name +
             "' opened in READ mode\n"},
        {&failed, false,
         "ERROR: STD.STANDARD.FILE: WRITELINE unable to write to '" + path("none/x") +
             "' (file not open)\n"},
        {&reading, true, ""},
        {&writing, false, ""},
    };
    for (const auto &c : cases) {
        KORVA_VHDL_SetStatus(0);
        bool ok = false;
        EXPECT_EQ(messagesOf([&] { ok = c.mRead ? c.mFile->OkForRead() : c.mFile->OkForWrite(); }),
                  c.mReport);
        EXPECT_EQ(ok, c.mReport.empty()) << c.mReport;
        EXPECT_EQ(KORVA_VHDL_GetStatus(), c.mReport.empty() ? 0 : 3) << c.mReport;
    }
}

TEST_F(Files, EndOfFileLooksAheadWithoutLosingTheNextCharacter) {
    STANDARD_FILE closed;
    // An object that was not opened answers true, as does the empty file below.
    EXPECT_TRUE(closed.ENDFILE());
    STANDARD_FILE empty(STANDARD_STRING(withBytes("empty", "").c_str()), kRead, "F");
    EXPECT_TRUE(empty.ENDFILE());
    CharacterFile one(STANDARD_STRING(withBytes("one", "z").c_str()), kRead);
    // The file holds the single byte z. If looking ahead consumed it, the READ below would find
    // nothing.
    EXPECT_FALSE(one.ENDFILE());
    EXPECT_FALSE(one.ENDFILE()) << "asking twice reads nothing";
    STANDARD_CHARACTER character;
    ASSERT_TRUE(one.READ(character));
    EXPECT_EQ(character.GetValue(), 'z');
    EXPECT_TRUE(one.ENDFILE());
    IntegerFile writing(STANDARD_STRING(path("w.dat").c_str()), kWrite);
    // ENDFILE is true for a file open for writing, and asking does not disturb the WRITE that
    // follows.
    EXPECT_TRUE(writing.ENDFILE());
    EXPECT_TRUE(writing.WRITE(STANDARD_INTEGER(3L)));
    writing.CLOSE();
    EXPECT_EQ(bytesOf(path("w.dat")).size(), 4u);
}

TEST_F(Files, ClosingTwiceIsHarmlessAndForgetsTheName) {
    STANDARD_FILE file(STANDARD_STRING(path("out.dat").c_str()), kWrite, "F");
    ASSERT_TRUE(file.OkForWrite());
    file.CLOSE();
    file.CLOSE();
    // CLOSE forgets the path but not the object's own name: the message still starts with F,
    // though the file is now unknown.
    EXPECT_EQ(messagesOf([&] { EXPECT_FALSE(file.OkForWrite()); }),
              "ERROR: F: WRITELINE unable to write to unknown file\n");
    EXPECT_TRUE(file.ENDFILE());
}

TEST_F(Files, OpeningAgainClosesTheFileOpenBefore) {
    IntegerFile file(STANDARD_STRING(path("first.dat").c_str()), kWrite);
    ASSERT_TRUE(file.WRITE(STANDARD_INTEGER(5L)));
    // The same object turns from writing to reading the same path. A record still waiting in the
    // old stream's buffer would leave READ with an empty file.
    ASSERT_EQ(file.OPEN(STANDARD_STRING(path("first.dat").c_str()), kRead), kOpenOk);
    STANDARD_INTEGER value;
    ASSERT_TRUE(file.READ(value)) << "the record was flushed by the closing";
    EXPECT_EQ(value.GetValue(), 5);
}

TEST_F(Files, ACopyLeavesTheStreamToTheOriginal) {
    IntegerFile original(STANDARD_STRING(path("shared.dat").c_str()), kWrite);
    {
        // The inner block ends both the copy and the assigned object before the original writes
        // again, so a copy that closed the stream on destruction would make that WRITE fail.
        IntegerFile copy(original);
        EXPECT_TRUE(copy.WRITE(STANDARD_INTEGER(1L)));
        IntegerFile assigned;
        assigned = original;
        EXPECT_TRUE(assigned.OkForWrite());
    }
    EXPECT_TRUE(original.WRITE(STANDARD_INTEGER(2L))) << "the copies' end closed nothing";
    original.CLOSE();
    // The records 1 and 2 follow each other, so copy and original share one write position. The
    // length 8 is given because a string built from the literal alone would stop at the first zero
    // byte.
    EXPECT_EQ(bytesOf(path("shared.dat")), std::string("\1\0\0\0\2\0\0\0", 8));
}

// Records are little-endian at fixed widths whatever the machine: INTEGER 4 bytes, other
// enumerations 2, characters 1, REAL 8.
TEST_F(Files, RecordsHaveTheWidthOfTheirElementType) {
    const std::string integers = path("integers.dat");
    {
        // The object's scope ends before the bytes are read, which closes the file and flushes it.
        IntegerFile file(STANDARD_STRING(integers.c_str()), kWrite);
        for (long value : {1L, -2L, 300L})
            EXPECT_TRUE(file.WRITE(STANDARD_INTEGER(value)));
    }
    // In two's complement -2 is fe ff ff ff, and 300 is 0x012c, stored low byte first as 2c 01 00
    // 00.
    EXPECT_EQ(bytesOf(integers), std::string("\x01\0\0\0\xfe\xff\xff\xff\x2c\x01\0\0", 12));
    {
        RealFile file(STANDARD_STRING(path("reals.dat").c_str()), kWrite);
        file.WRITE(STANDARD_REAL(1.5));
        CharacterFile characters(STANDARD_STRING(path("characters.dat").c_str()), kWrite);
        characters.WRITE(STANDARD_CHARACTER('A'));
        characters.WRITE(STANDARD_CHARACTER(233L));
        BooleanFile booleans(STANDARD_STRING(path("booleans.dat").c_str()), kWrite);
        booleans.WRITE(STANDARD_BOOLEAN(1L));
    }
    // The double 1.5 is 0x3ff8000000000000, so its six zero bytes come first and f8 3f last.
    EXPECT_EQ(bytesOf(path("reals.dat")), std::string("\0\0\0\0\0\0\xf8\x3f", 8));
    EXPECT_EQ(bytesOf(path("characters.dat")), "A\xe9");
    EXPECT_EQ(bytesOf(path("booleans.dat")), std::string("\1\0", 2));

    CharacterFile characters(STANDARD_STRING(path("characters.dat").c_str()), kRead);
    STANDARD_CHARACTER character;
    ASSERT_TRUE(characters.READ(character));
    // The first READ took A; this one replaces it with the second character.
    ASSERT_TRUE(characters.READ(character));
    EXPECT_EQ(character.GetValue(), 233) << "a character above 127 keeps its code";
    RealFile reals(STANDARD_STRING(path("reals.dat").c_str()), kRead);
    STANDARD_REAL real;
    ASSERT_TRUE(reals.READ(real));
    EXPECT_EQ(real.GetValue(), 1.5);
}

TEST_F(Files, ReadingPastTheLastRecordLeavesTheValueAlone) {
    IntegerFile file(
        STANDARD_STRING(
            withBytes("numbers.dat", std::string("\x01\0\0\0\xfe\xff\xff\xff\x2c\x01\0\0", 12))
                .c_str()),
        kRead);
    STANDARD_INTEGER value;
    long values[3] = {};
    for (long &v : values) {
        ASSERT_TRUE(file.READ(value));
        v = value.GetValue();
    }
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], -2);
    EXPECT_EQ(values[2], 300);
    EXPECT_TRUE(file.ENDFILE());
    // Reaching the end is no error: READ returns false without a message, and value keeps 300 from
    // the third record.
    EXPECT_EQ(messagesOf([&] { EXPECT_FALSE(file.READ(value)); }), "");
    EXPECT_EQ(value.GetValue(), 300);

    // Two bytes are there where an INTEGER record needs four.
    IntegerFile cut(STANDARD_STRING(withBytes("cut.dat", std::string("\x07\0", 2)).c_str()), kRead);
    EXPECT_FALSE(cut.READ(value)) << "half a record is none";
    EXPECT_EQ(value.GetValue(), 300);
}

TEST_F(Files, AReadErrorIsReportedAndLeavesTheValueAlone) {
    std::filesystem::create_directory(path("directory"));
    // Opening a directory for reading succeeds here; the failure comes with the first READ, and
    // the message ends with the system's text for it.
    IntegerFile file(STANDARD_STRING(path("directory").c_str()), kRead);
    STANDARD_INTEGER value(4L);
    EXPECT_EQ(messagesOf([&] { EXPECT_FALSE(file.READ(value)); }),
              "ERROR: NUMBERS: READ unable to read from '" + path("directory") +
                  "' (Is a directory)\n");
    EXPECT_EQ(value.GetValue(), 4);
}

TEST_F(Files, RecordsAreNotMovedThroughAFileOpenTheOtherWay) {
    IntegerFile file(STANDARD_STRING(path("w.dat").c_str()), kWrite);
    STANDARD_INTEGER value(9L);
    // The message says READLINE although READ was called, the same wording that OkForRead gives
    // for a file open in the wrong direction.
    EXPECT_EQ(messagesOf([&] { EXPECT_FALSE(file.READ(value)); }),
              "ERROR: NUMBERS: READLINE unable to read from '" + path("w.dat") +
                  "' opened in WRITE_MODE\n");
    EXPECT_EQ(value.GetValue(), 9);
    // OkForWrite accepts STD_OUTPUT, as tested above, so the refusal belongs to the record write
    // and its message says WRITE, not WRITELINE.
    IntegerFile console(STANDARD_STRING("STD_OUTPUT"), kWrite);
    EXPECT_EQ(messagesOf([&] { EXPECT_FALSE(console.WRITE(value)); }),
              "ERROR: NUMBERS: WRITE unable to write to 'STD_OUTPUT'\n")
        << "binary records have no place on the console";
}

} // namespace
