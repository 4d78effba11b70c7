// The object lists of disconnection and step limit specifications, and the record on each object
// of the parts a specification reaches: the whole object, or a tree of keyed associations (an
// index value or a record element's position per level) kept in the order of the index range.
#pragma once

#include <cstdint>
#include <vector>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The node kinds and attributes of one family of records, and what tells its objects.
struct SpecTree {
    int aggregateKind;    // the level: signal_spec_agg, quantity_spec_agg
    int associationKind;  // its entries: signal_spec_assoc, quantity_spec_assoc
    int listAttribute;    // the level's list of entries
    int contentAttribute; // an entry's leaf or deeper level
    int heldAttribute;    // the object's record
    bool (*isObject)(vifNode inNode);
    // "A ... specification is already associated with the ... %s" for the object.
    void (*reportAssociated)(vifNode inObject, uint32_t inPosition);
    const char *source;
};

struct SpecListName {
    vifNode name = kVifNullNode;
    uint32_t position = 0;
};

// The list of a specification: 'all', 'others' or the names, and the type mark after ':'.
struct SpecList {
    uint32_t position = 0;
    bool all = false;
    bool others = false;
    std::vector<SpecListName> names;
    vifNode typeMark = kVifNullNode;
    bool typeMarkOk = false;
};

// From the list's first token up to the type mark; a name that does not denote an object of the
// family (the function gives null) reports the message and is left out.
void spectree_ParseList(SpecList &outList, vifNode (*inDenoted)(vifNode),
                        const char *inNotAnObject);
// The checks every listed name passes first: the type mark of its subtype is the one given, and
// it is a static name.
bool spectree_CheckName(const SpecList &inList, const SpecListName &inName);
// The value after the list's keyword, of the type: its specification node (of the kind), appended
// to the declarations; null when the value is refused or not static (the node then stays, and no
// object receives it).
vifNode spectree_ParseValue(int inSpecificationKind, vifNode inType);
// Records the link for the target (an object, an indexed or selected name or a slice of one) on
// the object; gives what the target's level holds, or null after a message.
vifNode spectree_Attach(const SpecTree &inTree, vifNode inTarget, vifNode inLink,
                        uint32_t inPosition, bool inFinal, vifNode inObject);
