// Package STD.STANDARD as a compiled unit: its entry points, which every dependent unit calls
// once per elaboration stamp, its data (the 'IMAGE table, the default tolerance groups, the
// signal DOMAIN), the check of a model's equation count and the report of assertions.
#include <stdio.h>

#include "builtin_vhdl/std/release.h"
#include "korva/hash.h"
#include "korva/tolerances.h"
#include "std_standard.hpp"

namespace STD {

// Exists from STD_STANDARD_Elaborate to STD_STANDARD_Finalize, and is null outside that span.
void *STD_ImageHashTable = nullptr;
double *t_DEFAULT_TOLERANCE = nullptr;
double *t_DEFAULT_VOLTAGE = nullptr;
double *t_DEFAULT_CURRENT = nullptr;
STANDARD_DOMAIN_TYPE STANDARD_DOMAIN;
// Made from the signal's index during elaboration; STD_STANDARD_SetAmsDomain schedules its event
// on it.
STANDARD_DOMAIN_TYPE_DriverHandle STANDARD_DOMAIN_driver = nullptr;
VHDL_Dispatcher *STANDARD_DOMAIN_dispatchers = nullptr;

// Writes two messages, a head with severity, time and place, then the text. Severity 2 prints
// "(ERROR)", and a value outside 0 to 3 prints no severity. A null text is itself an error and
// sets status 3, whereas a null kind, unit or instance prints as nothing.
void STANDARD_REPORT(const char *inKind, const char *inInstance, const char *inUnit,
                     const char *inMessage, long inSeverity) {
    static const char *const kSeverities[] = {"(NOTE)", "(WARNING)", "(ERROR)", "(FAILURE)"};
    const double time = STANDARD_NOW_DELAY_LENGTH();
    if (inMessage == nullptr) {
        KORVA_VHDL_Error("STANDARD_REPORT: unable to report NULL string\n");
        KORVA_VHDL_SetStatus(3);
        return;
    }
    KORVA_VHDL_Message("%s%s at time %.0f FS in design unit %s %s \n",
                       inKind != nullptr ? inKind : "",
                       inSeverity >= 0 && inSeverity <= 3 ? kSeverities[inSeverity] : "", time,
                       inUnit != nullptr ? inUnit : "", inInstance != nullptr ? inInstance : "");
    KORVA_VHDL_Message("%s\n", inMessage);
}

} // namespace STD

using STD::STANDARD_DOMAIN;
using STD::STANDARD_DOMAIN_driver;
using STD::STD_ImageHashTable;

namespace {

// Stamp of the last elaboration. Since it starts at 0, a run needs a stamp other than 0 to be
// elaborated at all.
int32_t sElaborated = 0;
// Kept apart from sElaborated because both phases get a stamp of their own to compare, and one
// must not mark the other as done.
int32_t sInitialized = 0;

// The kernel takes every hook as a callback handle and calls it with its own arguments.
template <typename F> T_Z3AVCbHandle asCallback(F *inHook) {
    // The hook's signature is lost in this cast, so the compiler can't tell when a hook no longer
    // fits the arguments the kernel passes.
    return reinterpret_cast<T_Z3AVCbHandle>(reinterpret_cast<void (*)()>(inHook));
}

} // namespace

void GetReleaseString(char *outRelease) {
    std_WriteReleaseString(outRelease);
}

// Every dependent unit calls this, and only the first call with a given stamp does the work; the
// others return 1 at once. The signal has to exist before its driver, which is made from the
// signal's index.
int16_t STD_STANDARD_Elaborate(int32_t inStamp) {
    if (inStamp == sElaborated)
        return 1;
    sElaborated = inStamp;
    // A new stamp without a finalisation between replaces the table.
    KORVA_HashTableFree(static_cast<T_HashTable *>(STD_ImageHashTable));
    STD_ImageHashTable = KORVA_HashTableAlloc(0, 10240, 1, 0);
    if (STD_ImageHashTable == nullptr) {
        KORVA_VHDL_Error("unable to create hash table for IMAGE strings\n");
        return 0;
    }
    STD::t_DEFAULT_TOLERANCE = KORVA_InstantiateTolerance("DEFAULT_TOLERANCE");
    STD::t_DEFAULT_VOLTAGE = KORVA_InstantiateTolerance("DEFAULT_VOLTAGE");
    STD::t_DEFAULT_CURRENT = KORVA_InstantiateTolerance("DEFAULT_CURRENT");
    STANDARD_DOMAIN.mIndex = Z3AV_InstantiateSignal(
        "DOMAIN", &STANDARD_DOMAIN, nullptr, asCallback(STD::STANDARD_DOMAIN_TYPE_Assign),
        asCallback(STD::STANDARD_DOMAIN_TYPE_GetValue),
        asCallback(STD::STANDARD_DOMAIN_TYPE_GetStringValue), -1, 0, Z3AV_VHDL);
    if (STANDARD_DOMAIN.mIndex == -1) {
        KORVA_VHDL_Error("\nunable to instanciate signal: DOMAIN\n");
        return 0;
    }
    STANDARD_DOMAIN_driver = Z3AV_InstantiateDriver(STANDARD_DOMAIN.mIndex, Z3AV_VHDL);
    if (STANDARD_DOMAIN_driver == nullptr) {
        KORVA_VHDL_Error("unable to instantiate DOMAIN driver\n");
        return 0;
    }
    // Dispatchers of an earlier run don't carry over: the list starts empty.
    STD::STANDARD_DOMAIN_dispatchers = nullptr;
    return 1;
}

// Needs a finished elaboration, because the first step schedules an event on the DOMAIN driver.
// The two packs allocated here are released by STD_STANDARD_Finalize.
void STD_STANDARD_Initialize(int32_t inStamp) {
    if (inStamp == sInitialized)
        return;
    sInitialized = inStamp;
    STD_STANDARD_SetAmsDomain();
    VHDL_MallocDispatcherPack(10);
    VHDL_MallocTimeQValuePack(10);
}

// The stamps stay as they are, so the table is built again only by an elaboration with a new
// stamp.
void STD_STANDARD_Finalize(void) {
    VHDL_FreeDispatcherPack();
    VHDL_FreeTimeQValuePack();
    KORVA_HashTableFree(static_cast<T_HashTable *>(STD_ImageHashTable));
    // The next elaboration frees whatever this points to, so a stale pointer would be freed twice.
    STD_ImageHashTable = nullptr;
}

// The package has nothing to link, load or check.
int16_t STD_STANDARD_AmsLink(int32_t, int32_t **) {
    return 1;
}

int16_t STD_STANDARD_AmsBim(int32_t, TRANS_PARAM_BIM *, int32_t **) {
    return 1;
}

int16_t STD_STANDARD_AmsConverge(int32_t, int32_t **, double *, unsigned char *, ANALYSISTYPE) {
    return 1;
}

// The kernel itself drives DOMAIN to TIME_DOMAIN or FREQUENCY_DOMAIN when an analysis starts.
int16_t STD_STANDARD_SetAmsDomain(void) {
    // Position 0 is QUIESCENT_DOMAIN, the first literal of DOMAIN_TYPE in VHDL-AMS. The type tag
    // tells the kernel to read the value as an enumeration.
    T_Z3AVValue quiescent = {};
    quiescent.mZ3AVType = Z3AV_ENUM;
    quiescent._Z3AV_INT = 0;
    return Z3AV_ScheduleDriverEvent(KORVA_SimulationAnalogTime, TIME_ABS, STANDARD_DOMAIN_driver,
                                    quiescent, 0.0, 0);
}

int32_t STD_STANDARD_GetAmsDomain(void) {
    return static_cast<int32_t>(STANDARD_DOMAIN.GetValue());
}

// Checks that a model has as many simultaneous statements as unknowns. With 3 free, 2 through and
// 1 interface quantity and 1 associated with a formal, the number is 3 + 2 + 1 - 1 = 5: five
// statements return 1, four are reported and return 0.
int16_t STD_STANDARD_CharacteristicNumber(const char *inInstance, const char *inEntity,
                                          const char *inArchitecture,
                                          STD_STANDARD_CHARACTERISTIC &inCounters,
                                          int16_t inDetailed) {
    const long characteristic =
        static_cast<long>(inCounters.mFQ) + inCounters.mTQ + inCounters.mIQ - inCounters.mAQ;
    if (characteristic == inCounters.mStm)
        return 1;
    // Without detail a single error names the instance; otherwise the terms follow in the order of
    // the sum above, so that the miscounted one can be found.
    if (inDetailed == 0) {
        KORVA_VHDL_Error(
            "instance %s of entity %s architecture %s unable to link elements into sparse matrix\n",
            inInstance, inEntity, inArchitecture);
        return 0;
    }
    KORVA_VHDL_Error("instance %s of entity %s architecture %s\n", inInstance, inEntity,
                     inArchitecture);
    KORVA_VHDL_Message("Characteristic number (%ld) does not match simultaneous statements (%ld)\n",
                       characteristic, static_cast<long>(inCounters.mStm));
    KORVA_VHDL_Message("Characteristic number = scalar free quantities (%ld)\n",
                       static_cast<long>(inCounters.mFQ));
    KORVA_VHDL_Message("                      + scalar through quantities (%ld)\n",
                       static_cast<long>(inCounters.mTQ));
    KORVA_VHDL_Message("                      + scalar interface quantities of mode out (%ld)\n",
                       static_cast<long>(inCounters.mIQ));
    KORVA_VHDL_Message("                      - scalar quantities associated with formal "
                       "quantities of mode out (%ld)\n",
                       static_cast<long>(inCounters.mAQ));
    return 0;
}
