// The sources of the standard libraries as tables of lines: fixed pieces and the variants of
// VHDL'87, VHDL'93 and VHDL-AMS. std_logic_1164 is the IEEE package text (Apache-2.0).
#include "vhdl_analyser/session/standard_sources.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/messages.h"

namespace {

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

const char *const kStdCharacters87[] = {
    "      'x', 'y', 'z', '{', '|', '}', '~', DEL);",
    nullptr,
};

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

const char *const kStdNow93[] = {
    "   SUBTYPE DELAY_LENGTH IS TIME RANGE 0 FS TO TIME'HIGH;",
    "   IMPURE FUNCTION NOW RETURN DELAY_LENGTH;",
    nullptr,
};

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

const char *const kStdNaturals[] = {
    "   SUBTYPE NATURAL IS INTEGER RANGE 0 TO INTEGER'HIGH;",
    "   SUBTYPE POSITIVE IS INTEGER RANGE 1 TO INTEGER'HIGH;",
    nullptr,
};

const char *const kStdRealVector[] = {
    "   TYPE REAL_VECTOR IS ARRAY (NATURAL RANGE <>) OF REAL;",
    nullptr,
};

const char *const kStdArrays[] = {
    "   TYPE STRING IS ARRAY (POSITIVE RANGE <>) OF CHARACTER;",
    "   TYPE BIT_VECTOR IS ARRAY (NATURAL RANGE <>) OF BIT;",
    nullptr,
};

const char *const kStdFileKinds[] = {
    "   TYPE FILE_OPEN_KIND IS (READ_MODE, WRITE_MODE, APPEND_MODE);",
    "   TYPE FILE_OPEN_STATUS IS (OPEN_OK, STATUS_ERROR, NAME_ERROR, MODE_ERROR);",
    "   ATTRIBUTE FOREIGN: STRING;",
    nullptr,
};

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

const char *const kStdTextioFiles93[] = {
    "   FILE INPUT: TEXT OPEN READ_MODE IS \"STD_INPUT\";",
    "   FILE OUTPUT: TEXT OPEN WRITE_MODE IS \"STD_OUTPUT\";",
    "   PROCEDURE READLINE (FILE F: TEXT; L: INOUT LINE);",
    nullptr,
};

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

const char *const kIeeeHead[] = {
    "-- -----------------------------------------------------------------",
    "--",
    "-- Copyright 2019 IEEE P1076 WG Authors",
    "--",
    "-- See the LICENSE file distributed with this work for copyright and",
    "-- licensing information and the AUTHORS file.",
    "--",
    "-- This file to you under the Apache License, Version 2.0 (the \"License\").",
    "-- You may obtain a copy of the License at",
    "--",
    "--     http://www.apache.org/licenses/LICENSE-2.0",
    "--",
    "-- Unless required by applicable law or agreed to in writing, software",
    "-- distributed under the License is distributed on an \"AS IS\" BASIS,",
    "-- WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or",
    "-- implied.  See the License for the specific language governing",
    "-- permissions and limitations under the License.",
    "--",
    "--   Title     :  Standard multivalue logic package",
    "--             :  (STD_LOGIC_1164 package declaration)",
    "--             :",
    "--   Library   :  This package shall be compiled into a library",
    "--             :  symbolically named IEEE.",
    "--             :",
    "--   Developers:  IEEE model standards group (PAR 1164),",
    "--             :  Accellera VHDL-TC, and IEEE P1076 Working Group",
    "--             :",
    "--   Purpose   :  This packages defines a standard for designers",
    "--             :  to use in describing the interconnection data types",
    "--             :  used in vhdl modeling.",
    "--             :",
    "--   Limitation:  The logic system defined in this package may",
    "--             :  be insufficient for modeling switched transistors,",
    "--             :  since such a requirement is out of the scope of this",
    "--             :  effort. Furthermore, mathematics, primitives,",
    "--             :  timing standards, etc. are considered orthogonal",
    "--             :  issues as it relates to this package and are therefore",
    "--             :  beyond the scope of this effort.",
    "--             :",
    "--   Note      :  This package may be modified to include additional data",
    "--             :  required by tools, but it must in no way change the",
    "--             :  external interfaces or simulation behavior of the",
    "--             :  description. It is permissible to add comments and/or",
    "--             :  attributes to the package declarations, but not to change",
    "--             :  or delete any original lines of the package declaration.",
    "--             :  The package body may be changed only in accordance with",
    "--             :  the terms of Clause 16 of this standard.",
    "--             :",
    "-- --------------------------------------------------------------------",
    "-- $Revision: 1228 $",
    "-- $Date: 2008-04-30 10:04:53 +0930 (Wed, 30 Apr 2008) $",
    "-- --------------------------------------------------------------------",
    "",
    "package std_logic_1164 is",
    "",
    "  -------------------------------------------------------------------",
    "  -- logic state system  (unresolved)",
    "  -------------------------------------------------------------------",
    "  type STD_ULOGIC is ( 'U',             -- Uninitialized",
    "                       'X',             -- Forcing  Unknown",
    "                       '0',             -- Forcing  0",
    "                       '1',             -- Forcing  1",
    "                       'Z',             -- High Impedance",
    "                       'W',             -- Weak     Unknown",
    "                       'L',             -- Weak     0",
    "                       'H',             -- Weak     1",
    "                       '-'              -- Don't care",
    "                       );",
    "  -------------------------------------------------------------------",
    "  -- unconstrained array of std_ulogic for use with the resolution function",
    "  -- and for use in declaring signal arrays of unresolved elements",
    "  -------------------------------------------------------------------",
    "  type STD_ULOGIC_VECTOR is array (NATURAL range <>) of STD_ULOGIC;",
    "",
    "  -------------------------------------------------------------------",
    "  -- resolution function",
    "  -------------------------------------------------------------------",
    "  function resolved (s : STD_ULOGIC_VECTOR) return STD_ULOGIC;",
    "",
    "",
    "  -------------------------------------------------------------------",
    "  -- logic state system  (resolved)",
    "  -------------------------------------------------------------------",
    "  subtype STD_LOGIC is resolved STD_ULOGIC;",
    "",
    "  -------------------------------------------------------------------",
    "  -- unconstrained array of resolved std_ulogic for use in declaring",
    "  -- signal arrays of resolved elements",
    "  -------------------------------------------------------------------",
    "  type STD_LOGIC_VECTOR is array (NATURAL range <>) of STD_LOGIC;",
    "",
    "  -------------------------------------------------------------------",
    "  -- common subtypes",
    "  -------------------------------------------------------------------",
    "  subtype X01 is resolved STD_ULOGIC range 'X' to '1';    -- ('X','0','1')",
    "  subtype X01Z is resolved STD_ULOGIC range 'X' to 'Z';   -- ('X','0','1','Z')",
    "  subtype UX01 is resolved STD_ULOGIC range 'U' to '1';   -- ('U','X','0','1')",
    "  subtype UX01Z is resolved STD_ULOGIC range 'U' to 'Z';  -- ('U','X','0','1','Z')",
    "",
    "  -------------------------------------------------------------------",
    "  -- overloaded logical operators",
    "  -------------------------------------------------------------------",
    "",
    "  function \"and\"  (l : STD_ULOGIC; r : STD_ULOGIC) return UX01;",
    "  function \"nand\" (l : STD_ULOGIC; r : STD_ULOGIC) return UX01;",
    "  function \"or\"   (l : STD_ULOGIC; r : STD_ULOGIC) return UX01;",
    "  function \"nor\"  (l : STD_ULOGIC; r : STD_ULOGIC) return UX01;",
    "  function \"xor\"  (l : STD_ULOGIC; r : STD_ULOGIC) return UX01;",
    nullptr,
};

const char *const kIeeeScalarXnor87[] = {
    "  -- Note: VHDL'87 has no \"xnor\" operator; xnor is an ordinary function here.",
    "  function xnor (l : STD_ULOGIC; r : STD_ULOGIC) return UX01;",
    nullptr,
};

const char *const kIeeeScalarXnor93[] = {
    "  function \"xnor\" (l : STD_ULOGIC; r : STD_ULOGIC) return UX01;",
    nullptr,
};

const char *const kIeeeMiddle[] = {
    "  function \"not\"  (l : STD_ULOGIC) return UX01;",
    "",
    "  -------------------------------------------------------------------",
    "  -- vectorized overloaded logical operators",
    "  -------------------------------------------------------------------",
    "  function \"and\"  (l, r : STD_LOGIC_VECTOR)  return STD_LOGIC_VECTOR;",
    "  function \"and\"  (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "",
    "  function \"nand\" (l, r : STD_LOGIC_VECTOR)  return STD_LOGIC_VECTOR;",
    "  function \"nand\" (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "",
    "  function \"or\"   (l, r : STD_LOGIC_VECTOR)  return STD_LOGIC_VECTOR;",
    "  function \"or\"   (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "",
    "  function \"nor\"  (l, r : STD_LOGIC_VECTOR)  return STD_LOGIC_VECTOR;",
    "  function \"nor\"  (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "",
    "  function \"xor\"  (l, r : STD_LOGIC_VECTOR)  return STD_LOGIC_VECTOR;",
    "  function \"xor\"  (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "",
    nullptr,
};

const char *const kIeeeVectorXnor87[] = {
    "  -- Note: VHDL'87 has no \"xnor\" operator; xnor is an ordinary function here.",
    "  function xnor (l, r : STD_LOGIC_VECTOR)  return STD_LOGIC_VECTOR;",
    "  function xnor (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    nullptr,
};

const char *const kIeeeVectorXnor93[] = {
    "  function \"xnor\" (l, r : STD_LOGIC_VECTOR)  return STD_LOGIC_VECTOR;",
    "  function \"xnor\" (l, r : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    nullptr,
};

const char *const kIeeeRest[] = {
    "",
    "  function \"not\"  (l    : STD_LOGIC_VECTOR)  return STD_LOGIC_VECTOR;",
    "  function \"not\"  (l    : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "",
    "  -------------------------------------------------------------------",
    "  -- conversion functions",
    "  -------------------------------------------------------------------",
    "  function To_bit       (s : STD_ULOGIC; xmap : BIT        := '0') return BIT;",
    "  function To_bitvector (s : STD_LOGIC_VECTOR; xmap : BIT := '0') return BIT_VECTOR;",
    "  function To_bitvector (s : STD_ULOGIC_VECTOR; xmap : BIT := '0') return BIT_VECTOR;",
    "",
    "  function To_StdULogic       (b : BIT) return STD_ULOGIC;",
    "  function To_StdLogicVector  (b : BIT_VECTOR) return STD_LOGIC_VECTOR;",
    "  function To_StdLogicVector  (s : STD_ULOGIC_VECTOR) return STD_LOGIC_VECTOR;",
    "  function To_StdULogicVector (b : BIT_VECTOR) return STD_ULOGIC_VECTOR;",
    "  function To_StdULogicVector (s : STD_LOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "",
    "  -------------------------------------------------------------------",
    "  -- strength strippers and type convertors",
    "  -------------------------------------------------------------------",
    "",
    "  function To_X01 (s : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;",
    "  function To_X01 (s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "  function To_X01 (s : STD_ULOGIC) return X01;",
    "  function To_X01 (b : BIT_VECTOR) return STD_LOGIC_VECTOR;",
    "  function To_X01 (b : BIT_VECTOR) return STD_ULOGIC_VECTOR;",
    "  function To_X01 (b : BIT) return X01;",
    "",
    "  function To_X01Z (s : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;",
    "  function To_X01Z (s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "  function To_X01Z (s : STD_ULOGIC) return X01Z;",
    "  function To_X01Z (b : BIT_VECTOR) return STD_LOGIC_VECTOR;",
    "  function To_X01Z (b : BIT_VECTOR) return STD_ULOGIC_VECTOR;",
    "  function To_X01Z (b : BIT) return X01Z;",
    "",
    "  function To_UX01 (s : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;",
    "  function To_UX01 (s : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR;",
    "  function To_UX01 (s : STD_ULOGIC) return UX01;",
    "  function To_UX01 (b : BIT_VECTOR) return STD_LOGIC_VECTOR;",
    "  function To_UX01 (b : BIT_VECTOR) return STD_ULOGIC_VECTOR;",
    "  function To_UX01 (b : BIT) return UX01;",
    "",
    "  -------------------------------------------------------------------",
    "  -- edge detection",
    "  -------------------------------------------------------------------",
    "  function rising_edge  (signal s : STD_ULOGIC) return BOOLEAN;",
    "  function falling_edge (signal s : STD_ULOGIC) return BOOLEAN;",
    "",
    "  -------------------------------------------------------------------",
    "  -- object contains an unknown",
    "  -------------------------------------------------------------------",
    "  function Is_X (s : STD_ULOGIC_VECTOR) return BOOLEAN;",
    "  function Is_X (s : STD_LOGIC_VECTOR) return BOOLEAN;",
    "  function Is_X (s : STD_ULOGIC) return BOOLEAN;",
    "",
    "end std_logic_1164;",
    nullptr,
};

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

void createstd_WriteStandard(FILE *inFile) {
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
    createstd_WriteLines(kStdTextioHead, inFile);
    createstd_WriteLines(vhdl93 ? kStdTextioFiles93 : kStdTextioFiles87, inFile);
    createstd_WriteLines(kStdTextioReads, inFile);
    createstd_WriteLines(vhdl93 ? kStdTextioWriteline93 : kStdTextioWriteline87, inFile);
    createstd_WriteLines(kStdTextioWrites, inFile);
}

// STANDIN: the package body of std_logic_1164, with the variants of its xnor functions, is not
// built in yet: ieee.vhd holds the package declaration only.
void createstd_WriteIeee(FILE *inFile) {
    bool vhdl93 = lex_Vhdl93Switch;
    createstd_WriteLines(kIeeeHead, inFile);
    createstd_WriteLines(vhdl93 ? kIeeeScalarXnor93 : kIeeeScalarXnor87, inFile);
    createstd_WriteLines(kIeeeMiddle, inFile);
    createstd_WriteLines(vhdl93 ? kIeeeVectorXnor93 : kIeeeVectorXnor87, inFile);
    createstd_WriteLines(kIeeeRest, inFile);
}

} // namespace

void createstd_WriteLines(const char *const *inLines, FILE *inFile) {
    for (; *inLines != nullptr; inLines++)
        fprintf(inFile, "%s\n", *inLines);
}

void createstd_Run() {
    if (createstd_WriteFile("std.vhd", createstd_WriteStandard))
        createstd_WriteFile("ieee.vhd", createstd_WriteIeee);
}
