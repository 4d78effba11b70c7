/* A host written in C that reads device instances and drives a source, as embedding hosts do:
   public headers and libkorva.so only. */
#include "host_devices.h"

#include <stdio.h>
#include <string.h>

#include "korva/circuit.h"
#include "korva/instances.h"
#include "korva/shell.h"
#include "korva/transient.h"

/* Calls the kernel's C exports and stores the answers in plain records, leaving the checks to the
   caller. The entry points that take a netlist load it, compute the operating point, read or step,
   and then end the transient run. The walk callbacks receive no user pointer, so they find their
   destination through the file statics sSeen and sWalks, which a reader must set before it starts
   a walk. The shared state allows one reader at a time. */
static T_HostDeviceRecord *sSeen;

/* Appends "index:name;" for each node, so two nodes give "0:0;1:IN;". It returns 1 to continue the
   walk. */
static int16_t hostdevices_Node(int32_t inNode, const char *inName) {
    char entry[64];
    /* An empty walk text marks the first call, which works because the readers zero the record
       beforehand. */
    if (sSeen->mWalk[0] == '\0') {
        sSeen->mFirstNode = inNode;
        snprintf(sSeen->mGroundName, sizeof sSeen->mGroundName, "%s", inName);
    }
    snprintf(entry, sizeof entry, "%d:%s;", inNode, inName);
    strcat(sSeen->mWalk, entry);
    return 1;
}

/* Stops after the first resistor. */
static int16_t hostdevices_Resistor(int32_t inIndex, const char *inName, int32_t inNode1,
                                    int32_t inNode2, double inConductance) {
    char entry[64];
    /* The last field is a conductance, so a 1k resistor between nodes 1 and 2 is written as
       "0:R1:1:2:0.001;". */
    snprintf(entry, sizeof entry, "%d:%s:%d:%d:%g;", inIndex, inName, inNode1, inNode2,
             inConductance);
    strcat(sSeen->mResistorWalk, entry);
    return 0;
}

/* Where the family callbacks write. host_ReadFamilies points it at the record's mWalks after
   zeroing it, so the text starts as an empty string. */
static char *sWalks;

/* Adds at the current end of the text, so the walks of different families follow one another in
   one string. */
static void hostdevices_Append(const char *inEntry) {
    strcat(sWalks, inEntry);
}

/* The leading Q marks the family, since the index restarts at 0 in each one. The nodes follow as
   collector, base, emitter, substrate. */
static int16_t hostdevices_Bipolar(int32_t inIndex, const char *inName, int32_t inCollector,
                                   int32_t inBase, int32_t inEmitter, int32_t inSubstrate) {
    char entry[64];
    snprintf(entry, sizeof entry, "Q%d:%s:%d:%d:%d:%d;", inIndex, inName, inCollector, inBase,
             inEmitter, inSubstrate);
    hostdevices_Append(entry);
    return 1;
}

/* Writes five nodes even for a four-terminal transistor; the test expects -1 in the fifth place
   there. */
static int16_t hostdevices_Mos(int32_t inIndex, const char *inName, int32_t inDrain, int32_t inGate,
                               int32_t inSource, int32_t inBulk, int32_t inFifthNode) {
    char entry[64];
    snprintf(entry, sizeof entry, "M%d:%s:%d:%d:%d:%d:%d;", inIndex, inName, inDrain, inGate,
             inSource, inBulk, inFifthNode);
    hostdevices_Append(entry);
    return 1;
}

static int16_t hostdevices_Jfet(int32_t inIndex, const char *inName, int32_t inDrain,
                                int32_t inGate, int32_t inSource) {
    char entry[64];
    snprintf(entry, sizeof entry, "J%d:%s:%d:%d:%d;", inIndex, inName, inDrain, inGate, inSource);
    hostdevices_Append(entry);
    return 1;
}

/* Serves both capacitors and inductors, whose callbacks have the same signature. There is no
   family letter, so the instance name tells them apart: "0:C1:1:0:2e-09;" is a 2n capacitor. */
static int16_t hostdevices_TwoNodes(int32_t inIndex, const char *inName, int32_t inNode1,
                                    int32_t inNode2, double inValue) {
    char entry[64];
    snprintf(entry, sizeof entry, "%d:%s:%d:%d:%g;", inIndex, inName, inNode1, inNode2, inValue);
    hostdevices_Append(entry);
    return 1;
}

/* Reads index 0 of each family directly and then walks the families, so the caller can compare
   both views of the same instances. */
int host_ReadFamilies(const char *inNetlist, T_HostFamiliesRecord *outRecord) {
    memset(outRecord, 0, sizeof *outRecord);
    sWalks = outRecord->mWalks;
    /* The operating point is attempted only after a successful load, and a failure of either
       returns 0 with the record still zeroed. */
    if (!KORVA_LoadCircuit(inNetlist) || !KORVA_SimulationTransientInit())
        return 0;
    /* A marker no real answer here would equal. It shows whether the call writes this output,
       which the test expects to stay untouched even though the transistor exists. */
    outRecord->mVnextB = -7.0;
    /* NULL is passed for each output this host does not want. */
    outRecord->mBipolarResult = KORVA_GetBipolarData(
        0, NULL, NULL, NULL, &outRecord->mBipolarNodes[0], &outRecord->mBipolarNodes[1],
        &outRecord->mBipolarNodes[2], &outRecord->mBipolarNodes[3], &outRecord->mVnc,
        &outRecord->mVnextB, NULL, NULL, NULL);
    outRecord->mMosResult = KORVA_GetMosData(
        0, NULL, NULL, outRecord->mMosModel, &outRecord->mMosNodes[0], &outRecord->mMosNodes[1],
        &outRecord->mMosNodes[2], &outRecord->mMosNodes[3], NULL, NULL, NULL, NULL);
    outRecord->mJfetResult =
        KORVA_GetJfetData(0, outRecord->mJfetName, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
    outRecord->mAreas[0] = KORVA_GetBjtArea(0);
    outRecord->mAreas[1] = KORVA_GetJfetArea(0);
    outRecord->mAreas[2] = KORVA_GetDiodeArea(0);
    KORVA_GetMosWidth(0, &outRecord->mWidth);
    KORVA_GetMosLength(0, &outRecord->mLength);
    /* The order is minimum width, maximum width, minimum length, maximum length. */
    KORVA_GetMinMaxWidthLengthOfMosTransistors(&outRecord->mMosRange[0], &outRecord->mMosRange[1],
                                               &outRecord->mMosRange[2], &outRecord->mMosRange[3]);
    KORVA_GetValueRangeOfCapacitors(&outRecord->mCapacitorRange[0], &outRecord->mCapacitorRange[1]);
    outRecord->mInductorResult =
        KORVA_GetInductorData(0, NULL, NULL, NULL, NULL, NULL, &outRecord->mInductance);
    /* The order of these five walks fixes the order of the entries in mWalks, which the test
       compares as one string. */
    KORVA_ForEachBipolar(hostdevices_Bipolar);
    KORVA_ForEachMos(hostdevices_Mos);
    KORVA_ForEachJfet(hostdevices_Jfet);
    KORVA_ForEachCapacitor(hostdevices_TwoNodes);
    KORVA_ForEachInductor(hostdevices_TwoNodes);
    KORVA_SimulationTransientEnd();
    return 1;
}

/* Makes its calls with no circuit loaded. The -7.0 and the zeroed name show whether a refused call
   still wrote to its outputs. */
void host_DevicesWithoutCircuit(T_HostDeviceRecord *outRecord) {
    memset(outRecord, 0, sizeof *outRecord);
    outRecord->mMinR = -7.0;
    outRecord->mRangeResult = KORVA_GetValueRangeOfResistors(&outRecord->mMinR, NULL);
    outRecord->mWalkResult = KORVA_ForEachAnalogNode(hostdevices_Node);
    outRecord->mIndexResult = KORVA_GetVIndex("V1");
    outRecord->mDataResult =
        KORVA_GetResistorData(0, outRecord->mName, NULL, NULL, NULL, NULL, NULL);
}

/* Reads first and changes the circuit last: setting R2's conductance to zero would falsify any
   resistor value, range or walk taken after it. */
int host_ReadDiodeDivider(const char *inNetlist, T_HostDeviceRecord *outRecord) {
    double voltage = 0.0;
    memset(outRecord, 0, sizeof *outRecord);
    /* Must precede the walks below, whose callbacks write through this pointer. */
    sSeen = outRecord;
    if (!KORVA_LoadCircuit(inNetlist) || !KORVA_SimulationTransientInit())
        return 0;
    outRecord->mIn = KORVA_GetAnalogNodeIndex("IN");
    outRecord->mOutNode = KORVA_GetAnalogNodeIndex("OUT");
    KORVA_GetNodeVoltage(outRecord->mOutNode, &voltage);
    outRecord->mOut = voltage;
    outRecord->mDiodeCurrent = KORVA_GetDiodeInternalVariable(0, "ID", 0);
    outRecord->mUnknownVariable = KORVA_GetDiodeInternalVariable(0, "NOSUCH", 0);
    /* Indices count from 0 within a family, so 1 is R2, the second resistor. */
    outRecord->mResistance2 = KORVA_GetResistorInternalVariable(1, "R", 0);
    outRecord->mDataResult =
        KORVA_GetResistorData(0, outRecord->mName, &outRecord->mN1, &outRecord->mN2,
                              &outRecord->mVn1, &outRecord->mVn2, &outRecord->mValue);
    /* Asks the MOS lookup for a resistor's name. The test expects 1, the index R2 has among the
       resistors, although the circuit has no MOS transistor. */
    outRecord->mMosIndexOfR2 = KORVA_GetMosIndex("R2");
    /* The number of resistors is one past the last valid index. */
    outRecord->mBeyondDataResult =
        KORVA_GetResistorData(KORVA_GetNumberOfResistors(), NULL, NULL, NULL, NULL, NULL, NULL);
    outRecord->mVnextB = -7.0;
    /* The circuit has no bipolar transistor, so the call should report failure and leave the -7.0
       alone. */
    outRecord->mBipolarResult = KORVA_GetBipolarData(0, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                                                     NULL, &outRecord->mVnextB, NULL, NULL, NULL);
    outRecord->mModelIndex = KORVA_GetDiodeModelIndex("DM");
    KORVA_GetDiodeData(0, NULL, &outRecord->mDataModelIndex, outRecord->mModelName, NULL, NULL,
                       NULL, NULL);
    outRecord->mMissingModelIndex = KORVA_GetDiodeModelIndex("NOSUCH");
    outRecord->mResistorRangeResult =
        KORVA_GetValueRangeOfResistors(&outRecord->mMinR, &outRecord->mMaxR);
    outRecord->mCapacitorRangeResult =
        KORVA_GetValueRangeOfCapacitors(&outRecord->mMinC, &outRecord->mMaxC);
    KORVA_GetMinMaxWidthLengthOfMosTransistors(&outRecord->mMos[0], &outRecord->mMos[1],
                                               &outRecord->mMos[2], &outRecord->mMos[3]);
    KORVA_ForEachAnalogNode(hostdevices_Node);
    KORVA_ForEachResistor(hostdevices_Resistor);
    /* Gives R2 zero conductance and checks that the returned pointer is the instance found by
       index. */
    outRecord->mSetGFound = KORVA_SetGValue(1, 0.0) == KORVA_GetResistorInstanceByIndex(1);
    outRecord->mSetGBeyondNull = KORVA_SetGValue(KORVA_GetNumberOfResistors(), 1.0) == NULL;
    /* Zero conductance has no finite resistance. The test expects a failure when the value is
       requested, with the name still filled in, and success below when it is not. */
    outRecord->mZeroResult =
        KORVA_GetResistorData(1, outRecord->mZeroName, NULL, NULL, NULL, NULL, &voltage);
    outRecord->mZeroWithoutValueResult =
        KORVA_GetResistorData(1, NULL, NULL, NULL, NULL, NULL, NULL);
    KORVA_SimulationTransientEnd();
    return 1;
}

/* Runs to each time in turn and stores V(OUT) there, continuing the same transient run between the
   stops. */
int host_StepSource(const char *inNetlist, const double *inTimes, int inCount,
                    double *outVoltages) {
    int i;
    if (!KORVA_LoadCircuit(inNetlist) || !KORVA_SimulationTransientInit())
        return 0;
    /* Set after the operating point, so the run starts from the netlist's source value and sees 1
       V as a step. */
    if (KORVA_SetVInstanceValue(KORVA_GetVIndex("V1"), 1.0) == NULL)
        return 0;
    for (i = 0; i < inCount; i++) {
        /* The two calls signal success in opposite ways: the run returns nonzero, the voltage read
           returns 0. */
        if (!KORVA_SimulationTransientRun(inTimes[i]) ||
            KORVA_GetNodeVoltage(KORVA_GetAnalogNodeIndex("OUT"), &outVoltages[i]) != 0)
            return 0;
    }
    KORVA_SimulationTransientEnd();
    return 1;
}
