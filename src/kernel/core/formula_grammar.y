/* Formula grammar. From the loosest binding to the tightest: the left-associative ?:, ||, &&,
   == and !=, comparisons, + and -, * / %, the right-associative ^, then unary + - ! which bind
   tighter than ^ (so -2^2 is 4). Calls and electrical references catch anything wrong between
   their brackets with an error rule that names the function. */

%define api.pure full
%define api.prefix {formula_yy}
%define api.token.prefix {FTOK_}

%code requires {
#include "kernel/core/formula_parse.h"
}

%code {
#include <cstdlib>
#include <cstring>

int formula_yylex(FORMULA_YYSTYPE *outValue) { return formula_NextToken(outValue); }

void formula_yyerror(const char *inMessage) {
    // The generated parser says "memory exhausted" when its stack is full.
    formula_SyntaxError(strcmp(inMessage, "memory exhausted") == 0 ? "parser stack overflow"
                                                                    : inMessage);
}

#define BUILD(target, action)                                                                   \
    if (((target) = (action)) == nullptr)                                                       \
        YYABORT;
}

%union {
    char *mText;
    T_FormulaNumber mNumber;
    FormulaNode *mNode;
}

%token <mNumber> NUMBER
%token <mText> NAME FUNCTION_OPEN VI_OPEN
%token IF_PAREN IF_BRACE THEN_PAREN THEN_BRACE ELSE_PAREN ELSE_BRACE
%token GE LE EQ NE AND OR

%type <mNode> expr primary call reference
%type <mText> node

%destructor { free($$); } <mText>
%destructor { free($$.mText); } <mNumber>
%destructor { delete $$; } <mNode>

%left '?' ':'
%left OR
%left AND
%left EQ NE
%left '>' GE '<' LE
%left '+' '-'
%left '*' '/' '%'
%right '^'
%right UNARY

%%

formula
    : expr { if (!formula_Accept($1)) YYABORT; }
    ;

expr
    : expr '?' expr ':' expr { BUILD($$, formula_BuildChoice($1, $3, $5)); }
    | expr OR expr { BUILD($$, formula_BuildBinary(FORMULA_OR, $1, $3)); }
    | expr AND expr { BUILD($$, formula_BuildBinary(FORMULA_AND, $1, $3)); }
    | expr EQ expr { BUILD($$, formula_BuildBinary(FORMULA_EQ, $1, $3)); }
    | expr NE expr { BUILD($$, formula_BuildBinary(FORMULA_NE, $1, $3)); }
    | expr '>' expr { BUILD($$, formula_BuildBinary(FORMULA_GT, $1, $3)); }
    | expr GE expr { BUILD($$, formula_BuildBinary(FORMULA_GE, $1, $3)); }
    | expr '<' expr { BUILD($$, formula_BuildBinary(FORMULA_LT, $1, $3)); }
    | expr LE expr { BUILD($$, formula_BuildBinary(FORMULA_LE, $1, $3)); }
    | expr '+' expr { BUILD($$, formula_BuildBinary(FORMULA_ADD, $1, $3)); }
    | expr '-' expr { BUILD($$, formula_BuildBinary(FORMULA_SUBTRACT, $1, $3)); }
    | expr '*' expr { BUILD($$, formula_BuildBinary(FORMULA_MULTIPLY, $1, $3)); }
    | expr '/' expr { BUILD($$, formula_BuildBinary(FORMULA_DIVIDE, $1, $3)); }
    | expr '%' expr { BUILD($$, formula_BuildBinary(FORMULA_MODULO, $1, $3)); }
    | expr '^' expr { BUILD($$, formula_BuildBinary(FORMULA_POWER, $1, $3)); }
    | '+' expr %prec UNARY { BUILD($$, formula_BuildUnary(FORMULA_ADD, $2)); }
    | '-' expr %prec UNARY { BUILD($$, formula_BuildUnary(FORMULA_SUBTRACT, $2)); }
    | '!' expr %prec UNARY { BUILD($$, formula_BuildUnary(FORMULA_NOT, $2)); }
    | primary
    ;

primary
    : IF_PAREN expr ')' THEN_PAREN expr ')' ELSE_PAREN expr ')'
        { BUILD($$, formula_BuildChoice($2, $5, $8)); }
    | IF_BRACE expr '}' THEN_BRACE expr '}' ELSE_BRACE expr '}'
        { BUILD($$, formula_BuildChoice($2, $5, $8)); }
    | '(' expr ')' { $$ = $2; }
    | '{' expr '}' { $$ = $2; }
    | call
    | reference
    | NAME { BUILD($$, formula_BuildName($1)); }
    | NUMBER { BUILD($$, formula_BuildNumber($1)); }
    ;

call
    : FUNCTION_OPEN ')' { BUILD($$, formula_BuildCall($1, 0, nullptr)); }
    | FUNCTION_OPEN expr ')'
        {
            FormulaNode *arguments[] = {$2};
            BUILD($$, formula_BuildCall($1, 1, arguments));
        }
    | FUNCTION_OPEN expr ',' expr ')'
        {
            FormulaNode *arguments[] = {$2, $4};
            BUILD($$, formula_BuildCall($1, 2, arguments));
        }
    | FUNCTION_OPEN expr ',' expr ',' expr ')'
        {
            FormulaNode *arguments[] = {$2, $4, $6};
            BUILD($$, formula_BuildCall($1, 3, arguments));
        }
    | FUNCTION_OPEN expr ',' expr ',' expr ',' expr ')'
        {
            FormulaNode *arguments[] = {$2, $4, $6, $8};
            BUILD($$, formula_BuildCall($1, 4, arguments));
        }
    | FUNCTION_OPEN error ')' { formula_CallError($1); $$ = nullptr; YYABORT; }
    ;

reference
    : VI_OPEN node ')' { BUILD($$, formula_BuildReference($1, $2, nullptr)); }
    | VI_OPEN node ',' node ')' { BUILD($$, formula_BuildReference($1, $2, $4)); }
    | VI_OPEN error ')' { formula_ReferenceError($1); $$ = nullptr; YYABORT; }
    ;

node
    : NAME
    | NUMBER { $$ = $1.mText; }
    ;

%%

int formula_ParseTokens() { return formula_yyparse(); }
