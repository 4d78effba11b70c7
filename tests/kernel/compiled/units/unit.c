/* A compiled unit as the code generators build one, in variants chosen by macros: it records
   every callback the kernel makes in the file $KORVA_TEST_UNIT_LOG, and with UNIT_RESISTOR it is
   a resistor of the generic R between its ports P and N. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "korva/devices.h"
#include "korva/z3av.h"

/* State of one instance, zeroed and allocated in unit_Elaborate and freed in unit_Finalize. mP and
   mN are node indexes; mCells are pointers to the matrix entries (P,P), (P,N), (N,P) and (N,N), in
   that order. unit_AmsLink must have filled them before unit_AmsBim writes through them. */
typedef struct Unit {
    int32_t mP;
    int32_t mN;
    double mResistance;
    double *mCells[4];
} Unit;

/* Names of the nets on P (row 0) and N (row 1), left here by unit_SetPort for the next
   unit_Elaborate. The rows belong to the library and not to an instance, so the ports of one
   instance must be set before it is elaborated and before those of another. */
__attribute__((unused)) static char sActual[2][256];
/* Copied into the instance at elaboration, so a later SetGeneric leaves the instances that already
   exist as they are. */
__attribute__((unused)) static double sResistance = 1000.0;

/* The file is opened for appending and closed again for every line, so a line is complete on disk
   when the callback returns and several units can write to one log. Without the variable, or when
   the file can't be opened, the line is dropped silently and the callback goes on. */
__attribute__((unused)) static void unit_Log(const char *inFormat, ...) {
    const char *path = getenv("KORVA_TEST_UNIT_LOG");
    FILE *file = path != NULL ? fopen(path, "a") : NULL;
    if (file == NULL)
        return;
    va_list args;
    va_start(args, inFormat);
    vfprintf(file, inFormat, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

/* Compiled for package units as well. The buffer must have room for the macro's text and its
   terminator, as strcpy checks no size. */
void GetReleaseString(char *outRelease) {
    strcpy(outRelease, UNIT_RELEASE);
}

/* A package unit has no callbacks. */
#ifndef UNIT_PACKAGE
static const char *unit_GenericName(int16_t inNumber) {
    /* Numbers start at 1; every other number gives NULL. */
    return inNumber == 1 ? "R" : NULL;
}

static const char *unit_PortName(int16_t inNumber) {
    return inNumber == 1 ? "P" : inNumber == 2 ? "N" : NULL;
}

/* Other generics are logged and accepted without being stored, so the result is 1 for them too.
   The name is compared without regard to case, since it may arrive as "r" or "R". */
static int16_t unit_SetGeneric(const char *inPath, const char *inGeneric, const char *inType,
                               int32_t inLong, double inDouble, void *inPointer) {
    (void)inPointer;
    unit_Log("SetGeneric %s %s %s %d %g", inPath, inGeneric, inType, (int)inLong, inDouble);
    if (strcasecmp(inGeneric, "R") == 0)
        sResistance = inDouble;
    return 1;
}

static int16_t unit_SetPort(int16_t inLanguage, const char *inPath, const char *inPort,
                            const char *inType, const char *inActual, void *inValue, int32_t inLong,
                            double inDouble, int16_t inFlags, int16_t inMode) {
    (void)inType;
    (void)inValue;
    (void)inLong;
    (void)inDouble;
    unit_Log("SetPort %d %s %s %s %d %d", inLanguage, inPath, inPort, inActual, inFlags, inMode);
    /* Only the exact name "P" selects row 0; another name goes to row 1. A net name longer than
       255 characters is cut to fit the row. */
    snprintf(sActual[strcmp(inPort, "P") == 0 ? 0 : 1], sizeof sActual[0], "%s", inActual);
    return 1;
}

static int16_t unit_Elaborate(T_Z3AVHandle *outInstance, const char *inPath, int32_t inStamp) {
    (void)inStamp;
    unit_Log("Elaborate %s %s", UNIT_MODEL, inPath != NULL ? inPath : "(top)");
    /* The zeroes matter: in a unit without UNIT_RESISTOR mP and mN stay 0, so the test at the end
       passes without any node. */
    Unit *unit = calloc(1, sizeof(Unit));
    if (unit == NULL)
        return 0;
    unit->mResistance = sResistance;
#ifdef UNIT_RESISTOR
    unit->mP = Z3AV_CreateSpiceNode(1, sActual[0]);
    unit->mN = Z3AV_CreateSpiceNode(1, sActual[1]);
#endif
    *outInstance = unit;
    /* A negative index from either node creation makes the elaboration fail. */
    return unit->mP >= 0 && unit->mN >= 0;
}

static int16_t unit_AmsLink(T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioRow) {
    (void)inStamp;
    (void)ioRow;
    Unit *unit = inInstance;
#ifdef UNIT_RESISTOR
    /* The order must stay that of the signs in unit_AmsBim: cells 0 and 3 are the diagonal, 1 and
       2 the cross terms. The first entry that can't be made ends the chain and the result is 0. */
    return KORVA_MakeLinkEntry(&unit->mCells[0], unit->mP, unit->mP) &&
           KORVA_MakeLinkEntry(&unit->mCells[1], unit->mP, unit->mN) &&
           KORVA_MakeLinkEntry(&unit->mCells[2], unit->mN, unit->mP) &&
           KORVA_MakeLinkEntry(&unit->mCells[3], unit->mN, unit->mN);
#else
    (void)unit;
    return 1;
#endif
}

static int16_t unit_AmsBim(T_Z3AVHandle inInstance, int32_t inStamp, TRANS_PARAM_BIM *ioBim,
                           int32_t *ioRow) {
    (void)inStamp;
    (void)ioRow;
    Unit *unit = inInstance;
#ifdef UNIT_RESISTOR
    /* With R = 1000, 5 V on P and 0 V on N, the conductance is 0.001 and the current 0.005, which
       is added to the residual of P and taken from that of N, so the two cancel. */
    double conductance = 1.0 / unit->mResistance;
    double current = conductance * (ioBim->vt[unit->mP] - ioBim->vt[unit->mN]);
    ioBim->ires[unit->mP] += current;
    ioBim->ires[unit->mN] -= current;
    /* The conductance is the derivative of the current by the voltages. It is added to what the
       cells already hold, since other devices on the same nodes share them; in other passes only
       the residual is updated. */
    if (ioBim->mLoadMatrix == 1) {
        *unit->mCells[0] += conductance;
        *unit->mCells[1] -= conductance;
        *unit->mCells[2] -= conductance;
        *unit->mCells[3] += conductance;
    }
#else
    (void)unit;
    (void)ioBim;
#endif
    return 1;
}

/* Returns 1 without looking at the residual or the flags, so this unit sets no convergence
   condition of its own. */
static int16_t unit_AmsConverge(T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioRow,
                                double *inResidual, uint8_t *ioFlags, int32_t inAnalysis) {
    (void)inInstance;
    (void)inStamp;
    (void)ioRow;
    (void)inResidual;
    (void)ioFlags;
    (void)inAnalysis;
    return 1;
}

static int16_t unit_Initialize(T_Z3AVHandle inInstance, int32_t inStamp, double *inSolution) {
    (void)inInstance;
    (void)inStamp;
    (void)inSolution;
    unit_Log("Initialize %s", UNIT_MODEL);
    return 1;
}

/* Releases what unit_Elaborate allocated; the handle is invalid afterwards. */
static int16_t unit_Finalize(T_Z3AVHandle inInstance) {
    unit_Log("Finalize %s", UNIT_MODEL);
    free(inInstance);
    return 1;
}

/* Entry point through which a loader gets the unit's three names and its callback table. The other
   functions are static, so they are reachable only through the pointers stored here. */
int16_t GetModelCallbacks(char *outLibrary, char *outModel, char *outBody,
                          T_Z3AVModelCallbacks *outCallbacks) {
    strcpy(outLibrary, UNIT_LIBRARY);
    strcpy(outModel, UNIT_MODEL);
    strcpy(outBody, UNIT_BODY);
#ifdef UNIT_GENERIC_NAMES
    /* Without UNIT_GENERIC_NAMES this field keeps what the caller put in it, and the cast to void
       in the other branch stops the warning about an unused function. */
    outCallbacks->mGetGenericName = unit_GenericName;
#else
    (void)unit_GenericName;
#endif
    outCallbacks->mGetPortName = unit_PortName;
    outCallbacks->mSetGeneric = unit_SetGeneric;
    outCallbacks->mSetPort = unit_SetPort;
    outCallbacks->mElaborate = unit_Elaborate;
    outCallbacks->mAmsLink = unit_AmsLink;
    outCallbacks->mAmsBim = unit_AmsBim;
    outCallbacks->mAmsConverge = unit_AmsConverge;
    outCallbacks->mInitialize = unit_Initialize;
    outCallbacks->mFinalize = unit_Finalize;
    return 1;
}
#endif

#ifdef UNIT_DEPENDENCIES
/* The netlist a Verilog unit was compiled from, as the test names it. */
int16_t GetSourceFilePath(char *outBuffer, int32_t inSize) {
    /* With the variable unset the path is an empty string, and the result is still 1. */
    const char *netlist = getenv("KORVA_TEST_NETLIST");
    snprintf(outBuffer, (size_t)inSize, "%s", netlist != NULL ? netlist : "");
    return 1;
}

/* The macro both switches these two functions on and supplies the text. A text that doesn't fit is
   cut to inSize - 1 characters. */
int16_t GetModelDependencies(char *outBuffer, int32_t inSize) {
    snprintf(outBuffer, (size_t)inSize, "%s", UNIT_DEPENDENCIES);
    return 1;
}
#endif
