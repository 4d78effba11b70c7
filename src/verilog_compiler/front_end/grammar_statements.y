/* The grammar of the Verilog compiler, second part: statements, blocks, timing controls,
   expressions, names and literals. */

/* Statements */

statement:
    attribute_opt statement_body { $$.node = ioParser.statement($1.node, $2.node); }
    ;

statement_or_null:
    statement
  | attribute_opt ";" { $$.node = ioParser.statement($1.node, nullptr); }
    ;

statement_body:
    lvalue "=" expression ";"
        { $$.node = ioParser.assignment(V2K_ASSIGN, $2.line, $1.node, $3.node); }
  | lvalue "=" intra_assignment_control expression ";"
        {
            $$.node = ioParser.assignment(V2K_ASSIGN, $2.line, $1.node,
                                          ioParser.controlled($3, $4.node));
        }
  | lvalue "<=" expression ";"
        { $$.node = ioParser.assignment(V2K_NBASSIGN, $2.line, $1.node, $3.node); }
  | lvalue "<=" intra_assignment_control expression ";"
        {
            $$.node = ioParser.assignment(V2K_NBASSIGN, $2.line, $1.node,
                                          ioParser.controlled($3, $4.node));
        }
  | if_keyword "(" expression ")" statement_or_null %prec IF_WITHOUT_ELSE
        { $$.node = ioParser.ifStatement($1, $3.node, $5.node, nullptr); }
  | if_keyword "(" expression ")" statement_or_null "else" statement_or_null
        { $$.node = ioParser.ifStatement($1, $3.node, $5.node, $7.node); }
  | case_keyword "(" expression ")" case_items "endcase"
        { $$.node = ioParser.caseStatement($1, $3.node, $5.list); }
  | "forever" statement_or_null
        { $$.node = ioParser.locatedAt(ioParser.factory().createForever($2.node), $1.line); }
  | "repeat" "(" expression ")" statement_or_null
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createRepeat($3.node, $5.node),
                                         $1.line);
        }
  | "while" "(" expression ")" statement_or_null
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createWhile($3.node, $5.node),
                                         $1.line);
        }
  | "for" "(" procedural_assignment ";" expression ";" procedural_assignment ")" statement_or_null
        {
            $$.node = ioParser.locatedAt(
                ioParser.factory().createFor($3.node, $5.node, $7.node, $9.node), $1.line);
        }
  | delay_control statement_or_null
        { $$.node = ioParser.controlStatement(V2K_DELAY_CONTROL_STMT, $1, $2.node); }
  | event_control statement_or_null
        { $$.node = ioParser.controlStatement(V2K_EVENT_CONTROL_STMT, $1, $2.node); }
  | "wait" "(" expression ")" statement_or_null
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createWait($3.node, $5.node),
                                         $1.line);
        }
  | "->" hierarchical_name ";"
        { $$.node = ioParser.locatedAt(ioParser.factory().createEventTrigger($2.node), $1.line); }
  | "disable" hierarchical_name ";"
        { $$.node = ioParser.locatedAt(ioParser.factory().createDisable($2.node), $1.line); }
  | "assign" lvalue "=" expression ";"
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createProcAssign($2.node, $4.node),
                                         $1.line);
        }
  | "deassign" lvalue ";"
        { $$.node = ioParser.located(ioParser.factory().createDeassign($2.node)); }
  | "force" lvalue "=" expression ";"
        { $$.node = ioParser.located(ioParser.factory().createForce($2.node, $4.node)); }
  | "release" lvalue ";"
        { $$.node = ioParser.located(ioParser.factory().createRelease($2.node)); }
  | hierarchical_name ";" { $$.node = ioParser.taskEnable($1.node, nullptr); }
  | hierarchical_name "(" ")" ";" { $$.node = ioParser.taskEnable($1.node, nullptr); }
  | hierarchical_name "(" expressions ")" ";" { $$.node = ioParser.taskEnable($1.node, $3.list); }
  | SYSTEM_IDENTIFIER ";" { $$.node = ioParser.systemCall(V2K_SYS_TASK_CALL, $1.copy, nullptr); }
  | SYSTEM_IDENTIFIER "(" system_arguments ")" ";"
        { $$.node = ioParser.systemCall(V2K_SYS_TASK_CALL, $1.copy, $3.list); }
  | PLA_SYSTEM_IDENTIFIER "(" system_arguments ")" ";"
        { $$.node = ioParser.plaTaskEnable($1.copy, $3.list); }
  | PROTECTED_BLOCK
        { $$.node = ioParser.located(ioParser.factory().createProtected($1.array)); }
  | sequential_block
  | parallel_block
  | analog_statement
    ;

if_keyword:
    "if" { $$ = ioParser.keywordAt($1.line); }
    ;

case_keyword:
    "case" { $$ = ioParser.keywordAt($1.line, V2K_CASE); }
  | "casez" { $$ = ioParser.keywordAt($1.line, V2K_CASEZ); }
  | "casex" { $$ = ioParser.keywordAt($1.line, V2K_CASEX); }
    ;

case_items:
    case_item { $$.list = ioParser.newList(V2K_CASE_ITEM_LIST, $1.node); }
  | case_items case_item { $$.list = ioParser.append($1.list, $2.node); }
    ;

case_item:
    case_expressions ":" statement_or_null
        { $$.node = ioParser.located(ioParser.factory().createCaseItem($1.list, $3.node)); }
  | "default" ":" statement_or_null
        { $$.node = ioParser.located(ioParser.factory().createCaseItem(nullptr, $3.node)); }
  | "default" statement_or_null
        { $$.node = ioParser.located(ioParser.factory().createCaseItem(nullptr, $2.node)); }
    ;

case_expressions:
    conditional_expression { $$.list = ioParser.newList(V2K_EXPR_LIST, $1.node); }
  | case_expressions "," conditional_expression { $$.list = ioParser.append($1.list, $3.node); }
    ;

/* Blocks. A named block's items are statements and declarations in any order; they are sorted
   when the block ends. */

sequential_block:
    begin_keyword block_statements "end" { $$.node = ioParser.block($1, $2.list); }
  | begin_keyword ":" IDENTIFIER { $$.binding = ioParser.openNamedBlock($3.text); }
    block_items "end"
        { $$.node = ioParser.closeNamedBlock($1, $4.binding, $5.list); }
    ;

parallel_block:
    fork_keyword block_statements "join" { $$.node = ioParser.block($1, $2.list); }
  | fork_keyword ":" IDENTIFIER { $$.binding = ioParser.openNamedBlock($3.text); }
    block_items "join"
        { $$.node = ioParser.closeNamedBlock($1, $4.binding, $5.list); }
    ;

begin_keyword:
    "begin" { $$ = ioParser.keywordAt($1.line, V2K_SEQ_BLOCK); }
    ;

fork_keyword:
    "fork" { $$ = ioParser.keywordAt($1.line, V2K_FORK); }
    ;

block_statements:
    %empty { $$.list = ioParser.newList(V2K_STMT_LIST); }
  | block_statements statement_or_null { V2K_AppendModuleItem($1.list, $2.node); $$ = $1; }
    ;

block_items:
    %empty { $$.list = ioParser.newList(V2K_STMT_LIST); }
  | block_items statement_or_null { V2K_AppendModuleItem($1.list, $2.node); $$ = $1; }
  | block_items attribute_opt block_declaration
        { V2K_AppendModuleItem($1.list, ioParser.attach($3.node, $2.node)); $$ = $1; }
    ;

block_declaration:
    parameter_declaration
  | localparam_declaration
  | variable_declaration
    ;

/* Timing controls */

delay_control:
    "#" UNSIGNED_NUMBER { $$ = ioParser.delayControl(ioParser.integerValue($2.text)); }
  | "#" REAL_NUMBER { $$ = ioParser.delayControl(ioParser.realValue($2.text)); }
  | "#" hierarchical_name { $$ = ioParser.delayControl($2.node); }
  | "#" "(" expression ")" { $$ = ioParser.delayControl($3.node); }
    ;

event_control:
    "@" hierarchical_name { $$ = ioParser.eventControl(ioParser.eventList($2.node)); }
  | "@" concatenation { $$ = ioParser.eventControl(ioParser.eventList($2.node)); }
  | "@" "(" event_expressions ")" { $$ = ioParser.eventControl($3.list); }
  | "@" "*" { $$ = ioParser.eventControl(ioParser.implicitEventList()); }
  | "@" "(" "*" ")" { $$ = ioParser.eventControl(ioParser.implicitEventList()); }
  | "@" "(*" ")" { $$ = ioParser.eventControl(ioParser.implicitEventList()); }
  | "@" "(" "*)" { $$ = ioParser.eventControl(ioParser.implicitEventList()); }
    ;

intra_assignment_control:
    delay_control { $$.node = $1.node; $$.code = V2K_DELAY_CONTROL_EXPR; }
  | event_control { $$.node = $1.node; $$.code = V2K_EVENT_CONTROL_EXPR; }
  | "repeat" "(" expression ")" event_control
        {
            $$.node = ioParser.located(ioParser.factory().createRepeatControl($3.node, $5.node));
            $$.code = V2K_REPEAT_CONTROL_EXPR;
        }
    ;

event_expressions:
    event_expression { $$.list = ioParser.newList(V2K_EVENT_EXPR_LIST, $1.node); }
  | event_expressions "or" event_expression { $$.list = ioParser.append($1.list, $3.node); }
  | event_expressions "," event_expression { $$.list = ioParser.append($1.list, $3.node); }
    ;

event_expression:
    analog_event
  | expression
        { $$.node = ioParser.located(ioParser.factory().createEventExpr(nullptr, $1.node)); }
  | "posedge" expression
        {
            $$.node = ioParser.located(
                ioParser.factory().createEventExpr(ioParser.keyword(V2K_KW_POSEDGE), $2.node));
        }
  | "negedge" expression
        {
            $$.node = ioParser.located(
                ioParser.factory().createEventExpr(ioParser.keyword(V2K_KW_NEGEDGE), $2.node));
        }
    ;

/* Expressions. A conditional expression admits every operator but the min:typ:max form; unary
   operators apply to a primary. An attribute instance may follow each operator. */

expression:
    conditional_expression
  | conditional_expression ":" conditional_expression ":" conditional_expression
        {
            $$.node = ioParser.located(
                ioParser.factory().createMintypemaxExpr($1.node, $3.node, $5.node));
        }
    ;

expression_opt:
    %empty { $$.node = nullptr; }
  | expression
    ;

expressions:
    expression { $$.list = ioParser.newList(V2K_EXPR_LIST, $1.node); }
  | expressions "," expression { $$.list = ioParser.append($1.list, $3.node); }
    ;

conditional_expression:
    primary
  | unary_operator attribute_opt primary { $$.node = ioParser.unary($1.code, $2.node, $3.node); }
  | conditional_expression "+" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_ADD, $1.node, $3.node, $4.node); }
  | conditional_expression "-" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_SUB, $1.node, $3.node, $4.node); }
  | conditional_expression "*" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_MUL, $1.node, $3.node, $4.node); }
  | conditional_expression "/" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_DIV, $1.node, $3.node, $4.node); }
  | conditional_expression "%" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_MOD, $1.node, $3.node, $4.node); }
  | conditional_expression "**" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_EXP, $1.node, $3.node, $4.node); }
  | conditional_expression "==" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_LOGEQUALITY, $1.node, $3.node, $4.node); }
  | conditional_expression "!=" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_LOGINEQUALITY, $1.node, $3.node, $4.node); }
  | conditional_expression "===" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_CASEEQUALITY, $1.node, $3.node, $4.node); }
  | conditional_expression "!==" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_CASEINEQUALITY, $1.node, $3.node, $4.node); }
  | conditional_expression "&&" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_LOGAND, $1.node, $3.node, $4.node); }
  | conditional_expression "||" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_LOGOR, $1.node, $3.node, $4.node); }
  | conditional_expression "^~" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_BITXNOR, $1.node, $3.node, $4.node); }
  | conditional_expression "^" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_BITXOR, $1.node, $3.node, $4.node); }
  | conditional_expression "&" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_BITAND, $1.node, $3.node, $4.node); }
  | conditional_expression "|" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_BITOR, $1.node, $3.node, $4.node); }
  | conditional_expression "<" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_LT, $1.node, $3.node, $4.node); }
  | conditional_expression ">" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_GT, $1.node, $3.node, $4.node); }
  | conditional_expression "<=" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_LEQ, $1.node, $3.node, $4.node); }
  | conditional_expression ">=" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_GEQ, $1.node, $3.node, $4.node); }
  | conditional_expression "<<" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_LSHIFT, $1.node, $3.node, $4.node); }
  | conditional_expression "<<<" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_ALSHIFT, $1.node, $3.node, $4.node); }
  | conditional_expression ">>" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_RSHIFT, $1.node, $3.node, $4.node); }
  | conditional_expression ">>>" attribute_opt conditional_expression
        { $$.node = ioParser.binary(V2K_ARSHIFT, $1.node, $3.node, $4.node); }
  | conditional_expression "?" attribute_opt conditional_expression ":" conditional_expression
        {
            $$.node = ioParser.located(ioParser.factory().createQuestionColon(
                $1.node, $4.node, $6.node, $3.node));
        }
    ;

unary_operator:
    "+" { $$.code = V2K_UNARY_ADD; }
  | "-" { $$.code = V2K_UNARY_SUB; }
  | "!" { $$.code = V2K_UNARY_LOGNOT; }
  | "~" { $$.code = V2K_UNARY_BITNOT; }
  | "&" { $$.code = V2K_UNARY_BITAND; }
  | "|" { $$.code = V2K_UNARY_BITOR; }
  | "~&" { $$.code = V2K_UNARY_BITNAND; }
  | "~|" { $$.code = V2K_UNARY_BITNOR; }
  | "^~" { $$.code = V2K_UNARY_BITXNOR; }
  | "^" { $$.code = V2K_UNARY_BITXOR; }
    ;

primary:
    UNSIGNED_NUMBER { $$.node = ioParser.integerValue($1.text); }
  | REAL_NUMBER { $$.node = ioParser.realValue($1.text); }
  | based_number
  | STRING { $$.node = ioParser.stringValue($1.copy); }
  | hierarchical_name
  | concatenation
  | "{" expression "{" expressions "}" "}"
        { $$.node = ioParser.multipleConcatenation($2.node, $4.list); }
  | hierarchical_name attribute_opt "(" expressions ")"
        {
            $$.node = ioParser.located(
                ioParser.factory().createFunctionCall($1.node, $4.list, $2.node));
        }
  | hierarchical_name attribute_opt "(" ")"
        {
            $$.node = ioParser.located(
                ioParser.factory().createFunctionCall($1.node, nullptr, $2.node));
        }
  | SYSTEM_IDENTIFIER { $$.node = ioParser.systemCall(V2K_SYS_FUNCTION_CALL, $1.copy, nullptr); }
  | SYSTEM_IDENTIFIER "(" system_arguments ")"
        { $$.node = ioParser.systemCall(V2K_SYS_FUNCTION_CALL, $1.copy, $3.list); }
  | "$realtime" { $$.node = ioParser.realtimeCall(nullptr, nullptr); }
  | "$realtime" "(" UNSIGNED_NUMBER IDENTIFIER ")"
        { $$.node = ioParser.realtimeCall($3.text, $4.text); }
  | "$realtime" "(" REAL_NUMBER IDENTIFIER ")"
        { $$.node = ioParser.realtimeCall($3.text, $4.text); }
  | "(" expression ")" { $$.node = $2.node; }
  | analog_primary
    ;

concatenation:
    "{" expressions "}" { $$.node = ioParser.concatenation($2.list); }
    ;

system_arguments:
    expression_opt { $$.list = ioParser.newList(V2K_EXPR_LIST, $1.node); }
  | system_arguments "," expression_opt { $$.list = ioParser.append($1.list, $3.node); }
    ;

/* The digits are checked as soon as they are read: the rule is reduced without a look at the
   next token. */
based_number:
    UNSIGNED_NUMBER base BASED_DIGITS
        { $$.node = ioParser.basedValue($1.text, $2.text, $2.code, $3.text); }
  | base BASED_DIGITS { $$.node = ioParser.basedValue(nullptr, $1.text, $1.code, $2.text); }
    ;

base:
    OCT_BASE { $$.code = 8; }
  | DEC_BASE { $$.code = 10; }
  | HEX_BASE { $$.code = 16; }
  | BIN_BASE { $$.code = 2; }
    ;

/* Names and their selects */

lvalue:
    hierarchical_name
  | concatenation
    ;

hierarchical_name:
    IDENTIFIER selects_opt { $$.node = ioParser.simpleName($1.text, $2.array); }
  | dotted_name { $$.node = ioParser.dottedName($1.array); }
    ;

dotted_name:
    IDENTIFIER selects_opt "." IDENTIFIER selects_opt
        { $$.array = ioParser.startDottedName($1.text, $2.array, $4.text, $5.array); }
  | dotted_name "." IDENTIFIER selects_opt
        { ioParser.addNameComponent($1.array, $3.text, $4.array); $$ = $1; }
    ;

selects_opt:
    %empty { $$.array = nullptr; }
  | selects
    ;

selects:
    select { $$.array = ioParser.addSelect(nullptr, $1.node); }
  | selects select { $$.array = ioParser.addSelect($1.array, $2.node); }
    ;

select:
    "[" conditional_expression "]" { $$.node = $2.node; }
  | range
  | "[" conditional_expression "+:" conditional_expression "]"
        { $$.node = ioParser.located(ioParser.factory().createAddcolonRange($2.node, $4.node)); }
  | "[" conditional_expression "-:" conditional_expression "]"
        { $$.node = ioParser.located(ioParser.factory().createSubcolonRange($2.node, $4.node)); }
    ;
