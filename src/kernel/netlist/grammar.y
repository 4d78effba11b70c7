/* The netlist grammar: one entry, a device line or a directive line, becomes a device line of
   the sub-circuit definition being read or a call of the directive's handler. */
%define api.pure full
%define api.prefix {netlist_yy}
%define api.token.prefix {NETLIST_}
%param {void *scanner}
/* In a .MCMOD line, "A B C": A is read as the name of the parameter that the dispersion B C
   applies to, not as a dispersion whose value is B. */
%expect 1

%code requires {
#include <cstdint>

#include "kernel/netlist/parsecontext.h"
#include "korva/plugin.h"
}

%code {
#include <cstdlib>
#include <cstring>

#include "kernel/core/paramvalue.h"
#include "kernel/core/circuit.h"
#include "kernel/netlist/subckt.h"
#include "kernel/netlist/directives.h"
#include "kernel/netlist/libdirectives.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/reader_services.h"
#include "korva/messages.h"

/* The parser stack starts with 200 entries and doubles up to 10000. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

int netlist_yylex(NETLIST_YYSTYPE *outValue, void *ioScanner);
static void netlist_yyerror(void *ioScanner, const char *inMessage);

namespace {

constexpr int32_t kNameListGrowth = 10;

/* Every failed action refuses the entry after its report. */
#define REFUSE(...)                                                                            \
    do {                                                                                       \
        netlist_ReportParseError(__VA_ARGS__);                                                 \
        YYABORT;                                                                               \
    } while (0)
#define REFUSE_SILENTLY() REFUSE(nullptr)
#define REQUIRE(inDone, inDetail)                                                              \
    do {                                                                                       \
        if (!(inDone))                                                                         \
            REFUSE("%s", inDetail);                                                            \
    } while (0)

/* Models of a body are parsed once per instance, scoped to that instance's path, where the
   instance's devices look them up. */
const char *scopeName() {
    T_SubcktDefinition *definition = netlist_CurrentDefinition();
    if (definition == nullptr)
        return nullptr;
    return definition->mInstancePath != nullptr ? definition->mInstancePath : definition->mName;
}

T_ParamValue *makeValue(uint32_t inKind, const char *inText, double inValue) {
    T_ParamValue *value = paramvalue_New();
    if (value != nullptr) {
        value->mKind = inKind;
        value->mText = inText;
        value->mValue = inValue;
    }
    return value;
}

/* A word is a .PARAM reference when the scope or the top level has one of that name. */
T_ParamValue *makeWordValue(const char *inWord) {
    T_SubcktDefinition *definition = netlist_CurrentDefinition();
    const char *scope = definition != nullptr ? definition->mInstancePath : nullptr;
    int32_t index = param_GetIndex(&gCircuit.mParams, scope, inWord, 1);
    T_ParamValue *value = makeValue(index >= 0 ? PARAM_PARAMETER : PARAM_NAME, inWord, 0.0);
    if (value != nullptr && index >= 0)
        param_GetValue(&gCircuit.mParams, index, &value->mValue);
    return value;
}

/* The helpers below take over what they are given: on failure they free it. An action that
   refuses its entry must free its own values, since the parser leaves them to the action. */
bool appendOrFree(T_ParamValueArray *ioArray, T_ParamValue *inValue) {
    if (inValue != nullptr && paramarray_Append(ioArray, inValue))
        return true;
    paramvalue_Free(inValue);
    paramarray_Free(ioArray);
    return false;
}

/* Moves the source's values over and frees the source. */
bool moveOrFree(T_ParamValueArray *ioArray, T_ParamValueArray *ioSource) {
    bool moved = paramarray_MoveAll(ioArray, ioSource);
    paramarray_Free(ioSource);
    if (!moved)
        paramarray_Free(ioArray);
    return moved;
}

T_ParamValueArray *newArrayWith(T_ParamValue *inValue) {
    T_ParamValueArray *array = paramarray_New();
    if (array != nullptr && paramarray_Append(array, inValue))
        return array;
    paramvalue_Free(inValue);
    paramarray_Free(array);
    return nullptr;
}

T_NameList *newNameList() { return static_cast<T_NameList *>(calloc(1, sizeof(T_NameList))); }

void freeNameList(T_NameList *ioList) {
    if (ioList == nullptr)
        return;
    free(ioList->mNames);
    free(ioList);
}

bool appendName(T_NameList *ioList, const char *inName) {
    if (ioList->mCount == ioList->mCapacity) {
        int32_t capacity = ioList->mCapacity + kNameListGrowth;
        auto *names = static_cast<const char **>(
            realloc(ioList->mNames, static_cast<size_t>(capacity) * sizeof(const char *)));
        if (names == nullptr)
            return false;
        ioList->mNames = names;
        ioList->mCapacity = capacity;
    }
    ioList->mNames[ioList->mCount++] = inName;
    return true;
}

/* Appends a device line to the definition being read (the top level when there is none). */
bool addDeviceLine(int32_t inKind, const char *inName, const char *const *inWords,
                   int32_t inWordCount, T_ParamValueArray *ioValues) {
    T_SubcktDefinition *definition = netlist_CurrentDefinition();
    if (definition == nullptr)
        definition = subckt_GetTopLevel();
    T_DeviceLine *line = definition != nullptr ? subckt_AddDeviceLine(definition, inWordCount)
                                               : nullptr;
    if (line == nullptr)
        return false;
    line->mKind = inKind;
    line->mName = inName;
    line->mOriginLine = netlist_CurrentOrigin(&line->mOriginFile);
    for (int32_t i = 0; i < inWordCount; i++)
        line->mWords[i] = inWords[i];
    return paramarray_MoveAll(&line->mParams, ioValues);
}

/* The values of a list, the first one named. */
void nameFirst(T_ParamValueArray *ioValues, const char *inName) {
    if (ioValues->mCount > 0)
        ioValues->mItems[0]->mName = inName;
}

constexpr const char *kCardDistribution = "in model parameters";
constexpr const char *kMcmodDistribution = "for model parameters";

/* A dispersion value named by its key, in an array of its own; null after the report when
   the key names no dispersion. */
T_ParamValueArray *makeDispersion(T_DispersionCheck inCheck, const char *inKey,
                                  const char *inKind, const char *inWhere, T_ParamValue *ioValue) {
    if (inCheck != DISPERSION_VALID) {
        paramvalue_Free(ioValue);
        if (inCheck == DISPERSION_BAD_DISTRIBUTION)
            netlist_ReportParseError("invalid lot or dev distribution specification %s %s",
                                     inKey, inWhere);
        else
            netlist_ReportParseError("invalid lot or dev specification %s in model parameters",
                                     inKind);
        return nullptr;
    }
    ioValue->mName = inKey;
    T_ParamValueArray *array = newArrayWith(ioValue);
    if (array == nullptr)
        netlist_ReportParseError("error adding value to parameter vector");
    return array;
}

/* A .SUBCKT line is never parsed: definitions are read by the sub-circuit reader. */
void subcktRefused(const char *inKeyword, const char *inName, bool inSupportedForm) {
    T_SubcktDefinition *definition = netlist_CurrentDefinition();
    if (definition != nullptr)
        KORVA_Error("unexpected %s directive found in sub-circuit %s\n", inKeyword,
                    definition->mName);
    else if (inSupportedForm)
        KORVA_Error("unexpected definition of sub-circuit %s in library file (supported with "
                    "'>>> SPICE')\n",
                    inName);
    else
        KORVA_Error("unexpected definition of sub-circuit %s in library file\n", inName);
    netlist_ReportParseError(nullptr);
}

/* Calls the handler of a plain-list directive; a directive without one is accepted. */
bool callHandler(int32_t inToken, T_ParamValueArray *ioValues) {
    T_DirectiveHandler handler = directive_GetHandler(inToken);
    return handler == nullptr || handler(netlist_CurrentDefinition(), ioValues);
}

} // namespace
}

%union {
    const char *mText;
    T_ScannedNumber mNumber;
    T_ParamValue *mValue;
    T_ParamValueArray *mArray;
    T_NameList *mNames;
    int32_t mToken;
}

%token <mText> WORD STRING TICKED BRACED
%token <mNumber> NUMBER
%token <mText> DEV_A DEV_C DEV_D DEV_E DEV_F DEV_G DEV_H DEV_I DEV_J DEV_K DEV_L DEV_M DEV_N
               DEV_Q DEV_R DEV_S DEV_T DEV_U DEV_V DEV_W DEV_X DEV_Y DEV_Z
%token PARAMS AKO LF
%token <mText>
    KW_AC
    KW_ARCHIVE
    KW_BYPASS
    KW_CALIBRATE
    KW_CAPAMIN
    KW_CHECK
    KW_CONNECT
    KW_CREATEHISFILE
    KW_CREATEICDFILE
    KW_DELAYSHRINK
    KW_DIGITS
    KW_DV
    KW_END
    KW_ENDL
    KW_ENDS
    KW_EPS
    KW_ERC
    KW_EXCLUSIVE
    KW_FILT
    KW_FLAVOR
    KW_GBDSMOS
    KW_GDSMOS
    KW_GLOBAL
    KW_GMIN
    KW_GMINDC
    KW_GMINJUNC
    KW_H
    KW_HIERCHAR
    KW_HIGHCAPA
    KW_HIGHLEVEL
    KW_HIST
    KW_IC
    KW_IMAXJUNC
    KW_IMBALANCELOCATE
    KW_INC
    KW_INFO
    KW_INITIALTIME
    KW_ITERACC
    KW_ITERMAX
    KW_LIB
    KW_LOWCAPA
    KW_LOWLEVEL
    KW_LPRINT
    KW_LPRINTALL
    KW_LRISEDUAL
    KW_LUFREQ
    KW_MAP
    KW_MC
    KW_MCMOD
    KW_MEAS
    KW_METHOD
    KW_MODEL
    KW_MONTECARLO
    KW_NODESET
    KW_NOISE
    KW_OP
    KW_OPHELP
    KW_OPTION
    KW_PARAM
    KW_PARAMSWEEP
    KW_PIVMIN
    KW_PLOT
    KW_POWERUP
    KW_PRINT
    KW_PRINTALL
    KW_RAND
    KW_RELAX
    KW_SELECTDELAY
    KW_SETVALUE
    KW_SMALLOPWINDOW
    KW_SNR
    KW_STEP
    KW_SUBCKT
    KW_TEMP
    KW_TIMESCALE
    KW_TOGGLETEST
    KW_TOLERANCE
    KW_TRACE
    KW_TRAN
    KW_UNKZONE
    KW_USEOP
    KW_VHDLPRINT
    KW_VHDLPRINTALL
    KW_VIEWSPIKES
    KW_VINRANGE
    KW_VSTART
;

%type <mText> node node_ref print_ref probe noise_output case_keyword
%type <mToken> simple_keyword plot_keyword
%type <mValue> value named_value meas_item
%type <mArray> value_list values list_value list_body groups source_list switch_list
%type <mArray> x_tail x_named x_named_first model_list mcmod_pattern mcmod_list mcmod_item
%type <mArray> dispersion mcmod_dispersion ic_list print_list meas_list
%type <mNames> nodes

%destructor { paramvalue_Free($$); } <mValue>
%destructor { paramarray_Free($$); } <mArray>
%destructor { freeNameList($$); } <mNames>

%%

entry:
    line line_ends
  ;

line:
    device_line
  | directive
  ;

line_ends:
    %empty
  | line_ends LF
  ;

node:
    WORD
  | NUMBER { $$ = $1.mText; }
  ;

sep:
    %empty
  | ','
  ;

value:
    NUMBER { $$ = makeValue(PARAM_REAL, $1.mText, $1.mValue); REQUIRE($$, "error creating parameter value"); }
  | WORD { $$ = makeWordValue($1); REQUIRE($$, "error creating parameter value"); }
  | STRING { $$ = makeValue(PARAM_TEXT, $1, 0.0); REQUIRE($$, "error creating parameter value"); }
  | TICKED { $$ = makeValue(PARAM_FORMULA, $1, 0.0); REQUIRE($$, "error creating parameter value"); }
  | BRACED { $$ = makeValue(PARAM_FORMULA, $1, 0.0); REQUIRE($$, "error creating parameter value"); }
  ;

named_value:
    WORD '=' value { $$ = $3; $$->mName = $1; }
  | BRACED '=' value { $$ = $3; $$->mName = $1; }
  ;

list_value:
    WORD '=' '(' list_body ')' { $$ = $4; nameFirst($$, $1); }
  | BRACED '=' '(' list_body ')' { $$ = $4; nameFirst($$, $1); }
  ;

list_body:
    groups
  | values
  ;

groups:
    %empty { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | groups sep '(' values ')' {
        $$ = $1;
        if (!moveOrFree($$, $4))
            REFUSE("error appending values to parameter vector");
    }
  ;

values:
    value {
        $$ = newArrayWith($1);
        REQUIRE($$, "error adding value to parameter vector");
    }
  | values sep value { $$ = $1; if (!appendOrFree($$, $3)) REFUSE("error adding value to parameter vector"); }
  ;

value_list:
    %empty { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | value_list sep value { $$ = $1; if (!appendOrFree($$, $3)) REFUSE("error adding value to parameter vector"); }
  | value_list sep named_value { $$ = $1; if (!appendOrFree($$, $3)) REFUSE("error adding value to parameter vector"); }
  | value_list sep list_value {
        $$ = $1;
        if (!moveOrFree($$, $3))
            REFUSE("error appending values to parameter vector");
    }
  ;

nodes:
    %empty { $$ = newNameList(); REQUIRE($$, "error allocating name array"); }
  | nodes node {
        $$ = $1;
        if (!appendName($$, $2)) {
            freeNameList($$);
            REFUSE("error allocating name array");
        }
    }
  ;

/* ---- Device lines ---- */

device_line:
    DEV_A node node node node value_list {
        const char *words[] = {$2, $3, $4, $5};
        bool added = addDeviceLine(DEVICE_A, $1, words, 4, $6);
        paramarray_Free($6);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_C node node value_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_C, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_D node node node value_list {
        const char *words[] = {$2, $3, $4};
        bool added = addDeviceLine(DEVICE_D, $1, words, 3, $5);
        paramarray_Free($5);
        if (!added) REFUSE_SILENTLY();
    }
  | source_line
  | DEV_J node node node node value_list {
        const char *words[] = {$2, $3, $4, $5};
        bool added = addDeviceLine(DEVICE_J, $1, words, 4, $6);
        paramarray_Free($6);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_K node node value_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_K, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_L node node value_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_L, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_M node node node node value_list {
        const char *words[] = {$2, $3, $4, $5};
        bool added = addDeviceLine(DEVICE_M, $1, words, 4, $6);
        paramarray_Free($6);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_N node node node node value_list {
        const char *words[] = {$2, $3, $4, $5};
        bool added = addDeviceLine(DEVICE_N, $1, words, 4, $6);
        paramarray_Free($6);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_Q node node node node value_list {
        const char *words[] = {$2, $3, $4, $5};
        bool added = addDeviceLine(DEVICE_Q, $1, words, 4, $6);
        paramarray_Free($6);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_R node node value_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_R, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_S node node node node switch_list {
        const char *words[] = {$2, $3, $4, $5};
        bool added = addDeviceLine(DEVICE_S, $1, words, 4, $6);
        paramarray_Free($6);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_X nodes x_tail {
        bool added = addDeviceLine(DEVICE_X, $1, $2->mNames, $2->mCount, $3);
        freeNameList($2);
        paramarray_Free($3);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_Z WORD '(' nodes ')' value_list {
        bool added = addDeviceLine(DEVICE_Z, $1, $4->mNames, $4->mCount, $6);
        freeNameList($4);
        paramarray_Free($6);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_T value_list { paramarray_Free($2); REFUSE("lossless T transmission lines are not yet supported"); }
  | DEV_U value_list { paramarray_Free($2); REFUSE("lossy U transmission lines are not yet supported"); }
  | DEV_W value_list { paramarray_Free($2); REFUSE("lossy W transmission lines are not yet supported"); }
  | DEV_Y value_list { paramarray_Free($2); REFUSE("lossy Y transmission lines are not yet supported"); }
  ;

source_line:
    DEV_E node node source_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_E, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_F node node source_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_F, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_G node node source_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_G, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_H node node source_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_H, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_I node node source_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_I, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  | DEV_V node node source_list {
        const char *words[] = {$2, $3};
        bool added = addDeviceLine(DEVICE_V, $1, words, 2, $4);
        paramarray_Free($4);
        if (!added) REFUSE_SILENTLY();
    }
  ;

/* Parentheses group source values; their contents are appended flat. */
source_list:
    %empty { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | source_list value sep { $$ = $1; if (!appendOrFree($$, $2)) REFUSE("error adding value to parameter vector"); }
  | source_list named_value sep { $$ = $1; if (!appendOrFree($$, $2)) REFUSE("error adding value to parameter vector"); }
  | source_list list_value sep {
        $$ = $1;
        if (!moveOrFree($$, $2))
            REFUSE("error appending values to parameter vector");
    }
  | source_list '(' values ')' sep {
        $$ = $1;
        if (!moveOrFree($$, $3))
            REFUSE("error appending values to parameter vector");
    }
  ;

/* A controlling value is written WORD(node)=value. */
switch_list:
    %empty { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | switch_list value sep { $$ = $1; if (!appendOrFree($$, $2)) REFUSE("error adding value to parameter vector"); }
  | switch_list named_value sep { $$ = $1; if (!appendOrFree($$, $2)) REFUSE("error adding value to parameter vector"); }
  | switch_list list_value sep {
        $$ = $1;
        if (!moveOrFree($$, $2))
            REFUSE("error appending values to parameter vector");
    }
  | switch_list WORD '(' node ')' '=' value {
        $$ = $1;
        $7->mName = netlist_HashString(0, "%s(%s)", $2, $4);
        if (!appendOrFree($$, $7))
            REFUSE("error adding value to parameter vector");
    }
  ;

/* After the nodes of an X line: its parameters after '\', after PARAMS:, or as name=value
   pairs; a first pair without a comma before it would read as one more node. */
x_tail:
    '\\' value_list { $$ = $2; }
  | PARAMS value_list { $$ = $2; }
  | x_named
  ;

x_named:
    %empty { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | x_named_first
  ;

x_named_first:
    ',' named_value {
        $$ = newArrayWith($2);
        REQUIRE($$, "error adding value to parameter vector");
    }
  | BRACED '=' value {
        $3->mName = $1;
        $$ = newArrayWith($3);
        REQUIRE($$, "error adding value to parameter vector");
    }
  | x_named_first sep named_value { $$ = $1; if (!appendOrFree($$, $3)) REFUSE("error adding value to parameter vector"); }
  ;

/* ---- Directives ---- */

directive:
    KW_MODEL WORD WORD model_list {
        const char *model = model_ReadCard(scopeName(), $2, $3, $4);
        paramarray_Free($4);
        if (model == nullptr) REFUSE_SILENTLY();
        netlist_SetResult(const_cast<char *>(model));
    }
  | KW_MODEL WORD AKO WORD WORD model_list {
        const char *model = model_ReadAkoCard(scopeName(), $2, $4, $5, $6);
        paramarray_Free($6);
        if (model == nullptr) REFUSE_SILENTLY();
        netlist_SetResult(const_cast<char *>(model));
    }
  | KW_MCMOD node mcmod_pattern mcmod_list {
        bool done = model_ReadMcmod(scopeName(), $2, $3, $4);
        paramarray_Free($3);
        paramarray_Free($4);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_SUBCKT WORD value_list { paramarray_Free($3); subcktRefused($1, $2, true); YYABORT; }
  | KW_SUBCKT WORD value_list PARAMS value_list {
        paramarray_Free($3);
        paramarray_Free($5);
        subcktRefused($1, $2, true);
        YYABORT;
    }
  | KW_SUBCKT WORD value_list '\\' value_list {
        paramarray_Free($3);
        paramarray_Free($5);
        subcktRefused($1, $2, false);
        YYABORT;
    }
  | KW_PARAM value_list {
        T_SubcktDefinition *definition = netlist_CurrentDefinition();
        bool done;
        if (definition == nullptr) {
            done = directive_Param(nullptr, $2);
        } else {
            done = paramarray_MoveAll(&definition->mBodyParams, $2);
            if (!done)
                netlist_ReportParseError("out of memory pre-parsing sub-circuit parameters");
        }
        paramarray_Free($2);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_IC ic_list {
        bool done = ic_ParseDirective(netlist_CurrentDefinition(), $1, 0, $2);
        paramarray_Free($2);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_NODESET ic_list {
        bool done = ic_ParseDirective(netlist_CurrentDefinition(), $1, 1, $2);
        paramarray_Free($2);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_PRINT print_list {
        bool done = callHandler(NETLIST_KW_PRINT, $2);
        paramarray_Free($2);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_OPTION value_list {
        bool done = directive_Options(netlist_CurrentDefinition(), $1, $2);
        paramarray_Free($2);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_NOISE noise_output value_list {
        bool done = directive_Noise(netlist_CurrentDefinition(), $2, $3);
        paramarray_Free($3);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_MEAS meas_list {
        bool done = netlist_ReaderServices().mReadMeasure(netlist_CurrentDefinition(), $1, $2);
        paramarray_Free($2);
        if (!done) REFUSE_SILENTLY();
    }
  | case_keyword { scanner_SelectTable(scanner, 1); } value_list {
        scanner_SelectTable(scanner, 0);
        bool done = callHandler(directive_FindKeyword($1)->mToken, $3);
        paramarray_Free($3);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_LIB { scanner_SelectTable(scanner, 1); } value_list {
        scanner_SelectTable(scanner, 0);
        bool done = directive_Lib(netlist_CurrentDefinition(), $3, netlist_CurrentCallerData());
        paramarray_Free($3);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_INC { scanner_SelectTable(scanner, 1); } value_list {
        scanner_SelectTable(scanner, 0);
        bool done = directive_Include(netlist_CurrentDefinition(), $1, $3);
        paramarray_Free($3);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_ENDL value_list {
        bool done = directive_EndLib(netlist_CurrentDefinition(), netlist_GetFileName(),
                                     netlist_GetEntryLabel(), $2);
        paramarray_Free($2);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_CONNECT node node value_list {
        paramarray_Free($4);
        if (!connect_AddDeviceLine(netlist_CurrentDefinition(), $2, $3)) REFUSE_SILENTLY();
    }
  | KW_PARAMSWEEP WORD value_list {
        bool done = directive_Sweep(netlist_CurrentDefinition(), $1, $2, $3);
        paramarray_Free($3);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_STEP WORD value_list {
        bool done = directive_Sweep(netlist_CurrentDefinition(), $1, $2, $3);
        paramarray_Free($3);
        if (!done) REFUSE_SILENTLY();
    }
  | KW_END
  | plot_keyword any_tokens {
        T_ParamValueArray none = {0, 0, nullptr};
        if (!callHandler($1, &none)) REFUSE_SILENTLY();
    }
  | simple_keyword value_list {
        bool done = callHandler($1, $2);
        paramarray_Free($2);
        if (!done) REFUSE_SILENTLY();
    }
  ;

/* Their values are scanned with the word table that keeps the case of file names. */
case_keyword:
    KW_LPRINT
  | KW_USEOP
  ;

/* Only their place is checked here; the directive interpreter reads their content. */
plot_keyword:
    KW_PLOT { $$ = NETLIST_KW_PLOT; }
  | KW_TRACE { $$ = NETLIST_KW_TRACE; }
  ;

any_tokens:
    %empty
  | any_tokens any_token
  ;

any_token:
    WORD {}
  | NUMBER {}
  | STRING {}
  | TICKED {}
  | BRACED {}
  | PARAMS
  | AKO
  | '='
  | ','
  | '+'
  | '('
  | ')'
  | '/'
  | '\\'
  ;

simple_keyword:
    KW_AC { $$ = NETLIST_KW_AC; }
  | KW_ARCHIVE { $$ = NETLIST_KW_ARCHIVE; }
  | KW_BYPASS { $$ = NETLIST_KW_BYPASS; }
  | KW_CALIBRATE { $$ = NETLIST_KW_CALIBRATE; }
  | KW_CAPAMIN { $$ = NETLIST_KW_CAPAMIN; }
  | KW_CHECK { $$ = NETLIST_KW_CHECK; }
  | KW_CREATEHISFILE { $$ = NETLIST_KW_CREATEHISFILE; }
  | KW_CREATEICDFILE { $$ = NETLIST_KW_CREATEICDFILE; }
  | KW_DELAYSHRINK { $$ = NETLIST_KW_DELAYSHRINK; }
  | KW_DIGITS { $$ = NETLIST_KW_DIGITS; }
  | KW_DV { $$ = NETLIST_KW_DV; }
  | KW_EPS { $$ = NETLIST_KW_EPS; }
  | KW_ERC { $$ = NETLIST_KW_ERC; }
  | KW_EXCLUSIVE { $$ = NETLIST_KW_EXCLUSIVE; }
  | KW_FILT { $$ = NETLIST_KW_FILT; }
  | KW_FLAVOR { $$ = NETLIST_KW_FLAVOR; }
  | KW_GBDSMOS { $$ = NETLIST_KW_GBDSMOS; }
  | KW_GDSMOS { $$ = NETLIST_KW_GDSMOS; }
  | KW_GMIN { $$ = NETLIST_KW_GMIN; }
  | KW_GMINDC { $$ = NETLIST_KW_GMINDC; }
  | KW_GMINJUNC { $$ = NETLIST_KW_GMINJUNC; }
  | KW_H { $$ = NETLIST_KW_H; }
  | KW_HIERCHAR { $$ = NETLIST_KW_HIERCHAR; }
  | KW_HIGHCAPA { $$ = NETLIST_KW_HIGHCAPA; }
  | KW_HIGHLEVEL { $$ = NETLIST_KW_HIGHLEVEL; }
  | KW_HIST { $$ = NETLIST_KW_HIST; }
  | KW_IMAXJUNC { $$ = NETLIST_KW_IMAXJUNC; }
  | KW_IMBALANCELOCATE { $$ = NETLIST_KW_IMBALANCELOCATE; }
  | KW_INFO { $$ = NETLIST_KW_INFO; }
  | KW_INITIALTIME { $$ = NETLIST_KW_INITIALTIME; }
  | KW_ITERACC { $$ = NETLIST_KW_ITERACC; }
  | KW_ITERMAX { $$ = NETLIST_KW_ITERMAX; }
  | KW_LOWCAPA { $$ = NETLIST_KW_LOWCAPA; }
  | KW_LOWLEVEL { $$ = NETLIST_KW_LOWLEVEL; }
  | KW_LPRINTALL { $$ = NETLIST_KW_LPRINTALL; }
  | KW_LRISEDUAL { $$ = NETLIST_KW_LRISEDUAL; }
  | KW_LUFREQ { $$ = NETLIST_KW_LUFREQ; }
  | KW_MC { $$ = NETLIST_KW_MC; }
  | KW_METHOD { $$ = NETLIST_KW_METHOD; }
  | KW_MONTECARLO { $$ = NETLIST_KW_MONTECARLO; }
  | KW_OP { $$ = NETLIST_KW_OP; }
  | KW_OPHELP { $$ = NETLIST_KW_OPHELP; }
  | KW_PIVMIN { $$ = NETLIST_KW_PIVMIN; }
  | KW_POWERUP { $$ = NETLIST_KW_POWERUP; }
  | KW_PRINTALL { $$ = NETLIST_KW_PRINTALL; }
  | KW_RAND { $$ = NETLIST_KW_RAND; }
  | KW_RELAX { $$ = NETLIST_KW_RELAX; }
  | KW_SELECTDELAY { $$ = NETLIST_KW_SELECTDELAY; }
  | KW_SETVALUE { $$ = NETLIST_KW_SETVALUE; }
  | KW_SMALLOPWINDOW { $$ = NETLIST_KW_SMALLOPWINDOW; }
  | KW_SNR { $$ = NETLIST_KW_SNR; }
  | KW_TEMP { $$ = NETLIST_KW_TEMP; }
  | KW_TIMESCALE { $$ = NETLIST_KW_TIMESCALE; }
  | KW_TOGGLETEST { $$ = NETLIST_KW_TOGGLETEST; }
  | KW_TOLERANCE { $$ = NETLIST_KW_TOLERANCE; }
  | KW_TRAN { $$ = NETLIST_KW_TRAN; }
  | KW_UNKZONE { $$ = NETLIST_KW_UNKZONE; }
  | KW_VHDLPRINT { $$ = NETLIST_KW_VHDLPRINT; }
  | KW_VHDLPRINTALL { $$ = NETLIST_KW_VHDLPRINTALL; }
  | KW_VIEWSPIKES { $$ = NETLIST_KW_VIEWSPIKES; }
  | KW_VINRANGE { $$ = NETLIST_KW_VINRANGE; }
  | KW_VSTART { $$ = NETLIST_KW_VSTART; }
  ;

/* Brackets and commas of a model card are ignored. */
model_list:
    marks { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | model_list named_value marks { $$ = $1; if (!appendOrFree($$, $2)) REFUSE("error adding value to parameter vector"); }
  | model_list dispersion marks {
        $$ = $1;
        if (!moveOrFree($$, $2))
            REFUSE("error appending values to parameter vector");
    }
  ;

marks:
    %empty
  | marks '('
  | marks ')'
  | marks ','
  ;

/* A dispersion of a model parameter: LOT or DEV, a distribution, and the value it is named
   by. */
dispersion:
    WORD value {
        $$ = makeDispersion(netlist_CheckDispersion($1), $1, $1, kCardDistribution, $2);
        if ($$ == nullptr) YYABORT;
    }
  | WORD '/' WORD value {
        const char *key = netlist_HashString(0, "%s/%s", $1, $3);
        $$ = makeDispersion(netlist_CheckDispersionPair($1, $3), key, $1, kCardDistribution, $4);
        if ($$ == nullptr) YYABORT;
    }
  | WORD '/' WORD '=' value {
        const char *key = netlist_HashString(0, "%s/%s", $1, $3);
        $$ = makeDispersion(netlist_CheckDispersionPair($1, $3), key, $1, kCardDistribution, $5);
        if ($$ == nullptr) YYABORT;
    }
  ;

mcmod_pattern:
    %empty { $$ = nullptr; }
  | '(' values ')' { $$ = $2; }
  ;

mcmod_list:
    sep { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | mcmod_list mcmod_item sep {
        $$ = $1;
        if (!moveOrFree($$, $2))
            REFUSE("error appending values to parameter vector");
    }
  ;

/* A dispersion, possibly after the name of the parameter it applies to. */
mcmod_item:
    mcmod_dispersion
  | WORD mcmod_dispersion {
        $$ = $2;
        T_ParamValue *name = makeValue(PARAM_NAME, $1, 0.0);
        if (!appendOrFree($$, name))
            REFUSE("error adding value to parameter vector");
        /* The name goes before the dispersion it applies to. */
        $$->mItems[1] = $$->mItems[0];
        $$->mItems[0] = name;
    }
  ;

mcmod_dispersion:
    WORD value {
        $$ = makeDispersion(netlist_CheckDispersion($1), $1, $1, kMcmodDistribution, $2);
        if ($$ == nullptr) YYABORT;
    }
  | WORD '=' value {
        $$ = makeDispersion(netlist_CheckDispersion($1), $1, $1, kMcmodDistribution, $3);
        if ($$ == nullptr) YYABORT;
    }
  | WORD '/' WORD value {
        const char *key = netlist_HashString(0, "%s/%s", $1, $3);
        $$ = makeDispersion(netlist_CheckDispersionPair($1, $3), key, $1, kMcmodDistribution, $4);
        if ($$ == nullptr) YYABORT;
    }
  | WORD '/' WORD '=' value {
        const char *key = netlist_HashString(0, "%s/%s", $1, $3);
        $$ = makeDispersion(netlist_CheckDispersionPair($1, $3), key, $1, kMcmodDistribution, $5);
        if ($$ == nullptr) YYABORT;
    }
  ;

/* Initial values: a node reference and a value, named by the reference. */
ic_list:
    %empty { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | ic_list node_ref value {
        $$ = $1;
        $3->mName = $2;
        if (!appendOrFree($$, $3))
            REFUSE("error adding value to parameter vector");
    }
  | ic_list node_ref '=' value {
        $$ = $1;
        $4->mName = $2;
        if (!appendOrFree($$, $4))
            REFUSE("error adding value to parameter vector");
    }
  ;

node_ref:
    WORD
  | WORD '(' node ')' { $$ = netlist_HashString(0, "%s(%s)", $1, $3); REQUIRE($$, "error creating parameter value"); }
  ;

/* A saved output also names a voltage difference, V(a,b). */
print_ref:
    node_ref
  | WORD '(' node ',' node ')' { $$ = netlist_HashString(0, "%s(%s,%s)", $1, $3, $5); REQUIRE($$, "error creating parameter value"); }
  ;

print_list:
    %empty { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | print_list print_ref {
        $$ = $1;
        if (!appendOrFree($$, makeValue(PARAM_TEXT, $2, 0.0)))
            REFUSE("error adding value to parameter vector");
    }
  ;

noise_output:
    WORD '(' node ')' { $$ = netlist_HashString(0, "%s(%s)", $1, $3); REQUIRE($$, "error creating parameter value"); }
  | WORD '(' node ',' node ')' { $$ = netlist_HashString(0, "%s(%s, %s)", $1, $3, $5); REQUIRE($$, "error creating parameter value"); }
  ;

meas_list:
    %empty { $$ = paramarray_New(); REQUIRE($$, "error creating parameter vector"); }
  | meas_list sep meas_item { $$ = $1; if (!appendOrFree($$, $3)) REFUSE("error adding value to parameter vector"); }
  ;

/* Probes of measurements are texts; WORD=(...) collects the rest up to the matching ')' as
   one formula. */
meas_item:
    value
  | named_value
  | WORD '=' '(' { scanner_EnterFormula(scanner); } BRACED {
        $$ = makeValue(PARAM_FORMULA, $5, 0.0);
        REQUIRE($$, "error creating parameter value");
        $$->mName = $1;
    }
  | probe { $$ = makeValue(PARAM_TEXT, $1, 0.0); REQUIRE($$, "error creating parameter value"); }
  | WORD '=' probe {
        $$ = makeValue(PARAM_TEXT, $3, 0.0);
        REQUIRE($$, "error creating parameter value");
        $$->mName = $1;
    }
  | probe '=' value { $$ = $3; $$->mName = $1; }
  | probe '=' probe {
        $$ = makeValue(PARAM_TEXT, $3, 0.0);
        REQUIRE($$, "error creating parameter value");
        $$->mName = $1;
    }
  ;

probe:
    WORD '(' node ')' { $$ = netlist_HashString(0, "%s(%s)", $1, $3); REQUIRE($$, "error creating parameter value"); }
  | WORD '(' node ',' node ')' { $$ = netlist_HashString(0, "%s(%s,%s)", $1, $3, $5); REQUIRE($$, "error creating parameter value"); }
  | WORD '(' WORD '(' node ')' ')' {
        const char *inner = netlist_HashString(0, "%s(%s)", $3, $5);
        $$ = inner != nullptr ? netlist_HashString(0, "%s(%s)", $1, inner) : nullptr;
        REQUIRE($$, "error creating parameter value");
    }
  | WORD '(' WORD '(' node ',' node ')' ')' {
        const char *inner = netlist_HashString(0, "%s(%s,%s)", $3, $5, $7);
        $$ = inner != nullptr ? netlist_HashString(0, "%s(%s)", $1, inner) : nullptr;
        REQUIRE($$, "error creating parameter value");
    }
  ;

%%

static void netlist_yyerror(void *, const char *inMessage) {
    gParseErrorCount++;
    /* The generator's own words for an exhausted stack are not ours. */
    if (strcmp(inMessage, "memory exhausted") == 0)
        inMessage = "parser stack overflow";
    netlist_ReportParseError("%s", inMessage);
}

int16_t netlist_RunParser(void *ioScanner) { return netlist_yyparse(ioScanner) == 0 ? 0 : 1; }
