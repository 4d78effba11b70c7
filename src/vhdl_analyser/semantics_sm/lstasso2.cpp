// The type checks of association lists.
#include "vhdl_analyser/semantics_sm/lstasso2.h"

#include <string>

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/lstasso1.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

bool lstasso2_CarriesConversion(vifNode inSide) {
    int kind = vif_KindOf(inSide);
    return kind == va_func_call || kind == va_indexed_func_call || kind == va_type_conversion;
}

// The subtypes a side may have: its own, or one per interpretation while it is overloaded.
template <typename F> void lstasso2_ForEachMeaning(vifNode inSide, F inAction) {
    if (!sem_IsOverloaded(inSide)) {
        inAction(inSide);
        return;
    }
    vif_ForEachElement(vifGet_has_tmp(inSide), [&](vifNode inMeaning) {
        vifNode type = semutil_DenotedType(inSide, inMeaning);
        if (type != kVifNullNode)
            inAction(type);
    });
}

} // namespace

int lstasso2_CheckPairTypes(vifNode inTarget, vifNode inFormal, vifNode inActual, bool inReport) {
    if (inFormal == kVifNullNode) {
        if (inReport) {
            std::string target = lstasso1_RegionText(inTarget);
            msg_BeginGroup();
            msg_Report(SEVERITY_ERROR, msg_NodePosition(inActual),
                       "All formals of %s have been associated: current actual is illegal",
                       target.c_str());
            if (vif_HasAttribute(inTarget, vifAttr_has_id))
                msg_SemanticError(inTarget, "%s is used with an illegal association list...",
                                  target.c_str());
            msg_EndGroup();
        }
        return 0;
    }
    vifNode object = sem_InterfaceObjectOfFormal(inFormal);
    int mode = object != kVifNullNode ? vifGet_has_mode(object) : 0;
    if ((mode == vifEnum::Inout_Mode || mode == vifEnum::Linkage_Mode) &&
        (lstasso2_CarriesConversion(inFormal) || lstasso2_CarriesConversion(inActual)))
        return sem_CheckConversionTypes(
            inFormal,
            lstasso2_CarriesConversion(inFormal) ? sem_SingleConversionArgument(inFormal)
                                                 : kVifNullNode,
            inActual,
            lstasso2_CarriesConversion(inActual) ? sem_SingleConversionArgument(inActual)
                                                 : kVifNullNode,
            inReport);
    bool matched = false;
    lstasso2_ForEachMeaning(inFormal, [&](vifNode inFormalType) {
        lstasso2_ForEachMeaning(inActual, [&](vifNode inActualType) {
            matched = matched || sem_TypesMatch(inActualType, inFormalType);
        });
    });
    if (!matched && inReport)
        sem_ReportAssociationTypeMismatch(inFormal, inActual);
    return matched ? 1 : 0;
}

int lstasso2_CheckIndexType(vifNode inArrayType, vifNode inIndexSubtype, vifNode inIndex,
                            bool inReport) {
    if (inIndexSubtype == kVifNullNode) {
        if (inReport) {
            vifNode array = vif_KindOf(inArrayType) == va_access_type_decl
                                ? vifGet_has_value_type(inArrayType)
                                : inArrayType;
            msg_Report(SEVERITY_ERROR, msg_NodePosition(inIndex),
                       "Wrong number of dimensions: the array type %s has %ld dimension(s)",
                       msg_ExpandedName(array).c_str(),
                       static_cast<long>(vifGet_has_dimension(array)));
        }
        return 0;
    }
    bool matched = false;
    lstasso2_ForEachMeaning(inIndex, [&](vifNode inType) {
        matched = matched || sem_TypesMatch(inType, inIndexSubtype);
    });
    if (!matched && inReport)
        msg_Report(SEVERITY_ERROR, msg_NodePosition(inIndex),
                   "Type check error: %s is not of type %s", "index expression",
                   msg_ExpandedName(sem_TypeOfNode(inIndexSubtype)).c_str());
    return matched ? 1 : 0;
}
