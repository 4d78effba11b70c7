// Directive keywords of the netlist scanner and the handlers the grammar calls for them.
// A handler gets the enclosing sub-circuit definition (null at the top level) and the
// directive's values; it returns 1 when the directive was taken or ignored with a warning, 0
// when it is refused. The grammar frees the value array after the call: a handler that keeps
// values moves them out first (paramarray_MoveAll).
#pragma once

#include <cstdint>

#include "kernel/core/model.h"
#include "kernel/netlist/directive_handlers.h"
#include "korva/plugin.h"

struct T_SubcktDefinition;

// The .MODEL directive: the name of the model created for the card, or null after the error.
// The card's values are moved into the model.
const char *model_ReadCard(const char *inScope, const char *inName, const char *inType,
                           T_ParamValueArray *ioParams);
const char *model_ReadAkoCard(const char *inScope, const char *inName, const char *inBaseName,
                              const char *inType, T_ParamValueArray *ioParams);
// The .MCMOD directive; 1 unless refused inside a sub-circuit.
int16_t model_ReadMcmod(const char *inScope, const char *inName, T_ParamValueArray *ioPatterns,
                        T_ParamValueArray *ioSpecifications);

using T_DirectiveHandler = int16_t (*)(T_SubcktDefinition *ioDefinition,
                                       T_ParamValueArray *ioValues);

struct T_DirectiveKeyword {
    const char *mSpelling; // with its dot, upper case
    int32_t mToken;        // synonyms share one token kind
};

// The keyword spelled like the text (any case), or null.
const T_DirectiveKeyword *directive_FindKeyword(const char *inText);
// The handler of a directive that takes a plain value list; null when it has none yet.
T_DirectiveHandler directive_GetHandler(int32_t inToken);
// The rooms above the reader register at start-up the handlers of the plain-list directives
// whose records they own, by the directive's spelling (with its dot). A spelling the scanner
// does not know, or a directive that already has a handler, keeps what it had.
void directive_RegisterHandler(const char *inSpelling, T_DirectiveHandler inHandler);

// Handlers with arguments of their own (besides those of the model directives and of the
// option, analysis and setting directives). Scopes of model cards are definition names.
// .IC (initial-only 0) and .NODESET (1).
int16_t ic_ParseDirective(T_SubcktDefinition *ioDefinition, const char *inKeyword,
                          int16_t inInitialOnly, T_ParamValueArray *ioValues);
int16_t connect_AddDeviceLine(T_SubcktDefinition *ioDefinition, const char *inNetA,
                              const char *inNetB);
// .PARAMSWEEP and .STEP.
int16_t directive_Sweep(T_SubcktDefinition *ioDefinition, const char *inDirective,
                        const char *inParam, T_ParamValueArray *ioValues);
int16_t directive_Lib(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues,
                      void *ioCallerData);
