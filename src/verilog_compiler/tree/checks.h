// What the semantic checks share: the region bits their callers pass down, the message helpers,
// and the constant-expression test.
#pragma once

#include "verilog_compiler/tree/object.h"

class V2K_Binding;
class V2K_PtrArray;

// The region a check runs in, a bit set passed down the tree.
enum V2K_CheckRegion : int {
    // Continuous assignments: targets must be nets.
    REGION_CONTINUOUS = 1,
    // Procedural code: targets must be variables.
    REGION_PROCEDURAL = 2,
    // Module items: selects allowed on targets.
    REGION_MODULE = 4,
    // Inside a procedural block: selects allowed on targets.
    REGION_BLOCK = 8,
    // The analog block: targets must be integer or real.
    REGION_ANALOG = 16,
    // The header of a generate loop: genvars may be assigned.
    REGION_GENVAR = 32,
};

// The regions the checks pass: module items, always and initial blocks and subprograms,
// procedural continuous assignments, select indices.
constexpr int kRegionItems = REGION_CONTINUOUS | REGION_MODULE;
constexpr int kRegionProcedural = REGION_PROCEDURAL | REGION_BLOCK;
constexpr int kRegionIndices = REGION_CONTINUOUS | REGION_PROCEDURAL | REGION_MODULE | REGION_BLOCK;

// Message numbers of the checks.
enum V2K_CheckMessage : int {
    V2K_CHK_UNDECLARED = 0,
    V2K_CHK_NON_STATIC_RANGE = 2,
    V2K_CHK_NOT_A_MEMORY = 5,
    V2K_CHK_MEMORY_PART_SELECT = 6,
    V2K_CHK_PORT_REFERENCE = 7,
    V2K_CHK_MULTIPLE_PORT_DECLARATION = 3,
    V2K_CHK_ILLEGAL_SYNTAX = 4,
    V2K_CHK_SELECT_ON_TARGET = 8,
    V2K_CHK_ILLEGAL_TARGET = 9,
    V2K_CHK_ILLEGAL_TARGET_OBJECT = 10,
    V2K_CHK_INPUT_ASSIGNED = 11,
    V2K_CHK_REGISTER_IN_REGION = 12,
    V2K_CHK_NET_IN_REGION = 13,
    V2K_CHK_REDECLARED = 14,
    V2K_CHK_NO_DIRECTION = 20,
    V2K_CHK_NOT_IN_PORT_LIST = 21,
    V2K_CHK_SELECT_ON_SCALAR = 22,
    V2K_CHK_SELECT_IN_FORCE = 23,
    V2K_CHK_ARGUMENT_COUNT = 19,
    V2K_CHK_ONLY_CONSTANT = 28,
    V2K_CHK_GENVAR_OUTSIDE_GENERATE = 29,
    V2K_CHK_SUBPROGRAM_IN_GENERATE_FOR = 30,
    V2K_CHK_GENVAR_ASSIGNED = 31,
    V2K_CHK_MORE_INDICES = 32,
    V2K_CHK_FEWER_INDICES = 33,
    V2K_CHK_ILLEGAL_MEMORY_USE = 34,
    V2K_CHK_NO_DEFAULT_VALUE = 38,
    V2K_CHK_TASK_IN_FUNCTION = 40,
    V2K_CHK_DUPLICATE_MODULE = 41,
    V2K_CHK_NOT_ASSIGNABLE = 45,
    V2K_CHK_DECLARATION_IN_UNNAMED_BLOCK = 48,
    V2K_CHK_UNNAMED_INSTANCE = 49,
    V2K_CHK_PARAMETER_AS_LOCALPARAM = 50,
    V2K_CHK_GLOBAL_VARIABLES = 52,
    V2K_CHK_FUNCTION_WITHOUT_INPUT = 53,
    V2K_CHK_FUNCTION_WITH_OUTPUT = 54,
    V2K_CHK_NON_CONSTANT_TARGET_SELECT = 57,
    V2K_CHK_REDECLARED_AT = 58,
    V2K_CHK_REGISTER_INPUT = 62,
    V2K_CHK_NON_CONSTANT_PARAMETER = 63,
    V2K_CHK_NON_CONSTANT_SPECPARAM = 64,
    V2K_CHK_REAL_OPERAND = 66,
    V2K_CHK_NON_CONSTANT_ATTRIBUTE = 72,
    V2K_CHK_ILLEGAL_DECLARATION = 67,
    V2K_CHK_EVENT_CONTROL_IN_FUNCTION = 89,
    V2K_CHK_BINDING_INSTANCE = 112,
    V2K_CHK_GATE_INOUT_SIZE = 114,
    V2K_CHK_UNNAMED_GENERATE_LOOP = 116,
    V2K_CHK_UDP_INITIAL_TARGET = 119,
    V2K_CHK_UDP_INITIAL_ASSIGNMENT = 120,
    V2K_CHK_UDP_INITIAL_VALUE = 121,
    V2K_CHK_LEVEL_SYMBOL = 122,
    V2K_CHK_LEVEL_OR_EDGE_SYMBOL = 123,
    V2K_CHK_NEXT_STATE_SYMBOL = 124,
    V2K_CHK_OUTPUT_SYMBOL = 125,
    V2K_CHK_SYMBOL_FORMAT = 126,
    V2K_CHK_COMBINATIONAL_INITIAL = 127,
    V2K_CHK_UDP_NAMED_PORT = 128,
    V2K_CHK_UDP_PORT_SELECT = 129,
    V2K_CHK_TABLE_INPUT_COUNT = 130,
    V2K_CHK_IFNONE_PATH = 137,
    V2K_CHK_IF_PATH = 138,
    V2K_CHK_PATH_SYNTAX = 139,
    V2K_CHK_PARALLEL_PATH = 140,
    V2K_CHK_SECOND_DEFAULT = 147,
    V2K_CHK_PLA_UNDEFINED = 153,
    V2K_CHK_PLA_TOO_MANY = 154,
    V2K_CHK_PLA_WIDTH = 155,
    V2K_CHK_PLA_DEPTH = 156,
    V2K_CHK_PLA_THIRD = 157,
    V2K_CHK_PLA_EMPTY = 158,
    V2K_CHK_PLA_MEMORY = 159,
    V2K_CHK_PLA_TOO_FEW = 160,
    V2K_CHK_PLA_SECOND = 161,
    V2K_CHK_UDP_EDGES = 162,
    V2K_CHK_UDP_OUTPUTS = 163,
    V2K_CHK_ILLEGAL_GATE = 164,
    V2K_CHK_COMBINATIONAL_EDGE = 165,
    V2K_CHK_NOT_A_PARAMETER = 169,
    V2K_CHK_DEFPARAM_OUTSIDE_GENERATE = 172,
    V2K_CHK_ILLEGAL_CALL = 182,
    V2K_CHK_NOT_A_FUNCTION = 187,
    V2K_CHK_NATURE_REDECLARED = 190,
    V2K_CHK_DISCIPLINE_REDECLARED = 191,
    V2K_CHK_NO_ACCESS = 192,
    V2K_CHK_NO_ABSTOL = 193,
    V2K_CHK_NO_UNITS = 194,
    V2K_CHK_ABSTOL_VALUE = 195,
    V2K_CHK_ACCESS_VALUE = 196,
    V2K_CHK_UNITS_VALUE = 197,
    V2K_CHK_IDT_NATURE_VALUE = 198,
    V2K_CHK_DDT_NATURE_VALUE = 199,
    V2K_CHK_FLOW_ALONE = 200,
    V2K_CHK_SAME_NATURES = 201,
    V2K_CHK_POTENTIAL_NATURE = 202,
    V2K_CHK_FLOW_NATURE = 203,
    V2K_CHK_CONNECTMODULE_PORTS = 204,
    V2K_CHK_UNDEFINED_CONNECTMODULE = 205,
    V2K_CHK_CONNECT_MODE = 206,
    V2K_CHK_NOT_A_DISCIPLINE = 207,
    V2K_CHK_DISCIPLINE_ENTITY = 208,
    V2K_CHK_DISCIPLINE_ASSIGNMENT = 209,
    V2K_CHK_CONTINUOUS_REG = 210,
    V2K_CHK_CONNECTMODULE_INPUTS = 211,
    V2K_CHK_CONNECTMODULE_OUTPUTS = 212,
    V2K_CHK_CONNECT_DISCRETE = 215,
    V2K_CHK_CONNECT_CONTINUOUS = 216,
    V2K_CHK_CONNECT_INPUTS = 217,
    V2K_CHK_CONNECT_OUTPUTS = 218,
    V2K_CHK_CONNECT_PARAMETER_COUNT = 219,
    V2K_CHK_CONNECT_PARAMETER = 220,
    V2K_CHK_ANALOG_FUNCTION_DECLARATION = 221,
    V2K_CHK_ANALOG_FUNCTION_OPERATOR = 222,
    V2K_CHK_ANALOG_FUNCTION_CONTRIBUTION = 223,
    V2K_CHK_ANALOG_FUNCTION_ANALYSIS = 224,
    V2K_CHK_ANALOG_DELAY = 226,
    V2K_CHK_ANALOG_WAIT = 227,
    V2K_CHK_ANALOG_EVENT_CONTROL = 228,
    V2K_CHK_ANALOG_FORK = 229,
    V2K_CHK_ANALOG_EVENT_TRIGGER = 230,
    V2K_CHK_ANALOG_TASK_CALL = 231,
    V2K_CHK_ANALOG_DISABLE = 232,
    V2K_CHK_SECOND_ANALOG_BLOCK = 233,
    V2K_CHK_ANALOG_PROCEDURAL_ASSIGN = 234,
    V2K_CHK_ANALOG_DEASSIGN = 235,
    V2K_CHK_ANALOG_FORCE = 236,
    V2K_CHK_ANALOG_RELEASE = 237,
    V2K_CHK_ANALOG_NONBLOCKING = 238,
    V2K_CHK_ANALOG_TARGET_TYPE = 242,
    V2K_CHK_ANALOG_DECLARATION = 244,
    V2K_CHK_REGISTER_TERMINAL = 246,
    V2K_CHK_STEP_IN_DIGITAL = 247,
    V2K_CHK_CONTRIBUTION_OUTSIDE = 248,
    V2K_CHK_ACCESS_ARGUMENT = 249,
    V2K_CHK_INDIRECT_OPERATOR = 250,
    V2K_CHK_NOT_A_NATURE = 251,
    V2K_CHK_DERIVED_NATURE = 259,
    V2K_CHK_NATURE_PARENT = 260,
    V2K_CHK_ANALOG_NAMED_BLOCK = 270,
    V2K_CHK_ANALOG_STATEMENT_HERE = 273,
    V2K_CHK_PARAMETER_ARRAY_TYPE = 274,
    V2K_CHK_MIXED_CONTEXT = 275,
    V2K_CHK_ILLEGAL_PARAMETER = 277,
    V2K_CHK_ILLEGAL_DEFPARAM = 278,
    V2K_CHK_BRANCH_TERMINAL = 280,
    V2K_CHK_DRIVER_OUTSIDE = 289,
    V2K_CHK_DRIVER_ARGUMENTS = 290,
    V2K_CHK_NON_CONSTANT_NATURE_ATTRIBUTE = 292,
    V2K_CHK_FIXED_ATTRIBUTE = 293,
    V2K_CHK_NEW_ATTRIBUTE = 294,
    V2K_CHK_CONNECTRULES_REDECLARED = 315,
    V2K_CHK_UNSIZED_IN_CONCAT = 331,
};

// The symbol sets of a primitive's table.
enum V2K_TableSymbolSet : int {
    V2K_SYMBOLS_LEVEL = 0,
    V2K_SYMBOLS_LEVEL_OR_EDGE = 1,
    V2K_SYMBOLS_NEXT_STATE = 2,
    V2K_SYMBOLS_OUTPUT = 3,
};

// The table symbol is of the set; otherwise its message (122 to 125) and 0.
int V2K_CheckTableSymbol(V2K_Object *inTable, V2K_Object *inSymbol, int inSet);
// A primitive's initial value is 0 or 1 (an integer one becomes a one-bit literal), or x.
int V2K_CheckUdpInitialValue(V2K_Object *inTable, V2K_Object *inValue);
// A path of a specify block: its delay, its description and its terminals.
int V2K_CheckPathDeclaration(V2K_Object *inBlock, V2K_Object *inPath, V2K_SymbolTable *inTable,
                             int inRegion);

// The value of a nature attribute, or of a discipline's override of one, is of its kind.
int V2K_CheckAttributeValue(const char *inAttribute, V2K_Object *inValue);
// The statement is one an analog block may hold; the switch is set under a condition that is
// not static.
int V2K_CheckAnalogStatement(V2K_Object *inStatement, V2K_SymbolTable *inTable, int inRegion,
                             int inConditional);
// The expression's value is known before the simulation: values, parameters, genvars and the
// operators and calls over them.
int V2K_IsStaticExpression(V2K_Object *inExpression);

// The object, or when it has no line of its own (an identifier without selects), the nearest
// ancestor that has one.
const V2K_Object *V2K_LocatedObject(const V2K_Object *inObject);

// Reports the message at the object's location ("No file info available" without one) and
// answers 1 when it was an error.
int V2K_CheckReport(int inSeverity, int inNumber, const V2K_Object *inAt,
                    const char *inFirst = nullptr, const char *inSecond = nullptr,
                    const char *inThird = nullptr);
// Reports a name declared again: 58 with the earlier declaration's line and file when the
// binding has one, else 14; 1 when it was an error.
int V2K_ReportRedeclaration(int inSeverity, const V2K_Binding *inBinding, const V2K_Object *inAt);

// The default net type in force for the object: that of the nearest enclosing module,
// macromodule, primitive or connect module, sought in that order; 0 (none given) outside.
int V2K_DefaultNetTypeOf(const V2K_Object *inObject);
// Declares an undeclared name as an implicit net of the type before the statement that uses
// it; the new declaration stands at the location given.
void V2K_DeclareImplicitNet(V2K_Binding *ioBinding, int inNetType, V2K_Object *inStatement,
                            const V2K_Object *inLocation);
// Gives a declared name without a type the default net type (wire when none or none is given)
// and the implicit mark.
void V2K_TypeImplicitNet(V2K_Binding *ioBinding, int inNetType);

// True when the expression is constant: values, parameters, genvars, operators and calls of
// constant functions over them; specparams with the switch on; nets and variables only with a
// collector, which then receives their bindings.
int V2K_IsConstantExpression(V2K_Object *inExpression, V2K_PtrArray *ioCollector, int inSpecparams);
// True when every argument is constant and the callee reads no variable outside itself; with
// the report switch, such a callee is reported (52).
int V2K_IsConstantCall(V2K_Object *inCall, V2K_PtrArray *ioCollector, int inReport);
// The ports, nets and variables that the subprogram, or one it calls, names outside itself.
void V2K_FindGlobalVariables(V2K_Object *inSubprogram, V2K_PtrArray &ioGlobals);
