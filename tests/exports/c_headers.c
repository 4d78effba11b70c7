/*
 * Makes the build fail unless both headers compile as C.
 */
#include "korva_api.h"
#include "waves/waves.h"

int korva_c_headers_compile(void) {
    return KORVA_WARNING_CLASS_COUNT;
}
#include "korva/services.h"
#include "korva/tavik.h"
#include "korva/vhdlgen.h"
#include "korva/vprep.h"
