/*
 * Holds node voltages and inductor currents near given values while an operating point, DC or
 * powerup solution is sought. ic_ParseDirective turns the items of a directive into entries of one
 * shared array, to which dcpath_Append adds entries of its own kind. ic_LinkMatrix then gives each
 * entry with a known unknown its diagonal matrix cell, and ic_Load adds the forcing terms through
 * that cell. Linking must therefore come after the entries are made and before the first load that
 * fills the matrix.
 */
#include "kernel/solver/ic.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "kernel/core/arrays.h"
#include "kernel/core/circuit.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/report.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/netlist/directives.h"
#include "kernel/netlist/subckt.h"
#include "korva/devices.h"
#include "korva/messages.h"

namespace {

constexpr int32_t kIcGrowth = 16;
// The larger the conductance, the closer the solution stays to the forced value: at 500, an
// opposing current of 0.001 shifts a node by 0.001 / 500 = 2e-6.
constexpr double kNodeConductance = 500.0;
constexpr double kInductorConductance = 1e6;

// Holds the directive entries and the DC path entries together, told apart by IC_DC_PATH.
T_RecordArray<T_ForcedValue, kIcGrowth> sForced = {nullptr, 0, 0};

void syntaxWarning(const char *inKeyword) {
    if (KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected %s directive syntax\n", inKeyword)) {
        KORVA_Message("Valid syntaxes are:\n");
        KORVA_Message("    %s {V(<node>)|I(<device>)|<node> [=] <value>|<param>|<formula>}+\n",
                      inKeyword);
    }
}

// The instance index of the inductor of that name (any case), -1 when there is none.
int32_t icFindInductor(const char *inName) {
    for (int32_t i = 0; i < inductor_GetCount(); i++)
        if (strcasecmp(inductor_GetInstance(i)->mName, inName) == 0)
            return i;
    return -1;
}

// The node of a name seen from the definition's instance (the top level without one).
int32_t findNode(const T_SubcktDefinition *inDefinition, const char *inName) {
    T_NameTable *nodes = &gCircuit.mAnalogNodes;
    // Inside an instance the name is local and gets the path in front: with path X1 and '.' as the
    // hierarchy character, out is looked up as X1.out.
    if (inDefinition != nullptr && inDefinition->mInstancePath != nullptr)
        return nametable_GetIndex(nodes, "%s%c%s", inDefinition->mInstancePath,
                                  gCircuit.mOptions.mHierChar, inName);
    return nametable_GetIndex(nodes, "%s", inName);
}

// A definition without an instance path is treated as the top level.
bool inSubcircuit(const T_SubcktDefinition *inDefinition) {
    return inDefinition != nullptr && inDefinition->mInstancePath != nullptr;
}

// The unknown an item's name forces, with the inductor mark; false after its warning.
bool resolveTarget(const T_SubcktDefinition *inDefinition, const char *inKeyword,
                   const char *inName, int32_t *outUnknown, bool *outInductor) {
    char letter[2] = {};
    char inner[1024] = {};
    *outInductor = false;
    const char *path = inSubcircuit(inDefinition) ? inDefinition->mInstancePath : nullptr;
    char separator = gCircuit.mOptions.mHierChar;
    if (sscanf(inName, "%1[^(](%1023[^)])", letter, inner) == 2 &&
        (letter[0] == 'I' || letter[0] == 'i')) {
        *outUnknown = icFindInductor(inner);
        *outInductor = true;
        if (*outUnknown < 0)
            KORVA_TypedWarning(WARNING_DIRECTIVE, "I(%s) is not a valid device for %s directive\n",
                               inner, inKeyword);
    } else if (letter[0] == 'V' || letter[0] == 'v') {
        *outUnknown = findNode(inDefinition, inner);
        if (*outUnknown < 0 && path != nullptr)
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "V(%s%c%s) is not a valid node for %s directive\n", path, separator,
                               inner, inKeyword);
        else if (*outUnknown < 0)
            KORVA_TypedWarning(WARNING_DIRECTIVE, "V(%s) is not a valid node for %s directive\n",
                               inner, inKeyword);
    } else {
        *outUnknown = findNode(inDefinition, inName);
        if (*outUnknown < 0 && path != nullptr)
            KORVA_TypedWarning(WARNING_DIRECTIVE, "%s%c%s is not a valid node for %s directive\n",
                               path, separator, inName, inKeyword);
        else if (*outUnknown < 0)
            KORVA_TypedWarning(WARNING_DIRECTIVE, "%s is not a valid node for %s directive\n",
                               inName, inKeyword);
    }
    // Index 0 is valid; only a negative one means not found. The number is an inductor instance or
    // a node, depending on outInductor, so the two must be passed on together.
    return *outUnknown >= 0;
}

// Only numbers, parameters and formulas can give a forced value.
bool icIsValueKind(uint32_t inKind) {
    return inKind == PARAM_REAL || inKind == PARAM_PARAMETER || inKind == PARAM_FORMULA ||
           inKind == PARAM_STATIC_FORMULA || inKind == PARAM_NAME;
}

// The row and the conductance that an entry stamps.
int32_t stampedRow(const T_ForcedValue &inEntry, double *outConductance) {
    if ((inEntry.mFlags & IC_INDUCTOR) != 0) {
        *outConductance = kInductorConductance;
        // For an inductor, mUnknown is an instance index and not a matrix row. The branch row is
        // read from the instance at each call, so it need not be settled when the directive is
        // parsed.
        return reinterpret_cast<T_InductorInstanceHead *>(inductor_GetInstance(inEntry.mUnknown))
            ->mBranch;
    }
    *outConductance = inEntry.mConductance;
    return inEntry.mUnknown;
}

} // namespace

// Each item stands alone: a bad one gets a warning and is skipped while the others still take
// effect. The result is 1 in every case, so callers cannot learn from it whether an entry was
// made.
int16_t ic_ParseDirective(T_SubcktDefinition *ioDefinition, const char *inKeyword,
                          int16_t inInitialOnly, T_ParamValueArray *ioValues) {
    if (ioValues == nullptr || ioValues->mCount == 0) {
        syntaxWarning(inKeyword);
        return 1;
    }
    const char *scope = inSubcircuit(ioDefinition) ? ioDefinition->mInstancePath : nullptr;
    for (int32_t i = 0; i < ioValues->mCount; i++) {
        T_ParamValue *item = ioValues->mItems[i];
        const char *name = item->mName != nullptr ? item->mName : "";
        // The kind is tested before the evaluation, so that items which cannot give a number get
        // the plainer bad value message.
        if (!icIsValueKind(item->mKind)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s=%s' ignored (bad value)\n",
                               inKeyword, name, item->mText != nullptr ? item->mText : "");
            continue;
        }
        char reason[1024] = "";
        if (!paramvalue_EvaluateReal(scope, item, reason, sizeof reason)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s' ignored (%s)\n", inKeyword,
                               KORVA_ParamGetDisplayString(item), reason);
            continue;
        }
        // The number is copied into the entry once, below, so the item must have a constant value.
        if (!KORVA_ParamIsStaticRealNamed(scope, item)) {
            KORVA_TypedWarning(WARNING_DIRECTIVE,
                               "unexpected %s directive parameter '%s' ignored\n", inKeyword,
                               KORVA_ParamGetDisplayString(item));
            continue;
        }
        int32_t unknown = -1;
        bool inductor = false;
        if (!resolveTarget(ioDefinition, inKeyword, item->mName, &unknown, &inductor))
            continue;
        // No earlier entry for the same target is looked for. Two entries on one node both act:
        // values 1 and 3 with equal conductance pull it towards 2.
        T_ForcedValue *entry = ic_NewEntry();
        if (entry == nullptr) {
            KORVA_Error("unable to allocate %s directive value '%s=%s' (out of memory)\n",
                        inKeyword, item->mName, item->mText != nullptr ? item->mText : "");
            syntaxWarning(inKeyword);
            continue;
        }
        entry->mValue = item->mValue;
        // Set for inductors as well, but stampedRow ignores it for them and uses
        // kInductorConductance.
        entry->mConductance = kNodeConductance;
        entry->mFlags = (inductor ? IC_INDUCTOR : 0u) | (inInitialOnly ? IC_INITIAL_ONLY : 0u);
        entry->mUnknown = unknown;
    }
    return 1;
}

// Null when the array cannot grow; both callers here test for it.
T_ForcedValue *ic_NewEntry() {
    return sForced.append();
}

int32_t ic_GetCount() {
    return sForced.mCount;
}

// The index is not checked and must lie from 0 to ic_GetCount() - 1. DC path entries are counted
// and returned here too.
T_ForcedValue *ic_GetEntry(int32_t inIndex) {
    return &sForced.mItems[inIndex];
}

// Only the flags are set, and the caller fills in the rest. ic_LinkMatrix and ic_Load then treat
// the entry like any other.
T_ForcedValue *dcpath_Append() {
    T_ForcedValue *entry = ic_NewEntry();
    if (entry != nullptr)
        entry->mFlags = IC_DC_PATH;
    return entry;
}

int32_t dcpath_GetCount() {
    int32_t count = 0;
    for (int32_t i = 0; i < sForced.mCount; i++)
        if ((sForced.mItems[i].mFlags & IC_DC_PATH) != 0)
            count++;
    return count;
}

// The index counts DC path entries only. If array positions 1 and 3 hold them, index 1 gives
// position 3. An index beyond the last one, or a negative one, gives null.
T_ForcedValue *dcpath_GetEntry(int32_t inIndex) {
    int32_t position = 0;
    for (int32_t i = 0; i < sForced.mCount; i++)
        if ((sForced.mItems[i].mFlags & IC_DC_PATH) != 0 && position++ == inIndex)
            return &sForced.mItems[i];
    return nullptr;
}

void ic_FreeAll() {
    sForced.clear();
}

int16_t ic_LinkMatrix() {
    for (int32_t i = 0; i < sForced.mCount; i++) {
        T_ForcedValue &entry = sForced.mItems[i];
        // An entry without an unknown gets no cell, and ic_Load skips it by the same test.
        if (entry.mUnknown < 0)
            continue;
        double conductance = 0.0;
        int32_t row = stampedRow(entry, &conductance);
        // The forcing term depends only on the entry's own unknown, so one diagonal cell is
        // enough.
        if (!KORVA_MakeLinkEntry(&entry.mCell, row, row))
            return 0;
    }
    return 1;
}

void ic_Load(TRANS_PARAM_BIM *ioBim) {
    // A transient analysis is not held to the forced values.
    if (ioBim->mAnalysis == ANALYSIS_TRAN)
        return;
    // During powerup the forced values rise with the ramp: at a ramp of 0.4, a value of 5 is
    // forced as 2.
    double scale = ioBim->mAnalysis == ANALYSIS_POWERUP ? ioBim->mPowerupRamp : 1.0;
    for (int32_t i = sForced.mCount - 1; i >= 0; i--) {
        const T_ForcedValue &entry = sForced.mItems[i];
        // Entries marked IC_INITIAL_ONLY act only while the solver reports a cold start and then
        // let go of their unknown.
        if (entry.mUnknown < 0 || (entry.mFlags & IC_DISABLED) != 0 ||
            ((entry.mFlags & IC_INITIAL_ONLY) != 0 && !ioBim->mColdStart))
            continue;
        double conductance = 0.0;
        int32_t row = stampedRow(entry, &conductance);
        if (ioBim->mLoadMatrix)
            *entry.mCell += conductance;
        // The residual gets the conductance times the distance from the target, and this part is
        // added even when the matrix is not being filled. With vt at 3, a value of 5, scale 1 and
        // conductance 500, it adds (3 - 5) * 500 = -1000, which vanishes once the target is
        // reached.
        ioBim->ires[row] += (ioBim->vt[row] - scale * entry.mValue) * conductance;
    }
}
