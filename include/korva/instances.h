/* Hosts' and plug-ins' access to the device instances of the loaded circuit: lookups, records,
   element values, node voltages, models, internal variables and walks over each family.
   Indexes are 0-based within the family; an index outside 0..count-1 gives the family's failure
   value (null, 0.0, 1 or -1) and changes nothing. Names copied into a caller's buffer take at
   most 1,023 characters and the NUL. */
#ifndef KORVA_INSTANCES_H
#define KORVA_INSTANCES_H

#include <stdint.h>

#include "korva/plugin.h"
#include "korva_export.h"

/* The index within its own family of the instance of that name, whatever the family the export
   is named after; -1 when no instance has the name. */
KORVA_EXPORT int32_t KORVA_GetBjtIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetCapacitorIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetDiodeIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetIIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetJfetIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetMosIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetResistorIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetVIndex(const char *inName);

/* Stores the DC value of V source inIndex (of the V, E and H table); the record. */
KORVA_EXPORT T_DeviceInstance *KORVA_SetVInstanceValue(int32_t inIndex, double inValue);
KORVA_EXPORT T_DeviceInstance *KORVA_GetResistorInstanceByIndex(int32_t inIndex);
KORVA_EXPORT T_DeviceInstance *KORVA_GetCapacitorInstanceByIndex(int32_t inIndex);
KORVA_EXPORT T_DeviceInstance *KORVA_GetMosInstanceByIndex(int32_t inIndex);
/* The conductance of a resistor: stored (the record is returned) or read. */
KORVA_EXPORT T_DeviceInstance *KORVA_SetGValue(int32_t inIndex, double inNewValue);
KORVA_EXPORT void KORVA_GetGValue(int32_t inIndex, double *outValue);
/* Instance names (kernel storage). */
KORVA_EXPORT const char *KORVA_GetResistorInstanceName(int32_t inIndex);
KORVA_EXPORT const char *KORVA_GetCapacitorInstanceName(int32_t inIndex);
KORVA_EXPORT const char *KORVA_GetDiodeInstanceName(int32_t inIndex);
KORVA_EXPORT const char *KORVA_GetJfetInstanceName(int32_t inIndex);
KORVA_EXPORT const char *KORVA_GetBjtInstanceName(int32_t inIndex);
KORVA_EXPORT const char *KORVA_GetMosInstanceName(int32_t inIndex);
KORVA_EXPORT double KORVA_GetDiodeArea(int32_t inIndex);
KORVA_EXPORT double KORVA_GetJfetArea(int32_t inIndex);
KORVA_EXPORT double KORVA_GetBjtArea(int32_t inIndex);
/* W and L as entered; 0, or 1 for a bad index. */
KORVA_EXPORT int16_t KORVA_GetMosWidth(int32_t inIndex, double *outValue);
KORVA_EXPORT int16_t KORVA_GetMosLength(int32_t inIndex, double *outValue);

/* The position of the model of that name and the family's letter, loaded from the circuit's
   model libraries when needed; -1 when there is none. */
KORVA_EXPORT int32_t KORVA_GetMosModelIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetJfetModelIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetBjtModelIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetDiodeModelIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetResistorModelIndex(const char *inName);
KORVA_EXPORT int32_t KORVA_GetCapacitorModelIndex(const char *inName);

/* Smallest and largest value over the family (resistance, capacitance, inductance; instances
   without a value skipped); an empty family gives DBL_MAX and -DBL_MAX. 1 without a circuit. */
KORVA_EXPORT int16_t KORVA_GetValueRangeOfResistors(double *outMin, double *outMax);
KORVA_EXPORT int16_t KORVA_GetValueRangeOfCapacitors(double *outMin, double *outMax);
KORVA_EXPORT int16_t KORVA_GetValueRangeOfInductors(double *outMin, double *outMax);
/* Without MOS instances the minima are 1e99 and the maxima -1e99. 1 without a circuit. */
KORVA_EXPORT int16_t KORVA_GetMinMaxWidthLengthOfMosTransistors(double *outMinimumWidth,
                                                                double *outMaximumWidth,
                                                                double *outMinimumLength,
                                                                double *outMaximumLength);

/* Name, nodes, node voltages of the last solution and value (model index and name for the
   semiconductors), each written when its pointer is not null. 1 without a circuit or a
   solution, for a bad index, and for a resistor of zero conductance when its value is asked
   (the name is copied first). */
KORVA_EXPORT int16_t KORVA_GetResistorData(int32_t inIndex, char *outName, int32_t *outN1,
                                           int32_t *outN2, double *outVn1, double *outVn2,
                                           double *outValue);
KORVA_EXPORT int16_t KORVA_GetCapacitorData(int32_t inIndex, char *outName, int32_t *outN1,
                                            int32_t *outN2, double *outVn1, double *outVn2,
                                            double *outValue);
KORVA_EXPORT int16_t KORVA_GetInductorData(int32_t inIndex, char *outName, int32_t *outN1,
                                           int32_t *outN2, double *outVn1, double *outVn2,
                                           double *outValue);
KORVA_EXPORT int16_t KORVA_GetDiodeData(int32_t inIndex, char *outName, int32_t *outModelIndex,
                                        char *outModelName, int32_t *outNa, int32_t *outNc,
                                        double *outVna, double *outVnc);
KORVA_EXPORT int16_t KORVA_GetJfetData(int32_t inIndex, char *outName, int32_t *outModelIndex,
                                       char *outModelName, int32_t *outNd, int32_t *outNg,
                                       int32_t *outNs, double *outVnd, double *outVng,
                                       double *outVns);
/* outVnextB is never written. */
KORVA_EXPORT int16_t KORVA_GetBipolarData(int32_t inIndex, char *outName, int32_t *outModelIndex,
                                          char *outModelName, int32_t *outNc, int32_t *outNintB,
                                          int32_t *outNe, int32_t *outNs, double *outVnc,
                                          double *outVnextB, double *outVnintb, double *outVne,
                                          double *outVns);
KORVA_EXPORT int16_t KORVA_GetMosData(int32_t inIndex, char *outName, int32_t *outModelIndex,
                                      char *outModelName, int32_t *outNd, int32_t *outNg,
                                      int32_t *outNs, int32_t *outNb, double *outVnd,
                                      double *outVng, double *outVns, double *outVnb);

/* A variable that the instance's model plug-in computes; 0.0 for a bad index or a name the
   plug-in does not know. */
KORVA_EXPORT double KORVA_GetMosInternalVariable(int32_t inIndex, const char *inTraceName,
                                                 int16_t inMode);
KORVA_EXPORT double KORVA_GetJfetInternalVariable(int32_t inIndex, const char *inTraceName,
                                                  int16_t inMode);
KORVA_EXPORT double KORVA_GetBjtInternalVariable(int32_t inIndex, const char *inTraceName,
                                                 int16_t inMode);
KORVA_EXPORT double KORVA_GetDiodeInternalVariable(int32_t inIndex, const char *inTraceName,
                                                   int16_t inMode);
KORVA_EXPORT double KORVA_GetResistorInternalVariable(int32_t inIndex, const char *inTraceName,
                                                      int16_t inMode);
KORVA_EXPORT double KORVA_GetCapacitorInternalVariable(int32_t inIndex, const char *inTraceName,
                                                       int16_t inMode);

/* Walks in index order (analog nodes 0..n, ground first) that stop after the first callback
   returning 0; 1 without a circuit, else 0. */
typedef int16_t (*T_AnalogNodeVisitor)(int32_t inNode, const char *inName);
typedef int16_t (*T_TwoNodeVisitor)(int32_t inIndex, const char *inName, int32_t inNode1,
                                    int32_t inNode2, double inValue);
typedef int16_t (*T_DiodeVisitor)(int32_t inIndex, const char *inName, int32_t inAnode,
                                  int32_t inCathode);
typedef int16_t (*T_JfetVisitor)(int32_t inIndex, const char *inName, int32_t inDrain,
                                 int32_t inGate, int32_t inSource);
typedef int16_t (*T_BipolarVisitor)(int32_t inIndex, const char *inName, int32_t inCollector,
                                    int32_t inBase, int32_t inEmitter, int32_t inSubstrate);
typedef int16_t (*T_MosVisitor)(int32_t inIndex, const char *inName, int32_t inDrain,
                                int32_t inGate, int32_t inSource, int32_t inBulk,
                                int32_t inFifthNode);
KORVA_EXPORT int16_t KORVA_ForEachAnalogNode(T_AnalogNodeVisitor inCallback);
/* The value is the conductance of a resistor, the capacitance or inductance (0.0 for none). */
KORVA_EXPORT int16_t KORVA_ForEachResistor(T_TwoNodeVisitor inCallback);
KORVA_EXPORT int16_t KORVA_ForEachCapacitor(T_TwoNodeVisitor inCallback);
KORVA_EXPORT int16_t KORVA_ForEachInductor(T_TwoNodeVisitor inCallback);
KORVA_EXPORT int16_t KORVA_ForEachDiode(T_DiodeVisitor inCallback);
KORVA_EXPORT int16_t KORVA_ForEachJfet(T_JfetVisitor inCallback);
KORVA_EXPORT int16_t KORVA_ForEachBipolar(T_BipolarVisitor inCallback);
KORVA_EXPORT int16_t KORVA_ForEachMos(T_MosVisitor inCallback);

#endif
