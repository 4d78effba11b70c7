// The logic-signal table and the exports through which compiled units create signals, their
// second language views and their drivers, and intern hierarchical names.
#include "kernel/logic/signal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/process.h"
#include "kernel/logic/udg.h"
#include "kernel/logic/value.h"
#include "korva/messages.h"
#include "zddllhdr"

// Keeps the signals in a table ordered by index, with a name table that leads from a hierarchical
// name to that index. Units of both languages meet through the name: the first to instantiate it
// creates the signal, and the other language adds a second view with its own handle and hooks.
// Drivers come from a pool and are chained to their signal, and driven marks travel along the
// links to the actuals. The tables are created and freed with the circuit, and must exist before
// units register signals. Each signal also remembers its previous value code and its last two
// change times for queries by index.
T_LogicCounters gLogicCounters;

// Signals alone do not count as logic here; it takes a driver or a process. logic_HasLogicPart
// also accepts a circuit that has nothing but signals.
bool logic_CircuitHasLogic() {
    const T_LogicCounters &counters = gLogicCounters;
    return counters.mDrivers > 0 || counters.mVerilogProcesses > 0 || counters.mVhdlProcesses > 0 ||
           counters.mProcesses > 0;
}

bool logic_HasLogicPart() {
    return logic_CircuitHasLogic() || gCircuit.mLogicSignals.mCount > 0;
}

namespace {

constexpr int32_t kSignalTableChunk = 16;
constexpr int16_t kSignalsPerBlock = 128;
constexpr int16_t kNameKeyChunk = 10240;
constexpr int kLocalNameSize = 8096;
// Z3AV_GetHandleByName answers for this kind only: logic signals.
constexpr int16_t kSignalHandleKind = 4;
// Declaration kinds without a name in generated code.
constexpr int16_t kPortDecl = 2;
constexpr int16_t kBranchDecl = 5;

T_LogicSignalTable &table() {
    return gCircuit.mLogicSignals;
}

// Chooses where a name is interned. Entities, generate statements and modules share one table, as
// do quantities, terminals and branches, so equal paths of those kinds meet. Other kinds have no
// table and give null.
T_HashTable *nameTableOfKind(int16_t inKind) {
    switch (inKind) {
    case Z3AV_ENTITY_DECL:
    case Z3AV_GENERATE_STM:
    case Z3AV_MODULE_DECL:
        return gCircuit.mInstancePaths;
    case Z3AV_SIGNAL_DECL:
        return table().mNames;
    case kPortDecl:
        return gCircuit.mVhdlPorts;
    case Z3AV_QUANTITY_DECL:
    case Z3AV_TERMINAL_DECL:
    case kBranchDecl:
        return gCircuit.mAnalogNodes.mIndex;
    default:
        return nullptr;
    }
}

// Counts views rather than signals: a signal seen from both languages adds one to each count.
void countView(int16_t inLanguage) {
    if (inLanguage == LANG_VERILOG)
        gLogicCounters.mVerilogSignals++;
    else if (inLanguage == LANG_VHDL)
        gLogicCounters.mVhdlSignals++;
}

// Hooks arrive cast to T_Z3AVCbHandle; they are called through their own types again.
template <typename T> T hookOf(T_Z3AVCbHandle inHook) {
    // A null hook stays null through both casts, which the tests of mSolve and mGetValue rely on.
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(inHook));
}

T_LogicView makeView(int16_t inLanguage, T_Z3AVHandle inHandle, T_Z3AVCbHandle inSolve,
                     T_Z3AVCbHandle inAssign, T_Z3AVCbHandle inGetValue,
                     T_Z3AVCbHandle inGetStringValue) {
    // Filled by position, so the order here has to follow the order of the fields in T_LogicView.
    return {inLanguage,
            inHandle,
            hookOf<T_SolveHook>(inSolve),
            hookOf<T_AssignHook>(inAssign),
            hookOf<T_GetValueHook>(inGetValue),
            hookOf<T_GetStringHook>(inGetStringValue)};
}

// The stored value takes the compiled object's kind and initial value.
void readInitialValue(T_LogicSignal *ioSignal) {
    // Shared by successive calls, so nothing may keep a pointer into it once this function has
    // returned.
    static char sText[kValueTextSize];
    sText[0] = '\0';
    s_Z3AVValue value{};
    value._Z3AV_STR = sText; // room for a STR object's text
    ioSignal->mView.mGetValue(ioSignal->mView.mHandle, &value);
    // Relies on the numeric order of the kinds, taking everything from Z3AV_LOG to Z3AV_STRENGTH
    // as a logic value. An object of another kind leaves the stored value as newSignal set it, an
    // STR.
    if (value.mZ3AVType == Z3AV_STR ||
        (value.mZ3AVType >= Z3AV_LOG && value.mZ3AVType <= Z3AV_STRENGTH))
        value_Store(&ioSignal->mValue, &value);
}

// Interns the name, takes the next index and stores that index under the name, so that later units
// find the signal. Returns the index, or -1 on failure. A signal that gets index 5 keeps a link of
// 0 to 4, while 5, 9 or -1 becomes -1.
int32_t newSignal(const char *inName, const T_LogicView &inView, T_Z3AVSigIndex inLink,
                  int16_t inInternal) {
    const char *name = KORVA_HashString(table().mNames, nullptr, "%s", inName);
    if (name == nullptr) {
        KORVA_Error("unable to register the signal name '%s'\n", inName);
        return -1;
    }
    T_LogicSignal *signal = logic_AllocateSignal();
    if (signal == nullptr)
        return -1;
    if (!KORVA_HashSetData(table().mNames, signal->mIndex, "%s", name)) {
        KORVA_Error("unable to register the logic signal name '%s' (hash data error)\n", name);
        return -1;
    }
    // Points to the interned string, not to the caller's, so it is valid as long as the name
    // table.
    signal->mName = name;
    signal->mView = inView;
    // A link goes to the signal's actual, which exists already; anything else is no link, so
    // that every chain ends.
    signal->mLink = inLink >= 0 && inLink < signal->mIndex ? inLink : -1;
    // Assigns the whole flag word from bit 0 of inInternal, so marks such as kSignalDriven can be
    // set only after this.
    signal->mFlags = (inInternal & 1) != 0 ? kSignalInternal : 0;
    // The kind for a signal without a mGetValue hook; drivers created later copy it from here.
    signal->mValue.mZ3AVType = Z3AV_STR;
    if (signal->mView.mGetValue != nullptr)
        readInitialValue(signal);
    return signal->mIndex;
}

} // namespace

// Clears the table without freeing what it held, so a filled one has to go through
// logic_FreeSignalTable first. Returns 1 when both the name table and the pool were created.
int16_t logic_CreateSignalTable() {
    table() = {};
    table().mNames = KORVA_HashTableAlloc(1, kNameKeyChunk, 1, -1);
    table().mPool = KORVA_BlockAllocatePool(sizeof(T_LogicSignal), kSignalsPerBlock, 1);
    return table().mNames != nullptr && table().mPool != nullptr;
}

void logic_FreeSignalTable() {
    // Values and second views are allocated apart from the signals, so they are released while the
    // signals can still be reached. The pool that holds the signals goes after that.
    for (int32_t i = 0; i < table().mCount; i++) {
        T_LogicSignal *signal = table().mSignals[i];
        value_Release(&signal->mValue);
        value_Release(&signal->mSnapshot);
        free(signal->mSecondView);
        for (T_LogicDriver *driver = signal->mDrivers; driver != nullptr; driver = driver->mNext)
            value_Release(&driver->mValue);
    }
    free(table().mSignals);
    KORVA_BlockFreePool(table().mPool);
    KORVA_HashTableFree(table().mNames);
    table() = {};
}

// Hands the circuit two functions: the first creates the logic tables and returns 1 when all of
// them exist, the second frees them in the order their contents depend on one another.
void logic_RegisterCircuitTables() {
    circuit_RegisterTables(
        [] {
            T_Circuit &c = gCircuit;
            // Clears the whole set of counts, so this has to run before units register signals,
            // drivers or processes.
            gLogicCounters = {};
            c.mLogicDriverPool = KORVA_BlockAllocatePool(sizeof(T_LogicDriver), 100, 1);
            c.mProcessPool = KORVA_BlockAllocatePool(sizeof(T_LogicProcess), 100, 1);
            return static_cast<int16_t>(logic_CreateSignalTable() &&
                                        c.mLogicDriverPool != nullptr && c.mProcessPool != nullptr);
        },
        [] {
            T_Circuit &c = gCircuit;
            udg_FreeInstances();
            // STANDIN: the saved logic items are freed here once they exist.
            // Clock and stimulus records hold drivers of the pool freed below.
            clock_FreeAll();
            // Signals release the values their drivers hold, so they go before the driver pool.
            logic_FreeSignalTable();
            KORVA_BlockFreePool(c.mProcessPool);
            c.mProcessPool = nullptr;
            KORVA_BlockFreePool(c.mLogicDriverPool);
            c.mLogicDriverPool = nullptr;
            gLogicCounters.mProcesses = 0;
            gLogicCounters.mDrivers = 0;
        });
}

// Appends a signal that has an index but no name yet. The table holds pointers, so growing it
// moves the pointers and not the signals, and a T_LogicSignal pointer held elsewhere stays good.
// When memory runs out the count is unchanged.
T_LogicSignal *logic_AllocateSignal() {
    T_LogicSignalTable &signals = table();
    if (signals.mCount == signals.mCapacity) {
        const int32_t capacity = signals.mCapacity + kSignalTableChunk;
        auto **grown = static_cast<T_LogicSignal **>(
            realloc(signals.mSignals, static_cast<size_t>(capacity) * sizeof(T_LogicSignal *)));
        if (grown == nullptr)
            return nullptr;
        signals.mSignals = grown;
        signals.mCapacity = capacity;
    }
    auto *signal = static_cast<T_LogicSignal *>(KORVA_BlockAllocateElement(signals.mPool));
    if (signal == nullptr)
        return nullptr;
    // A signal's index equals its position in the table, which lookups by index and the check of
    // links in newSignal depend on.
    signal->mIndex = signals.mCount;
    signals.mSignals[signals.mCount++] = signal;
    return signal;
}

T_LogicDriver *logic_AllocateDriver(int16_t inLanguage, int32_t inSignal) {
    T_LogicSignal *signal = logic_GetSignal(inSignal);
    auto *driver = static_cast<T_LogicDriver *>(
        signal != nullptr ? KORVA_BlockAllocateElement(gCircuit.mLogicDriverPool) : nullptr);
    // A missing signal leaves the driver null too, so the signal is known to exist below.
    if (driver == nullptr) {
        KORVA_Error("unable to allocate logic driver (out of memory)\n");
        return nullptr;
    }
    driver->mLanguage = static_cast<uint8_t>(inLanguage);
    driver->mSignal = inSignal;
    driver->mNext = signal->mDrivers;
    signal->mDrivers = driver;
    gLogicCounters.mDrivers++;
    signal->mFlags |= kSignalDriven;
    // On a signal with a VHDL view the mark passes on to the actuals it is linked to. A signal
    // seen from Verilog alone keeps the mark to itself until a second view is added.
    if ((signal->mLanguages & LANG_VHDL) != 0 && (signal->mFlags & kSignalInterfaceDriven) == 0)
        logic_MarkChainDriven(signal);
    return driver;
}

// With links from 7 to 3 and from 3 to 0, marking signal 7 marks all three. A link of -1 ends the
// walk.
void logic_MarkChainDriven(T_LogicSignal *ioSignal) {
    for (T_LogicSignal *signal = ioSignal; signal != nullptr;
         signal = logic_GetSignal(signal->mLink))
        signal->mFlags |= kSignalDriven;
}

// Returns the index of the signal, the same one for both languages, or -1 on failure. For a name
// that already exists only the view is added: inLink and inInternal are ignored, and the first
// view stays in place.
T_Z3AVSigIndex Z3AV_InstantiateSignal(const char *inName, T_Z3AVHandle inHandle,
                                      T_Z3AVCbHandle inSolve, T_Z3AVCbHandle inAssign,
                                      T_Z3AVCbHandle inGetValue, T_Z3AVCbHandle inGetStringValue,
                                      T_Z3AVSigIndex inLink, int16_t inInternal,
                                      int16_t inLanguage) {
    if (inName == nullptr || table().mNames == nullptr)
        return -1;
    const T_LogicView view =
        makeView(inLanguage, inHandle, inSolve, inAssign, inGetValue, inGetStringValue);
    int32_t index = KORVA_HashGetData(table().mNames, "%s", inName);
    T_LogicSignal *signal = logic_GetSignal(index);
    if (signal == nullptr) {
        index = newSignal(inName, view, inLink, inInternal);
        signal = logic_GetSignal(index);
        if (signal == nullptr)
            return -1;
    } else {
        // A language may instantiate a name once. If the signal has a Verilog view, a second
        // Verilog request fails while a VHDL one goes on to add its view.
        if ((signal->mLanguages & inLanguage) == inLanguage)
            return -1;
        auto *second = static_cast<T_LogicView *>(malloc(sizeof(T_LogicView)));
        if (second == nullptr)
            return -1;
        *second = view;
        free(signal->mSecondView);
        signal->mSecondView = second;
    }
    signal->mLanguages = static_cast<uint8_t>(signal->mLanguages | inLanguage);
    // Matters when the second view arrives after a driver: logic_AllocateDriver may have marked
    // this signal alone, so the rest of the chain catches up now.
    if ((signal->mFlags & kSignalDriven) != 0)
        logic_MarkChainDriven(signal);
    countView(inLanguage);
    return index;
}

T_Z3AVHandle Z3AV_InstantiateDriver(T_Z3AVSigIndex inSignal, int16_t inLanguage) {
    T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr) {
        KORVA_Error("unable to instantiate a logic driver for uninstantiated signal\n");
        return nullptr;
    }
    T_LogicDriver *driver = logic_AllocateDriver(inLanguage, inSignal);
    if (driver == nullptr) {
        KORVA_Error("unable to allocate a logic driver for signal '%s' (out of memory)\n",
                    signal->mName);
        return nullptr;
    }
    // The scheduling calls set this flag, so a driver counts as active from its first transaction
    // on.
    driver->mFlags &= ~kDriverActive;
    // The driver's value gets the signal's kind, since Z3AV_ScheduleDriverEvent compares new
    // values with it from the start.
    driver->mValue.mZ3AVType = signal->mValue.mZ3AVType;
    Z3AV_ResetValue(&driver->mValue);
    return driver;
}

// Builds a hierarchical name and interns it in the table of its kind. With '.' as the hierarchy
// character, parent "top" and the local name "u[2]" give "top.u[2]". For an empty parent a signal
// "clk" stays "clk", but a module "u1" becomes ".u1". A kind outside the declared range gets the
// format back unexpanded.
const char *Z3AV_HashNamedEntity(int16_t inKind, const char *inParent, const char *inFormat, ...) {
    if (inKind < Z3AV_ENTITY_DECL || inKind > Z3AV_MODULE_DECL)
        return inFormat;
    T_HashTable *names = nameTableOfKind(inKind);
    const bool instanceKind = inKind == Z3AV_ENTITY_DECL || inKind == Z3AV_MODULE_DECL;
    // Without a local name an entity or module takes its parent's path as its own; other kinds
    // have no name then.
    if (inFormat == nullptr) {
        if (!instanceKind || inParent == nullptr)
            return nullptr;
        return KORVA_HashString(names, nullptr, "%s", inParent);
    }

    static char sLocalName[kLocalNameSize];
    va_list args;
    va_start(args, inFormat);
    const int written = vsnprintf(sLocalName, kLocalNameSize, inFormat, args);
    va_end(args);
    // vsnprintf returns the full length even when it cuts the text, so a name that is too long
    // gives null instead of being interned shortened. The longest accepted has 8094 characters.
    if (written < 0 || written >= kLocalNameSize - 1)
        return nullptr;
    // Entity and module instances always join their parent, even an empty one.
    const char *parent = inParent != nullptr ? inParent : "";
    if (!instanceKind && parent[0] == '\0')
        return KORVA_HashString(names, nullptr, "%s", sLocalName);
    return KORVA_HashString(names, nullptr, "%s%c%s", parent, gCircuit.mOptions.mHierChar,
                            sLocalName);
}

// Returns the handle of the first view, whichever language created it; Z3AV_GetSignalHandle
// chooses by language.
T_Z3AVHandle Z3AV_GetHandleByName(int16_t inKind, const char *inName) {
    if (inKind != kSignalHandleKind || inName == nullptr)
        return nullptr;
    const T_LogicSignal *signal = logic_GetSignal(KORVA_HashGetData(table().mNames, "%s", inName));
    return signal != nullptr ? signal->mView.mHandle : nullptr;
}

// Returns 1 when the name exists with a view in the language. outHandle may be null, which makes
// the call a plain test for existence.
int16_t Z3AV_GetSignalHandle(const char *inName, T_Z3AVHandle *outHandle, int16_t inLanguage) {
    if (inName == nullptr || table().mNames == nullptr)
        return 0;
    const T_LogicSignal *signal = logic_GetSignal(KORVA_HashGetData(table().mNames, "%s", inName));
    if (signal == nullptr || (signal->mLanguages & inLanguage) == 0)
        return 0;
    if (outHandle != nullptr) {
        *outHandle = nullptr;
        // Either language may have come first, so the wanted view can be the first or the second.
        if (signal->mView.mLanguage == inLanguage)
            *outHandle = signal->mView.mHandle;
        else if (signal->mSecondView != nullptr && signal->mSecondView->mLanguage == inLanguage)
            *outHandle = signal->mSecondView->mHandle;
    }
    return 1;
}

// Reduces a value to 0, 1, Z or X for Verilog queries. Strength values are first converted to
// logic ones, then weak levels join the strong ones: H gives 1 and L gives 0. Everything else,
// including text, gives X.
int16_t logic_ValueCode(const s_Z3AVValue &inValue) {
    s_Z3AVValue value = inValue;
    if (value.mZ3AVType == Z3AV_STRENGTH)
        Z3AV_ConvertStrength2Log(&inValue, &value);
    if (value.mZ3AVType != Z3AV_LOG)
        return Z3AV_LOGIC_X;
    switch (value._Z3AV_LOG) {
    case Z3AV_LOGIC_0:
    case Z3AV_LOGIC_L:
        return Z3AV_LOGIC_0;
    case Z3AV_LOGIC_1:
    case Z3AV_LOGIC_H:
        return Z3AV_LOGIC_1;
    case Z3AV_LOGIC_Z:
        return Z3AV_LOGIC_Z;
    default:
        return Z3AV_LOGIC_X;
    }
}

// Expects the code from before the change, so the caller has to take it before storing the new
// value. After changes at 3 ns and 8 ns, mChangeTime1 is 8 ns and mChangeTime2 is 3 ns.
void logic_NoteValueChange(T_LogicSignal *ioSignal, int16_t inPreviousCode, double inTime) {
    ioSignal->mPreviousCode = inPreviousCode;
    // The older time is saved first; in the other order both would hold the new one.
    ioSignal->mChangeTime2 = ioSignal->mChangeTime1;
    ioSignal->mChangeTime1 = inTime;
}

// Puts the change records back to their start, with X as the previous value and both times at 0.
// The current values are left alone.
void logic_ResetValueChanges() {
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++) {
        T_LogicSignal *signal = signals.mSignals[i];
        signal->mPreviousCode = Z3AV_LOGIC_X;
        signal->mChangeTime1 = 0.0;
        signal->mChangeTime2 = 0.0;
    }
}

// An index without a signal reads as X, the same as an unknown value.
int16_t KORVA_VERILOG_GetValue(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    return signal != nullptr ? logic_ValueCode(signal->mValue) : int16_t{Z3AV_LOGIC_X};
}

int16_t KORVA_VERILOG_GetValueOld(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    // A code of 0 is taken as nothing recorded yet and reads as X.
    return signal != nullptr && signal->mPreviousCode != 0 ? signal->mPreviousCode
                                                           : int16_t{Z3AV_LOGIC_X};
}

// Time of the latest change. A result of 0.0 can mean a missing signal, no change so far or a
// change at time zero.
double KORVA_VERILOG_GetTime1(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    return signal != nullptr ? signal->mChangeTime1 : 0.0;
}

// Time of the change before the latest one, so it stays 0.0 after a single change.
double KORVA_VERILOG_GetTime2(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    return signal != nullptr ? signal->mChangeTime2 : 0.0;
}
