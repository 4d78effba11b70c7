// The fault handler of the checked accessors. The analyser's own handler ends the run: an access
// the schema does not allow is a fault of the analyser, never of the VHDL text.
#include "vhdl_analyser/vif/access.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "vhdl_analyser/semantics_sm/messages.h"

namespace {

// inAttribute indexes the name table without a check, so callers must pass a valid attribute
// number.
void access_ReportFault(T_VifAccessFault inFault, vifNode inNode, int inAttribute,
                        const T_VifCallSite &inWhere) {
    std::string where = vif_SourceName(inWhere.mFile);
    char text[512];
    const char *attribute = kVifAttributeNames[inAttribute];
    // Only this fault guarantees that word 0 is a kind in range, so only here may it index the
    // kind names.
    if (inFault == VIF_FAULT_MISSING_ATTRIBUTE)
        snprintf(text, sizeof text,
                 "Internal error: a node %s has no attribute %s (file %s, line %u)",
                 kVifKindNames[vif_Word(inNode, 0)], attribute, where.c_str(), inWhere.mLine);
    else
        snprintf(text, sizeof text, "Internal error: attribute %s of %s (file %s, line %u)",
                 attribute,
                 inFault == VIF_FAULT_NULL_NODE ? "the null node" : "a word that is no node",
                 where.c_str(), inWhere.mLine);
    msg_RaiseFatal(text);
}

T_VifAccessFaultHandler gAccessFaultHandler = access_ReportFault;

} // namespace

void vif_SetAccessFaultHandler(T_VifAccessFaultHandler inHandler) {
    gAccessFaultHandler = inHandler != nullptr ? inHandler : access_ReportFault;
}

// Works out which test of vif_CheckedWord failed by repeating them in the same order. The null
// node is ruled out before word 0 is read, and a kind in range leaves the missing attribute as the
// only cause.
void vif_AccessFault(vifNode inNode, int inAttribute, const T_VifCallSite &inWhere) {
    T_VifAccessFault fault = VIF_FAULT_NULL_NODE;
    if (inNode != kVifNullNode) {
        uint32_t kind = vif_Word(inNode, 0);
        fault = kind >= kVifFirstKind && kind <= kVifLastKind ? VIF_FAULT_MISSING_ATTRIBUTE
                                                              : VIF_FAULT_INVALID_NODE;
    }
    gAccessFaultHandler(fault, inNode, inAttribute, inWhere);
}

std::string vif_SourceName(const char *inPath) {
    std::string path = inPath;
    // The longest root comes first: with src/ ahead of it, a path would keep its vhdl_analyser/
    // part. rfind takes the last occurrence, so a checkout below another src/ directory is cut
    // correctly. A path with none of the roots keeps its directories.
    for (const char *root : {"src/vhdl_analyser/", "src/", "tests/"}) {
        size_t found = path.rfind(root);
        if (found != std::string::npos) {
            path.erase(0, found + strlen(root));
            break;
        }
    }
    // A dot counts as the start of an extension only when no slash follows, so a dot in a
    // directory name, as in lib.d/file, cuts nothing.
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.find('/', dot) == std::string::npos)
        path.erase(dot);
    return path;
}
