// Builds expression trees from Verilog text through the session's factory, for the tests of
// evaluation, sizing and copying while the compiler has no parser: literals, names of the given
// bindings, the operators with Verilog's precedence, ?:, concatenations, replications,
// min:typ:max in parentheses, system calls and the Verilog-AMS mathematical functions.
#pragma once

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "verilog_compiler/tree/tree.h"

// Reads an expression by recursive descent and has the factory create its nodes on the way back
// up. Each call to build stores the text, then control passes from conditional through the levels
// of binary to unary and primary; parentheses, concatenations and call arguments lead back into
// conditional. The methods share one cursor, mPosition, and one error, mError. A reading method
// can hand back a partial tree after a failure, so mError and not the returned pointer decides in
// build whether the text was read.
class ExpressionBuilder {
public:
    // Names resolve through the lookup (null: an unbound identifier).
    using Lookup = std::function<V2K_Binding *(const std::string &)>;

    // The factory is held by reference and must outlive the builder.
    ExpressionBuilder(V2K_NodeFactory &ioFactory, Lookup inLookup = nullptr)
        : mFactory(ioFactory), mLookup(std::move(inLookup)) {}

    // The tree of the text, or null (and the place in mError) for a text it cannot read.
    V2K_Object *build(const std::string &inText) {
        // Text, cursor and error are all reset here, so one builder can read many texts in turn.
        mText = inText;
        mPosition = 0;
        mError.clear();
        V2K_Object *tree = conditional();
        // Blanks at the end would otherwise count as trailing text.
        skip();
        if (tree != nullptr && mPosition != mText.size())
            fail("trailing text");
        // A failure further in can still leave a root: "(a" returns the identifier a, but the
        // missing parenthesis sets the error, so the tree is deleted and null goes out.
        if (!mError.empty()) {
            delete tree;
            return nullptr;
        }
        return tree;
    }
    const std::string &error() const { return mError; }

private:
    using Binary = V2K_BinaryOp *(V2K_NodeFactory::*)(V2K_Object *, V2K_Object *, V2K_Object *);
    using Unary = V2K_UnaryOp *(V2K_NodeFactory::*)(V2K_Object *, V2K_Object *);
    // Pairs a token with the factory method for it, so that one loop in binary can serve all the
    // levels.
    struct Operator {
        const char *mText;
        Binary mCreate;
    };

    // Only the first failure is kept: reading goes on for a while after it, and the expect calls
    // that then fail would hide the real place. For "(a" the message is ") at 2 in (a".
    void fail(const char *inWhat) {
        if (mError.empty())
            mError = std::string(inWhat) + " at " + std::to_string(mPosition) + " in " + mText;
    }
    void skip() {
        while (mPosition < mText.size() && std::isspace(static_cast<unsigned char>(peek())))
            mPosition++;
    }
    // Gives a null character at or past the end. It is no digit, letter or blank, so the scanning
    // loops stop there without a bounds check of their own.
    char peek(size_t inAhead = 0) const {
        return mPosition + inAhead < mText.size() ? mText[mPosition + inAhead] : '\0';
    }
    // Near the end compare uses just the characters that are left, so a token longer than the rest
    // of the text does not match.
    bool startsWith(const char *inToken) const {
        return mText.compare(mPosition, std::strlen(inToken), inToken) == 0;
    }
    // Takes the token unless a longer operator starts here.
    bool accept(const char *inToken, std::initializer_list<const char *> inLonger = {}) {
        // The blanks stay consumed even when the token is then refused, so the cursor may move on
        // a false result.
        skip();
        for (const char *longer : inLonger)
            if (startsWith(longer))
                return false;
        if (!startsWith(inToken))
            return false;
        mPosition += std::strlen(inToken);
        return true;
    }
    // For tokens the grammar requires. A missing one is recorded and the caller carries on without
    // it.
    void expect(const char *inToken) {
        if (!accept(inToken))
            fail(inToken);
    }

    V2K_Object *conditional() {
        V2K_Object *condition = binary(0);
        if (condition == nullptr || !accept("?"))
            return condition;
        // Both branches read a full conditional, so "a ? b : c ? d : e" groups as a ? b : (c ? d :
        // e).
        V2K_Object *onTrue = conditional();
        expect(":");
        V2K_Object *onFalse = conditional();
        return mFactory.createQuestionColon(condition, onTrue, onFalse, nullptr);
    }

    // Binary operators by precedence level, loosest first.
    V2K_Object *binary(size_t inLevel) {
        // The index is the precedence level. Within a level the longer token has to come before
        // its own prefix, as "===" before "==", because the first match is taken.
        static const std::initializer_list<Operator> kLevels[] = {
            {{"||", &V2K_NodeFactory::createLogor}},
            {{"&&", &V2K_NodeFactory::createLogand}},
            {{"|", &V2K_NodeFactory::createBitor}},
            {{"^~", &V2K_NodeFactory::createBitxnor},
             {"~^", &V2K_NodeFactory::createBitxnor},
             {"^", &V2K_NodeFactory::createBitxor}},
            {{"&", &V2K_NodeFactory::createBitand}},
            {{"===", &V2K_NodeFactory::createCaseequality},
             {"!==", &V2K_NodeFactory::createCaseinequality},
             {"==", &V2K_NodeFactory::createLogequality},
             {"!=", &V2K_NodeFactory::createLoginequality}},
            {{"<=", &V2K_NodeFactory::createLeq},
             {">=", &V2K_NodeFactory::createGeq},
             {"<", &V2K_NodeFactory::createLt},
             {">", &V2K_NodeFactory::createGt}},
            {{"<<<", &V2K_NodeFactory::createAlshift},
             {">>>", &V2K_NodeFactory::createArshift},
             {"<<", &V2K_NodeFactory::createLshift},
             {">>", &V2K_NodeFactory::createRshift}},
            {{"+", &V2K_NodeFactory::createAdd}, {"-", &V2K_NodeFactory::createSub}},
            {{"*", &V2K_NodeFactory::createMul},
             {"/", &V2K_NodeFactory::createDiv},
             {"%", &V2K_NodeFactory::createMod}},
            {{"**", &V2K_NodeFactory::createExp}},
        };
        constexpr size_t kLevelCount = sizeof kLevels / sizeof kLevels[0];
        // Past the tightest level, **, the operands are unary expressions. A sign therefore binds
        // before the power: "-2**2" is (-2)**2.
        if (inLevel == kLevelCount)
            return unary();
        // Everything that binds tighter is read first. In "1+2*3" the + level gets 1 as its left
        // side and the whole of 2*3 as its right.
        V2K_Object *left = binary(inLevel + 1);
        while (left != nullptr) {
            const Operator *found = nullptr;
            // The longer tokens matter most for "&" and "|": their levels are tried before the
            // looser "&&" and "||", so in "a && b" the & level would otherwise take half of the
            // "&&".
            for (const Operator &candidate : kLevels[inLevel]) {
                // "|" is not "||", "&" not "&&", "<" not "<<" or "<=", "*" not "**".
                bool taken = false;
                std::string text = candidate.mText;
                if (text == "|")
                    taken = accept("|", {"||"});
                else if (text == "&")
                    taken = accept("&", {"&&"});
                else if (text == "^")
                    taken = accept("^", {"^~"});
                else if (text == "<")
                    taken = accept("<", {"<<", "<="});
                else if (text == ">")
                    taken = accept(">", {">>", ">="});
                else if (text == "*")
                    taken = accept("*", {"**"});
                else if (text == "<<")
                    taken = accept("<<", {"<<<"});
                else if (text == ">>")
                    taken = accept(">>", {">>>"});
                else if (text == "==" || text == "!=")
                    taken = accept(candidate.mText, {text == "==" ? "===" : "!=="});
                else
                    taken = accept(candidate.mText);
                if (taken) {
                    found = &candidate;
                    break;
                }
            }
            if (found == nullptr)
                break;
            // ** groups to the right, the others to the left.
            V2K_Object *right = inLevel + 1 == kLevelCount ? binary(inLevel) : binary(inLevel + 1);
            // The new node becomes the left side of the next round, so "a-b-c" builds (a-b)-c. For
            // ** the right side has already taken the rest: "2**3**2" is 2**(3**2).
            left = (mFactory.*found->mCreate)(left, right, nullptr);
        }
        return left;
    }

    V2K_Object *unary() {
        static const struct {
            const char *mText;
            Unary mCreate;
        } kUnary[] = {
            {"~&", &V2K_NodeFactory::createUnaryBitnand},
            {"~|", &V2K_NodeFactory::createUnaryBitnor},
            {"~^", &V2K_NodeFactory::createUnaryBitxnor},
            {"^~", &V2K_NodeFactory::createUnaryBitxnor},
            {"!", &V2K_NodeFactory::createUnaryLognot},
            {"~", &V2K_NodeFactory::createUnaryBitnot},
            {"&", &V2K_NodeFactory::createUnaryBitand},
            {"|", &V2K_NodeFactory::createUnaryBitor},
            {"^", &V2K_NodeFactory::createUnaryBitxor},
            {"+", &V2K_NodeFactory::createUnaryAdd},
            {"-", &V2K_NodeFactory::createUnarySub},
        };
        // The two-character tokens come first, or "~&a" would be read as ~ applied to &a. The
        // operand is again a unary, so prefixes stack as in "!~a", and "-5" is a minus node over
        // the literal 5.
        for (const auto &candidate : kUnary)
            if (accept(candidate.mText))
                return (mFactory.*candidate.mCreate)(unary(), nullptr);
        return primary();
    }

    V2K_Object *primary() {
        skip();
        char c = peek();
        if (c == '(') {
            mPosition++;
            V2K_Object *first = conditional();
            // A colon can only be left over here if no "?" claimed it: "(a ? b : c)" is read whole
            // by conditional, while "(1:2:3)" stops after 1.
            if (accept(":")) {
                V2K_Object *typical = conditional();
                expect(":");
                V2K_Object *maximum = conditional();
                expect(")");
                return mFactory.createMintypemaxExpr(first, typical, maximum);
            }
            expect(")");
            return first;
        }
        if (c == '{')
            return concatenation();
        if (c == '"') {
            // The characters between the quotes are passed on as they stand, without the quotes.
            size_t end = mText.find('"', mPosition + 1);
            if (end == std::string::npos) {
                fail("string");
                return nullptr;
            }
            std::string text = mText.substr(mPosition + 1, end - mPosition - 1);
            mPosition = end + 1;
            return mFactory.createValue(new V2K_StringValue(text.c_str()));
        }
        // A quote mark starts a based literal without a size, such as 'd5.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '\'')
            return number();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$')
            return nameOrCall();
        fail("expression");
        return nullptr;
    }

    V2K_Object *concatenation() {
        expect("{");
        V2K_Object *first = conditional();
        // In "{3{a,b}}" the first expression is 3 and a second brace follows directly. That brace
        // has been consumed by the test, so the cursor steps back one for the recursive call,
        // which expects to read it itself.
        if (accept("{")) {
            // A replication: the count, then the concatenation it repeats.
            mPosition--;
            V2K_Object *repeated = concatenation();
            expect("}");
            return mFactory.createMultConcat(first, repeated);
        }
        V2K_Concat *concat = mFactory.createConcat();
        concat->append(first);
        // At least one element is needed: "{}" fails in the conditional above with "expression".
        while (accept(","))
            concat->append(conditional());
        expect("}");
        return concat;
    }

    V2K_Object *number() {
        size_t start = mPosition;
        while (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '_')
            mPosition++;
        // Based literal: the digits before the quote are the size, then come an optional s, one
        // base letter and the digits. Letters and "?" are taken as digits, so 8'hFF and 4'b1?x0
        // are read whole.
        if (peek() == '\'') {
            mPosition++;
            if (peek() == 's' || peek() == 'S')
                mPosition++;
            mPosition++;
            while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_' ||
                   peek() == '?')
                mPosition++;
            return mFactory.createValue(new V2K_BasedValue(plain(start).c_str()));
        }
        // A fraction or an exponent makes the literal real: 1.5 and 2e3 are real, 15 is an
        // integer.
        bool real = false;
        if (peek() == '.') {
            real = true;
            mPosition++;
            while (std::isdigit(static_cast<unsigned char>(peek())))
                mPosition++;
        }
        if (peek() == 'e' || peek() == 'E') {
            real = true;
            mPosition++;
            if (peek() == '-' || peek() == '+')
                mPosition++;
            while (std::isdigit(static_cast<unsigned char>(peek())))
                mPosition++;
        }
        std::string text = plain(start);
        if (real)
            return mFactory.createValue(new V2K_RealValue(text.c_str()));
        return mFactory.createValue(new V2K_IntegerValue(text.c_str()));
    }

    // The text from inStart without underscores, as the lexer hands numbers on.
    std::string plain(size_t inStart) const {
        // For example 16'hAB_CD becomes 16'hABCD.
        std::string text;
        for (size_t i = inStart; i < mPosition; i++)
            if (mText[i] != '_')
                text += mText[i];
        return text;
    }

    V2K_Object *nameOrCall() {
        size_t start = mPosition;
        while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_' || peek() == '$')
            mPosition++;
        std::string name = mText.substr(start, mPosition - start);
        skip();
        // A system name without parentheses, such as $time, gets a null argument list; with empty
        // parentheses it gets an empty list. Names that start with $ never reach the lookup.
        if (name[0] == '$' && !startsWith("("))
            return mFactory.createSysFunctionCall(mFactory.createName(name.c_str()), nullptr,
                                                  nullptr);
        // Without a parenthesis even a name from the function table below is an ordinary
        // identifier, so a binding may be called max.
        if (!accept("(")) {
            V2K_Binding *binding = mLookup ? mLookup(name) : nullptr;
            return binding != nullptr ? mFactory.createId(binding)
                                      : mFactory.createId(name.c_str());
        }
        V2K_ArrayNode *arguments = mFactory.createExprList();
        if (!accept(")")) {
            do
                arguments->append(conditional());
            while (accept(","));
            expect(")");
        }
        if (name[0] == '$')
            return mFactory.createSysFunctionCall(mFactory.createName(name.c_str()), arguments,
                                                  nullptr);
        // The order is part of the meaning: the index is added to 73 to give the function code, so
        // abs is 73, sqrt 84 and tanh 97. An entry put in the middle would shift all those after
        // it.
        static const char *const kMath[] = {
            "abs",   "ceil", "exp",  "floor", "hypot", "limexp", "ln",    "log",  "max",
            "min",   "pow",  "sqrt", "acos",  "acosh", "asin",   "asinh", "atan", "atan2",
            "atanh", "cos",  "cosh", "sin",   "sinh",  "tan",    "tanh"};
        for (size_t i = 0; i < sizeof kMath / sizeof kMath[0]; i++)
            if (name == kMath[i])
                return mFactory.createMathFuncCall(73 + static_cast<int>(i), arguments);
        fail("function");
        // No node has taken the list yet, so it is deleted here.
        delete arguments;
        return nullptr;
    }

    V2K_NodeFactory &mFactory;
    Lookup mLookup;
    std::string mText;
    // Index of the next unread character in mText.
    size_t mPosition = 0;
    // Empty as long as the current text has been read without a failure.
    std::string mError;
};
