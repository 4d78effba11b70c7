// The run time of package STD.STANDARD, which every compiled VHDL unit links against
// (std_standard.vhl): the scalar value classes with their signal attributes, 'IMAGE, 'VALUE and
// 'VAL, the kernel's value hooks, the dispatcher and time-value pools, the quantity delay
// history, the predefined arrays and their operators, reports, and the package entry points.
#ifndef STD_STANDARD_HPP
#define STD_STANDARD_HPP

#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <type_traits>

#include "korva/hash.h"
#include "korva/messages.h"
#include "korva/plugin.h"
#include "korva/z3av.h"
#include "korva_enum.h"

#ifndef std_standard_export
#define std_standard_export __attribute__((visibility("default")))
#endif

// A process waiting on a signal: the pooled record on the signal's dispatcher list.
typedef T_Z3AVDispatcher VHDL_Dispatcher;

// One sample of a quantity's history, pooled like the dispatchers.
struct VHDL_TimeQValue {
    double mTime; // seconds of analog time
    double mValue;
    VHDL_TimeQValue *mNext;
};

// The counts of a model's equations that every generated AmsLink checks: scalar free, through,
// out-mode interface quantities, quantities associated with out-mode formal quantities, and
// rows opened by simultaneous statements.
struct STD_STANDARD_CHARACTERISTIC {
    int32_t mFQ;
    int32_t mTQ;
    int32_t mIQ;
    int32_t mAQ;
    int32_t mStm;
};

extern "C" {
// The dispatcher pool: created with a table of inSlots block slots (1, or 0 when out of
// memory); freed only when every record is back.
std_standard_export int16_t VHDL_MallocDispatcherPack(uint32_t inSlots);
std_standard_export void VHDL_FreeDispatcherPack(void);
std_standard_export VHDL_Dispatcher *VHDL_MallocDispatcher(void);
std_standard_export void VHDL_FreeDispatcher(VHDL_Dispatcher *ioRecord);
// Calls mDispatch (mDelete) of every armed record of the list, disarming it, and returns every
// record to the pool. Each next record is taken before the callback runs.
std_standard_export void VHDL_DispatchListLoop(VHDL_Dispatcher *ioList);
std_standard_export void VHDL_DispatchListDelete(VHDL_Dispatcher *ioList);
// The time-value pool, alike.
std_standard_export int16_t VHDL_MallocTimeQValuePack(uint32_t inSlots);
std_standard_export void VHDL_FreeTimeQValuePack(void);
std_standard_export VHDL_TimeQValue *VHDL_MallocTimeQValue(void);
std_standard_export void VHDL_FreeTimeQValue(VHDL_TimeQValue *ioRecord);

// The package's entry points; each acts once per stamp (Finalize at every call).
std_standard_export int16_t STD_STANDARD_Elaborate(int32_t inStamp);
std_standard_export void STD_STANDARD_Initialize(int32_t inStamp);
std_standard_export void STD_STANDARD_Finalize(void);
std_standard_export int16_t STD_STANDARD_AmsLink(int32_t inStamp, int32_t **ioExpRow);
std_standard_export int16_t STD_STANDARD_AmsBim(int32_t inStamp, TRANS_PARAM_BIM *inBim,
                                                int32_t **ioExpRow);
std_standard_export int16_t STD_STANDARD_AmsConverge(int32_t inStamp, int32_t **ioExpRow,
                                                     double *ires, unsigned char *ioFv,
                                                     ANALYSISTYPE inAnalysis);
// Schedules QUIESCENT_DOMAIN on DOMAIN at the analog time; the scheduling's result.
std_standard_export int16_t STD_STANDARD_SetAmsDomain(void);
std_standard_export int32_t STD_STANDARD_GetAmsDomain(void);
// 1 when the model has as many equations as unknowns; otherwise 0 after an error that explains
// the counts (inDetailed) or calls it a link failure.
std_standard_export int16_t STD_STANDARD_CharacteristicNumber(
    const char *inInstance, const char *inEntity, const char *inArchitecture,
    STD_STANDARD_CHARACTERISTIC &inCounters, int16_t inDetailed);
}

#include "std_templates.hpp"

namespace STD {

// Now, in femtoseconds: the function NOW of the package.
inline double STANDARD_NOW_DELAY_LENGTH() {
    return KORVA_ACTIVE_SOLVER_SIMULATION_TIME * 1e15;
}

// Reports a value outside its type's range and sets the VHDL status to 3.
std_standard_export void STANDARD_ReportRange(const char *inType, long inValue, int inLeft,
                                              int inRight);
// INTEGER from a real number, half away from zero; a value beyond 32 bits (or a NaN) is
// reported and clamped.
std_standard_export int32_t STANDARD_INTEGER_Round(double inValue);
// INTEGER from an integral value beyond 32 bits: reported and clamped.
std_standard_export int32_t STANDARD_INTEGER_Clamp(long long inValue);
template <typename I> int32_t STANDARD_INTEGER_From(I inValue) {
    if (std::is_signed<I>::value) {
        const long long value = static_cast<long long>(inValue);
        return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value)
                                                        : STANDARD_INTEGER_Clamp(value);
    }
    const unsigned long long value = static_cast<unsigned long long>(inValue);
    if (value <= static_cast<unsigned long long>(INT32_MAX))
        return static_cast<int32_t>(value);
    return STANDARD_INTEGER_Clamp(value > INT64_MAX ? INT64_MAX : static_cast<long long>(value));
}

class STANDARD_FILE;

// The scalar value class of a type of the package, described by its traits: every scalar object
// of compiled code (constant, variable, signal, quantity or array element) carries its value
// and the bookkeeping of the signal attributes. Times are seconds of simulation time; the TIME
// arguments and results of the attributes are femtoseconds.
template <class Traits> class VHDL_StandardScalar {
    typedef typename Traits::Value V;
    static constexpr bool kIntegral = std::is_same<V, int32_t>::value;

    template <typename I>
    using IfIntegral =
        typename std::enable_if<std::is_integral<I>::value &&
                                    !(Traits::kFromChar && std::is_same<I, char>::value),
                                int>::type;
    template <int D>
    using IfReal = typename std::enable_if<D == 0 && (!kIntegral || Traits::kRounds), int>::type;
    template <typename C>
    using IfChar =
        typename std::enable_if<std::is_same<C, char>::value && Traits::kFromChar, int>::type;

public:
    typedef Traits TypeTraits;
    typedef typename Traits::Result Result;
    // File objects move the value itself as a binary record.
    friend class STANDARD_FILE;

    T_Z3AVSigIndex mIndex;

protected:
    V mValue;
    V mLastEventValue;
    int32_t mLastEventDeltaCycle;
    double mLastEventTime;
    double mTimeLastActive;
    unsigned mDenseArray : 1;

public:
    VHDL_StandardScalar()
        : mIndex(-1), mValue(Traits::kLeft), mLastEventValue(Traits::kLeft),
          mLastEventDeltaCycle(0), mLastEventTime(0.0), mTimeLastActive(0.0),
          mDenseArray(Traits::kDense) {}
    // A value, unchecked.
    template <typename I, IfIntegral<I> = 0>
    VHDL_StandardScalar(I inValue)
        : VHDL_StandardScalar(static_cast<V>(FromIntegral(inValue)), 0) {}
    template <int D = 0, IfReal<D> = 0>
    VHDL_StandardScalar(double inValue) : VHDL_StandardScalar(FromReal(inValue), 0) {}
    template <typename C, IfChar<C> = 0>
    VHDL_StandardScalar(C inCharacter) : VHDL_StandardScalar(Traits::FromChar(inCharacter), 0) {}
    // The value and its history; a copy is never a signal.
    VHDL_StandardScalar(const VHDL_StandardScalar &inX)
        : mIndex(-1), mValue(inX.mValue), mLastEventValue(inX.mLastEventValue),
          mLastEventDeltaCycle(Traits::kCopyDelta ? inX.mLastEventDeltaCycle : 0),
          mLastEventTime(inX.mLastEventTime), mTimeLastActive(inX.mTimeLastActive),
          mDenseArray(Traits::kDense) {}

    // Plain value stores: the event bookkeeping stays; types with a range check it.
    VHDL_StandardScalar &operator=(const VHDL_StandardScalar &inX) {
        if (&inX != this)
            Store(inX.mValue);
        return *this;
    }
    template <typename I, IfIntegral<I> = 0> VHDL_StandardScalar &operator=(I inValue) {
        Store(FromIntegral(inValue));
        return *this;
    }
    template <int D = 0, IfReal<D> = 0> VHDL_StandardScalar &operator=(double inValue) {
        mValue = FromReal(inValue);
        return *this;
    }
    // A character literal: its value in the type (a code, a bit).
    template <typename C, IfChar<C> = 0> VHDL_StandardScalar &operator=(C inCharacter) {
        mValue = Traits::FromChar(inCharacter);
        return *this;
    }

    operator Result() const { return mValue; }
    Result GetValue() const { return mValue; }
    Result LAST_VALUE() const { return mLastEventValue; }
    bool IsDense() const { return mDenseArray; }

    // Gives the signal a new value: true when it is an event. Every call is an activity.
    template <typename I, IfIntegral<I> = 0> bool Assign(I inValue) {
        return AssignValue(static_cast<V>(FromIntegral(inValue)));
    }
    template <int D = 0, IfReal<D> = 0> bool Assign(double inValue) {
        return AssignValue(FromReal(inValue));
    }

    // An event in the current delta cycle, at the current time.
    bool EVENT() const {
        return mLastEventDeltaCycle == KORVA_DeltaCycleCount &&
               fabs(mLastEventTime - KORVA_ACTIVE_SOLVER_SIMULATION_TIME) < DBL_EPSILON;
    }
    bool STABLE(double inT) const {
        return mLastEventTime < KORVA_ACTIVE_SOLVER_SIMULATION_TIME - inT * 1e-15;
    }
    bool QUIET(double inT) const {
        return mTimeLastActive < KORVA_ACTIVE_SOLVER_SIMULATION_TIME - inT * 1e-15;
    }
    double LAST_EVENT_TIME() const { return LAST_EVENT_REAL() * 1e15; }
    double LAST_EVENT_REAL() const { return KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mLastEventTime; }
    double LAST_ACTIVE() const {
        return (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mTimeLastActive) * 1e15;
    }

    // The printable value for the kernel's displays and for array images; the characters
    // written.
    unsigned long GetValue(char *outString, unsigned long inSize) const {
        return Traits::Print(mValue, outString, inSize);
    }

private:
    VHDL_StandardScalar(V inValue, int)
        : mIndex(-1), mValue(inValue), mLastEventValue(inValue), mLastEventDeltaCycle(0),
          mLastEventTime(0.0), mTimeLastActive(0.0), mDenseArray(Traits::kDense) {}

    // An integral value at the width of the conversion result, INTEGER's already clamped.
    template <typename I> static Result FromIntegral(I inValue) {
        return Traits::kRounds ? static_cast<Result>(STANDARD_INTEGER_From(inValue))
                               : static_cast<Result>(inValue);
    }
    static V FromReal(double inValue) {
        return kIntegral ? static_cast<V>(STANDARD_INTEGER_Round(inValue))
                         : static_cast<V>(inValue);
    }
    // The range is checked before the value is narrowed to the member.
    void Store(Result inValue) {
        if (Traits::kChecked && (inValue < Traits::kLeft || inValue > Traits::kRight))
            STANDARD_ReportRange(Traits::kName, static_cast<long>(inValue),
                                 static_cast<int>(Traits::kLeft), static_cast<int>(Traits::kRight));
        mValue = static_cast<V>(inValue);
    }
    // Values that do not compare (a NaN) count as equal.
    bool AssignValue(V inValue) {
        const double now = KORVA_ACTIVE_SOLVER_SIMULATION_TIME;
        mTimeLastActive = now;
        if (!(inValue < mValue) && !(mValue < inValue))
            return false;
        mLastEventTime = now;
        mLastEventDeltaCycle = KORVA_DeltaCycleCount;
        mLastEventValue = mValue;
        mValue = inValue;
        return true;
    }
};

// What tells the value classes apart, the enumerations' defaults first. kLeft and kRight are
// the type's range (checked on assignment when kChecked), kLeft also the default value;
// kFromChar types take character literals; kRounds is INTEGER's rounding of real numbers;
// kCopyDelta makes a copy keep the delta cycle of the last event. Print writes GetValue's text.
struct STANDARD_ScalarTraits {
    typedef int32_t Value;
    typedef long Result;
    static constexpr int32_t kLeft = 0;
    static constexpr bool kDense = false;
    static constexpr bool kChecked = false;
    static constexpr bool kFromChar = false;
    static constexpr bool kRounds = false;
    static constexpr bool kCopyDelta = true;
};

struct std_standard_export STANDARD_BOOLEAN_Traits : STANDARD_ScalarTraits {
    static constexpr const char *kName = "STD.STANDARD.BOOLEAN";
    static constexpr int32_t kRight = 1;
    static constexpr bool kCopyDelta = false;
    static unsigned long Print(int32_t inValue, char *outString, unsigned long inSize);
};
struct std_standard_export STANDARD_BIT_Traits : STANDARD_ScalarTraits {
    static constexpr const char *kName = "STD.STANDARD.BIT";
    static constexpr int32_t kRight = 1;
    static constexpr bool kDense = true;
    static constexpr bool kChecked = true;
    static constexpr bool kFromChar = true;
    // '0' is 0, any other character 1.
    static int32_t FromChar(char inCharacter) { return inCharacter == '0' ? 0 : 1; }
    static unsigned long Print(int32_t inValue, char *outString, unsigned long inSize);
};
struct std_standard_export STANDARD_CHARACTER_Traits : STANDARD_ScalarTraits {
    static constexpr const char *kName = "STD.STANDARD.CHARACTER";
    static constexpr int32_t kRight = 255;
    static constexpr bool kDense = true;
    static constexpr bool kFromChar = true;
    static int32_t FromChar(char inCharacter) { return static_cast<unsigned char>(inCharacter); }
    static unsigned long Print(int32_t inValue, char *outString, unsigned long inSize);
};
struct std_standard_export STANDARD_SEVERITY_LEVEL_Traits : STANDARD_ScalarTraits {
    static constexpr const char *kName = "STD.STANDARD.SEVERITY_LEVEL";
    static constexpr int32_t kRight = 3;
    static constexpr bool kChecked = true;
    static unsigned long Print(int32_t inValue, char *outString, unsigned long inSize);
};
struct std_standard_export STANDARD_FILE_OPEN_KIND_Traits : STANDARD_ScalarTraits {
    static constexpr const char *kName = "STD.STANDARD.FILE_OPEN_KIND";
    static constexpr int32_t kRight = 2;
    static constexpr bool kChecked = true;
    static unsigned long Print(int32_t inValue, char *outString, unsigned long inSize);
};
struct std_standard_export STANDARD_FILE_OPEN_STATUS_Traits : STANDARD_ScalarTraits {
    static constexpr const char *kName = "STD.STANDARD.FILE_OPEN_STATUS";
    static constexpr int32_t kRight = 3;
    static constexpr bool kChecked = true;
    static unsigned long Print(int32_t inValue, char *outString, unsigned long inSize);
};
struct std_standard_export STANDARD_DOMAIN_TYPE_Traits : STANDARD_ScalarTraits {
    static constexpr const char *kName = "STD.STANDARD.DOMAIN_TYPE";
    static constexpr int32_t kRight = 2;
    static unsigned long Print(int32_t inValue, char *outString, unsigned long inSize);
};
struct std_standard_export STANDARD_INTEGER_Traits : STANDARD_ScalarTraits {
    static constexpr const char *kName = "STD.STANDARD.INTEGER";
    static constexpr int32_t kLeft = INT32_MIN;
    static constexpr int32_t kRight = INT32_MAX;
    static constexpr bool kRounds = true;
    static unsigned long Print(int32_t inValue, char *outString, unsigned long inSize);
};
struct std_standard_export STANDARD_REAL_Traits : STANDARD_ScalarTraits {
    typedef double Value;
    typedef double Result;
    static constexpr const char *kName = "STD.STANDARD.REAL";
    static constexpr double kLeft = -DBL_MAX;
    static constexpr double kRight = DBL_MAX;
    static unsigned long Print(double inValue, char *outString, unsigned long inSize);
};
struct std_standard_export STANDARD_TIME_Traits : STANDARD_REAL_Traits {
    static constexpr const char *kName = "STD.STANDARD.TIME";
    static constexpr double kLeft = -2147483648.0;
    static constexpr double kRight = 2147483647.0;
    static unsigned long Print(double inValue, char *outString, unsigned long inSize);
};

typedef VHDL_StandardScalar<STANDARD_BOOLEAN_Traits> STANDARD_BOOLEAN;
typedef VHDL_StandardScalar<STANDARD_BIT_Traits> STANDARD_BIT;
typedef VHDL_StandardScalar<STANDARD_CHARACTER_Traits> STANDARD_CHARACTER;
typedef VHDL_StandardScalar<STANDARD_SEVERITY_LEVEL_Traits> STANDARD_SEVERITY_LEVEL;
typedef VHDL_StandardScalar<STANDARD_FILE_OPEN_KIND_Traits> STANDARD_FILE_OPEN_KIND;
typedef VHDL_StandardScalar<STANDARD_FILE_OPEN_STATUS_Traits> STANDARD_FILE_OPEN_STATUS;
typedef VHDL_StandardScalar<STANDARD_DOMAIN_TYPE_Traits> STANDARD_DOMAIN_TYPE;
typedef VHDL_StandardScalar<STANDARD_INTEGER_Traits> STANDARD_INTEGER;
// A double.
typedef VHDL_StandardScalar<STANDARD_REAL_Traits> STANDARD_REAL;
// A double counting femtoseconds.
typedef VHDL_StandardScalar<STANDARD_TIME_Traits> STANDARD_TIME;

// Signals of the package's types are driven through kernel driver handles.
typedef T_Z3AVHandle STANDARD_BOOLEAN_DriverHandle;
typedef T_Z3AVHandle STANDARD_BIT_DriverHandle;
typedef T_Z3AVHandle STANDARD_CHARACTER_DriverHandle;
typedef T_Z3AVHandle STANDARD_SEVERITY_LEVEL_DriverHandle;
typedef T_Z3AVHandle STANDARD_FILE_OPEN_KIND_DriverHandle;
typedef T_Z3AVHandle STANDARD_FILE_OPEN_STATUS_DriverHandle;
typedef T_Z3AVHandle STANDARD_DOMAIN_TYPE_DriverHandle;
typedef T_Z3AVHandle STANDARD_INTEGER_DriverHandle;
typedef T_Z3AVHandle STANDARD_REAL_DriverHandle;
typedef T_Z3AVHandle STANDARD_TIME_DriverHandle;
// REAL is the value type of quantities.
typedef T_MatrixPointer STANDARD_REAL_MatrixPointer;

// The units of TIME as counts of femtoseconds, each unit from the one before.
inline double STANDARD_TIME_FS(double inValue) {
    return inValue;
}
inline double STANDARD_TIME_PS(double inValue) {
    return STANDARD_TIME_FS(inValue) * 1000.0;
}
inline double STANDARD_TIME_NS(double inValue) {
    return STANDARD_TIME_PS(inValue) * 1000.0;
}
inline double STANDARD_TIME_US(double inValue) {
    return STANDARD_TIME_NS(inValue) * 1000.0;
}
inline double STANDARD_TIME_MS(double inValue) {
    return STANDARD_TIME_US(inValue) * 1000.0;
}
inline double STANDARD_TIME_SEC(double inValue) {
    return STANDARD_TIME_MS(inValue) * 1000.0;
}
inline double STANDARD_TIME_MIN(double inValue) {
    return STANDARD_TIME_SEC(inValue) * 60.0;
}
inline double STANDARD_TIME_HR(double inValue) {
    return STANDARD_TIME_MIN(inValue) * 60.0;
}

// The subtypes of INTEGER and TIME with ranges of their own; their objects are INTEGER and
// TIME objects.
struct std_standard_export STANDARD_NATURAL_Traits : STANDARD_INTEGER_Traits {
    static constexpr const char *kName = "STD.STANDARD.NATURAL";
    static constexpr int32_t kLeft = 0;
};
struct std_standard_export STANDARD_POSITIVE_Traits : STANDARD_INTEGER_Traits {
    static constexpr const char *kName = "STD.STANDARD.POSITIVE";
    static constexpr int32_t kLeft = 1;
};

// The index range of a discrete type or subtype, as the array templates take it.
template <class Traits> class VHDL_StandardRange {
public:
    static int32_t LEFT() { return Traits::kLeft; }
    static int32_t RIGHT() { return Traits::kRight; }
    static bool ASCENDING() { return true; }
    const VHDL_StandardRange &operator=(const VHDL_StandardRange &) const { return *this; }
};
typedef VHDL_StandardRange<STANDARD_BIT_Traits> STANDARD_BIT_RANGE;
typedef VHDL_StandardRange<STANDARD_BOOLEAN_Traits> STANDARD_BOOLEAN_RANGE;
typedef VHDL_StandardRange<STANDARD_CHARACTER_Traits> STANDARD_CHARACTER_RANGE;
typedef VHDL_StandardRange<STANDARD_SEVERITY_LEVEL_Traits> STANDARD_SEVERITY_LEVEL_RANGE;
typedef VHDL_StandardRange<STANDARD_INTEGER_Traits> STANDARD_INTEGER_RANGE;
typedef VHDL_StandardRange<STANDARD_NATURAL_Traits> STANDARD_NATURAL_RANGE;
typedef VHDL_StandardRange<STANDARD_POSITIVE_Traits> STANDARD_POSITIVE_RANGE;
typedef VHDL_StandardRange<STANDARD_FILE_OPEN_KIND_Traits> STANDARD_FILE_OPEN_KIND_RANGE;
typedef VHDL_StandardRange<STANDARD_FILE_OPEN_STATUS_Traits> STANDARD_FILE_OPEN_STATUS_RANGE;

// 'IMAGE: static or interned text, never freed by the caller. An enumeration value without a
// literal gives a warning and the first literal's image.
std_standard_export const char *STANDARD_BOOLEAN_IMAGE(long inValue);
std_standard_export const char *STANDARD_BIT_IMAGE(long inValue);
std_standard_export const char *STANDARD_CHARACTER_IMAGE(long inValue);
std_standard_export const char *STANDARD_SEVERITY_LEVEL_IMAGE(long inValue);
std_standard_export const char *STANDARD_INTEGER_IMAGE(long inValue);
std_standard_export const char *STANDARD_NATURAL_IMAGE(long inValue);
std_standard_export const char *STANDARD_POSITIVE_IMAGE(long inValue);
std_standard_export const char *STANDARD_REAL_IMAGE(double inValue);
std_standard_export const char *STANDARD_TIME_IMAGE(double inValue);
std_standard_export const char *STANDARD_DELAY_LENGTH_IMAGE(double inValue);
std_standard_export const char *STANDARD_FILE_OPEN_KIND_IMAGE(long inValue);
std_standard_export const char *STANDARD_FILE_OPEN_STATUS_IMAGE(long inValue);
std_standard_export const char *STANDARD_DOMAIN_TYPE_IMAGE(long inValue);

// 'VALUE: enumerations match their literals without case (a miss warns and gives 0); numbers
// are read as C reads them (TIME as a bare count of femtoseconds).
std_standard_export long STANDARD_BOOLEAN_VALUE(const char *inString);
std_standard_export long STANDARD_CHARACTER_VALUE(const char *inString);
std_standard_export long STANDARD_SEVERITY_LEVEL_VALUE(const char *inString);
std_standard_export long STANDARD_INTEGER_VALUE(const char *inString);
std_standard_export long STANDARD_NATURAL_VALUE(const char *inString);
std_standard_export long STANDARD_POSITIVE_VALUE(const char *inString);
std_standard_export double STANDARD_REAL_VALUE(const char *inString);
std_standard_export double STANDARD_TIME_VALUE(const char *inString);
std_standard_export double STANDARD_DELAY_LENGTH_VALUE(const char *inString);
std_standard_export long STANDARD_FILE_OPEN_KIND_VALUE(const char *inString);
std_standard_export long STANDARD_FILE_OPEN_STATUS_VALUE(const char *inString);
std_standard_export long STANDARD_DOMAIN_TYPE_VALUE(const char *inString);

// 'VAL: a position clamped into the type where the type has literals or a subtype's range.
std_standard_export long STANDARD_BOOLEAN_VAL(long inPosition);
std_standard_export long STANDARD_BIT_VAL(long inPosition);
std_standard_export long STANDARD_CHARACTER_VAL(long inPosition);
std_standard_export long STANDARD_SEVERITY_LEVEL_VAL(long inPosition);
std_standard_export long STANDARD_INTEGER_VAL(long inPosition);
std_standard_export long STANDARD_NATURAL_VAL(long inPosition);
std_standard_export long STANDARD_POSITIVE_VAL(long inPosition);
std_standard_export double STANDARD_TIME_VAL(double inPosition);
std_standard_export long STANDARD_FILE_OPEN_KIND_VAL(long inPosition);
std_standard_export long STANDARD_FILE_OPEN_STATUS_VAL(long inPosition);
std_standard_export long STANDARD_DOMAIN_TYPE_VAL(long inPosition);

// The value hooks of signals of the package's types (Z3AV_InstantiateSignal): set a new value
// (1 on an event), read the value, print it. The handle is the value object.
#define STANDARD_DECLARE_HOOKS(TYPE)                                                               \
    std_standard_export int16_t TYPE##_Assign(T_Z3AVHandle inSignal, T_Z3AVValue inValue);         \
    std_standard_export int16_t TYPE##_GetValue(T_Z3AVHandle inSignal, T_Z3AVValue *outValue);     \
    std_standard_export int16_t TYPE##_GetStringValue(T_Z3AVHandle inSignal, char *outString,      \
                                                      int32_t inSize)
STANDARD_DECLARE_HOOKS(STANDARD_BOOLEAN);
STANDARD_DECLARE_HOOKS(STANDARD_BIT);
STANDARD_DECLARE_HOOKS(STANDARD_CHARACTER);
STANDARD_DECLARE_HOOKS(STANDARD_SEVERITY_LEVEL);
STANDARD_DECLARE_HOOKS(STANDARD_INTEGER);
STANDARD_DECLARE_HOOKS(STANDARD_REAL);
STANDARD_DECLARE_HOOKS(STANDARD_TIME);
STANDARD_DECLARE_HOOKS(STANDARD_FILE_OPEN_KIND);
STANDARD_DECLARE_HOOKS(STANDARD_FILE_OPEN_STATUS);
STANDARD_DECLARE_HOOKS(STANDARD_DOMAIN_TYPE);
#undef STANDARD_DECLARE_HOOKS

// The predefined arrays.
DefineCharArray(STANDARD_STRING, STANDARD_CHARACTER, STANDARD_POSITIVE_RANGE, std_standard_export);
DefineCharArray(STANDARD_BIT_VECTOR, STANDARD_BIT, STANDARD_NATURAL_RANGE, std_standard_export);
DefineScalarArray(STANDARD_REAL_VECTOR, STANDARD_REAL, STANDARD_NATURAL_RANGE, std_standard_export);
// An array signal has one kernel driver per element, in a heap array by 0-based position.
typedef STANDARD_CHARACTER_DriverHandle *STANDARD_STRING_DriverHandle;
typedef STANDARD_BIT_DriverHandle *STANDARD_BIT_VECTOR_DriverHandle;
typedef STANDARD_REAL_DriverHandle *STANDARD_REAL_VECTOR_DriverHandle;

// A VHDL file object, the base of every file type's class: it owns the file's name and C
// stream, implements FILE_OPEN, FILE_CLOSE and ENDFILE, maps "STD_INPUT" and "STD_OUTPUT" to the
// console, and checks a file before its type's READ or WRITE uses it. Binary file types move
// each value as one record of a fixed width, little-endian: INTEGER 4 bytes, other enumerations
// 2, character types 1, REAL 8. Operations are const because generated code passes files by
// const reference. Kinds and results are positions of FILE_OPEN_KIND and FILE_OPEN_STATUS.
class std_standard_export STANDARD_FILE {
public:
    static const char *const mStdInputName;
    static const char *const mStdOutputName;

    STANDARD_FILE();
    // Opens the file at once; the result of the opening is left to the messages.
    STANDARD_FILE(const STANDARD_STRING &inName, long inOpenKind, const char *inTypeName,
                  const char *inReadMode = "rb", const char *inWriteMode = "wb",
                  const char *inAppendMode = "ab");
    // A copy sees the same file without owning its stream: closing or destroying the copy
    // leaves the original's stream open.
    STANDARD_FILE(const STANDARD_FILE &inX);
    STANDARD_FILE &operator=(const STANDARD_FILE &inX);
    virtual ~STANDARD_FILE();

    long OPEN(const STANDARD_STRING &inName, long inOpenKind) const;
    void CLOSE() const;
    bool ENDFILE() const;
    // Report (status 3) and refuse a file that is not open for reading, or for writing.
    bool OkForRead() const;
    bool OkForWrite() const;

protected:
    // One record into the value of a scalar object (a generated class names this class its
    // friend): false, with the value unchanged, when the file refuses or holds no whole record.
    template <typename Record, class C> bool ReadRecord(C &ioValue) const {
        unsigned char bytes[sizeof(Record)];
        if (!ReadBytes(bytes, sizeof bytes))
            return false;
        ioValue.mValue = static_cast<decltype(ioValue.mValue)>(DecodeRecord<Record>(bytes));
        return true;
    }
    template <typename Record, class C> bool WriteRecord(const C &inValue) const {
        unsigned char bytes[sizeof(Record)];
        EncodeRecord(static_cast<Record>(inValue.mValue), bytes);
        return WriteBytes(bytes, sizeof bytes);
    }

    mutable const char *mTypeName;
    mutable const char *mReadMode;
    mutable const char *mWriteMode;
    mutable const char *mAppendMode;
    mutable char *mName;
    mutable long mOpenKind;
    mutable bool mIsStdInput;
    mutable bool mIsStdOutput;
    mutable FILE *mFile;

private:
    bool ReadBytes(unsigned char *outBytes, size_t inCount) const;
    bool WriteBytes(const unsigned char *inBytes, size_t inCount) const;
    // Reports a refused READLINE or WRITELINE (status 3).
    bool Refuse(const char *inFormat, ...) const KORVA_PRINTF(2, 3);

    template <typename Record> static uint64_t RecordBits(Record inValue) {
        if constexpr (std::is_floating_point<Record>::value) {
            uint64_t bits = 0;
            memcpy(&bits, &inValue, sizeof inValue);
            return bits;
        } else {
            return static_cast<uint64_t>(inValue);
        }
    }
    template <typename Record>
    static void EncodeRecord(Record inValue, unsigned char (&outBytes)[sizeof(Record)]) {
        const uint64_t bits = RecordBits(inValue);
        for (size_t b = 0; b < sizeof(Record); b++)
            outBytes[b] = static_cast<unsigned char>(bits >> (8 * b));
    }
    template <typename Record>
    static Record DecodeRecord(const unsigned char (&inBytes)[sizeof(Record)]) {
        uint64_t bits = 0;
        for (size_t b = 0; b < sizeof(Record); b++)
            bits |= static_cast<uint64_t>(inBytes[b]) << (8 * b);
        if constexpr (std::is_floating_point<Record>::value) {
            Record value;
            memcpy(&value, &bits, sizeof value);
            return value;
        } else {
            return static_cast<Record>(bits);
        }
    }

    // False for a copy, which must leave the stream to the object it was made from.
    mutable bool mOwnsStream;
};

// The history of one REAL quantity element for Q'DELAYED: (time, value) samples taken at
// accepted analog points, in increasing time, from the time-value pool. Its members without
// meaning for a history (the signal attributes, the image, the comparisons) let it be the element
// of the array templates.
class std_standard_export STANDARD_REAL_QDELAYED_LIST {
public:
    STANDARD_REAL_QDELAYED_LIST() : mFirst(nullptr), mLast(nullptr), mDenseArray(0) {}
    // A copy starts empty and an assignment keeps the target's own samples: a sample belongs
    // to one list, which returns it to the pool.
    STANDARD_REAL_QDELAYED_LIST(const STANDARD_REAL_QDELAYED_LIST &)
        : STANDARD_REAL_QDELAYED_LIST() {}
    STANDARD_REAL_QDELAYED_LIST &operator=(const STANDARD_REAL_QDELAYED_LIST &) { return *this; }
    STANDARD_REAL_QDELAYED_LIST &operator=(long) { return *this; }
    ~STANDARD_REAL_QDELAYED_LIST() { Clear(); }

    // Returns every sample to the pool.
    void Clear();
    // Appends a sample; false when the pool has no record.
    bool PushBack(double inTime, double inValue);
    // Overwrites the last sample; false on an empty list.
    bool SetBack(double inTime, double inValue);
    // Drops the samples that no time from inTime on needs: while the second sample is older
    // than inTime, the first goes.
    void PopFront(double inTime);
    // The value at inTime on the line through the first two samples (-1.0 for an empty list;
    // the first value for a single sample or a negative time).
    double GetQValue(double inTime) const;
    double GetTimeOfBackCouple() const { return mLast != nullptr ? mLast->mTime : -1.0; }
    double GetValueOfBackCouple() const { return mLast != nullptr ? mLast->mValue : -1.0; }

    bool EVENT() const { return false; }
    double LAST_EVENT_TIME() const { return 0.0; }
    double LAST_EVENT_REAL() const { return 0.0; }
    double LAST_ACTIVE() const { return 0.0; }
    STANDARD_REAL_QDELAYED_LIST LAST_VALUE() const { return STANDARD_REAL_QDELAYED_LIST(); }
    unsigned long GetValue(char *, unsigned long) const { return 0; }
    bool IsDense() const { return mDenseArray; }
    bool operator==(const STANDARD_REAL_QDELAYED_LIST &) const { return false; }
    bool operator!=(const STANDARD_REAL_QDELAYED_LIST &) const { return true; }
    bool operator<(const STANDARD_REAL_QDELAYED_LIST &) const { return false; }
    bool operator<=(const STANDARD_REAL_QDELAYED_LIST &) const { return false; }
    bool operator>(const STANDARD_REAL_QDELAYED_LIST &) const { return false; }
    bool operator>=(const STANDARD_REAL_QDELAYED_LIST &) const { return false; }

private:
    VHDL_TimeQValue *mFirst;
    VHDL_TimeQValue *mLast;
    unsigned mDenseArray : 1;
};

// Prints the header of an assertion, a report or a run-time error of compiled code (kind
// "ASSERTION", "REPORT" or "RUNTIME", severity NOTE 0 to FAILURE 3) at the current time, then the
// message. It only prints: what follows a FAILURE is the caller's business.
std_standard_export void STANDARD_REPORT(const char *inKind, const char *inInstance,
                                         const char *inUnit, const char *inMessage,
                                         long inSeverity);

// The text of a STRING as a new C string (NULL when out of memory), freed with
// STANDARD_STRING_delete, which also clears the pointer.
std_standard_export char *STANDARD_STRING_to_string(const STANDARD_STRING &inString);
std_standard_export void STANDARD_STRING_delete(char *&ioString);
// STANDARD_REPORT of a STRING message.
std_standard_export void STANDARD_REPORT(const char *inKind, const char *inInstance,
                                         const char *inUnit, const STANDARD_STRING &inMessage,
                                         long inSeverity);

// The predefined logical operators on BIT_VECTOR: a new vector 1 to LENGTH(left), element by
// element from the left ends; operands of different lengths give a FAILURE report and a vector
// of '0'.
std_standard_export STANDARD_BIT_VECTOR builtin_and(const STANDARD_BIT_VECTOR &inLeft,
                                                    const STANDARD_BIT_VECTOR &inRight);
std_standard_export STANDARD_BIT_VECTOR builtin_or(const STANDARD_BIT_VECTOR &inLeft,
                                                   const STANDARD_BIT_VECTOR &inRight);
std_standard_export STANDARD_BIT_VECTOR builtin_nand(const STANDARD_BIT_VECTOR &inLeft,
                                                     const STANDARD_BIT_VECTOR &inRight);
std_standard_export STANDARD_BIT_VECTOR builtin_nor(const STANDARD_BIT_VECTOR &inLeft,
                                                    const STANDARD_BIT_VECTOR &inRight);
std_standard_export STANDARD_BIT_VECTOR builtin_xor(const STANDARD_BIT_VECTOR &inLeft,
                                                    const STANDARD_BIT_VECTOR &inRight);
std_standard_export STANDARD_BIT_VECTOR builtin_xnor(const STANDARD_BIT_VECTOR &inLeft,
                                                     const STANDARD_BIT_VECTOR &inRight);
// "not" keeps the operand's bounds and direction.
std_standard_export STANDARD_BIT_VECTOR builtin_not(const STANDARD_BIT_VECTOR &inOperand);
std_standard_export VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_NATURAL_RANGE>
builtin_not(const VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_NATURAL_RANGE> &inOperand);
std_standard_export VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_POSITIVE_RANGE>
builtin_not(const VHDL_ScalarArray<STANDARD_BOOLEAN, STANDARD_POSITIVE_RANGE> &inOperand);

// The same operators of BIT and BOOLEAN values (positions 0 and 1; any other value counts as
// 1), and the integer operators that generated code calls by name: rem takes the sign of the
// left operand, mod that of the right; a zero divisor is reported and gives 0. exponent is
// "**": an INTEGER power of an INTEGER (a negative exponent is reported) or of a REAL.
std_standard_export long builtin_and(long inLeft, long inRight);
std_standard_export long builtin_or(long inLeft, long inRight);
std_standard_export long builtin_nand(long inLeft, long inRight);
std_standard_export long builtin_nor(long inLeft, long inRight);
std_standard_export long builtin_xor(long inLeft, long inRight);
std_standard_export long builtin_xnor(long inLeft, long inRight);
std_standard_export long builtin_not(long inOperand);
std_standard_export long builtin_rem(long inLeft, long inRight);
std_standard_export long builtin_mod(long inLeft, long inRight);
std_standard_export long exponent(long inBase, long inExponent);
std_standard_export double exponent(double inBase, long inExponent);

// The print hooks of signals of the predefined arrays.
std_standard_export int16_t STANDARD_STRING_GetStringValue(T_Z3AVHandle inArray, char *outString,
                                                           int32_t inSize);
std_standard_export int16_t STANDARD_BIT_VECTOR_GetStringValue(T_Z3AVHandle inArray,
                                                               char *outString, int32_t inSize);
std_standard_export int16_t STANDARD_REAL_VECTOR_GetStringValue(T_Z3AVHandle inArray,
                                                                char *outString, int32_t inSize);

// The package's data: the table that interns 'IMAGE texts (a kernel string table, from
// elaboration to finalisation), the value slots of the default tolerance groups, and the signal
// DOMAIN with its driver and the dispatcher list of the processes that wait on it.
extern std_standard_export void *STD_ImageHashTable;
extern std_standard_export double *t_DEFAULT_TOLERANCE;
extern std_standard_export double *t_DEFAULT_VOLTAGE;
extern std_standard_export double *t_DEFAULT_CURRENT;
extern std_standard_export STANDARD_DOMAIN_TYPE STANDARD_DOMAIN;
extern std_standard_export STANDARD_DOMAIN_TYPE_DriverHandle STANDARD_DOMAIN_driver;
extern std_standard_export VHDL_Dispatcher *STANDARD_DOMAIN_dispatchers;

} // namespace STD

#endif
