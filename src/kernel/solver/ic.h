// Forced values of the operating points: the .IC and .NODESET entries and the forced DC paths
// to ground of weakly connected nodes, each stamped as a large conductance pulling its node
// voltage (or inductor current) towards its value; and the strength checks of .ILV.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// Flags of a forced value.
constexpr uint32_t IC_INITIAL_ONLY = 0x1; // .NODESET: only in loads of a cold operating point
constexpr uint32_t IC_INDUCTOR = 0x2;     // the unknown is the index of an inductor instance
constexpr uint32_t IC_DISABLED = 0x4;     // kept in the list, never stamped
constexpr uint32_t IC_DC_PATH = 0x8;      // a forced DC path to ground (value 0)

struct T_ForcedValue {
    int32_t mUnknown; // node index, or the inductor's instance index; -1 not used
    uint32_t mFlags;
    double mValue;       // forced voltage or current
    double mConductance; // of a node entry
    double *mCell;       // the diagonal cell of the node (the inductor's branch)
};

// A new zeroed entry (conductance 0, unknown 0), null when the list cannot grow. The pointer
// holds until the next new entry.
T_ForcedValue *ic_NewEntry();
int32_t ic_GetCount();
T_ForcedValue *ic_GetEntry(int32_t inIndex);
void ic_FreeAll();
// The forced DC paths to ground that a load adds to nodes with too few DC connections: entries
// of the same list, marked IC_DC_PATH. The caller sets the node and the conductance.
T_ForcedValue *dcpath_Append();
int32_t dcpath_GetCount();
// The path at that position among the paths, null outside them.
T_ForcedValue *dcpath_GetEntry(int32_t inIndex);
// Links the diagonal cell of every entry; 0 when a cell cannot be linked.
int16_t ic_LinkMatrix();
// Stamps the entries into the matrix and the right-hand side of an operating-point, DC or
// power-up load.
void ic_Load(TRANS_PARAM_BIM *ioBim);
