/* The grammar of the Verilog compiler, first part: the declarations of the parser, the source
   text, design units, ports, parameters, declarations, module items, instantiations, generate
   constructs, tasks and functions. The statements, expressions and names follow in
   grammar_statements.y; bison reads both behind the %token lines of tokens.def. Each action
   hands its values to a builder of V2K_Parser (parser.h), which makes the nodes through the
   session's factory. Conflicts are resolved by the operator precedence below and by shifting
   "else"; any other conflict fails the build. */
%require "3.5"
%define api.pure full
%define api.prefix {v2k_grammar_}
%define api.token.prefix {V2K_GRAMMAR_}
%define api.value.type {V2K_SemanticValue}
%param {V2K_Parser &ioParser}
%expect 0

%code requires {
#include "verilog_compiler/front_end/parser.h"
}

%code {
#include "verilog_compiler/tree/tree.h"

/* The stacks grow on the heap up to this many entries; a parse that needs more ends with a
   syntax error at the token being read. */
#define YYMAXDEPTH 30000

namespace {

int v2k_grammar_lex(V2K_SemanticValue *outValue, V2K_Parser &ioParser) {
    return ioParser.lex(outValue);
}

void v2k_grammar_error(V2K_Parser &, const char *) {
    V2K_ParseError(nullptr);
}

} // namespace

int V2K_Parser::parseSource() {
    return v2k_grammar_parse(*this);
}
}

/* An "if" without "else": the "else" that follows belongs to an inner "if". */
%token IF_WITHOUT_ELSE 491
%precedence IF_WITHOUT_ELSE
%precedence "else"

/* Operators from the loosest to the tightest binding. */
%right "?" ":"
%left "||"
%left "&&"
%left "|"
%left "^" "^~"
%left "&"
%left "==" "!=" "===" "!=="
%left "<" "<=" ">" ">="
%left "<<" ">>" "<<<" ">>>"
%left "+" "-"
%left "*" "/" "%"
%left "**"

%start source_text

%%

source_text:
    source_start descriptions
    ;

source_start:
    %empty { ioParser.beginSource(); }
    ;

descriptions:
    %empty
  | descriptions description
    ;

description:
    module_declaration
  | primitive_declaration
  | nature_declaration
  | discipline_declaration
  | connectrules_declaration
  | connectmodule_declaration
  | PROTECTED_BLOCK { ioParser.addTopProtected($1.array); }
    ;

/* Modules */

module_declaration:
    attribute_opt module_keyword IDENTIFIER
        { ioParser.openScope($2.code == V2K_MACROMODULE ? SK_MACROMODULE : SK_MODULE); }
    parameter_port_list_opt port_list_opt ";" module_items "endmodule"
        { ioParser.closeModule($2, $3.text, $1.node, $5.node, $6.node, $8.list); }
    ;

module_keyword:
    "module" { $$ = ioParser.unitKeyword(V2K_MODULE, $1.line); }
  | "macromodule" { $$ = ioParser.unitKeyword(V2K_MACROMODULE, $1.line); }
    ;

parameter_port_list_opt:
    %empty { $$.node = nullptr; }
  | "#" "(" parameter_port_declarations ")" { $$.node = $3.list; }
    ;

/* Each entry is a declaration of its own; an entry without "parameter" takes the type of the
   entry before it. */
parameter_port_declarations:
    parameter_port_declaration { $$.list = ioParser.newList(V2K_PARAM_DECL_LIST, $1.node); }
  | parameter_port_declarations "," parameter_port_declaration
        { $$.list = ioParser.append($1.list, $3.node); }
  | parameter_port_declarations "," declaration_start parameter_assignment
        { $$.list = ioParser.continueParameterPorts($1.list, $4.node); }
    ;

parameter_port_declaration:
    "parameter" parameter_type declaration_start parameter_assignment
        {
            $$.node = ioParser.parameterDeclaration(V2K_PARAM_DECL, $1.line, V2K_TypeOf($2),
                                                    ioParser.newList(V2K_ASSIGN_LIST, $4.node));
        }
    ;

/* Ports */

port_list_opt:
    %empty { $$.node = nullptr; }
  | "(" ports ")" { $$.node = ioParser.finishPortList($2.list); }
  | "(" port_declarations ")" { $$.node = $2.list; }
    ;

ports:
    port { $$.list = ioParser.newList(V2K_PORT_LIST, $1.node); }
  | ports "," port { $$.list = ioParser.append($1.list, $3.node); }
    ;

port:
    port_expression_opt { $$.node = ioParser.located(ioParser.factory().createPort($1.node)); }
  | "." IDENTIFIER "(" port_expression_opt ")" { $$.node = ioParser.namedPort($2.text, $4.node); }
    ;

port_expression_opt:
    %empty { $$.node = nullptr; }
  | port_reference
  | "{" port_references "}" { $$.node = ioParser.concatenation($2.list); }
    ;

port_references:
    port_reference { $$.list = ioParser.newList(V2K_EXPR_LIST, $1.node); }
  | port_references "," port_reference { $$.list = ioParser.append($1.list, $3.node); }
    ;

port_reference:
    IDENTIFIER selects_opt { $$.node = ioParser.portReference($1.text, $2.array); }
    ;

/* Port declarations of a header: one identifier each; a name without a direction joins the
   declaration before it. */
port_declarations:
    attribute_opt port_declaration
        { $$.list = ioParser.addPortDeclaration(nullptr, $1.node, $2.node); }
  | port_declarations "," attribute_opt port_declaration
        { $$.list = ioParser.addPortDeclaration($1.list, $3.node, $4.node); }
  | port_declarations "," declaration_start IDENTIFIER
        { ioParser.continuePortDeclaration($1.list, $4.text); $$ = $1; }
    ;

port_declaration:
    input_port_declaration
  | "inout" input_type declaration_start port_identifier
        {
            $$.node = ioParser.portDeclaration(V2K_INOUT_DECL, V2K_TypeOf($2),
                                               ioParser.newList(V2K_ID_LIST, $4.node), $1.line);
        }
  | output_net_type declaration_start port_identifier
        {
            $$.node = ioParser.portDeclaration(V2K_OUTPUT_DECL, V2K_TypeOf($1),
                                               ioParser.newList(V2K_ID_LIST, $3.node), $1.line);
        }
  | output_variable_type declaration_start initialised_port_identifier
        {
            $$.node = ioParser.portDeclaration(V2K_OUTPUT_DECL, V2K_TypeOf($1),
                                               ioParser.newList(V2K_ID_LIST, $3.node), $1.line);
        }
    ;

input_port_declaration:
    "input" input_type declaration_start port_identifier
        {
            $$.node = ioParser.portDeclaration(V2K_INPUT_DECL, V2K_TypeOf($2),
                                               ioParser.newList(V2K_ID_LIST, $4.node), $1.line);
        }
    ;

input_type:
    port_type_opt signed_opt range_opt { $$ = V2K_TypeValue($1.code, $2.flags, $3.node); }
    ;

port_type_opt:
    %empty { $$.code = V2K_TYPE_ABSENT; }
  | net_type
  | "reg" { $$.code = V2K_TYPE_REG; }
  | "wreal" { $$.code = V2K_TYPE_WREAL; }
  | variable_type
    ;

output_net_type:
    "output" signed_opt range_opt
        { $$ = V2K_TypeValue(V2K_TYPE_ABSENT, $2.flags, $3.node, $1.line); }
  | "output" net_type signed_opt range_opt
        { $$ = V2K_TypeValue($2.code, $3.flags, $4.node, $1.line); }
  | "output" "wreal" { $$ = V2K_TypeValue(V2K_TYPE_WREAL, 0, nullptr, $1.line); }
    ;

output_variable_type:
    "output" "reg" signed_opt range_opt
        { $$ = V2K_TypeValue(V2K_TYPE_REG, $3.flags, $4.node, $1.line); }
  | "output" variable_type { $$ = V2K_TypeValue($2.code, 0, nullptr, $1.line); }
    ;

port_identifier:
    IDENTIFIER { $$.node = ioParser.declaringIdentifier($1.text); }
    ;

initialised_port_identifier:
    port_identifier
  | IDENTIFIER "=" expression
        {
            $$.node = ioParser.assignment(V2K_ASSIGN, $2.line,
                                          ioParser.declaringIdentifier($1.text), $3.node);
        }
    ;

port_identifiers:
    port_identifier { $$.list = ioParser.newList(V2K_ID_LIST, $1.node); }
  | port_identifiers "," port_identifier { $$.list = ioParser.append($1.list, $3.node); }
    ;

initialised_port_identifiers:
    initialised_port_identifier { $$.list = ioParser.newList(V2K_ID_LIST, $1.node); }
  | initialised_port_identifiers "," initialised_port_identifier
        { $$.list = ioParser.append($1.list, $3.node); }
    ;

/* Port declarations of a body: several identifiers each. */
port_declaration_item:
    "input" input_type declaration_start port_identifiers ";"
        { $$.node = ioParser.portDeclaration(V2K_INPUT_DECL, V2K_TypeOf($2), $4.list, $1.line); }
  | "inout" input_type declaration_start port_identifiers ";"
        { $$.node = ioParser.portDeclaration(V2K_INOUT_DECL, V2K_TypeOf($2), $4.list, $1.line); }
  | output_net_type declaration_start port_identifiers ";"
        { $$.node = ioParser.portDeclaration(V2K_OUTPUT_DECL, V2K_TypeOf($1), $3.list, $1.line); }
  | output_variable_type declaration_start initialised_port_identifiers ";"
        { $$.node = ioParser.portDeclaration(V2K_OUTPUT_DECL, V2K_TypeOf($1), $3.list, $1.line); }
    ;

/* Module items */

module_items:
    %empty { $$.list = ioParser.newList(V2K_MODULE_ITEM_LIST); }
  | module_items module_item { V2K_AppendModuleItem($1.list, $2.node); $$ = $1; }
    ;

module_item:
    attribute_opt module_item_body { $$.node = ioParser.attach($2.node, $1.node); }
  | PROTECTED_BLOCK
        { $$.node = ioParser.located(ioParser.factory().createProtected($1.array)); }
    ;

module_item_body:
    module_or_generate_item
  | port_declaration_item
  | parameter_declaration
  | localparam_declaration
  | "generate" generate_items "endgenerate"
        { $$.node = ioParser.locatedAt(ioParser.factory().createGenerate($2.list), $1.line); }
  | specify_block
  | specparam_declaration
  | ams_module_item
    ;

module_or_generate_item:
    net_declaration
  | variable_declaration
  | "genvar" declaration_start declared_identifiers ";"
        { $$.node = ioParser.itemDeclaration(V2K_GENVAR_DECL, $1.line, $3.list); }
  | task_declaration
  | function_declaration
  | "defparam" procedural_assignments ";"
        { $$.node = ioParser.locatedAt(ioParser.factory().createDefparam($2.list), $1.line); }
  | "assign" drive_strength_opt delay_opt net_assignments ";"
        { $$.node = ioParser.continuousAssign($1.line, $2.node, $3.node, $4.node); }
  | gate_instantiation
  | module_instantiation
  | "initial" statement
        { $$.node = ioParser.locatedAt(ioParser.factory().createInitial($2.node), $1.line); }
  | "always" statement
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createAlways(nullptr, $2.node),
                                         $1.line);
        }
    ;

/* Declarations */

declaration_start:
    %empty { ioParser.beginDeclaration(); }
    ;

net_declaration:
    net_type drive_strength_opt vector_opt signed_opt range_opt delay_opt declaration_start
    declared_identifiers ";"
        {
            $$.node = ioParser.declaration($1.line, V2K_TypeSpec{$1.code, $4.flags, $5.node},
                                           $2.node, $3.node, $6.node, $8.list);
        }
  | "trireg" charge_strength_opt vector_opt signed_opt range_opt delay_opt declaration_start
    declared_identifiers ";"
        {
            $$.node = ioParser.declaration($1.line,
                                           V2K_TypeSpec{V2K_TYPE_TRIREG, $4.flags, $5.node},
                                           $2.node, $3.node, $6.node, $8.list);
        }
    ;

/* Declarations of variables and events: module, generate, task, function and block items. */
variable_declaration:
    "reg" signed_opt range_opt declaration_start declared_identifiers ";"
        {
            $$.node = ioParser.declaration($1.line, V2K_TypeSpec{V2K_TYPE_REG, $2.flags, $3.node},
                                           nullptr, nullptr, nullptr, $5.list);
        }
  | "integer" range_opt declaration_start declared_identifiers ";"
        {
            $$.node = ioParser.declaration($1.line, V2K_TypeSpec{V2K_TYPE_INTEGER, 0, $2.node},
                                           nullptr, nullptr, nullptr, $4.list);
        }
  | real_type declaration_start declared_identifiers ";"
        {
            $$.node = ioParser.declaration($1.line, V2K_TypeSpec{$1.code, 0, nullptr}, nullptr,
                                           nullptr, nullptr, $3.list);
        }
  | "event" declaration_start declared_identifiers ";"
        { $$.node = ioParser.itemDeclaration(V2K_EVENT_DECL, $1.line, $3.list); }
    ;

net_type:
    "wire" { $$.code = 3; }
  | "wand" { $$.code = 4; }
  | "tri" { $$.code = 5; }
  | "tri1" { $$.code = 6; }
  | "supply0" { $$.code = 7; }
  | "triand" { $$.code = 8; }
  | "tri0" { $$.code = 9; }
  | "supply1" { $$.code = 10; }
  | "wor" { $$.code = 11; }
  | "trior" { $$.code = 12; }
    ;

variable_type:
    "integer" { $$.code = V2K_TYPE_INTEGER; }
  | real_type
    ;

real_type:
    "real" { $$.code = V2K_TYPE_REAL; }
  | "realtime" { $$.code = V2K_TYPE_REALTIME; }
  | "time" { $$.code = V2K_TYPE_TIME; }
    ;

signed_opt:
    %empty { $$.flags = 0; }
  | "signed" { $$.flags = 1; }
    ;

vector_opt:
    %empty { $$.node = nullptr; }
  | "vectored" { $$.node = ioParser.keyword(V2K_KW_VECTORED); }
  | "scalared" { $$.node = ioParser.keyword(V2K_KW_SCALARED); }
    ;

range_opt:
    %empty { $$.node = nullptr; }
  | range
    ;

range:
    "[" conditional_expression ":" conditional_expression "]"
        { $$.node = ioParser.located(ioParser.factory().createRange($2.node, $4.node)); }
    ;

dimensions:
    range { $$.list = ioParser.newList(V2K_RANGE_LIST, $1.node); }
  | dimensions range { $$.list = ioParser.append($1.list, $2.node); }
    ;

declared_identifiers:
    declared_identifier
        {
            $$.list = ioParser.newList(V2K_ID_LIST);
            ioParser.addDeclaredItem($$.list, $1.node);
        }
  | declared_identifiers "," declared_identifier
        { ioParser.addDeclaredItem($1.list, $3.node); $$ = $1; }
    ;

declared_identifier:
    IDENTIFIER { $$.node = ioParser.declaredVariable($1.text); }
  | IDENTIFIER "=" expression { $$.node = ioParser.initialisedVariable($1.text, $3.node); }
  | IDENTIFIER dimensions { $$.node = ioParser.arrayVariable($1.text, $2.list); }
    ;

parameter_declaration:
    "parameter" parameter_type declaration_start parameter_assignments ";"
        {
            $$.node = ioParser.parameterDeclaration(V2K_PARAM_DECL, $1.line, V2K_TypeOf($2),
                                                    $4.list);
        }
    ;

/* A local parameter's assignments are procedural ones: their names are bound as references. */
localparam_declaration:
    "localparam" parameter_type declaration_start procedural_assignments ";"
        {
            $$.node = ioParser.parameterDeclaration(V2K_LOCALPARAM_DECL, $1.line, V2K_TypeOf($2),
                                                    $4.list);
        }
    ;

parameter_type:
    %empty { $$ = V2K_TypeValue(V2K_TYPE_ABSENT, 0, nullptr); }
  | "signed" { $$ = V2K_TypeValue(V2K_TYPE_ABSENT, 1, nullptr); }
  | range { $$ = V2K_TypeValue(V2K_TYPE_ABSENT, 0, $1.node); }
  | "signed" range { $$ = V2K_TypeValue(V2K_TYPE_ABSENT, 1, $2.node); }
  | variable_type { $$ = V2K_TypeValue($1.code, 0, nullptr); }
    ;

parameter_assignments:
    parameter_assignment { $$.list = ioParser.newList(V2K_ASSIGN_LIST, $1.node); }
  | parameter_assignments "," parameter_assignment { $$.list = ioParser.append($1.list, $3.node); }
    ;

parameter_assignment:
    IDENTIFIER "=" expression { $$.node = ioParser.parameterAssignment($1.text, nullptr, $3.node); }
  | IDENTIFIER "=" expression value_ranges
        { $$.node = ioParser.rangedParameter($1.text, $3.node, $4.list); }
  | IDENTIFIER range "=" expression
        { $$.node = ioParser.parameterAssignment($1.text, $2.node, $4.node); }
    ;

/* Strengths and delays */

drive_strength_opt:
    %empty { $$.node = nullptr; }
  | drive_strength
    ;

drive_strength:
    "(" strength0 "," strength1 ")" { $$.node = ioParser.driveStrength($2.node, $4.node); }
  | "(" strength1 "," strength0 ")" { $$.node = ioParser.driveStrength($4.node, $2.node); }
  | "(" strength0 ")" { $$.node = ioParser.driveStrength($2.node, nullptr); }
  | "(" strength1 ")" { $$.node = ioParser.driveStrength(nullptr, $2.node); }
    ;

strength0:
    "supply0" { $$.node = ioParser.keyword(14); }
  | "strong0" { $$.node = ioParser.keyword(28); }
  | "pull0" { $$.node = ioParser.keyword(30); }
  | "weak0" { $$.node = ioParser.keyword(32); }
  | "highz0" { $$.node = ioParser.keyword(34); }
    ;

strength1:
    "supply1" { $$.node = ioParser.keyword(17); }
  | "strong1" { $$.node = ioParser.keyword(29); }
  | "pull1" { $$.node = ioParser.keyword(31); }
  | "weak1" { $$.node = ioParser.keyword(33); }
  | "highz1" { $$.node = ioParser.keyword(35); }
    ;

charge_strength_opt:
    %empty { $$.node = nullptr; }
  | "(" charge_strength ")"
        {
            $$.node = ioParser.located(
                ioParser.factory().createChargeStrenght(ioParser.keyword($2.code)));
        }
    ;

charge_strength:
    "small" { $$.code = 25; }
  | "medium" { $$.code = 26; }
  | "large" { $$.code = 27; }
    ;

delay_opt:
    %empty { $$.node = nullptr; }
  | delay
    ;

delay:
    "#" UNSIGNED_NUMBER
        { $$.node = ioParser.delay(ioParser.integerValue($2.text), nullptr, nullptr); }
  | "#" REAL_NUMBER { $$.node = ioParser.delay(ioParser.realValue($2.text), nullptr, nullptr); }
  | "#" hierarchical_name { $$.node = ioParser.delay($2.node, nullptr, nullptr); }
  | "#" "(" expression ")" { $$.node = ioParser.delay($3.node, nullptr, nullptr); }
  | "#" "(" expression "," expression ")" { $$.node = ioParser.delay($3.node, $5.node, nullptr); }
  | "#" "(" expression "," expression "," expression ")"
        { $$.node = ioParser.delay($3.node, $5.node, $7.node); }
    ;

/* Continuous assignments and defparam */

net_assignments:
    net_assignment
  | net_assignments "," net_assignment { $$.node = ioParser.addAssignment($1.node, $3.node); }
    ;

net_assignment:
    lvalue "=" expression { $$.node = ioParser.assignment(V2K_ASSIGN, $2.line, $1.node, $3.node); }
    ;

procedural_assignments:
    procedural_assignment { $$.list = ioParser.newList(V2K_ASSIGN_LIST, $1.node); }
  | procedural_assignments "," procedural_assignment
        { $$.list = ioParser.append($1.list, $3.node); }
    ;

procedural_assignment:
    lvalue "=" expression { $$.node = ioParser.assignment(V2K_ASSIGN, $2.line, $1.node, $3.node); }
  | lvalue "<=" expression
        { $$.node = ioParser.assignment(V2K_NBASSIGN, $2.line, $1.node, $3.node); }
    ;

/* Gate and module instantiations. The instance name is optional: the rules spell out each
   combination of strength, delay and parameters, so that a "(" after the type opens a strength
   or a nameless instance by the token that follows it. */

gate_instantiation:
    gate_type gate_instances ";"
        { $$.node = ioParser.gateInstantiation($1.node, nullptr, nullptr, $2.node); }
  | gate_type drive_strength gate_instances ";"
        { $$.node = ioParser.gateInstantiation($1.node, $2.node, nullptr, $3.node); }
  | gate_type delay gate_instances ";"
        { $$.node = ioParser.gateInstantiation($1.node, nullptr, $2.node, $3.node); }
  | gate_type drive_strength delay gate_instances ";"
        { $$.node = ioParser.gateInstantiation($1.node, $2.node, $3.node, $4.node); }
    ;

gate_type:
    "and" { $$.node = ioParser.keyword(44); }
  | "nand" { $$.node = ioParser.keyword(45); }
  | "or" { $$.node = ioParser.keyword(46); }
  | "nor" { $$.node = ioParser.keyword(47); }
  | "xor" { $$.node = ioParser.keyword(48); }
  | "xnor" { $$.node = ioParser.keyword(49); }
  | "buf" { $$.node = ioParser.keyword(50); }
  | "not" { $$.node = ioParser.keyword(51); }
  | "nmos" { $$.node = ioParser.keyword(52); }
  | "pmos" { $$.node = ioParser.keyword(53); }
  | "rnmos" { $$.node = ioParser.keyword(54); }
  | "rpmos" { $$.node = ioParser.keyword(55); }
  | "bufif0" { $$.node = ioParser.keyword(56); }
  | "bufif1" { $$.node = ioParser.keyword(57); }
  | "notif0" { $$.node = ioParser.keyword(58); }
  | "notif1" { $$.node = ioParser.keyword(59); }
  | "cmos" { $$.node = ioParser.keyword(60); }
  | "rcmos" { $$.node = ioParser.keyword(61); }
  | "tranif0" { $$.node = ioParser.keyword(62); }
  | "tranif1" { $$.node = ioParser.keyword(63); }
  | "rtranif0" { $$.node = ioParser.keyword(64); }
  | "rtranif1" { $$.node = ioParser.keyword(65); }
  | "tran" { $$.node = ioParser.keyword(66); }
  | "rtran" { $$.node = ioParser.keyword(67); }
  | "pullup" { $$.node = ioParser.keyword(68); }
  | "pulldown" { $$.node = ioParser.keyword(69); }
    ;

gate_instances:
    gate_instance
  | gate_instances "," gate_instance { $$.node = ioParser.addInstance($1.node, $3.node); }
    ;

gate_instance:
    IDENTIFIER range_opt "(" gate_terminals ")"
        { $$.node = ioParser.instance($1.text, $2.node, $4.list); }
  | "(" gate_terminals ")" { $$.node = ioParser.instance(nullptr, nullptr, $2.list); }
    ;

gate_terminals:
    expression { $$.list = ioParser.newList(V2K_POS_PORT_CONN_LIST, $1.node); }
  | gate_terminals "," expression { $$.list = ioParser.append($1.list, $3.node); }
    ;

module_instantiation:
    IDENTIFIER module_instances ";"
        { $$.node = ioParser.moduleInstantiation($1.text, nullptr, nullptr, $2.node); }
  | IDENTIFIER drive_strength module_instances ";"
        { $$.node = ioParser.moduleInstantiation($1.text, $2.node, nullptr, $3.node); }
  | IDENTIFIER parameter_value_assignment module_instances ";"
        { $$.node = ioParser.moduleInstantiation($1.text, nullptr, $2.node, $3.node); }
  | IDENTIFIER drive_strength parameter_value_assignment module_instances ";"
        { $$.node = ioParser.moduleInstantiation($1.text, $2.node, $3.node, $4.node); }
    ;

parameter_value_assignment:
    "#" "(" ordered_parameters ")" { $$.node = $3.list; }
  | "#" "(" named_parameters ")" { $$.node = $3.list; }
  | "#" IDENTIFIER { $$.node = ioParser.parameterByName($2.text); }
  | "#" UNSIGNED_NUMBER
        {
            $$.node = ioParser.newList(V2K_POS_PARAM_ASSIGN_LIST,
                                       ioParser.integerValue($2.text));
        }
  | "#" REAL_NUMBER
        { $$.node = ioParser.newList(V2K_POS_PARAM_ASSIGN_LIST, ioParser.realValue($2.text)); }
    ;

ordered_parameters:
    expression_opt { $$.list = ioParser.newList(V2K_POS_PARAM_ASSIGN_LIST, $1.node); }
  | ordered_parameters "," expression_opt { $$.list = ioParser.append($1.list, $3.node); }
    ;

named_parameters:
    named_parameter { $$.list = ioParser.newList(V2K_NAMED_PARAM_ASSIGN_LIST, $1.node); }
  | named_parameters "," named_parameter { $$.list = ioParser.append($1.list, $3.node); }
    ;

named_parameter:
    "." IDENTIFIER "(" expression_opt ")"
        {
            V2K_NodeFactory &factory = ioParser.factory();
            $$.node = ioParser.located(
                factory.createNamedParamAssign(factory.createId($2.text), $4.node, nullptr));
        }
    ;

module_instances:
    module_instance
  | module_instances "," module_instance { $$.node = ioParser.addInstance($1.node, $3.node); }
    ;

module_instance:
    IDENTIFIER range_opt "(" port_connections ")"
        { $$.node = ioParser.instance($1.text, $2.node, $4.node); }
  | "(" port_connections ")" { $$.node = ioParser.instance(nullptr, nullptr, $2.node); }
    ;

port_connections:
    ordered_connections { $$.node = ioParser.finishConnections($1.list); }
  | named_connections { $$.node = $1.list; }
    ;

ordered_connections:
    ordered_connection { $$.list = ioParser.newList(V2K_POS_PORT_CONN_LIST, $1.node); }
  | ordered_connections "," ordered_connection { $$.list = ioParser.append($1.list, $3.node); }
    ;

ordered_connection:
    attribute_opt expression_opt { $$.node = ioParser.orderedConnection($1.node, $2.node); }
    ;

named_connections:
    named_connection { $$.list = ioParser.newList(V2K_NAMED_PORT_CONN_LIST, $1.node); }
  | named_connections "," named_connection { $$.list = ioParser.append($1.list, $3.node); }
    ;

named_connection:
    attribute_opt "." IDENTIFIER "(" expression_opt ")"
        { $$.node = ioParser.namedConnection($1.node, $3.text, $5.node); }
    ;

/* Generate constructs. A branch of a generate "if" and an item of a generate "case" is parsed
   in a scope of its own. */

generate_items:
    %empty { $$.list = nullptr; }
  | generate_items generate_item { $$.list = ioParser.addGenerateItem($1.list, $2.node); }
    ;

generate_item:
    generate_conditional
  | generate_case
  | generate_loop
  | generate_block
  | attribute_opt module_or_generate_item { $$.node = ioParser.attach($2.node, $1.node); }
    ;

generate_conditional:
    if_keyword "(" expression ")" generate_branch %prec IF_WITHOUT_ELSE
        { $$.node = ioParser.generateIf($1, $3.node, $5.node, nullptr); }
  | if_keyword "(" expression ")" generate_branch "else" generate_branch
        { $$.node = ioParser.generateIf($1, $3.node, $5.node, $7.node); }
    ;

generate_branch:
    generate_branch_start generate_item_or_null { $$.node = ioParser.closeGenerateBranch($2.node); }
    ;

generate_branch_start:
    %empty { ioParser.openScope(SK_NAMED_BLOCK); }
    ;

generate_item_or_null:
    generate_item
  | ";" { $$.node = nullptr; }
    ;

generate_case:
    generate_case_keyword "(" expression ")" generate_case_items "endcase"
        { $$.node = ioParser.generateCase($1, $3.node, $5.list); }
    ;

generate_case_keyword:
    "case" { $$ = ioParser.keywordAt($1.line); }
    ;

generate_case_items:
    generate_case_item { $$.list = ioParser.newList(V2K_CASE_ITEM_LIST, $1.node); }
  | generate_case_items generate_case_item { $$.list = ioParser.append($1.list, $2.node); }
    ;

generate_case_item:
    case_expressions ":" generate_branch
        { $$.node = ioParser.located(ioParser.factory().createCaseItem($1.list, $3.node)); }
  | "default" ":" generate_branch
        { $$.node = ioParser.located(ioParser.factory().createCaseItem(nullptr, $3.node)); }
  | "default" generate_branch
        { $$.node = ioParser.located(ioParser.factory().createCaseItem(nullptr, $2.node)); }
    ;

generate_loop:
    "for" "(" genvar_assignment ";" expression ";" genvar_assignment ")" generate_block
        {
            $$.node = ioParser.locatedAt(
                ioParser.factory().createGenerateFor($3.node, $5.node, $7.node, $9.node), $1.line);
        }
    ;

genvar_assignment:
    IDENTIFIER "=" expression
        {
            $$.node = ioParser.assignment(V2K_ASSIGN, $2.line,
                                          ioParser.declaringIdentifier($1.text), $3.node);
        }
    ;

generate_block:
    begin_keyword generate_items "end" { $$.node = ioParser.generateBlock($1, $2.list); }
  | begin_keyword ":" IDENTIFIER { $$.binding = ioParser.openNamedBlock($3.text); }
    generate_items "end"
        { $$.node = ioParser.closeNamedGenerateBlock($1, $4.binding, $5.list); }
    ;

/* Tasks and functions */

task_declaration:
    task_keyword automatic_opt IDENTIFIER
        { $$.binding = ioParser.openSubprogram($3.text, SK_TASK); }
    subprogram_ports_opt ";" subprogram_items statement_or_null "endtask"
        { $$.node = ioParser.closeTask($1, $2.flags, $4.binding, $5.node, $7.list, $8.node); }
    ;

task_keyword:
    "task" { $$ = ioParser.keywordAt($1.line); }
    ;

subprogram_ports_opt:
    %empty { $$.node = nullptr; }
  | "(" port_declarations ")" { $$.node = $2.list; }
    ;

function_declaration:
    function_keyword automatic_opt function_type IDENTIFIER
        { $$.binding = ioParser.openSubprogram($4.text, SK_FUNCTION); }
    function_ports_opt ";" subprogram_items statement_or_null "endfunction"
        {
            $$.node = ioParser.closeFunction($1, $2.flags, V2K_TypeOf($3), $5.binding, $6.node,
                                             $8.list, $9.node);
        }
    ;

function_keyword:
    "function" { $$ = ioParser.keywordAt($1.line); }
    ;

function_type:
    signed_opt range_opt { $$ = V2K_TypeValue(V2K_TYPE_ABSENT, $1.flags, $2.node); }
  | variable_type signed_opt { $$ = V2K_TypeValue($1.code, $2.flags, nullptr); }
    ;

function_ports_opt:
    %empty { $$.node = nullptr; }
  | "(" function_port_declarations ")" { $$.node = $2.list; }
    ;

function_port_declarations:
    attribute_opt input_port_declaration
        { $$.list = ioParser.addPortDeclaration(nullptr, $1.node, $2.node); }
  | function_port_declarations "," attribute_opt input_port_declaration
        { $$.list = ioParser.addPortDeclaration($1.list, $3.node, $4.node); }
  | function_port_declarations "," declaration_start IDENTIFIER
        { ioParser.continuePortDeclaration($1.list, $4.text); $$ = $1; }
    ;

automatic_opt:
    %empty { $$.flags = 0; }
  | "automatic" { $$.flags = 1; }
    ;

subprogram_items:
    %empty { $$.list = ioParser.newList(V2K_TASK_FUNCTION_DECL_LIST); }
  | subprogram_items attribute_opt subprogram_item
        { V2K_AppendModuleItem($1.list, ioParser.attach($3.node, $2.node)); $$ = $1; }
    ;

subprogram_item:
    parameter_declaration
  | localparam_declaration
  | port_declaration_item
  | variable_declaration
    ;

/* Attributes */

attribute_opt:
    %empty { $$.node = nullptr; }
  | "(*" attribute_specs "*)"
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createAttrInstance($2.list), $1.line);
        }
    ;

attribute_specs:
    attribute_spec { $$.list = ioParser.newList(V2K_ATTR_SPEC_LIST, $1.node); }
  | attribute_specs "," attribute_spec { $$.list = ioParser.append($1.list, $3.node); }
    ;

attribute_spec:
    IDENTIFIER { $$.node = ioParser.attributeSpec($1.text, nullptr); }
  | IDENTIFIER "=" expression { $$.node = ioParser.attributeSpec($1.text, $3.node); }
    ;

