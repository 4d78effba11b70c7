// The run time of package STD.TEXTIO (std_textio.vhl), which compiled VHDL units that use the
// package link against beside std_standard.vhl: the types LINE, TEXT, SIDE and WIDTH, the text
// files INPUT and OUTPUT, READLINE and WRITELINE, the READ and WRITE procedures on lines, and the
// package entry points. Every procedure is named after the package, the procedure and its
// parameters' type marks, as generated code calls it.
#ifndef STD_TEXTIO_HPP
#define STD_TEXTIO_HPP

#include "std_standard.hpp"

#ifndef std_textio_export
#define std_textio_export __attribute__((visibility("default")))
#endif

extern "C" {
// The package's entry points: only Initialize and Finalize have work to do. Initialize acts
// once per stamp, after STD_STANDARD_Initialize with the same stamp.
std_textio_export int16_t STD_TEXTIO_Elaborate(int32_t inStamp);
std_textio_export void STD_TEXTIO_Initialize(int32_t inStamp);
std_textio_export void STD_TEXTIO_Finalize(void);
std_textio_export int16_t STD_TEXTIO_AmsLink(int32_t inStamp, int32_t **ioExpRow);
std_textio_export int16_t STD_TEXTIO_AmsBim(int32_t inStamp, TRANS_PARAM_BIM *inBim,
                                            int32_t **ioExpRow);
std_textio_export int16_t STD_TEXTIO_AmsConverge(int32_t inStamp, int32_t **ioExpRow, double *ires,
                                                 unsigned char *ioFv, ANALYSISTYPE inAnalysis);
}

namespace STD {

// The value and signal-attribute members of the package's classes. Unlike the STD.STANDARD
// classes they keep no delta cycle: the last Assign sets or clears the event flag. Times are
// seconds of simulation time; the attributes take and give femtoseconds.
template <typename V> class TEXTIO_Object {
public:
    T_Z3AVSigIndex mIndex;

protected:
    mutable V mValue;
    V mLastEventValue;
    double mLastEventTime;
    double mTimeLastActive;
    unsigned mEvent : 1;
    unsigned mDenseArray : 1;

    TEXTIO_Object(V inValue, V inLastValue)
        : mIndex(-1), mValue(inValue), mLastEventValue(inLastValue), mLastEventTime(0.0),
          mTimeLastActive(0.0), mEvent(0), mDenseArray(1) {}

public:
    V LAST_VALUE() const { return mLastEventValue; }
    bool EVENT() const { return mEvent; }
    bool STABLE(double inT) const {
        return mLastEventTime < KORVA_ACTIVE_SOLVER_SIMULATION_TIME - inT * 1e-15;
    }
    bool QUIET(double inT) const {
        return mTimeLastActive < KORVA_ACTIVE_SOLVER_SIMULATION_TIME - inT * 1e-15;
    }
    double LAST_EVENT() const {
        return (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mLastEventTime) * 1e15;
    }
    double LAST_ACTIVE() const {
        return (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mTimeLastActive) * 1e15;
    }
    bool IsDense() const { return mDenseArray; }
};

// The access type LINE: a pointer to a STRING. Copies share the STRING; only DEALLOCATE frees
// it. The pointer changes through const members, since generated code passes lines by const
// reference.
class std_textio_export TEXTIO_LINE : public TEXTIO_Object<STANDARD_STRING *> {
public:
    TEXTIO_LINE() : TEXTIO_Object(nullptr, nullptr) {}
    TEXTIO_LINE(const TEXTIO_LINE &inX) : TEXTIO_Object(inX.mValue, nullptr) {}
    TEXTIO_LINE(STANDARD_STRING *inValue) : TEXTIO_Object(inValue, nullptr) {}

    const TEXTIO_LINE &operator=(const TEXTIO_LINE &inX) const {
        if (&inX != this)
            mValue = inX.mValue;
        return *this;
    }
    const TEXTIO_LINE &operator=(STANDARD_STRING *inValue) const {
        mValue = inValue;
        return *this;
    }
    operator STANDARD_STRING *() const { return mValue; }
    STANDARD_STRING *operator->() const { return mValue; }
    STANDARD_STRING &operator*() const { return *mValue; }

    // Frees the STRING and makes the line null.
    void DEALLOCATE() const;
    // The pointer in hexadecimal; "+" when that does not fit.
    unsigned long GetValue(char *outString, unsigned long inSize) const;
};

// The enumeration SIDE: RIGHT 0, LEFT 1.
class std_textio_export TEXTIO_SIDE : public TEXTIO_Object<int32_t> {
public:
    TEXTIO_SIDE() : TEXTIO_Object(0, 0) {}
    // Unchecked.
    TEXTIO_SIDE(long inValue)
        : TEXTIO_Object(static_cast<int32_t>(inValue), static_cast<int32_t>(inValue)) {}
    // The value and its history; a copy is never a signal.
    TEXTIO_SIDE(const TEXTIO_SIDE &inX) : TEXTIO_Object(inX.mValue, inX.mLastEventValue) {
        mLastEventTime = inX.mLastEventTime;
        mTimeLastActive = inX.mTimeLastActive;
    }
    // Plain stores: a value outside 0 to 1 is reported, and stored all the same.
    TEXTIO_SIDE &operator=(const TEXTIO_SIDE &inX);
    TEXTIO_SIDE &operator=(long inValue);
    // Gives the signal a new value: true when it is an event. Every call is an activity.
    bool Assign(long inValue);

    long GetValue() const { return mValue; }
    operator long() const { return mValue; }
    unsigned long GetValue(char *outString, unsigned long inSize) const;
};

struct TEXTIO_SIDE_Traits {
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kRight = 1;
};
typedef VHDL_StandardRange<TEXTIO_SIDE_Traits> TEXTIO_SIDE_RANGE;
typedef T_Z3AVHandle TEXTIO_SIDE_DriverHandle;
typedef T_Z3AVHandle TEXTIO_LINE_DriverHandle;

std_textio_export const char *TEXTIO_SIDE_IMAGE(long inValue);
std_textio_export long TEXTIO_SIDE_VALUE(const char *inString);
std_textio_export long TEXTIO_SIDE_VAL(long inPosition);
std_textio_export int16_t TEXTIO_SIDE_Assign(T_Z3AVHandle inSignal, T_Z3AVValue inValue);
std_textio_export int16_t TEXTIO_SIDE_GetValue(T_Z3AVHandle inSignal, T_Z3AVValue *outValue);
std_textio_export int16_t TEXTIO_SIDE_GetStringValue(T_Z3AVHandle inSignal, char *outString,
                                                     int32_t inSize);

// The subtype WIDTH is NATURAL: its objects are INTEGER objects.
typedef STANDARD_NATURAL_RANGE TEXTIO_WIDTH_RANGE;
std_textio_export const char *TEXTIO_WIDTH_IMAGE(long inValue);
std_textio_export long TEXTIO_WIDTH_VALUE(const char *inString);
std_textio_export long TEXTIO_WIDTH_VAL(long inPosition);

// The file type TEXT: its READ is READLINE, its WRITE is WRITELINE. Both leave L holding what
// was read, or null.
class std_textio_export TEXTIO_TEXT : public STANDARD_FILE {
public:
    TEXTIO_TEXT();
    TEXTIO_TEXT(const STANDARD_STRING &inName, long inOpenKind);
    TEXTIO_TEXT(const TEXTIO_TEXT &inX);
    TEXTIO_TEXT &operator=(const TEXTIO_TEXT &inX);
    virtual ~TEXTIO_TEXT();

    // The next line without its end (a newline, or a carriage return and a newline); at the end
    // of the file L is null and the result true.
    bool READ(const TEXTIO_LINE &L) const;
    // Writes L's text and a newline (OUTPUT: a message line) and deallocates L.
    bool WRITE(const TEXTIO_LINE &L) const;
};

// The text files INPUT and OUTPUT, opened on the console by STD_TEXTIO_Initialize.
extern std_textio_export TEXTIO_TEXT TEXTIO_INPUT;
extern std_textio_export TEXTIO_TEXT TEXTIO_OUTPUT;

// READ(L, VALUE, GOOD): the value from the front of the line, which loses what was read. GOOD
// tells; nothing is reported, and on failure L keeps its text. A null L gives the type's left
// value.
std_textio_export void TEXTIO_READ_LINE_BIT_BOOLEAN(const TEXTIO_LINE &L, STANDARD_BIT &VALUE,
                                                    STANDARD_BOOLEAN &GOOD);
std_textio_export void TEXTIO_READ_LINE_BIT_VECTOR_BOOLEAN(const TEXTIO_LINE &L,
                                                           const STANDARD_BIT_VECTOR &VALUE,
                                                           STANDARD_BOOLEAN &GOOD);
std_textio_export void TEXTIO_READ_LINE_BOOLEAN_BOOLEAN(const TEXTIO_LINE &L,
                                                        STANDARD_BOOLEAN &VALUE,
                                                        STANDARD_BOOLEAN &GOOD);
std_textio_export void TEXTIO_READ_LINE_CHARACTER_BOOLEAN(const TEXTIO_LINE &L,
                                                          STANDARD_CHARACTER &VALUE,
                                                          STANDARD_BOOLEAN &GOOD);
std_textio_export void TEXTIO_READ_LINE_INTEGER_BOOLEAN(const TEXTIO_LINE &L,
                                                        STANDARD_INTEGER &VALUE,
                                                        STANDARD_BOOLEAN &GOOD);
std_textio_export void TEXTIO_READ_LINE_REAL_BOOLEAN(const TEXTIO_LINE &L, STANDARD_REAL &VALUE,
                                                     STANDARD_BOOLEAN &GOOD);
std_textio_export void TEXTIO_READ_LINE_STRING_BOOLEAN(const TEXTIO_LINE &L,
                                                       const STANDARD_STRING &VALUE,
                                                       STANDARD_BOOLEAN &GOOD);
std_textio_export void TEXTIO_READ_LINE_TIME_BOOLEAN(const TEXTIO_LINE &L, STANDARD_TIME &VALUE,
                                                     STANDARD_BOOLEAN &GOOD);

// READ(L, VALUE): the same, reporting a failure (status 3).
std_textio_export void TEXTIO_READ_LINE_BIT(const TEXTIO_LINE &L, STANDARD_BIT &VALUE);
std_textio_export void TEXTIO_READ_LINE_BIT_VECTOR(const TEXTIO_LINE &L,
                                                   const STANDARD_BIT_VECTOR &VALUE);
std_textio_export void TEXTIO_READ_LINE_BOOLEAN(const TEXTIO_LINE &L, STANDARD_BOOLEAN &VALUE);
std_textio_export void TEXTIO_READ_LINE_CHARACTER(const TEXTIO_LINE &L, STANDARD_CHARACTER &VALUE);
std_textio_export void TEXTIO_READ_LINE_INTEGER(const TEXTIO_LINE &L, STANDARD_INTEGER &VALUE);
std_textio_export void TEXTIO_READ_LINE_REAL(const TEXTIO_LINE &L, STANDARD_REAL &VALUE);
std_textio_export void TEXTIO_READ_LINE_STRING(const TEXTIO_LINE &L, const STANDARD_STRING &VALUE);
std_textio_export void TEXTIO_READ_LINE_TIME(const TEXTIO_LINE &L, STANDARD_TIME &VALUE);

// WRITE(L, VALUE, JUSTIFIED, FIELD[, DIGITS | UNIT]): appends the value's text to the line,
// justified in at least FIELD characters (JUSTIFIED 1 is LEFT, anything else RIGHT). Enumeration
// values are positions, CHARACTER a code, TIME and UNIT femtoseconds. On failure (status 3) L
// keeps its text.
std_textio_export void TEXTIO_WRITE_LINE_BIT_SIDE_WIDTH(const TEXTIO_LINE &L, long VALUE,
                                                        long JUSTIFIED, long FIELD);
std_textio_export void TEXTIO_WRITE_LINE_BIT_VECTOR_SIDE_WIDTH(const TEXTIO_LINE &L,
                                                               const STANDARD_BIT_VECTOR &VALUE,
                                                               long JUSTIFIED, long FIELD);
std_textio_export void TEXTIO_WRITE_LINE_BOOLEAN_SIDE_WIDTH(const TEXTIO_LINE &L, long VALUE,
                                                            long JUSTIFIED, long FIELD);
std_textio_export void TEXTIO_WRITE_LINE_CHARACTER_SIDE_WIDTH(const TEXTIO_LINE &L, long VALUE,
                                                              long JUSTIFIED, long FIELD);
std_textio_export void TEXTIO_WRITE_LINE_INTEGER_SIDE_WIDTH(const TEXTIO_LINE &L, long VALUE,
                                                            long JUSTIFIED, long FIELD);
// DIGITS 0 writes the exponent form.
std_textio_export void TEXTIO_WRITE_LINE_REAL_SIDE_WIDTH_NATURAL(const TEXTIO_LINE &L, double VALUE,
                                                                 long JUSTIFIED, long FIELD,
                                                                 long DIGITS);
std_textio_export void TEXTIO_WRITE_LINE_STRING_SIDE_WIDTH(const TEXTIO_LINE &L,
                                                           const STANDARD_STRING &VALUE,
                                                           long JUSTIFIED, long FIELD);
// UNIT must be one of TIME's units exactly.
std_textio_export void TEXTIO_WRITE_LINE_TIME_SIDE_WIDTH_TIME(const TEXTIO_LINE &L, double VALUE,
                                                              long JUSTIFIED, long FIELD,
                                                              double UNIT);

} // namespace STD

#endif
