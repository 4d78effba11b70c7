// The sources of the standard libraries as tables of lines: fixed pieces and the variants of
// VHDL'87, VHDL'93 and VHDL-AMS; std_logic_1164 has a file of its own.
#include "vhdl_analyser/session/standard_sources.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/messages.h"

namespace {

// Writes the VHDL source of the packages STANDARD and TEXTIO into std.vhd, and starts the writing
// of ieee.vhd. The text is kept as tables of lines that end in nullptr, and a package is put
// together by writing tables one after another. Some tables are common to all languages; for the
// others lex_Vhdl93Switch and lex_AmsSwitch choose the variant. Many tables are only fragments, so
// their order matters: a declaration must follow the types it uses, and a list opened in one table
// is closed in the next.
const char *const kStdHead[] = {
    "-- Package STANDARD: the predefined types, subtypes and functions.",
    "PACKAGE STANDARD IS",
    "   TYPE BOOLEAN IS (FALSE,TRUE);",
    "   TYPE BIT IS ('0', '1');",
    "   TYPE CHARACTER IS (",
    "      NUL, SOH, STX, ETX, EOT, ENQ, ACK, BEL,",
    "      BS, HT, LF, VT, FF, CR, SO, SI,",
    "      DLE, DC1, DC2, DC3, DC4, NAK, SYN, ETB,",
    "      CAN, EM, SUB, ESC, FSP, GSP, RSP, USP,",
    "      ' ', '!', '\"', '#', '$', '%', '&', ''',",
    "      '(', ')', '*', '+', ',', '-', '.', '/',",
    "      '0', '1', '2', '3', '4', '5', '6', '7',",
    "      '8', '9', ':', ';', '<', '=', '>', '?',",
    "      '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G',",
    "      'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',",
    "      'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W',",
    "      'X', 'Y', 'Z', '[', '\\', ']', '^', '_',",
    "      '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g',",
    "      'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',",
    "      'p', 'q', 'r', 's', 't', 'u', 'v', 'w',",
    nullptr,
};

// Closes the CHARACTER list that kStdHead leaves open after 'w'. The 15 rows of 8 literals there
// fill positions 0 to 119; these end with DEL at 127, as in ASCII.
const char *const kStdCharacters87[] = {
    "      'x', 'y', 'z', '{', '|', '}', '~', DEL);",
    nullptr,
};

// Closes the same list for VHDL'93: 8 literals, 32 names and 96 escapes bring the 120 before them
// to 256. Each escape puts out a single byte whose value is its position, so '\xa0' stands at 160.
const char *const kStdCharacters93[] = {
    "      'x', 'y', 'z', '{', '|', '}', '~', DEL,",
    "      C128, C129, C130, C131, C132, C133, C134, C135,",
    "      C136, C137, C138, C139, C140, C141, C142, C143,",
    "      C144, C145, C146, C147, C148, C149, C150, C151,",
    "      C152, C153, C154, C155, C156, C157, C158, C159,",
    "      '\xa0', '\xa1', '\xa2', '\xa3', '\xa4', '\xa5', '\xa6', '\xa7',",
    "      '\xa8', '\xa9', '\xaa', '\xab', '\xac', '\xad', '\xae', '\xaf',",
    "      '\xb0', '\xb1', '\xb2', '\xb3', '\xb4', '\xb5', '\xb6', '\xb7',",
    "      '\xb8', '\xb9', '\xba', '\xbb', '\xbc', '\xbd', '\xbe', '\xbf',",
    "      '\xc0', '\xc1', '\xc2', '\xc3', '\xc4', '\xc5', '\xc6', '\xc7',",
    "      '\xc8', '\xc9', '\xca', '\xcb', '\xcc', '\xcd', '\xce', '\xcf',",
    "      '\xd0', '\xd1', '\xd2', '\xd3', '\xd4', '\xd5', '\xd6', '\xd7',",
    "      '\xd8', '\xd9', '\xda', '\xdb', '\xdc', '\xdd', '\xde', '\xdf',",
    "      '\xe0', '\xe1', '\xe2', '\xe3', '\xe4', '\xe5', '\xe6', '\xe7',",
    "      '\xe8', '\xe9', '\xea', '\xeb', '\xec', '\xed', '\xee', '\xef',",
    "      '\xf0', '\xf1', '\xf2', '\xf3', '\xf4', '\xf5', '\xf6', '\xf7',",
    "      '\xf8', '\xf9', '\xfa', '\xfb', '\xfc', '\xfd', '\xfe', '\xff');",
    nullptr,
};

// The bounds of TIME are -2**63 and 2**63 - 1, written as sums of 2**62 so that no step leaves the
// signed 64-bit range; 2**63 by itself would. One HR is 3.6E18 FS, so the range holds a little
// over two and a half hours each way.
const char *const kStdScalars[] = {
    "   TYPE SEVERITY_LEVEL IS (NOTE, WARNING, ERROR, FAILURE);",
    "   TYPE INTEGER IS RANGE -2147483648 TO 2147483647;",
    "   TYPE REAL IS RANGE -1.0E38 TO 1.0E38;",
    "   TYPE TIME IS RANGE -2**62 -2**62 TO 2**62 - 1 + 2**62",
    "      UNITS",
    "         FS;",
    "         PS = 1000 FS;",
    "         NS = 1000 PS;",
    "         US = 1000 NS;",
    "         MS = 1000 US;",
    "         SEC = 1000 MS;",
    "         MIN = 60 SEC;",
    "         HR = 60 MIN;",
    "      END UNITS;",
    nullptr,
};

const char *const kStdNow87[] = {
    "   FUNCTION NOW RETURN TIME;",
    nullptr,
};

// DELAY_LENGTH is built on TIME, so this has to follow kStdScalars. The VHDL'87 variant has no
// such subtype and returns plain TIME.
const char *const kStdNow93[] = {
    "   SUBTYPE DELAY_LENGTH IS TIME RANGE 0 FS TO TIME'HIGH;",
    "   IMPURE FUNCTION NOW RETURN DELAY_LENGTH;",
    nullptr,
};

// Used in place of kStdNow93, not after it, and therefore repeats its two declarations. The two
// NOW functions differ only in their result type, which VHDL allows as overloading.
const char *const kStdNowAms[] = {
    "   TYPE DOMAIN_TYPE IS (QUIESCENT_DOMAIN, TIME_DOMAIN, FREQUENCY_DOMAIN);",
    "   SIGNAL DOMAIN: DOMAIN_TYPE:=QUIESCENT_DOMAIN;",
    "   SUBTYPE DELAY_LENGTH IS TIME RANGE 0 FS TO TIME'HIGH;",
    "   IMPURE FUNCTION NOW RETURN DELAY_LENGTH;",
    "   IMPURE FUNCTION NOW RETURN REAL;",
    "   -- FREQUENCY is legal only during a frequency or noise analysis.",
    "   FUNCTION FREQUENCY RETURN REAL;",
    nullptr,
};

// Must come before the array types, which use NATURAL and POSITIVE as their index ranges.
const char *const kStdNaturals[] = {
    "   SUBTYPE NATURAL IS INTEGER RANGE 0 TO INTEGER'HIGH;",
    "   SUBTYPE POSITIVE IS INTEGER RANGE 1 TO INTEGER'HIGH;",
    nullptr,
};

const char *const kStdRealVector[] = {
    "   TYPE REAL_VECTOR IS ARRAY (NATURAL RANGE <>) OF REAL;",
    nullptr,
};

// STRING is indexed from 1 at the lowest and BIT_VECTOR from 0, through their index subtypes.
const char *const kStdArrays[] = {
    "   TYPE STRING IS ARRAY (POSITIVE RANGE <>) OF CHARACTER;",
    "   TYPE BIT_VECTOR IS ARRAY (NATURAL RANGE <>) OF BIT;",
    nullptr,
};

// Follows kStdArrays because the attribute FOREIGN is of type STRING. The VHDL'93 variant of
// TEXTIO needs READ_MODE and WRITE_MODE from here.
const char *const kStdFileKinds[] = {
    "   TYPE FILE_OPEN_KIND IS (READ_MODE, WRITE_MODE, APPEND_MODE);",
    "   TYPE FILE_OPEN_STATUS IS (OPEN_OK, STATUS_ERROR, NAME_ERROR, MODE_ERROR);",
    "   ATTRIBUTE FOREIGN: STRING;",
    nullptr,
};

// The empty entry puts a blank line between this package and TEXTIO in std.vhd.
const char *const kStdEnd[] = {
    "END STANDARD;",
    "",
    nullptr,
};

const char *const kStdTextioHead[] = {
    "-- Package TEXTIO: reading and writing text files line by line.",
    "PACKAGE TEXTIO IS",
    "   TYPE LINE IS ACCESS STRING;",
    "   TYPE TEXT IS FILE OF STRING;",
    "   TYPE SIDE IS (RIGHT, LEFT);",
    "   SUBTYPE WIDTH IS NATURAL;",
    nullptr,
};

const char *const kStdTextioFiles87[] = {
    "   FILE INPUT: TEXT IS IN \"STD_INPUT\";",
    "   FILE OUTPUT: TEXT IS OUT \"STD_OUTPUT\";",
    "   PROCEDURE READLINE (F: IN TEXT; L: INOUT LINE);",
    nullptr,
};

// VHDL'93 names an open kind and passes files as parameters of class FILE, where VHDL'87 gives
// files a mode IN or OUT. kStdTextioWriteline93 and kStdTextioWriteline87 differ in the same way.
const char *const kStdTextioFiles93[] = {
    "   FILE INPUT: TEXT OPEN READ_MODE IS \"STD_INPUT\";",
    "   FILE OUTPUT: TEXT OPEN WRITE_MODE IS \"STD_OUTPUT\";",
    "   PROCEDURE READLINE (FILE F: TEXT; L: INOUT LINE);",
    nullptr,
};

// Each of the eight types has two forms, with and without the GOOD result; a type added here needs
// a WRITE in kStdTextioWrites as well to keep the two sets equal.
const char *const kStdTextioReads[] = {
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT BIT; GOOD: OUT BOOLEAN);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT BIT);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT BIT_VECTOR; GOOD: OUT BOOLEAN);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT BIT_VECTOR);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT BOOLEAN; GOOD: OUT BOOLEAN);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT BOOLEAN);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT CHARACTER; GOOD: OUT BOOLEAN);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT CHARACTER);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT INTEGER; GOOD: OUT BOOLEAN);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT INTEGER);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT REAL; GOOD: OUT BOOLEAN);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT REAL);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT STRING; GOOD: OUT BOOLEAN);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT STRING);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT TIME; GOOD: OUT BOOLEAN);",
    "   PROCEDURE READ (L: INOUT LINE; VALUE: OUT TIME);",
    nullptr,
};

const char *const kStdTextioWriteline87[] = {
    "   PROCEDURE WRITELINE (F: OUT TEXT; L: INOUT LINE);",
    nullptr,
};

const char *const kStdTextioWriteline93[] = {
    "   PROCEDURE WRITELINE (FILE F: TEXT; L: INOUT LINE);",
    nullptr,
};

// Covers the same eight types as the READ procedures and closes the package. In the REAL entry two
// adjacent literals form one line of output; a comma between them would break the line before
// "0);".
const char *const kStdTextioWrites[] = {
    "   PROCEDURE WRITE (L: INOUT LINE; VALUE: IN BIT;",
    "                    JUSTIFIED: IN SIDE := RIGHT; FIELD: IN WIDTH := 0);",
    "   PROCEDURE WRITE (L: INOUT LINE; VALUE: IN BIT_VECTOR;",
    "                    JUSTIFIED: IN SIDE := RIGHT; FIELD: IN WIDTH := 0);",
    "   PROCEDURE WRITE (L: INOUT LINE; VALUE: IN BOOLEAN;",
    "                    JUSTIFIED: IN SIDE := RIGHT; FIELD: IN WIDTH := 0);",
    "   PROCEDURE WRITE (L: INOUT LINE; VALUE: IN CHARACTER;",
    "                    JUSTIFIED: IN SIDE := RIGHT; FIELD: IN WIDTH := 0);",
    "   PROCEDURE WRITE (L: INOUT LINE; VALUE: IN INTEGER;",
    "                    JUSTIFIED: IN SIDE := RIGHT; FIELD: IN WIDTH := 0);",
    "   PROCEDURE WRITE (L: INOUT LINE; VALUE: IN REAL;",
    "                    JUSTIFIED: IN SIDE := RIGHT; FIELD: IN WIDTH := 0; DIGITS: IN NATURAL := "
    "0);",
    "   PROCEDURE WRITE (L: INOUT LINE; VALUE: IN STRING;",
    "                    JUSTIFIED: IN SIDE := RIGHT; FIELD: IN WIDTH := 0);",
    "   PROCEDURE WRITE (L: INOUT LINE; VALUE: IN TIME;",
    "                    JUSTIFIED: IN SIDE := RIGHT; FIELD: IN WIDTH := 0; UNIT: IN TIME := NS);",
    "END TEXTIO;",
    nullptr,
};

// Replaces an existing file of that name and reports a failure itself, so callers need only the
// result. fclose is tested as well because buffered text may not be written until the file is
// closed.
bool createstd_WriteFile(const char *inName, void (*inWrite)(FILE *)) {
    FILE *file = fopen(inName, "w");
    if (file == nullptr) {
        session_PrintError("QELT is unable to open file %s", inName);
        return false;
    }
    inWrite(file);
    if (ferror(file) != 0 || fclose(file) != 0) {
        session_PrintError("Error during write operation of %s", inName);
        return false;
    }
    return true;
}

// Puts both packages into one file, STANDARD first. The switch tested here is the one that chose
// the STANDARD variant, so TEXTIO finds the file kinds it needs.
void createstd_WriteStandard(FILE *inFile) {
    createstd_WriteStandardPackage(inFile);
    bool vhdl93 = lex_Vhdl93Switch;
    createstd_WriteLines(kStdTextioHead, inFile);
    createstd_WriteLines(vhdl93 ? kStdTextioFiles93 : kStdTextioFiles87, inFile);
    createstd_WriteLines(kStdTextioReads, inFile);
    createstd_WriteLines(vhdl93 ? kStdTextioWriteline93 : kStdTextioWriteline87, inFile);
    createstd_WriteLines(kStdTextioWrites, inFile);
}

} // namespace

// The AMS parts need both switches: with lex_AmsSwitch on but lex_Vhdl93Switch off, the plain
// VHDL'87 text is written. With both on, kStdNowAms and REAL_VECTOR are added to the VHDL'93
// characters and file kinds.
void createstd_WriteStandardPackage(FILE *inFile) {
    bool vhdl93 = lex_Vhdl93Switch;
    bool ams = vhdl93 && lex_AmsSwitch;
    createstd_WriteLines(kStdHead, inFile);
    createstd_WriteLines(vhdl93 ? kStdCharacters93 : kStdCharacters87, inFile);
    createstd_WriteLines(kStdScalars, inFile);
    createstd_WriteLines(ams ? kStdNowAms : vhdl93 ? kStdNow93 : kStdNow87, inFile);
    createstd_WriteLines(kStdNaturals, inFile);
    if (ams)
        createstd_WriteLines(kStdRealVector, inFile);
    createstd_WriteLines(kStdArrays, inFile);
    if (vhdl93)
        createstd_WriteLines(kStdFileKinds, inFile);
    createstd_WriteLines(kStdEnd, inFile);
}

// Stops at the nullptr entry, so a table without one would be read past its end. Lines go through
// "%s" and not as the format itself, because the CHARACTER list contains a '%'.
void createstd_WriteLines(const char *const *inLines, FILE *inFile) {
    for (; *inLines != nullptr; inLines++)
        fprintf(inFile, "%s\n", *inLines);
}

// Both files go to the current directory. ieee.vhd is written only if std.vhd succeeded, and its
// own result is not passed on, since createstd_WriteFile has already printed any error.
void createstd_Run() {
    if (createstd_WriteFile("std.vhd", createstd_WriteStandard))
        createstd_WriteFile("ieee.vhd", createstd_WriteIeee);
}
