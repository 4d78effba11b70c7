/* The grammar of the Verilog compiler, third part: the Verilog-AMS constructs. Natures,
   disciplines, connect rules and connect modules are design-file items; net discipline, ground,
   wreal and branch declarations, analog blocks and analog functions are module items; the
   contributions, indirect assignments, analog events and analog function calls join the
   statements and expressions of the second part. The lexer returns the keywords of these rules
   only in Verilog-AMS mode. */

/* Natures. No ";" follows the name; a nature without a parent has at least one item. */

nature_declaration:
    "nature" IDENTIFIER { $$.node = ioParser.openNature($1.line, $2.text, nullptr); }
    nature_items "endnature" { ioParser.closeNature($3.node); }
  | "nature" IDENTIFIER ":" nature_parent
        { $$.node = ioParser.openNature($1.line, $2.text, $4.node); }
    nature_items_opt "endnature" { ioParser.closeNature($5.node); }
    ;

nature_parent:
    nature_parent_name { $$.node = ioParser.simpleName($1.text, nullptr); }
  | nature_parent_name "." nature_path_part
        { $$.node = ioParser.dottedName(ioParser.startDottedName($1.text, nullptr, $3.text, nullptr)); }
  | nature_parent_path "." nature_path_part
        {
            ioParser.addNameComponent($1.array, $3.text, nullptr);
            $$.node = ioParser.dottedName($1.array);
        }
    ;

nature_parent_path:
    nature_parent_name "." nature_path_part
        { $$.array = ioParser.startDottedName($1.text, nullptr, $3.text, nullptr); }
  | nature_parent_path "." nature_path_part
        { ioParser.addNameComponent($1.array, $3.text, nullptr); $$ = $1; }
    ;

nature_parent_name:
    IDENTIFIER
  | DISCIPLINE_ID
    ;

nature_path_part:
    "flow" { $$.text = "flow"; }
  | "potential" { $$.text = "potential"; }
  | "access" { $$.text = "access"; }
  | "abstol" { $$.text = "abstol"; }
  | "units" { $$.text = "units"; }
  | "ddt_nature" { $$.text = "ddt_nature"; }
  | "idt_nature" { $$.text = "idt_nature"; }
    ;

nature_items_opt:
    %empty
  | nature_items
    ;

/* The items act on the nature that the mid-rule action before them made. */
nature_items:
    nature_item
  | nature_items nature_item
    ;

nature_item:
    nature_attribute_name "=" nature_attribute_value ";"
        { ioParser.addNatureAttribute($1.text, $3.node); }
    ;

nature_attribute_name:
    "abstol" { $$.text = "abstol"; }
  | "access" { $$.text = "access"; }
  | "ddt_nature" { $$.text = "ddt_nature"; }
  | "idt_nature" { $$.text = "idt_nature"; }
  | "units" { $$.text = "units"; }
  | IDENTIFIER
    ;

/* A number, a name or a string: no general expression. */
nature_attribute_value:
    UNSIGNED_NUMBER { $$.node = ioParser.integerValue($1.text); }
  | REAL_NUMBER { $$.node = ioParser.realValue($1.text); }
  | based_number
  | IDENTIFIER { $$.node = ioParser.simpleName($1.text, nullptr); }
  | STRING { $$.node = ioParser.stringValue($1.copy); }
    ;

/* Disciplines */

discipline_declaration:
    "discipline" discipline_name discipline_items "enddiscipline"
        { ioParser.closeDiscipline($1.line, $2.binding, $3.array); }
    ;

discipline_name:
    IDENTIFIER { $$.binding = ioParser.disciplineName($1.text); }
  | DISCIPLINE_ID { $$.binding = ioParser.disciplineName($1.text); }
    ;

discipline_items:
    %empty { $$.array = nullptr; }
  | discipline_items discipline_item { $$.array = ioParser.addItem($1.array, $2.node); }
    ;

discipline_item:
    "potential" IDENTIFIER ";" { $$.node = ioParser.natureBinding(V2K_KW_POTENTIAL, $2.text); }
  | "flow" IDENTIFIER ";" { $$.node = ioParser.natureBinding(V2K_KW_FLOW, $2.text); }
  | "domain" "continuous" ";" { $$.node = ioParser.domainBinding(V2K_KW_CONTINUOUS, $1.line); }
  | "domain" "discrete" ";" { $$.node = ioParser.domainBinding(V2K_KW_DISCRETE, $1.line); }
  | "potential" "." nature_attribute_name "=" expression ";"
        { $$.node = ioParser.attributeOverride("potential", $3.text, $4.line, $5.node); }
  | "flow" "." nature_attribute_name "=" expression ";"
        { $$.node = ioParser.attributeOverride("flow", $3.text, $4.line, $5.node); }
    ;

/* Connect-rule sets */

connectrules_declaration:
    "connectrules" IDENTIFIER ";" connect_rules "endconnectrules"
        { ioParser.closeConnectRules($1.line, $2.text, $4.list); }
    ;

connect_rules:
    %empty { $$.list = ioParser.newList(V2K_CONNECT_SPEC_ITEM_LIST); }
  | connect_rules connect_rule { $$.list = ioParser.append($1.list, $2.node); }
    ;

connect_rule:
    "connect" connect_module_name connect_mode_opt connect_parameters_opt connect_direction_opt
    connect_discipline "," connect_direction_opt connect_discipline ";"
        {
            $$.node = ioParser.connectInsertion($2.node, $3.node, $4.node, $5.code, $6.node,
                                                $8.code, $9.node);
        }
  | "connect" connect_module_name connect_mode_opt connect_parameters_opt ";"
        {
            $$.node = ioParser.connectInsertion($2.node, $3.node, $4.node, V2K_DIR_NONE, nullptr,
                                                V2K_DIR_NONE, nullptr);
        }
  | "connect" resolved_disciplines "resolveto" connect_discipline ";"
        { $$.node = ioParser.connectResolution($1.line, $2.list, $4.node); }
    ;

connect_module_name:
    IDENTIFIER { $$.node = ioParser.located(ioParser.factory().createId($1.text)); }
    ;

connect_mode_opt:
    %empty { $$.node = nullptr; }
  | "split" { $$.node = ioParser.keyword(V2K_KW_SPLIT); }
  | "merged" { $$.node = ioParser.keyword(V2K_KW_MERGED); }
    ;

connect_parameters_opt:
    %empty { $$.node = nullptr; }
  | "#" "(" named_parameters ")" { $$.node = $3.list; }
    ;

connect_direction_opt:
    %empty { $$.code = V2K_DIR_NONE; }
  | "input" { $$.code = V2K_DIR_INPUT; }
  | "output" { $$.code = V2K_DIR_OUTPUT; }
  | "inout" { $$.code = V2K_DIR_INOUT; }
    ;

connect_discipline:
    IDENTIFIER { $$.node = ioParser.disciplineReference($1.text, false); }
  | DISCIPLINE_ID { $$.node = ioParser.disciplineReference($1.text, false); }
    ;

resolved_discipline:
    IDENTIFIER { $$.node = ioParser.disciplineReference($1.text, true); }
  | DISCIPLINE_ID { $$.node = ioParser.disciplineReference($1.text, true); }
    ;

resolved_disciplines:
    resolved_discipline { $$.list = ioParser.newList(V2K_ID_LIST, $1.node); }
  | resolved_disciplines "," resolved_discipline { $$.list = ioParser.append($1.list, $3.node); }
    ;

/* Connect modules */

connectmodule_declaration:
    connectmodule_keyword IDENTIFIER { ioParser.openScope(SK_CONNECTMODULE); }
    parameter_port_list_opt port_list_opt attribute_opt ";" connectmodule_items "endmodule"
        {
            delete $6.node;
            ioParser.closeConnectModule($1, $2.text, $4.node, $5.node, $8.list);
        }
    ;

connectmodule_keyword:
    "connectmodule" { $$ = ioParser.unitKeyword(V2K_CONNECT_MODULE, $1.line); }
    ;

connectmodule_items:
    %empty { $$.list = ioParser.newList(V2K_MODULE_ITEM_LIST); }
  | connectmodule_items module_item_body { V2K_AppendModuleItem($1.list, $2.node); $$ = $1; }
  | connectmodule_items DRIVER_FUNC "(" IDENTIFIER "," expression ")" ";"
        {
            V2K_AppendModuleItem($1.list,
                                 ioParser.driverUpdate(static_cast<int>($2.number), $4.text, $6.node));
            $$ = $1;
        }
    ;

/* Module items */

ams_module_item:
    DISCIPLINE_ID range_opt discipline_nets ";"
        { $$.node = ioParser.netDisciplineDeclaration($1.text, $2.node, $3.list); }
  | "ground" range_opt declaration_start port_identifiers ";"
        {
            ioParser.endDeclaration();
            $$.node = ioParser.locatedAt(ioParser.factory().createGroundDecl($2.node, $4.list),
                                         $1.line);
        }
  | "wreal" declaration_start declared_identifiers ";"
        {
            ioParser.endDeclaration();
            $$.node = ioParser.locatedAt(ioParser.factory().createWrealDecl($3.list), $1.line);
        }
  | "branch" branch_items ";"
        {
            $$.node = ioParser.locatedAt(ioParser.factory().createBranchDeclInt($2.array),
                                         $1.line);
        }
  | "analog" statement
        { $$.node = ioParser.locatedAt(ioParser.factory().createAnalogBlock($2.node), $1.line); }
  | "analog" "function" analog_function_type IDENTIFIER
        { $$.binding = ioParser.openSubprogram($4.text, SK_FUNCTION); }
    ";" subprogram_items analog_function_body "endfunction"
        {
            $$.node = ioParser.closeAnalogFunction(ioParser.keywordAt($1.line), $3.code,
                                                   $5.binding, $7.list, $8.node);
        }
    ;

discipline_nets:
    discipline_net
        {
            $$.list = ioParser.newList(V2K_ID_LIST);
            ioParser.addDeclaredItem($$.list, $1.node);
        }
  | discipline_nets "," discipline_net { ioParser.addDeclaredItem($1.list, $3.node); $$ = $1; }
    ;

discipline_net:
    IDENTIFIER selects_opt { $$.node = ioParser.disciplineNet($1.text, $2.array); }
    ;

branch_items:
    branch_item { $$.array = ioParser.addItem(nullptr, $1.node); }
  | branch_items "," branch_item { $$.array = ioParser.addItem($1.array, $3.node); }
  | branch_items "," IDENTIFIER { $$.array = ioParser.addBranchName($1.array, $3.text); }
    ;

branch_item:
    "(" branch_terminal "," branch_terminal ")" IDENTIFIER
        { $$.node = ioParser.branchItem($2.node, $4.node, $6.text); }
  | "(" branch_terminal ")" IDENTIFIER { $$.node = ioParser.branchItem($2.node, nullptr, $4.text); }
    ;

branch_terminal:
    IDENTIFIER selects_opt { $$.node = ioParser.branchTerminal($1.text, $2.array); }
    ;

analog_function_type:
    %empty { $$.code = V2K_TYPE_REAL; }
  | "real" { $$.code = V2K_TYPE_REAL; }
  | "integer" { $$.code = V2K_TYPE_INTEGER; }
    ;

analog_function_body:
    %empty { $$.node = nullptr; }
  | statement
    ;

/* Parameter value ranges */

value_ranges:
    value_range { $$.list = ioParser.newList(V2K_RANGE_LIST, $1.node); }
  | value_ranges value_range { $$.list = ioParser.append($1.list, $2.node); }
    ;

value_range:
    "from" range_open lower_bound ":" upper_bound range_close
        {
            $$.node = ioParser.located(
                ioParser.factory().createFromRange($3.node, $5.node, $2.code, $6.code));
        }
  | "exclude" "(" conditional_expression ":" upper_bound range_close
        { $$.node = ioParser.excludeRange($3.node, $5.node, 1, $6.code); }
  | "exclude" "(" "-" "inf" ":" upper_bound range_close
        { $$.node = ioParser.excludeRange(ioParser.minusInfinity(), $6.node, 1, $7.code); }
  | "exclude" "[" conditional_expression ":" upper_bound range_close
        { $$.node = ioParser.excludeRange($3.node, $5.node, 0, $6.code); }
  | "exclude" "[" "-" "inf" ":" upper_bound range_close
        { $$.node = ioParser.excludeRange(ioParser.minusInfinity(), $6.node, 0, $7.code); }
  | "exclude" expression
        { $$.node = ioParser.located(ioParser.factory().createExcludeRange($2.node)); }
    ;

range_open:
    "(" { $$.code = 1; }
  | "[" { $$.code = 0; }
    ;

range_close:
    ")" { $$.code = 1; }
  | "]" { $$.code = 0; }
    ;

lower_bound:
    conditional_expression
  | "-" "inf" { $$.node = ioParser.minusInfinity(); }
    ;

upper_bound:
    conditional_expression
  | "inf" { $$.node = ioParser.keyword(V2K_KW_INFINITY); }
    ;

/* Statements: contributions and indirect branch assignments. The access call on the left is
   written as a task enable. */

analog_statement:
    hierarchical_name "<+" expression ";"
        { $$.node = ioParser.contribution($1.node, nullptr, $3.node); }
  | hierarchical_name "(" ")" "<+" expression ";"
        { $$.node = ioParser.contribution($1.node, nullptr, $5.node); }
  | hierarchical_name "(" expressions ")" "<+" expression ";"
        { $$.node = ioParser.contribution($1.node, $3.list, $6.node); }
  | hierarchical_name ":" indirect_call "==" expression ";"
        { $$.node = ioParser.indirectAssignment($1.node, nullptr, $3.node, $5.node); }
  | hierarchical_name "(" ")" ":" indirect_call "==" expression ";"
        { $$.node = ioParser.indirectAssignment($1.node, nullptr, $5.node, $7.node); }
  | hierarchical_name "(" expressions ")" ":" indirect_call "==" expression ";"
        { $$.node = ioParser.indirectAssignment($1.node, $3.list, $6.node, $8.node); }
    ;

indirect_call:
    hierarchical_name { $$.node = ioParser.indirectCall($1.node, nullptr); }
  | hierarchical_name "(" ")" { $$.node = ioParser.indirectCall($1.node, nullptr); }
  | hierarchical_name "(" expressions ")" { $$.node = ioParser.indirectCall($1.node, $3.list); }
  | analog_operator_call
    ;

/* Analog events */

analog_event:
    "initial_step" { $$.node = ioParser.analogEvent(V2K_KW_INITIAL_STEP, nullptr); }
  | "initial_step" "(" expressions ")"
        { $$.node = ioParser.analogEvent(V2K_KW_INITIAL_STEP, $3.list); }
  | "final_step" { $$.node = ioParser.analogEvent(V2K_KW_FINAL_STEP, nullptr); }
  | "final_step" "(" expressions ")" { $$.node = ioParser.analogEvent(V2K_KW_FINAL_STEP, $3.list); }
  | "cross" "(" expressions ")" { $$.node = ioParser.analogEvent(V2K_KW_CROSS, $3.list); }
  | "above" "(" expressions ")" { $$.node = ioParser.analogEvent(V2K_KW_ABOVE, $3.list); }
  | "timer" "(" expressions ")" { $$.node = ioParser.analogEvent(V2K_KW_TIMER, $3.list); }
    ;

/* Primaries */

analog_primary:
    analog_operator_call
  | MATH_FUNC "(" expressions ")"
        {
            $$.node = ioParser.located(
                ioParser.factory().createMathFuncCall(static_cast<int>($1.number), $3.list));
        }
  | ANALYSIS_FUNC "(" expressions ")"
        {
            $$.node = ioParser.located(
                ioParser.factory().createAnalysisFuncCall(static_cast<int>($1.number), $3.list));
        }
  | DRIVER_FUNC "(" expressions ")"
        {
            $$.node = ioParser.located(
                ioParser.factory().createDriverAccessFunc(static_cast<int>($1.number), $3.list));
        }
  | "<" branch_terminal ">"
        { $$.node = ioParser.located(ioParser.factory().createPortAccessOp($2.node)); }
    ;

analog_operator_call:
    ANALOG_OP "(" analog_arguments ")"
        {
            $$.node = ioParser.located(
                ioParser.factory().createAnalogOp(static_cast<int>($1.number), $3.list));
        }
    ;

analog_arguments:
    analog_argument { $$.list = ioParser.newList(V2K_EXPR_LIST, $1.node); }
  | analog_arguments "," analog_argument { $$.list = ioParser.append($1.list, $3.node); }
    ;

analog_argument:
    %empty { $$.node = nullptr; }
  | "{" "}" { $$.node = ioParser.concatenation(ioParser.newList(V2K_EXPR_LIST)); }
  | expression
    ;
