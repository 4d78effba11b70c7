/* The kernel's enumerations as compiled VHDL units and their run time use them: the flags of a
   port or generic setting that a unit takes from the code that instantiates it, the analysis
   kinds (ANALYSISTYPE) and the languages (LANG_VHDL, Z3AV_VHDL). Netlist instances and top-level
   elaborations pass PORT_FLAG_FOREIGN: their actuals are found by name. */
#ifndef KORVA_ENUM_H
#define KORVA_ENUM_H

#include <string.h>
#include <strings.h>
#ifdef __cplusplus
/* Generated code allocates with new (std::nothrow): no exception may leave a unit. */
#include <new>
#endif

#include "korva/plugin.h"
#include "korva/z3av.h"

enum {
    PORT_FLAG_NONE = 0,
    PORT_FLAG_OPEN = 1,       /* associated with open */
    PORT_FLAG_MAPPED = 2,     /* the actual belongs to the instantiating code */
    PORT_FLAG_EXPRESSION = 4, /* associated with a constant expression */
    PORT_FLAG_FOREIGN = 8     /* the actual lives in another language, found by name */
};
enum { GENERIC_FLAG_NONE = 0, GENERIC_FLAG_MAPPED = 1 };

/* Generated code compares names as the Windows C run time spells it. */
inline int stricmp(const char *inA, const char *inB) {
    return strcasecmp(inA, inB);
}

#endif
