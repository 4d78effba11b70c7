// Checked reads and writes of node attributes by name. Every access looks the attribute up in
// the kind's word table: a null node, a word that is no node kind, or a kind without the
// attribute is a fault that goes to the registered handler instead of touching a wrong word.
// The accessors themselves (vifGet_has_..., vifSet_has_...) and the named kinds (va_...) are
// generated from schema.def into vif/schema_access.h, which includes this header.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/vif/arena.h"
#include "vhdl_analyser/vif/schema.h"

// The file and line of a call, filled in where the caller writes it when left to its defaults
// (the builtins of gcc and clang; the standard library's source location needs a newer clang).
struct T_VifCallSite {
    const char *mFile;
    unsigned mLine;
    constexpr T_VifCallSite(const char *inFile = __builtin_FILE(),
                            unsigned inLine = __builtin_LINE())
        : mFile(inFile), mLine(inLine) {}
};

// Fault codes, numbered as the code generator's reader numbers its statuses.
enum T_VifAccessFault {
    VIF_FAULT_INVALID_NODE = 22,     // word 0 holds no node kind
    VIF_FAULT_NULL_NODE = 23,        // the null node
    VIF_FAULT_MISSING_ATTRIBUTE = 24 // the kind has no such attribute
};

// Called for every faulty access with the caller's place. The analyser's handler ends the run;
// a handler that returns makes the read give 0 and the write do nothing. Null restores the
// analyser's handler.
using T_VifAccessFaultHandler = void (*)(T_VifAccessFault inFault, vifNode inNode, int inAttribute,
                                         const T_VifCallSite &inWhere);
void vif_SetAccessFaultHandler(T_VifAccessFaultHandler inHandler);
void vif_AccessFault(vifNode inNode, int inAttribute, const T_VifCallSite &inWhere);
// A source file of the tree as messages name it: "semantics_sm/symtab" for
// ".../src/vhdl_analyser/semantics_sm/symtab.cpp".
std::string vif_SourceName(const char *inPath);

// The word of the attribute in the node, or 0 after a fault.
inline int vif_CheckedWord(vifNode inNode, int inAttribute, const T_VifCallSite &inWhere) {
    if (inNode != kVifNullNode) {
        uint32_t kind = vif_Word(inNode, 0);
        if (kind >= kVifFirstKind && kind <= kVifLastKind) {
            int word = kVifWordIndexes[kind][inAttribute];
            if (word > 0)
                return word;
        }
    }
    vif_AccessFault(inNode, inAttribute, inWhere);
    return 0;
}

inline uint32_t vif_GetAttribute(vifNode inNode, int inAttribute, const T_VifCallSite &inWhere) {
    int word = vif_CheckedWord(inNode, inAttribute, inWhere);
    return word > 0 ? vif_Word(inNode, word) : 0;
}

inline void vif_SetAttribute(vifNode inNode, int inAttribute, uint32_t inValue,
                             const T_VifCallSite &inWhere) {
    int word = vif_CheckedWord(inNode, inAttribute, inWhere);
    if (word > 0)
        vif_Word(inNode, word) = inValue;
}

// Whether the node is of a kind that carries the attribute; the null node carries none.
inline bool vif_HasAttribute(vifNode inNode, int inAttribute) {
    return inNode != kVifNullNode &&
           vif_WordIndex(static_cast<int>(vif_Word(inNode, 0)), inAttribute) > 0;
}

// The node's kind, 0 for the null node.
inline int vif_KindOf(vifNode inNode) {
    return inNode == kVifNullNode ? 0 : static_cast<int>(vif_Word(inNode, 0));
}
