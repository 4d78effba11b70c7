// The AMS tables. Quantities are extra unknowns of the analog matrix; an equation takes the
// next quantity unknown that no earlier equation took, so equations fill the quantities in
// creation order. Names map to unknowns and rows through the circuit's name tables.
#include "kernel/compiled/ams.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "korva/analyses.h"
#include "korva/messages.h"
#include "korva/z3av.h"

// Keeps the terminals, quantities and equations that units create while the circuit is built, and
// lets the solver read them back by index. The creating functions look a name up first and hand
// back the existing number, node or row if it is known, so units can name the same object
// repeatedly. Quantities have to exist before the equations that fill them, because
// ams_CreateEquation searches the node table for a free quantity unknown. Creation depends on the
// circuit's name tables, and ams_ResetTables empties the records kept here. The analog-break flag
// is independent of these tables.
int16_t gAnalogBreak = 0;

namespace {

constexpr int32_t kAmsGrowth = 100;

T_RecordArray<T_AmsTerminal, kAmsGrowth> sTerminals;
T_RecordArray<T_AmsQuantity, kAmsGrowth> sQuantities;
T_RecordArray<T_AmsEquation, kAmsGrowth> sEquations;
// Words: capacity, count (1 when empty), then the unknowns of the quantities registered with
// equations, then -1.
int32_t *sRows = nullptr;
// The quantities' initial values are still to be put into the first solutions.
bool sInitialPending = true;

bool ams_AppendRow(int32_t inUnknown) {
    // An append writes two words, the unknown and the closing -1, at count + 1 and count + 2. With
    // a capacity of 100 a count of 97 still fits, using words 98 and 99, and a count of 98 grows
    // the array to 200.
    if (sRows == nullptr || sRows[1] + 2 >= sRows[0]) {
        int32_t capacity = (sRows != nullptr ? sRows[0] : 0) + kAmsGrowth;
        auto *grown =
            static_cast<int32_t *>(realloc(sRows, sizeof(int32_t) * static_cast<size_t>(capacity)));
        // sRows is replaced only after success, so when realloc fails the old array is still owned
        // and valid.
        if (grown == nullptr) {
            KORVA_Error("not enough memory for Vhdl-Ams row array allocation\n");
            return false;
        }
        // realloc of a null pointer gives uninitialised words, so the count has to be set for the
        // first block. sRows must still be null at this test, hence its assignment comes last.
        if (sRows == nullptr)
            grown[1] = 1;
        grown[0] = capacity;
        sRows = grown;
    }
    // The count is also the index of the last unknown. It starts at 1, so the first unknown goes
    // to word 2 and the -1 to word 3; the next append overwrites that -1.
    int32_t count = ++sRows[1];
    sRows[count] = inUnknown;
    sRows[count + 1] = -1;
    return true;
}

// The tolerance of a quantity: the derivative or integral companion for those names.
T_Tolerance *ams_QuantityTolerance(const char *inName) {
    // The marks are looked for anywhere in the name, not just at its end, and _Dot wins if both
    // occur. A null name goes on to tolerance_Instantiate.
    if (inName != nullptr && strstr(inName, "_Dot") != nullptr)
        return tolerance_FindDotCompanion(inName);
    if (inName != nullptr && strstr(inName, "_Integ") != nullptr)
        return tolerance_FindIntegCompanion(inName);
    return tolerance_Instantiate(inName);
}

bool ams_IsQuantityNode(int32_t inNode) {
    const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inNode);
    // Either flag is enough, because the two ways of creating a quantity mark their nodes
    // differently: one sets both flags, the other NODE_AMS_QUANTITY alone.
    return node != nullptr && (node->mConnection & (NODE_UNIT_QUANTITY | NODE_AMS_QUANTITY)) != 0;
}

T_AmsEquation *ams_EquationOfRow(int32_t inRow) {
    // Equations take ascending rows, so a row belongs to at most one record and the first match is
    // the answer. Null means that no equation has the row.
    for (int32_t i = 0; i < sEquations.mCount; i++)
        if (sEquations.mItems[i].mRow == inRow)
            return &sEquations.mItems[i];
    return nullptr;
}

// Registers a further name of a row; -1 after a message.
int32_t ams_RegisterEquationName(const char *inName, int32_t inRow) {
    // The name has to be in the table before a row can be attached to it. Returning inRow lets
    // callers pass the result straight on as their own.
    if (KORVA_HashString(gCircuit.mAmsEquations, nullptr, "%s", inName) == nullptr) {
        KORVA_Error("unable to register the equation name '%s'\n", inName);
        return -1;
    }
    if (!KORVA_HashSetData(gCircuit.mAmsEquations, inRow, "%s", inName)) {
        KORVA_Error("unable to register the equation name '%s' (hash data error)\n", inName);
        return -1;
    }
    return inRow;
}

int32_t ams_CreateEquation(const char *inName, int32_t inConditional, const char *inNature) {
    // The search starts just after the row of the last equation, so rows ascend and none is given
    // out twice. With quantities at nodes 3, 5 and 6 and a node count of 6, three equations get
    // rows 3, 5 and 6, and a fourth fails.
    int32_t row = sEquations.mCount > 0 ? sEquations.mItems[sEquations.mCount - 1].mRow + 1 : 1;
    while (row <= gCircuit.mNodeCount && !ams_IsQuantityNode(row))
        row++;
    // Past the last node there is a source's branch or nothing: never a quantity to fill.
    if (row > gCircuit.mNodeCount) {
        KORVA_Error("unable to instantiate the equation '%s' (no quantity left for it)\n", inName);
        return -1;
    }
    T_AmsEquation *equation = sEquations.append();
    if (equation == nullptr) {
        KORVA_Error("not enough memory for Equation '%s'\n", inName);
        return -1;
    }
    const char *name = KORVA_HashString(gCircuit.mAmsEquations, nullptr, "%s", inName);
    if (name == nullptr) {
        // The new record has no row yet and must not stay last, because the next call would derive
        // its starting row from it.
        sEquations.mCount--;
        KORVA_Error("unable to register the equation name '%s'\n", inName);
        return -1;
    }
    equation->mName = name;
    equation->mRow = row;
    equation->mConditional = inConditional;
    if (ams_RegisterEquationName(inName, row) < 0)
        return -1;
    equation->mToleranceGroup = tolerance_Instantiate(inNature);
    if (equation->mToleranceGroup == nullptr) {
        KORVA_Error("unable to instantiate the equation '%s'\n", inName);
        return -1;
    }
    return row;
}

constexpr const char *kIfMessage =
    "A Contribution statement inside a IF statement cannot have the same left hand side that a "
    "contribution statement which is outside the IF : not yet supported.\n";

} // namespace

// After free the pointer must become null, since ams_AppendRow takes null as the sign to start a
// new array with a count of 1. Arrays handed out by ams_GetRowArray before are no longer valid.
// The analog-break flag is left as it is.
void ams_ResetTables() {
    sTerminals.clear();
    sQuantities.clear();
    sEquations.clear();
    free(sRows);
    sRows = nullptr;
    sInitialPending = true;
}

void ams_SetInitialValues(double *ioSolution, int16_t inPendingOnly) {
    // The pending state is only tested here, not ended, so more than one solution vector can be
    // filled before ams_ClearPending is called.
    if (ioSolution == nullptr || (inPendingOnly && !sInitialPending))
        return;
    for (int32_t i = 0; i < sQuantities.mCount; i++)
        if (sQuantities.mItems[i].mObject != nullptr)
            ioSolution[sQuantities.mItems[i].mNode] = sQuantities.mItems[i].mInitialValue;
}

void ams_ClearPending() {
    sInitialPending = false;
}

// The array belongs to this table, and a later append may move it, so the pointer should be
// fetched again after more quantities were registered.
const int32_t *ams_GetRowArray() {
    return sRows;
}

int32_t ams_GetQuantityCount() {
    return sQuantities.mCount;
}

// The index counts from 0 and is not tested, so it has to stay below ams_GetQuantityCount.
T_AmsEntry ams_GetQuantity(int32_t inIndex) {
    const T_AmsQuantity &quantity = sQuantities.mItems[inIndex];
    const T_Tolerance *group = quantity.mToleranceGroup;
    // The value is read through the pointer into the tolerance group, so a change to the group
    // shows up here without touching the quantity.
    return {quantity.mNode, group != nullptr ? group->mName : "",
            quantity.mTolerance != nullptr ? *quantity.mTolerance : 0.0};
}

int32_t ams_GetEquationCount() {
    return sEquations.mCount;
}

T_AmsEntry ams_GetEquation(int32_t inIndex) {
    const T_AmsEquation &equation = sEquations.mItems[inIndex];
    // The group can be null, because ams_CreateEquation keeps the record when the tolerance cannot
    // be instantiated. Such an equation reports an empty name and a tolerance of 0.
    const T_Tolerance *group = equation.mToleranceGroup;
    return {equation.mRow, group != nullptr ? group->mName : "",
            group != nullptr ? group->mValue : 0.0};
}

int32_t ams_GetTerminalCount() {
    return sTerminals.mCount;
}

const T_AmsTerminal *ams_GetTerminal(int32_t inNumber) {
    // Terminal numbers start at 1, so number 1 is item 0. Zero, negative numbers and those past
    // the count give null.
    return inNumber >= 1 && inNumber <= sTerminals.mCount ? &sTerminals.mItems[inNumber - 1]
                                                          : nullptr;
}

int16_t ams_CheckQuantityConvergence(const double *inNew, const double *inPrevious) {
    double relative = KORVA_GetTransientRelativeAccuracy();
    for (int32_t i = 0; i < sQuantities.mCount; i++) {
        const T_AmsQuantity &quantity = sQuantities.mItems[i];
        double a = inNew[quantity.mNode];
        double b = inPrevious[quantity.mNode];
        double absolute = quantity.mTolerance != nullptr ? *quantity.mTolerance : 0.0;
        // The limit is the relative accuracy times the mean magnitude, plus the absolute
        // tolerance. With 0.001 and 1e-6, the values 2 and 2.001 differ by 0.001 against a limit
        // of 0.0020015 and agree; 2 and 2.003 do not. The test is negated so that NaN counts as
        // not converged. Without quantities the result is 1.
        if (!(std::fabs(a - b) <= 0.5 * relative * (std::fabs(a) + std::fabs(b)) + absolute))
            return 0;
    }
    return 1;
}

int32_t Z3AV_CreateSpiceNode(int16_t inPortFlag, const char *inNet) {
    // Only the lowest bit of the flag matters; without it no node is created.
    if ((inPortFlag & 1) == 0 || inNet == nullptr)
        return -1;
    return node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", inNet);
}

int32_t Z3AV_InstantiateNetDiscipline(const char *inName, int32_t *outSpiceNode,
                                      int16_t **outToggle, int16_t inComposite, int16_t inNoSpice) {
    if (gCircuit.mAmsTerminals == nullptr)
        return -1;
    int32_t number = KORVA_HashGetData(gCircuit.mAmsTerminals, "%s", inName);
    // Terminal numbers start at 1, so -1 can stand for a name that is not known yet.
    bool created = number == -1;
    if (created) {
        T_AmsTerminal *terminal = sTerminals.append();
        if (terminal == nullptr) {
            KORVA_Error("not enough memory for VHDL-AMS terminal '%s'\n", inName);
            return -1;
        }
        // The count after the append is the position plus one, which is the numbering
        // ams_GetTerminal expects.
        number = sTerminals.mCount;
        terminal->mNumber = number;
        terminal->mName = KORVA_HashString(gCircuit.mAmsTerminals, nullptr, "%s", inName);
        if (terminal->mName == nullptr) {
            KORVA_Error("unable to register the VHDL-AMS terminal name '%s'\n", inName);
            return -1;
        }
        if (!KORVA_HashSetData(gCircuit.mAmsTerminals, number, "%s", inName)) {
            KORVA_Error("unable to register the VHDL-AMS terminal name '%s' (hash data error)\n",
                        inName);
            return -1;
        }
    }
    T_AmsTerminal &terminal = sTerminals.mItems[number - 1];
    // A terminal that must not be bound gets node 0 without a lookup. The tests for node > 0 below
    // leave out both this case and a name that is no analog node.
    int32_t node = inNoSpice ? 0 : nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", inName);
    terminal.mSpiceNode = node;
    // The node is marked on the call that creates the terminal. Later calls with the same name
    // still refresh the node number and set the toggle to 1 again.
    if (node > 0 && created && !inNoSpice)
        nametable_GetRecord(&gCircuit.mAnalogNodes, node)->mNameFlags |= NODE_DISCIPLINE;
    *outSpiceNode = node;
    terminal.mSpiceToggle = 1;
    *outToggle = &terminal.mSpiceToggle;
    // The terminal is registered and both outputs are written by now; the error is in the return
    // value.
    if (inComposite && node > 0) {
        KORVA_Error("terminal %s of a composite nature may not be connected to SPICE net\n",
                    inName);
        return -1;
    }
    return number;
}

int32_t Z3AV_InstantiateAmsQuantity(const char *inName, const char *inNature) {
    if (gCircuit.mAmsQuantities == nullptr)
        return -1;
    int32_t known = KORVA_HashGetData(gCircuit.mAmsQuantities, "%s", inName);
    // For a known name the existing node is returned and inNature is not looked at, so the first
    // call decides the tolerance.
    if (known != -1)
        return known;
    T_AmsQuantity *quantity = sQuantities.append();
    if (quantity == nullptr) {
        KORVA_Error("not enough memory for VHDL quantity '%s'\n", inName);
        return -1;
    }
    // Takes back the record appended above. This works because nothing else is appended in
    // between, so that record is still the last one.
    auto drop = []() {
        sQuantities.mCount--;
        return -1;
    };
    int32_t node =
        node_Create(&gCircuit.mAnalogNodes, NODE_UNIT_QUANTITY | NODE_AMS_QUANTITY, "%s", inName);
    if (node < 0)
        return drop();
    if (KORVA_HashString(gCircuit.mAmsQuantities, nullptr, "%s", inName) == nullptr) {
        KORVA_Error("unable to register the VERILOG-A quantity name '%s'\n", inName);
        return drop();
    }
    if (!KORVA_HashSetData(gCircuit.mAmsQuantities, node, "%s", inName)) {
        KORVA_Error("unable to register the VERILOG-A quantity name '%s' (hash data error)\n",
                    inName);
        return drop();
    }
    quantity->mNode = node;
    quantity->mToleranceGroup = tolerance_Instantiate(inNature);
    if (quantity->mToleranceGroup == nullptr) {
        KORVA_Error("unable to instantiate the quantity '%s'\n", inName);
        return -1;
    }
    // Pointing at the group's value instead of copying it makes the quantity follow later changes
    // of the group.
    quantity->mTolerance = &quantity->mToleranceGroup->mValue;
    return node;
}

int32_t KORVA_InstantiateAmsQuantity(const char *inName, void *inObject, double inInitialValue,
                                     int16_t inNoRow, const char *inData, const char *inTolerance) {
    if (gCircuit.mAmsQuantities == nullptr || inName == nullptr)
        return -1;
    int32_t known = KORVA_HashGetData(gCircuit.mAmsQuantities, "%s", inName);
    // A known quantity keeps its first object, initial value and tolerance. With inNoRow set, the
    // append is skipped; otherwise its unknown goes into the row array again, so one unknown can
    // stand there several times.
    if (known != -1)
        return inNoRow || ams_AppendRow(known) ? known : -1;
    T_AmsQuantity *quantity = sQuantities.append();
    if (quantity == nullptr) {
        KORVA_Error("not enough memory for VHDL quantity '%s'\n", inName);
        return -1;
    }
    int32_t node = node_Create(&gCircuit.mAnalogNodes, NODE_AMS_QUANTITY, "%s", inName);
    // The steps below run while this stays true, so a failure at one of them ends in the single
    // place that removes the record.
    bool named = node >= 0;
    if (named && KORVA_HashString(gCircuit.mAmsQuantities, nullptr, "%s", inName) == nullptr) {
        KORVA_Error("unable to register the VHDL-AMS quantity name '%s'\n", inName);
        named = false;
    }
    if (named && !KORVA_HashSetData(gCircuit.mAmsQuantities, node, "%s", inName)) {
        KORVA_Error("unable to register the VHDL-AMS quantity name '%s' (hash data error)\n",
                    inName);
        named = false;
    }
    if (!named) {
        sQuantities.mCount--;
        return -1;
    }
    quantity->mNode = node;
    quantity->mObject = inObject;
    quantity->mInitialValue = inInitialValue;
    quantity->mData = inData;
    // inTolerance may name a derivative or an integral, in which case the group is the companion
    // found by ams_QuantityTolerance.
    quantity->mToleranceGroup = ams_QuantityTolerance(inTolerance);
    if (quantity->mToleranceGroup == nullptr) {
        KORVA_Error("unable to instantiate the quantity '%s'\n", inName);
        return -1;
    }
    quantity->mTolerance = &quantity->mToleranceGroup->mValue;
    // The row is added last, when the quantity is complete. A failed append returns -1 although
    // the quantity itself stays registered.
    return inNoRow || ams_AppendRow(node) ? node : -1;
}

int16_t KORVA_InstantiateAmsTerminal(const char *inName, int32_t *outNumber, int32_t *outSpiceNode,
                                     int16_t **outToggle, int16_t inComposite,
                                     int16_t inReference) {
    // inReference is passed as the flag against SPICE binding, so a reference terminal gets SPICE
    // node 0. outNumber is written on success only.
    int32_t number =
        Z3AV_InstantiateNetDiscipline(inName, outSpiceNode, outToggle, inComposite, inReference);
    if (number < 0)
        return -1;
    *outNumber = number;
    return 1;
}

// A result of -1 stands for an unknown number, while 0 belongs to a terminal that is not to be
// bound.
int32_t KORVA_GetTerminalSpiceIndex(int32_t inNumber) {
    const T_AmsTerminal *terminal = ams_GetTerminal(inNumber);
    return terminal != nullptr ? terminal->mSpiceNode : -1;
}

const char *KORVA_GetTerminalName(int32_t inNumber) {
    const T_AmsTerminal *terminal = ams_GetTerminal(inNumber);
    return terminal != nullptr ? terminal->mName : nullptr;
}

int32_t Z3AV_InstantiateAmsEquation(const char *inName, const char *inSecond,
                                    const char *inNature) {
    if (gCircuit.mAmsEquations == nullptr)
        return -1;
    int32_t n = KORVA_HashGetData(gCircuit.mAmsEquations, "%s", inName);
    // A second name marks the contribution as conditional. It serves as a further name for the
    // same row, which is how several statements come to share one equation.
    bool second = inSecond != nullptr;
    if (n != -1) {
        const T_AmsEquation *equation = ams_EquationOfRow(n);
        bool conditional = equation != nullptr && equation->mConditional;
        // An existing equation has to be asked for in the way it was created, with or without a
        // second name. Otherwise the conditional and the unconditional contribution would share
        // one row.
        if (conditional != second) {
            KORVA_Error("%s", kIfMessage);
            return -1;
        }
        return second ? ams_RegisterEquationName(inSecond, n) : n;
    }
    if (!second)
        return ams_CreateEquation(inName, 0, inNature);
    // The first name is new here, but the second may already have a row. If ("a", "g") created row
    // 3, then ("b", "g") makes b another name of row 3 and creates no equation.
    int32_t s = KORVA_HashGetData(gCircuit.mAmsEquations, "%s", inSecond);
    if (s != -1)
        return ams_RegisterEquationName(inName, s);
    // With both names new, the equation is created under the first and the second is attached to
    // the same row. inNature matters only when an equation is created.
    int32_t row = ams_CreateEquation(inName, 1, inNature);
    return row < 0 ? -1 : ams_RegisterEquationName(inSecond, row);
}

double *Z3AV_InstantiateTolerance(const char *inNature, const char *inUnits, double inAbsolute) {
    T_Tolerance *group = tolerance_Define(inNature, inUnits != nullptr ? inUnits : "", inAbsolute);
    // The caller gets the address of the group's own value, the same one that quantities of this
    // group point to, so writing through it changes their tolerance. Null means that the group
    // could not be defined.
    return group != nullptr ? &group->mValue : nullptr;
}

// The flag is not a counter: setting it twice is the same as once, and it stays at 1 until
// Z3AV_ResetAnalogBreak clears it. Reading it does not clear it.
void Z3AV_SetAnalogBreak() {
    gAnalogBreak = 1;
}

int16_t Z3AV_GetAnalogBreak() {
    return gAnalogBreak;
}

void Z3AV_ResetAnalogBreak() {
    gAnalogBreak = 0;
}
