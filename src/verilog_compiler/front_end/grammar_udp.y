/* The grammar of the Verilog compiler, fourth part: user-defined primitives with their state
   tables, and specify blocks (specparams, module paths, pulse-style declarations and timing
   checks). The table rules check only the shape of a row; which letters stand where is for the
   semantic checks. */

/* User-defined primitives. A "-" output passes the grammar: the checks refuse it by name. */

primitive_declaration:
    attribute_opt primitive_keyword IDENTIFIER { ioParser.openScope(SK_PRIMITIVE); }
    port_list_opt ";" primitive_port_declarations primitive_body "endprimitive"
        { ioParser.closePrimitive($2, $3.text, $1.node, $5.node, $7.list, $8.node); }
    ;

primitive_keyword:
    "primitive" { $$ = ioParser.unitKeyword(V2K_PRIMITIVE_DECL, $1.line); }
    ;

primitive_port_declarations:
    attribute_opt primitive_port_declaration
        { $$.list = ioParser.newList(V2K_DECL_LIST, ioParser.attach($2.node, $1.node)); }
  | primitive_port_declarations attribute_opt primitive_port_declaration
        { $$.list = ioParser.append($1.list, ioParser.attach($3.node, $2.node)); }
    ;

primitive_port_declaration:
    port_declaration_item
  | "reg" signed_opt range_opt declaration_start declared_identifiers ";"
        {
            $$.node = ioParser.declaration($1.line, V2K_TypeSpec{V2K_TYPE_REG, $2.flags, $3.node},
                                           nullptr, nullptr, nullptr, $5.list);
        }
    ;

primitive_body:
    "table" table_entries "endtable"
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createTable(nullptr, $2.list),
                                         $1.line);
        }
  | "initial" procedural_assignment ";" "table" table_entries "endtable"
        {
            V2K_Object *initial = ioParser.locatedAt(ioParser.factory().createInitial($2.node),
                                                     $1.line);
            $$.node = ioParser.locatedAt(ioParser.factory().createTable(initial, $5.list),
                                         $4.line);
        }
    ;

table_entries:
    table_entry { $$.list = ioParser.newList(V2K_STMT_LIST, $1.node); }
  | table_entries table_entry { $$.list = ioParser.append($1.list, $2.node); }
    ;

table_entry:
    table_inputs ":" table_symbol ";"
        {
            $$.node = ioParser.locatedAt(
                ioParser.factory().createCombinationalEntry($1.list,
                                                            ioParser.outputSymbol($3.text)),
                $2.line);
        }
  | table_inputs ":" "-" ";"
        {
            V2K_Object *output = ioParser.located(ioParser.factory().createTableSymbol('-'));
            $$.node = ioParser.locatedAt(
                ioParser.factory().createCombinationalEntry($1.list, output), $2.line);
        }
  | table_inputs ":" table_symbol ":" next_state ";"
        {
            $$.node = ioParser.locatedAt(
                ioParser.factory().createSequentialEntry($1.list, ioParser.currentState($3.text),
                                                         $5.node),
                $2.line);
        }
    ;

table_inputs:
    table_input { $$.list = ioParser.addTableInput(nullptr, $1); }
  | table_inputs table_input { $$.list = ioParser.addTableInput($1.list, $2); }
    ;

/* A level symbol carries its text (code 0); an edge indicator its node or null (code 1). */
table_input:
    table_symbol { $$.text = $1.text; $$.code = 0; }
  | "(" table_symbol ")" { $$.node = ioParser.tableEdge($2.text, nullptr); $$.code = 1; }
  | "(" table_symbol table_symbol ")"
        { $$.node = ioParser.tableEdge($2.text, $3.text); $$.code = 1; }
    ;

table_symbol:
    UNSIGNED_NUMBER
  | IDENTIFIER
  | "?" { $$.text = "?"; }
  | "*" { $$.text = "*"; }
    ;

next_state:
    table_symbol { $$.node = ioParser.outputSymbol($1.text); }
  | "-" { $$.node = ioParser.located(ioParser.factory().createTableSymbol('-')); }
    ;

/* Specify blocks */

specify_block:
    "specify" specify_items "endspecify"
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createSpecifyBlock($2.list), $1.line);
        }
    ;

specify_items:
    %empty { $$.list = ioParser.newList(V2K_SPECIFY_ITEM_LIST); }
  | specify_items specify_item { $$.list = ioParser.append($1.list, $2.node); }
    ;

specify_item:
    specparam_declaration
  | path_declaration ";"
  | "if" "(" expression ")" simple_path_declaration ";"
        { $$.node = ioParser.stateDependentPath(V2K_KW_IF, $3.node, $5.node); }
  | "ifnone" simple_path_declaration ";"
        { $$.node = ioParser.stateDependentPath(V2K_KW_IFNONE, nullptr, $2.node); }
  | timing_check_name "(" timing_check_arguments ")" ";"
        { $$.node = ioParser.timingCheck($1.copy, $3.list); }
  | "pulsestyle_onevent" specify_terminals ";"
        { $$.node = ioParser.pulseStyle(V2K_KW_PULSESTYLE_ONEVENT, $2.list); }
  | "pulsestyle_ondetect" specify_terminals ";"
        { $$.node = ioParser.pulseStyle(V2K_KW_PULSESTYLE_ONDETECT, $2.list); }
  | "showcancelled" specify_terminals ";"
        { $$.node = ioParser.pulseStyle(V2K_KW_SHOWCANCELLED, $2.list); }
  | "noshowcancelled" specify_terminals ";"
        { $$.node = ioParser.pulseStyle(V2K_KW_NOSHOWCANCELLED, $2.list); }
    ;

specparam_declaration:
    "specparam" range_opt specparam_assignments ";"
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createSpecparamDecl($2.node, $3.list),
                                         $1.line);
        }
    ;

specparam_assignments:
    specparam_assignment { $$.list = ioParser.newList(V2K_ASSIGN_LIST, $1.node); }
  | specparam_assignments "," specparam_assignment { $$.list = ioParser.append($1.list, $3.node); }
    ;

/* A pulse-limit pair keeps its first value. */
specparam_assignment:
    IDENTIFIER "=" expression { $$.node = ioParser.specparamAssignment($1.text, $3.node, nullptr); }
  | IDENTIFIER "=" "(" expression "," expression ")"
        { $$.node = ioParser.specparamAssignment($1.text, $4.node, $6.node); }
    ;

path_declaration:
    simple_path_declaration
    ;

simple_path_declaration:
    "(" path_edge_opt specify_terminals path_polarity_opt path_connection specify_terminals ")"
    "=" path_delays
        {
            V2K_Object *description = ioParser.located(ioParser.factory().createPathDesc(
                $2.node, $3.list, $4.node, ioParser.keyword($5.code), $6.list));
            $$.node = ioParser.located(ioParser.factory().createPathDecl(description, $9.node));
        }
  | "(" path_edge_opt specify_terminals path_polarity_opt path_connection "(" edge_targets ")"
    ")" "=" path_delays
        {
            delete $4.node;
            V2K_Object *description = ioParser.located(ioParser.factory().createEdgePathDesc(
                $2.node, $3.list, ioParser.keyword($5.code), $7.list));
            $$.node = ioParser.located(
                ioParser.factory().createEdgeSensitivePathDecl(description, $11.node));
        }
    ;

path_edge_opt:
    %empty { $$.node = nullptr; }
  | "posedge" { $$.node = ioParser.keyword(V2K_KW_POSEDGE); }
  | "negedge" { $$.node = ioParser.keyword(V2K_KW_NEGEDGE); }
    ;

path_polarity_opt:
    %empty { $$.node = nullptr; }
  | "+" { $$.node = ioParser.keyword(V2K_KW_PLUS); }
  | "-" { $$.node = ioParser.keyword(V2K_KW_MINUS); }
    ;

path_connection:
    "=>" { $$.code = V2K_KW_PARALLEL_PATH; }
  | "*>" { $$.code = V2K_KW_FULL_PATH; }
    ;

specify_terminals:
    specify_terminal
        {
            $$.list = ioParser.append(ioParser.newList(V2K_PATH_LIST),
                                      ioParser.terminalDescription($1.node, nullptr, nullptr));
        }
  | specify_terminals "," specify_terminal
        {
            $$.list = ioParser.append($1.list,
                                      ioParser.terminalDescription($3.node, nullptr, nullptr));
        }
    ;

specify_terminal:
    IDENTIFIER selects_opt { $$.node = ioParser.specifyTerminal($1.text, $2.array); }
    ;

edge_targets:
    edge_target { $$.list = ioParser.append(ioParser.newList(V2K_PATH_LIST), $1.node); }
  | edge_targets "," edge_target { $$.list = ioParser.append($1.list, $3.node); }
    ;

edge_target:
    specify_terminal path_polarity_opt ":" expression
        { $$.node = ioParser.terminalDescription($1.node, $2.node, $4.node); }
  | specify_terminal "+:" expression
        {
            $$.node = ioParser.terminalDescription($1.node, ioParser.keyword(V2K_KW_PLUS),
                                                   $3.node);
        }
  | specify_terminal "-:" expression
        {
            $$.node = ioParser.terminalDescription($1.node, ioParser.keyword(V2K_KW_MINUS),
                                                   $3.node);
        }
    ;

/* Any number of delays, bare or in parentheses; a single one in parentheses is an expression. */
path_delays:
    expressions { $$.node = ioParser.pathDelay(nullptr, $1.list); }
  | "(" expression "," expressions ")" { $$.node = ioParser.pathDelay($2.node, $4.list); }
    ;

/* Timing checks */

timing_check_name:
    "$setup"
  | "$hold"
  | "$setuphold"
  | "$recovery"
  | "$removal"
  | "$recrem"
  | "$skew"
  | "$timeskew"
  | "$fullskew"
  | "$period"
  | "$width"
  | "$nochange"
    ;

timing_check_arguments:
    timing_check_argument { $$.list = ioParser.newList(V2K_EXPR_LIST, $1.node); }
  | timing_check_arguments "," timing_check_argument
        { $$.list = ioParser.append($1.list, $3.node); }
    ;

timing_check_argument:
    %empty { $$.node = nullptr; }
  | expression
  | edge_control specify_terminal { $$.node = ioParser.timingEvent($1.node, $2.node, nullptr); }
  | edge_control specify_terminal "&&&" expression
        { $$.node = ioParser.timingEvent($1.node, $2.node, $4.node); }
  | specify_terminal "&&&" expression
        { $$.node = ioParser.timingEvent(nullptr, $1.node, $3.node); }
    ;

edge_control:
    "posedge" { $$.node = ioParser.keyword(V2K_KW_POSEDGE); }
  | "negedge" { $$.node = ioParser.keyword(V2K_KW_NEGEDGE); }
  | "edge" { $$.node = ioParser.located(ioParser.factory().createEdgeControlSpec(nullptr)); }
  | "edge" "[" edge_descriptors "]"
        { $$.node = ioParser.located(ioParser.factory().createEdgeControlSpec($3.list)); }
    ;

edge_descriptors:
    edge_descriptor { $$.list = ioParser.newList(V2K_EXPR_LIST, $1.node); }
  | edge_descriptors "," edge_descriptor { $$.list = ioParser.append($1.list, $3.node); }
    ;

edge_descriptor:
    UNSIGNED_NUMBER { $$.node = ioParser.edgeDescriptor($1.text, nullptr); }
  | IDENTIFIER { $$.node = ioParser.edgeDescriptor(nullptr, $1.text); }
  | UNSIGNED_NUMBER IDENTIFIER { $$.node = ioParser.edgeDescriptor($1.text, $2.text); }
    ;
