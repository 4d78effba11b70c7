// The numbers the tree shares with the parser, the checks, the writer and the generator: kinds of
// tree objects, keyword codes, the net and variable type codes of declarations, binding classes
// and scope kinds.
#pragma once

#include <cstdint>

enum V2K_NodeKind : int {
#define V2K_KIND(inName) V2K_##inName,
#include "verilog_compiler/tree/kinds.def"
#undef V2K_KIND
};

// "V2K_MODULE" for 48; null outside 0 .. V2K_LAST_NODE.
const char *V2K_KindName(int inKind);

// Families of the binary operator kinds.
// + - * / % **
bool V2K_IsArithmeticKind(int inKind);
// & | ^ ~^
bool V2K_IsBitwiseKind(int inKind);
// << <<< >> >>>
bool V2K_IsShiftKind(int inKind);
// == != === !==
bool V2K_IsEqualityKind(int inKind);
// < > <= >=
bool V2K_IsComparisonKind(int inKind);
// The operators of one-bit results: equality, comparison, && and ||.
bool V2K_IsTruthKind(int inKind);

// Keyword codes of V2K_KEYWORD nodes (and of the analog calls' function words). The gate words
// run from V2K_KW_AND to V2K_KW_PULLDOWN in this order; the mathematical functions from abs (73)
// to tanh (97).
enum V2K_KeywordCode : int {
    V2K_KW_AUTOMATIC = 0,
    V2K_KW_POSEDGE = 1,
    V2K_KW_NEGEDGE = 2,
    V2K_KW_ANY_CHANGE = 3,
    V2K_KW_STAR = 4,
    V2K_KW_SIGNED = 5,
    V2K_KW_VECTORED = 6,
    V2K_KW_SCALARED = 7,
    V2K_KW_NET_WITHOUT_TYPE = 8,
    V2K_KW_WIRE = 9,
    V2K_KW_REG = 10,
    V2K_KW_TRIREG = 20,
    V2K_KW_TIME = 24,
    V2K_KW_PLUS = 36,
    V2K_KW_MINUS = 37,
    V2K_KW_PARALLEL_PATH = 38,
    V2K_KW_FULL_PATH = 39,
    V2K_KW_PULSESTYLE_ONEVENT = 40,
    V2K_KW_PULSESTYLE_ONDETECT = 41,
    V2K_KW_SHOWCANCELLED = 42,
    V2K_KW_NOSHOWCANCELLED = 43,
    V2K_KW_AND = 44,
    V2K_KW_XNOR = 49,
    V2K_KW_BUF = 50,
    V2K_KW_NOT = 51,
    V2K_KW_NMOS = 52,
    V2K_KW_RPMOS = 55,
    V2K_KW_CMOS = 60,
    V2K_KW_RCMOS = 61,
    V2K_KW_TRANIF0 = 62,
    V2K_KW_RTRANIF1 = 65,
    V2K_KW_TRAN = 66,
    V2K_KW_RTRAN = 67,
    V2K_KW_PULLUP = 68,
    V2K_KW_PULLDOWN = 69,
    V2K_KW_NO_GATE = 70,
    V2K_KW_IF = 71,
    V2K_KW_IFNONE = 72,
    V2K_KW_INFINITY = 78,
    V2K_KW_ANALYSIS = 99,
    V2K_KW_DDT = 104,
    V2K_KW_IDT = 105,
    V2K_KW_DRIVER_UPDATE = 119,
    V2K_KW_ABOVE = 121,
    V2K_KW_CROSS = 122,
    V2K_KW_INITIAL_STEP = 123,
    V2K_KW_FINAL_STEP = 124,
    V2K_KW_TIMER = 125,
    V2K_KW_DISCRETE = 126,
    V2K_KW_CONTINUOUS = 127,
    V2K_KW_POTENTIAL = 128,
    V2K_KW_FLOW = 129,
    V2K_KW_SPLIT = 130,
    V2K_KW_MERGED = 131,
    V2K_KW_NONE = 132,
};

// Net and variable type codes of declarations and bindings (0: none given). Codes above
// V2K_TYPE_TRIREG are variables.
enum V2K_TypeCode : int {
    V2K_TYPE_ABSENT = 0,
    V2K_TYPE_NONE = 1,
    V2K_TYPE_UNTYPED_NET = 2,
    V2K_TYPE_WIRE = 3,
    V2K_TYPE_TRIOR = 12,
    V2K_TYPE_WREAL = 13,
    V2K_TYPE_TRIREG = 14,
    V2K_TYPE_REG = 15,
    V2K_TYPE_INTEGER = 16,
    V2K_TYPE_REAL = 17,
    V2K_TYPE_REALTIME = 18,
    V2K_TYPE_TIME = 19,
};

// The type a net or variable keyword declares; 0 for codes that are not such keywords.
int V2K_KeywordToTypeCode(int inKeywordCode);
// The keyword that declares a type code, or -1 for the codes that have none.
int V2K_TypeCodeToKeyword(int inTypeCode);

// What a binding denotes (its class).
enum V2K_BindingClass : int {
    BC_MODULE = 0,
    BC_NAMED_BLOCK = 2,
    BC_INSTANCE = 3,
    BC_PRIMITIVE = 4,
    BC_TASK = 5,
    BC_NAMED_PORT = 8,
    BC_FUNCTION = 9,
    BC_PORT = 10,
    BC_PARAMETER = 11,
    BC_LOCALPARAM = 12,
    BC_SPECPARAM = 13,
    BC_GENVAR = 14,
    BC_OBJECT = 15,
    BC_NOT_SOUGHT = 16,
    BC_NATURE = 17,
    BC_DISCIPLINE = 18,
    BC_CONNECTRULES = 19,
    BC_CONNECTMODULE = 20,
    BC_BRANCH = 21,
    BC_ANALOG_FUNCTION = 22,
    BC_ACCESS_FUNCTION = 23,
    BC_UNRESOLVED = 24,
};

// What a symbol table's scope is.
enum V2K_ScopeKind : int {
    SK_BOUNDARY = 0,
    SK_LIBRARY = 1,
    SK_MODULE = 2,
    SK_MACROMODULE = 3,
    SK_PRIMITIVE = 4,
    SK_FUNCTION = 6,
    SK_TASK = 7,
    SK_NAMED_BLOCK = 8,
    SK_CONNECTMODULE = 9,
    SK_DISCIPLINE = 10,
};

// Port directions of declarations and bindings.
enum V2K_Direction : int {
    V2K_DIR_INPUT = 0,
    V2K_DIR_OUTPUT = 1,
    V2K_DIR_INOUT = 2,
    V2K_DIR_NONE = 3,
};
