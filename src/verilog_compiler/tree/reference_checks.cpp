// The checks of references.
#include "verilog_compiler/tree/reference_checks.h"

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/object.h"

int V2K_CheckSelectRanges(const V2K_PtrArray *inSelects) {
    for (size_t i = 0; inSelects != nullptr && i + 1 < inSelects->count(); i++) {
        auto *select = static_cast<const V2K_Object *>(inSelects->at(i));
        int kind = select != nullptr ? select->kind() : -1;
        if (kind == V2K_RANGE || kind == V2K_ADDCOLON_RANGE || kind == V2K_SUBCOLON_RANGE) {
            if (V2K_Session *session = V2K_GetSession())
                session->setParseOk(false);
            return 0;
        }
    }
    return 1;
}
