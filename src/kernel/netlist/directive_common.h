// What the directive handlers share: the refusal inside a sub-circuit, the syntax warning with
// its help lines, the boolean words and the evaluation of a value at the top level.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "korva/plugin.h"

struct T_SubcktDefinition;

constexpr int kReasonSize = 1024;

// True, after the error naming the directive and the sub-circuit, inside a definition.
bool directive_RefusedInSubckt(const T_SubcktDefinition *inDefinition, const char *inDirective);
// The DIRECTIVE warning "unexpected <directive> directive syntax" and, when it was written,
// the introduction ("Valid syntaxes are:" unless another is given) and the help lines.
void directive_SyntaxWarning(const char *inDirective, std::initializer_list<const char *> inHelp,
                             const char *inIntroduction = nullptr);

// The analysis of that kind fails when it is run: a directive that would set it up was refused,
// and running it on other settings would report a success the netlist did not ask for.
void directive_RefuseAnalysis(int16_t inKind);

// A bare word: a name or a parameter reference.
bool directive_IsWord(const T_ParamValue *inValue);
// A formula in ticks, whether or not it depends on time.
bool directive_IsFormula(const T_ParamValue *inValue);
// The value is the word (any case).
bool directive_WordIs(const T_ParamValue *inValue, const char *inWord);
// YES/ON 1, NO/OFF 0, -1 for anything else.
int16_t directive_BooleanWord(const T_ParamValue *inValue);
// A key (any case).
bool directive_KeyIs(const T_ParamValue *inValue, const char *inKey);

// Evaluates a value at the top level into the buffer's reason on failure; 1 when done.
int16_t directive_Evaluate(T_ParamValue *ioValue, char *outReason);
// The value of a single-value form: evaluated (a failure's reason is written as a warning)
// and static. False when it is neither.
bool directive_StaticValue(T_ParamValue *ioValue, double *outValue);

// Sets the value of a named tolerance (DEFAULT_VOLTAGE...).
void directive_SetTolerance(const char *inName, double inValue);
