// Services of expression analysis in context.
#include "vhdl_analyser/semantics_sm/exputil.h"

#include "vhdl_analyser/vif/store.h"

bool sem_CallableWithoutActuals(vifNode inDeclaration) {
    if (!vif_IsMember(va_FUNC_DEF, vif_KindOf(inDeclaration)) ||
        !vif_HasAttribute(inDeclaration, vifAttr_has_param_s))
        return false;
    bool callable = true;
    vif_ForEachElement(vifGet_has_param_s(inDeclaration), [&](vifNode inParameter) {
        callable = callable && vifGet_has_default(inParameter) != kVifNullNode;
    });
    return callable;
}
