#include "korva_api.h"

int korva_c_headers_compile(void) { return KORVA_WARNING_CLASS_COUNT; }
