// Fuzz target: a text file read by a VHDL process through STD.TEXTIO (READLINE, then every READ
// procedure on each line, and WRITE of what was read), and the same bytes read as a binary file
// of INTEGER records until ENDFILE.
#include <cstdint>
#include <cstdio>

#include "fuzz_input.h"
#include "korva/hash.h"
#include "std_textio.hpp"

using namespace STD;

// Messages go nowhere, and the clock stands at zero.
double KORVA_SimulationLogicTime = 0.0;
double KORVA_SimulationAnalogTime = 0.0;
int32_t KORVA_DeltaCycleCount = 0;
int16_t KORVA_AnalogSolverActive = 0;
void KORVA_VHDL_Message(const char *, ...) {}
void KORVA_VHDL_Error(const char *, ...) {}
void KORVA_VHDL_vError(const char *, va_list) {}
int16_t KORVA_VHDL_Warning(const char *, ...) {
    return 0;
}
int16_t KORVA_VHDL_SetStatus(int16_t) {
    return 0;
}
const char *KORVA_vHashString(T_HashTable *, int16_t *, const char *, va_list) {
    return nullptr;
}

// No image table and no reports: a report only prints.
void *STD::STD_ImageHashTable = nullptr;
void STD::STANDARD_REPORT(const char *, const char *, const char *, const char *, long) {}

namespace {

const long kRead = 0;

// A file type as generated code declares one.
class IntegerFile : public STANDARD_FILE {
public:
    IntegerFile(const STANDARD_STRING &inName) : STANDARD_FILE(inName, kRead, "INTEGERS") {}
    bool READ(STANDARD_INTEGER &VALUE) const { return ReadRecord<int32_t>(VALUE); }
};

TEXTIO_LINE copyOf(const TEXTIO_LINE &inLine) {
    auto *copy = new STANDARD_STRING(*inLine);
    return TEXTIO_LINE(copy);
}

void readEverything(const TEXTIO_LINE &inLine) {
    STANDARD_BOOLEAN good;
    STANDARD_BIT bit;
    const STANDARD_BIT_VECTOR bits(0L, 6L, true);
    STANDARD_BOOLEAN boolean;
    STANDARD_CHARACTER character;
    STANDARD_INTEGER integer;
    STANDARD_REAL real;
    const STANDARD_STRING string(1L, 4L, true);
    STANDARD_TIME time;
    const TEXTIO_LINE reads[] = {copyOf(inLine), copyOf(inLine), copyOf(inLine), copyOf(inLine),
                                 copyOf(inLine), copyOf(inLine), copyOf(inLine), copyOf(inLine)};
    TEXTIO_READ_LINE_BIT(reads[0], bit);
    TEXTIO_READ_LINE_BIT_VECTOR(reads[1], bits);
    TEXTIO_READ_LINE_BOOLEAN(reads[2], boolean);
    TEXTIO_READ_LINE_CHARACTER_BOOLEAN(reads[3], character, good);
    TEXTIO_READ_LINE_INTEGER(reads[4], integer);
    TEXTIO_READ_LINE_REAL(reads[5], real);
    TEXTIO_READ_LINE_STRING(reads[6], string);
    TEXTIO_READ_LINE_TIME_BOOLEAN(reads[7], time, good);
    // What was read goes back out, in fields and units chosen by the values themselves.
    const TEXTIO_LINE out;
    const long field = static_cast<long>(character.GetValue()) % 40;
    TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(out, integer, field & 1, field);
    TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(out, real, 0, field, field % 12);
    TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(out, time, 1, field, STANDARD_TIME_NS(1.0));
    TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(out, time, 0, 0, time);
    TEXTIO_WRITE_LINE_STRING_SIDE_WIDTH(out, string, 1, field);
    TEXTIO_WRITE_LINE_BIT_VECTOR_SIDE_WIDTH(out, bits, 0, field);
    for (const TEXTIO_LINE &line : reads)
        line.DEALLOCATE();
    out.DEALLOCATE();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    T_FuzzInput input("textio", ".txt", inData, inSize);
    if (!input.written())
        return 0;
    const STANDARD_STRING name(input.path());
    {
        TEXTIO_TEXT text(name, kRead);
        const TEXTIO_LINE line;
        while (!text.ENDFILE() && text.READ(line) && line != nullptr)
            readEverything(line);
        line.DEALLOCATE();
    }
    IntegerFile binary(name);
    STANDARD_INTEGER value;
    while (!binary.ENDFILE() && binary.READ(value)) {
    }
    return 0;
}
