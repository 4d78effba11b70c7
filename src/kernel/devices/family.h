// The frame every device family shares: its instance table, the walks that call one plug-in
// operation on every instance, and the pieces of the creation and elaboration steps that turn
// a parsed device line into a plug-in instance. The families themselves (capacitor.cpp and
// its siblings) hold only what differs.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

struct T_SubcktDefinition;
struct T_DeviceLine;
struct T_DeviceModelEntry;

// Where an instance's own values come from: its line, by the position of its definition and
// its own (the lines outlive the definitions, which move them when they grow), the scope they
// were evaluated in and the multiplicity of the enclosing instance. Definition -1: not known
// (an instance the kernel made itself).
struct T_InstanceOrigin {
    int32_t mDefinition;
    int32_t mLine;
    const char *mScope;
    double mMultiplicity;
};

// Instances in creation order; index = position in the family, and in the origins beside
// them. Never shrinks: the whole table is emptied when the circuit is closed.
struct T_DeviceFamily {
    T_DeviceInstance **mInstances;
    T_InstanceOrigin *mOrigins;
    int32_t mCount;
    int32_t mCapacity;
};

// Empties the table without calling the plug-ins (the records belong to their pools).
void family_Init(T_DeviceFamily &ioFamily);
// FreeInstance of every instance in table order, then an empty table.
void family_FreeAll(T_DeviceFamily &ioFamily);
// Appends an instance and stores its index into it; -1 when the table cannot grow.
int32_t family_Append(T_DeviceFamily &ioFamily, T_DeviceInstance *ioInstance);
// The instance at an index, null outside the table.
T_DeviceInstance *family_Find(const T_DeviceFamily &inFamily, int32_t inIndex);

// The plug-in operations of an instance's model.
const T_DeviceModelOperations &device_GetOperations(const T_DeviceInstance *inInstance);

// Kind filter of the walks: every instance, or only those of one kind (the source tables).
constexpr int32_t kAllKinds = 0;

void family_InitInstances(const T_DeviceFamily &inFamily, double inKelvin);
// SMLink of every instance of the kind in table order; 0 at the first failure. Missing
// SMLink operations are skipped (current sources have none).
int16_t family_Link(const T_DeviceFamily &inFamily, int32_t inKind);
void family_Load(const T_DeviceFamily &inFamily, int32_t inKind, TRANS_PARAM_BIM *ioBim);
void family_LoadForAC(const T_DeviceFamily &inFamily, int32_t inKind, TRANS_PARAM_BIM *ioBim);
void family_CurrentAC(const T_DeviceFamily &inFamily, int32_t inKind, TRANS_PARAM_BIM *ioBim);
void family_ComputeNoise(const T_DeviceFamily &inFamily, TRANS_PARAM_BIM *ioBim);
void family_AssignTemporal(const T_DeviceFamily &inFamily, int32_t inZero, double *inVt);
void family_ShiftTemporal(const T_DeviceFamily &inFamily);
// The code of the first instance whose key matches the wildcard (the instance's own kind when
// the code is kAllKinds), 0 when none matches or the wildcard does not compile.
int32_t family_MatchesPattern(const T_DeviceFamily &inFamily, const char *inPattern,
                              int32_t inCode);
// Hands every instance whose key matches the wildcard to the sink, which says false when it
// could not take it (out of memory): the search stops there after the message.
using T_InstanceSink = bool (*)(void *ioContext, T_DeviceInstance *inInstance);
void family_CollectMatching(const T_DeviceFamily &inFamily, const char *inPattern,
                            T_InstanceSink inSink, void *ioContext);
// The family's operating-point listing block under its title (and what the family writes
// after it, when given); 0 when the family is empty.
int16_t family_ListOperatingPoints(const T_DeviceFamily &inFamily, const char *inTitle,
                                   double *inVt, int16_t inOption,
                                   void (*inAfterTitle)() = nullptr);

// The nominal value a plug-in keeps as the first of its coefficients (C0 of C and L0 of L);
// 0 when the instance or its coefficients are absent.
int16_t device_GetFirstCoefficient(const double *inValues, double *outValue);
int16_t device_SetFirstCoefficient(double *ioValues, double inValue);

// ---- Creation and elaboration steps ----

// A device line on its way to an instance.
struct T_LineStep {
    T_SubcktDefinition *mContext; // the sub-circuit instance, null at the top level
    T_DeviceLine *mLine;
    const char *mScope;  // the instance path, null at the top level
    const char *mLetter; // of the line's kind, for the messages
    const char *mKey;    // the instance key once formed
    double mMultiplicity;
};

// Outcome of a step that may leave the line out.
enum T_StepOutcome { STEP_FAILED, STEP_IGNORED, STEP_GO_ON };

T_LineStep device_BeginStep(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine);
// The multiplicity of the enclosing sub-circuit instance (1 at the top level).
double device_ContextMultiplicity(const T_LineStep &inStep);

// Registers the instance key in the device names; false after the hash-table or duplicate
// error.
bool device_RegisterKey(T_LineStep &ioStep);
// The product of the line's last M value and the context multiplicity, tested above 0.
T_StepOutcome device_CheckMultiplicity(T_LineStep &ioStep);
// Tests a multiplicity that the family evaluated itself (M lines); warns when not above 0.
T_StepOutcome device_TestMultiplicity(T_LineStep &ioStep, double inLineValue);
// Evaluates one value in the instance's scope into the double; false after the DIRECTIVE
// warning with the evaluator's message.
bool device_EvaluateValue(const T_LineStep &inStep, T_ParamValue *ioValue, double *outValue);

// The model of a line whose model is optional: a first positional value that names a model
// becomes its reference, else the family's default model. Null after a message.
T_DeviceModelEntry *device_OptionalModel(T_LineStep &ioStep);
// A named model the line must have; null after "unknown model".
T_DeviceModelEntry *device_RequiredModel(T_LineStep &ioStep, const char *inName);
// Writes the syntax error and the lines of the family's syntax help; false.
bool device_SyntaxError(const T_LineStep &inStep, const char *const *inSyntaxLines);

// Resolves the nets and creates their nodes in order; with the self-connection test a device
// whose two first nets are one net is left out.
T_StepOutcome device_CreateNodes(T_LineStep &ioStep, const char *const *inNets, int32_t inCount,
                                 bool inSelfTest, int32_t *outNodes);

// What a step returns for an outcome other than STEP_GO_ON: 1 for a line left out, 0 for a
// failure.
inline int16_t device_StepResult(T_StepOutcome inOutcome) {
    return inOutcome == STEP_IGNORED ? 1 : 0;
}

// Chooses a line's model after its multiplicity was tested; null after a message.
using T_ModelChoice = T_DeviceModelEntry *(*)(T_LineStep &ioStep);
// Key, multiplicity and model, the first creation steps of most families; null after a message
// or for a line left out (outOutcome tells which).
T_DeviceModelEntry *device_BeginCreation(T_LineStep &ioStep, T_ModelChoice inChooseModel,
                                         T_StepOutcome *outOutcome);
// The creation step of a line with two nets: the first steps, both nets with the
// self-connection test, then the instance, left in outInstance with its nodes in outNodes
// for the family to store (outInstance null for a line left out or failed).
int16_t device_CreateTwoNets(T_DeviceFamily &ioFamily, T_SubcktDefinition *ioContext,
                             T_DeviceLine *ioLine, T_ModelChoice inChooseModel,
                             T_DeviceInstance **outInstance, int32_t *outNodes);
// The same for the two-terminal families C, L, R and D, whose records hold the two nodes
// right after the head.
int16_t device_CreateTwoTerminal(T_DeviceFamily &ioFamily, T_SubcktDefinition *ioContext,
                                 T_DeviceLine *ioLine, T_ModelChoice inChooseModel);

// AllocInstance of the model, the model marked used, the instance appended and its key given
// its index, model and key written; null after the out-of-memory or hash-data error.
T_DeviceInstance *device_Allocate(T_LineStep &ioStep, T_DeviceFamily &ioFamily,
                                  T_DeviceModelEntry *ioModel);

// The instance that the creation step made for the line; STEP_IGNORED when the line was left
// out at creation, STEP_FAILED after the internal error.
T_StepOutcome device_FindCreated(T_LineStep &ioStep, const T_DeviceFamily &inFamily,
                                 T_DeviceInstance **outInstance);
// Evaluates the line's values and runs CreateInstance under a math-error recovery point,
// keeping where the values came from; false after a message.
bool device_CreateInstance(T_LineStep &ioStep, T_DeviceFamily &ioFamily,
                           T_DeviceInstance *ioInstance);

// The value (or pair of values) of the instance's own line a trapped temperature update at
// inKelvin follows from: the first whose absence lets a trial copy of the instance be created
// and updated, as paramarray_FindCulprit names it; null when none does. The instance itself
// is not touched.
const char *device_FindTrapValue(const T_DeviceFamily &inFamily, const T_DeviceInstance *inInstance,
                                 double inKelvin);
// 1 when a trial copy of the instance made from its own line and bound to the model passes its
// creation and the temperature update at inKelvin, 0 when it does not, -1 when the line is not
// known. The instance itself is not touched.
int16_t device_TryOnModel(const T_DeviceFamily &inFamily, const T_DeviceInstance *inInstance,
                          T_DeviceModel *inModel, double inKelvin);
// True while such trials run (gDeviceTrial).
bool device_InTrial();
// The whole elaboration of a family without extra work: find, evaluate, create.
int16_t device_Elaborate(T_DeviceFamily &ioFamily, T_SubcktDefinition *ioContext,
                         T_DeviceLine *ioLine);

// Which companion a plug-in asks for: its kind, letter and arrangement word ("parallel",
// "series") in the messages.
struct T_CompanionTexts {
    int32_t mKind;
    const char *mLetter;
    const char *mArrangement;
};
// A C or R instance named by the name and suffix between two nodes, of the family's default
// model, whose one value (named by the letter) is the given value; created and
// CreateInstance'd at once, flagged internal. Null after a message.
T_DeviceInstance *device_CreateCompanion(T_DeviceFamily &ioFamily, const T_CompanionTexts &inTexts,
                                         const char *inName, const char *inSuffix, int32_t inNode1,
                                         int32_t inNode2, double inValue);

// ---- The named operations of each family ----
// The families publish the operations above under their own prefixes (capacitor_GetCount,
// vsource_InitInstances...). These macros declare (in the family headers) and define (in the
// family sources, over the family's table) the groups a family has.

// <prefix>_GetCount, _GetInstance (no range check), _GetName, _FreeAll, _AssignTemporalAll,
// _ShiftTemporalAll.
#define DEVICE_FAMILY_DECLARE_BASE(prefix)                                                         \
    int32_t prefix##_GetCount();                                                                   \
    T_DeviceInstance *prefix##_GetInstance(int32_t inIndex);                                       \
    const char *prefix##_GetName(int32_t inIndex);                                                 \
    void prefix##_FreeAll();                                                                       \
    void prefix##_AssignTemporalAll(int32_t inZero, double *inVt);                                 \
    void prefix##_ShiftTemporalAll()
#define DEVICE_FAMILY_DEFINE_BASE(prefix, table)                                                   \
    int32_t prefix##_GetCount() {                                                                  \
        return table.mCount;                                                                       \
    }                                                                                              \
    T_DeviceInstance *prefix##_GetInstance(int32_t inIndex) {                                      \
        return table.mInstances[inIndex];                                                          \
    }                                                                                              \
    const char *prefix##_GetName(int32_t inIndex) {                                                \
        return table.mInstances[inIndex]->mName;                                                   \
    }                                                                                              \
    void prefix##_FreeAll() {                                                                      \
        family_FreeAll(table);                                                                     \
    }                                                                                              \
    void prefix##_AssignTemporalAll(int32_t inZero, double *inVt) {                                \
        family_AssignTemporal(table, inZero, inVt);                                                \
    }                                                                                              \
    void prefix##_ShiftTemporalAll() {                                                             \
        family_ShiftTemporal(table);                                                               \
    }

// <prefix>_Init, _InitInstances.
#define DEVICE_FAMILY_DECLARE_INIT(prefix)                                                         \
    void prefix##_Init();                                                                          \
    void prefix##_InitInstances(double inKelvin)
#define DEVICE_FAMILY_DEFINE_INIT(prefix, table)                                                   \
    void prefix##_Init() {                                                                         \
        family_Init(table);                                                                        \
    }                                                                                              \
    void prefix##_InitInstances(double inKelvin) {                                                 \
        family_InitInstances(table, inKelvin);                                                     \
    }

// <prefix>_MatchesPattern, _CollectMatching; the code is the family's kind, or kAllKinds for
// the instance's own.
#define DEVICE_FAMILY_DECLARE_MATCH(prefix)                                                        \
    int32_t prefix##_MatchesPattern(const char *inPattern);                                        \
    void prefix##_CollectMatching(const char *inPattern, T_InstanceSink inSink, void *ioContext)
#define DEVICE_FAMILY_DEFINE_MATCH(prefix, table, code)                                            \
    int32_t prefix##_MatchesPattern(const char *inPattern) {                                       \
        return family_MatchesPattern(table, inPattern, code);                                      \
    }                                                                                              \
    void prefix##_CollectMatching(const char *inPattern, T_InstanceSink inSink, void *ioContext) { \
        family_CollectMatching(table, inPattern, inSink, ioContext);                               \
    }

// <prefix>_LoadAll, _LoadForACAll.
#define DEVICE_FAMILY_DECLARE_LOADS(prefix)                                                        \
    void prefix##_LoadAll(TRANS_PARAM_BIM *ioBim);                                                 \
    void prefix##_LoadForACAll(TRANS_PARAM_BIM *ioBim)
#define DEVICE_FAMILY_DEFINE_LOADS(prefix, table)                                                  \
    void prefix##_LoadAll(TRANS_PARAM_BIM *ioBim) {                                                \
        family_Load(table, kAllKinds, ioBim);                                                      \
    }                                                                                              \
    void prefix##_LoadForACAll(TRANS_PARAM_BIM *ioBim) {                                           \
        family_LoadForAC(table, kAllKinds, ioBim);                                                 \
    }

// <prefix>_CurrentACAll, _ComputeNoiseAll.
#define DEVICE_FAMILY_DECLARE_SMALL_SIGNAL(prefix)                                                 \
    void prefix##_CurrentACAll(TRANS_PARAM_BIM *ioBim);                                            \
    void prefix##_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim)
#define DEVICE_FAMILY_DEFINE_SMALL_SIGNAL(prefix, table)                                           \
    void prefix##_CurrentACAll(TRANS_PARAM_BIM *ioBim) {                                           \
        family_CurrentAC(table, kAllKinds, ioBim);                                                 \
    }                                                                                              \
    void prefix##_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim) {                                        \
        family_ComputeNoise(table, ioBim);                                                         \
    }

// <prefix>_LinkAll, for families without branch unknowns.
#define DEVICE_FAMILY_DECLARE_LINK(prefix) int16_t prefix##_LinkAll()
#define DEVICE_FAMILY_DEFINE_LINK(prefix, table)                                                   \
    int16_t prefix##_LinkAll() {                                                                   \
        return family_Link(table, kAllKinds);                                                      \
    }

// <prefix>_ListOperatingPoints under the family's title.
#define DEVICE_FAMILY_DECLARE_LISTING(prefix)                                                      \
    int16_t prefix##_ListOperatingPoints(double *inVt, int16_t inOption)
#define DEVICE_FAMILY_DEFINE_LISTING(prefix, table, title)                                         \
    int16_t prefix##_ListOperatingPoints(double *inVt, int16_t inOption) {                         \
        return family_ListOperatingPoints(table, title, inVt, inOption);                           \
    }
