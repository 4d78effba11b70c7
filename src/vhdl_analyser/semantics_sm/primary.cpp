// Literals: the value of a numeric literal is computed from its text (integers through the
// universal integer register, reals in the C locale); a physical literal counts primary units.
#include "vhdl_analyser/semantics_sm/primary.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/text.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Returns -1 for a character that is no digit of the base, and that result ends the digit loops of
// the callers. Letters of either case count: 'f' in base 16 gives 15, while '9' in base 8 gives 9,
// fails the test against the base and comes back as -1.
int primary_DigitValue(char inCharacter, int inBase) {
    int c = std::toupper(static_cast<unsigned char>(inCharacter));
    int value = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    return value < inBase ? value : -1;
}

// The current token's text as written.
std::string primary_TokenText() {
    // The token is the span from its start to the scanner's cursor, so the text must be taken
    // before the scanner moves to the next token.
    return std::string(lex_TokenStart, static_cast<size_t>(lex_Cursor - lex_TokenStart));
}

} // namespace

// Walks the whole range of node kinds and keeps the widest member of the class. The comparison is
// strict, so of two equally wide kinds the lower number wins; without members the result is 0.
int primary_AggregateSizedKind() {
    int widest = 0;
    for (int kind = kVifFirstKind; kind <= kVifLastKind; kind++)
        if (vif_IsMember(va_AGGREGATE, kind) &&
            (widest == 0 || vif_NodeWords(kind) > vif_NodeWords(widest)))
            widest = kind;
    return widest;
}

// Also sets the expression position, which later messages and the literal node use. For example
// 1_000.5e3 becomes 1000.5E3 and the result is true, because a point remains in the text.
bool primary_NumberText(std::string &outText) {
    gAnalysis.expressionPosition = lex_TokenPosition();
    outText.clear();
    for (char c : primary_TokenText())
        if (c != '_')
            outText += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return outText.find('.') != std::string::npos;
}

// Reads digits, an optional closing delimiter and an optional exponent, and calls itself for the
// exponent. With base 16 the text FF#E1 gives 255, then 255 * 16 = 4080: the exponent scales by
// the literal's base, not by ten.
vifNode primary_IntegerValue(const char *inText, int inBase) {
    const char *end = arith_ParseDigits(inText, inBase);
    // After an overflow the accumulator's content still becomes a value node, so the caller gets a
    // node and not null; a following exponent is not applied.
    if (gArith.overflow) {
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Overflow: value is out of the 64-bit range used for type _UNIVERSAL_INTEGER");
        return sem_NewInt64Value(gArith.accumulator);
    }
    // The mantissa must be turned into a node before the exponent is read, because the exponent's
    // digits go through the same register.
    vifNode value = arith_RegisterNode();
    // The closing delimiter appears in based literals; decimal digits run straight into the
    // exponent or the end of the text.
    if (*end == '#' || *end == ':')
        end++;
    if (*end != 'E' && *end != 'e')
        return value;
    end++;
    bool negative = *end == '-';
    if (*end == '+' || *end == '-')
        end++;
    // The exponent is read in base 10 whatever the base of the mantissa. The sign was skipped
    // above and is kept in negative.
    vifNode exponent = primary_IntegerValue(end, 10);
    vifNode power =
        arith_EvaluateStatic(vifEnum::Exponent, sem_NewIntegerValue(inBase), exponent, 0);
    if (!negative)
        return arith_EvaluateStatic(vifEnum::Multiply, value, power, 0);
    // The message does not end the evaluation: the value is still divided by the power, so 500E-2
    // is reported and then evaluated as 500 divided by 100.
    msg_Report(SEVERITY_ERROR, 0, "An integer expression cannot be raised to a negative power");
    return arith_EvaluateStatic(vifEnum::Divide, value, power, 0);
}

vifNode primary_RealValue(const char *inText, int inBase) {
    // Decimal text goes to the text reader whole, exponent included; the code below serves the
    // other bases.
    if (inBase == 10)
        return sem_NewRealValue(text_ReadReal(inText, nullptr));
    const char *p = inText;
    double value = 0.0;
    // Each digit multiplies what was read so far by the base. The loop ends at the point, the
    // delimiter or the end of the text, since none of them is a digit.
    for (int digit; (digit = primary_DigitValue(*p, inBase)) >= 0; p++)
        value = value * inBase + digit;
    // Each place after the point weighs one base less than the one before. In base 16 the text A.8
    // gives 10 + 8 * 0.0625 = 10.5.
    if (*p == '.') {
        double weight = 1.0;
        for (p++; primary_DigitValue(*p, inBase) >= 0; p++) {
            weight /= inBase;
            value += primary_DigitValue(*p, inBase) * weight;
        }
    }
    if (*p == '#' || *p == ':')
        p++;
    if (*p == 'E' || *p == 'e') {
        p++;
        bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            p++;
        // An exponent letter without a digit after it makes the whole literal null.
        if (primary_DigitValue(*p, 10) < 0)
            return kVifNullNode;
        vifNode exponent = primary_IntegerValue(p, 10);
        // An exponent held in another kind of value node than the 32-bit one is refused here,
        // before has_int_32 is read from it.
        if (vif_KindOf(exponent) != va_int_32_value)
            return kVifNullNode;
        int32_t power = vifGet_has_int_32(exponent);
        // A negative exponent is allowed for reals, unlike for integers. In base 2 the text
        // 1.1#E-1 gives 1.5 * 0.5 = 0.75.
        value *= std::pow(static_cast<double>(inBase), negative ? -power : power);
    }
    return sem_NewRealValue(value);
}

vifNode primary_NumericTokenValue() {
    std::string text;
    // The string must outlive the evaluation, since the value functions get pointers into it. The
    // point matters for based literals, where one token code covers both integers and reals.
    bool point = primary_NumberText(text);
    switch (lex_TokenCode) {
    case TOKEN_INTEGER:
        return primary_IntegerValue(text.c_str(), 10);
    case TOKEN_FLOAT:
        return primary_RealValue(text.c_str(), 10);
    case TOKEN_BASED: {
        // The scanner has reported a base outside 2 to 16.
        size_t delimiter = text.find_first_of("#:");
        // The conversion stops at the delimiter, so 16#FF# yields the base 16, and the digits
        // passed on below start at FF#.
        long base = strtol(text.c_str(), nullptr, 10);
        if (delimiter == std::string::npos || base < 2 || base > 16)
            return kVifNullNode;
        const char *digits = text.c_str() + delimiter + 1;
        return point ? primary_RealValue(digits, static_cast<int>(base))
                     : primary_IntegerValue(digits, static_cast<int>(base));
    }
    default:
        return kVifNullNode;
    }
}

// The value comes first in the rule's work: this function wraps it in a literal node, gives it a
// type and sets its evaluation time. It sets the class to NAME_EXPRESSION even for a null value.
vifNode primary_NewNumericLiteral(vifNode inUnit, vifNode inValue, int &ioClass) {
    const AnalysisState &state = gAnalysis;
    vifNode literal = vif_AllocPermanentNode(va_numeric_value);
    vifSet_has_srcpos(literal, state.expressionPosition);
    ioClass = NAME_EXPRESSION;
    if (inUnit == kVifNullNode) {
        // A null value, left by a failed evaluation, counts as real, so the literal still gets a
        // type where the universal types are set.
        bool real = inValue == kVifNullNode || vif_KindOf(inValue) == va_real_value;
        vifNode type = real ? state.universalRealType : state.universalIntegerType;
        if (type != kVifNullNode)
            vifSet_has_constraint(literal, vifGet_has_constraint(type));
        vifSet_has_evaluation_time(literal, vifEnum::Locally_Static_Evaluation);
        vifSet_has_value(literal, inValue);
        return literal;
    }
    vifNode unitConstraint = vifGet_has_constraint(inUnit);
    vifNode type = unitConstraint != kVifNullNode ? vifGet_is_type(unitConstraint) : kVifNullNode;
    if (type != kVifNullNode)
        vifSet_has_constraint(literal, vifGet_has_constraint(type));
    // The unit's own value is the factor: with a unit worth 1000 primary units, a literal of 5 is
    // stored as 5000.
    vifNode value = arith_EvaluateStatic(vifEnum::Multiply, inValue, vifGet_has_value(inUnit),
                                         state.expressionPosition);
    // The unit is recorded on the value when the product is a physical value; other kinds of
    // result are left without it.
    if (vif_KindOf(value) == va_physical_value)
        vifSet_has_base(value, inUnit);
    vifSet_has_value(literal, value);
    // Under the 93 rules a literal of type TIME is globally static, as its value depends on the
    // resolution limit; literals of other physical types stay locally static.
    bool globally = state.languageIs93 && type != kVifNullNode && type == state.timeType;
    vifSet_has_evaluation_time(literal, globally ? vifEnum::Globally_Static_Evaluation
                                                 : vifEnum::Locally_Static_Evaluation);
    return literal;
}

vifNode primary_CheckPhysicalUnit(vifList inCandidates, vifNode inNode, int &ioClass) {
    const char *const notAUnit = "%s is not a physical unit";
    // A name that has already failed is passed on as NAME_ERROR with no message here.
    if (ioClass <= NAME_ERROR) {
        ioClass = NAME_ERROR;
        return kVifNullNode;
    }
    if (ioClass == NAME_EXPRESSION) {
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition, notAUnit, "Name");
        ioClass = NAME_ERROR;
        return kVifNullNode;
    }
    vifNode unit = kVifNullNode;
    vifNode last = inNode;
    bool searching = true;
    // The visitor cannot leave the iteration, so the flag makes it ignore what follows the first
    // unit. A null candidate ends the search too.
    vif_ForEachElement(inCandidates, [&](vifNode inCandidate) {
        if (!searching)
            return;
        if (inCandidate == kVifNullNode) {
            searching = false;
            return;
        }
        last = inCandidate;
        if (vif_KindOf(inCandidate) == va_phy_unit_decl) {
            unit = inCandidate;
            searching = false;
        }
    });
    // With an empty candidate list the name was settled to one node, which is accepted if it is a
    // unit itself.
    if (unit == kVifNullNode && inCandidates == kVifEmptyList &&
        vif_KindOf(inNode) == va_phy_unit_decl)
        unit = inNode;
    if (unit != kVifNullNode)
        return unit;
    // The message names the last candidate looked at, or the node itself when there was none;
    // without a symbol entry it falls back to the word Name.
    SymbolEntry entry = vif_HasAttribute(last, vifAttr_has_id) ? vifGet_has_id(last) : kVifNullNode;
    msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition, notAUnit,
               entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "Name");
    ioClass = NAME_ERROR;
    return kVifNullNode;
}

vifNode primary_NewNullLiteral(int &outClass) {
    gAnalysis.expressionPosition = lex_TokenPosition();
    vifNode literal = vif_AllocPermanentNode(va_null_literal);
    vifSet_has_srcpos(literal, gAnalysis.expressionPosition);
    vifSet_has_evaluation_time(literal, vifEnum::Dynamic_Evaluation);
    vifSet_has_constraint(literal, vifGet_has_constraint(sem_NullLiteralType));
    outClass = NAME_EXPRESSION;
    return literal;
}

vifNode primary_BitStringValue(int &outClass) {
    static const char *const patterns[] = {"0000", "0001", "0010", "0011", "0100", "0101",
                                           "0110", "0111", "1000", "1001", "1010", "1011",
                                           "1100", "1101", "1110", "1111"};
    std::string token = primary_TokenText();
    char baseLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(token[0])));
    // Bits that one digit stands for; 0 marks a base letter this function does not handle.
    int bits = baseLetter == 'B' ? 1 : baseLetter == 'O' ? 3 : baseLetter == 'X' ? 4 : 0;
    if (bits == 0) {
        sem_RuleNotImplemented("semantics_af/primary", 147);
        outClass = NAME_ILLEGAL;
        return kVifNullNode;
    }
    std::string value = "\"";
    // Starts at 2 to skip the base letter and the opening delimiter. The closing one is skipped in
    // the loop, as are underscores.
    for (size_t c = 2; c < token.size(); c++) {
        char digit = token[c];
        if (digit == '"' || digit == '%' || digit == '_')
            continue;
        // Binary digits are copied as they stand, without the digit test made for the other bases.
        if (bits == 1) {
            value += digit;
            continue;
        }
        // Digits of either case; the scanner has reported any that is not a digit.
        int found = primary_DigitValue(digit, 16);
        if (found < 0) {
            outClass = NAME_ILLEGAL;
            return kVifNullNode;
        }
        // The patterns are four bits wide, so the pointer moves past the leading ones a shorter
        // digit lacks: octal 5 is 0101 and gives 101, hexadecimal A gives all of 1010.
        value += patterns[found] + (4 - bits);
    }
    value += '"';
    const AnalysisState &state = gAnalysis;
    gAnalysis.expressionPosition = lex_TokenPosition();
    // The node is allocated with the size of the widest aggregate kind and then given its real
    // kind. Allocating it by its own kind could leave too little room to turn it into an aggregate
    // in place.
    vifNode literal = vif_AllocPermanentNode(primary_AggregateSizedKind());
    vif_RetagNode(state.languageIs93 ? va_string_literal : va_bit_string_literal, literal);
    vifSet_has_srcpos(literal, gAnalysis.expressionPosition);
    vifSet_has_dimension(literal, 1);
    vifSet_has_evaluation_time(literal, vifEnum::Locally_Static_Evaluation);
    vifNode text = vif_AllocPermanentNode(va_string_value);
    // The stored text holds the bits between double quotes, whichever delimiter was written:
    // X"A_5" is kept as "10100101".
    vifSet_has_str_rep(text, vif_NewString(value.c_str()));
    vifSet_has_value(literal, text);
    vifNode placeholder = state.languageIs93 ? sem_StringLiteralType : sem_BitStringLiteralType;
    // The constraint names a placeholder as both type and subtype and has an empty list of index
    // ranges, so the literal's length is not to be found there.
    vifNode constraint = vif_NewVolatileNode(va_index_constraint);
    vifSet_is_type(constraint, placeholder);
    vifSet_is_subtype(constraint, placeholder);
    vifSet_has_index_range_s(constraint, vif_NewList(va_subtype_indicator));
    vifSet_has_constraint(literal, constraint);
    outClass = NAME_EXPRESSION;
    return literal;
}

int primary_LookupCharacterLiteral(vifList &ioCandidates) {
    AnalysisState &state = gAnalysis;
    state.expressionPosition = lex_TokenPosition();
    std::string literal = text_UpcaseUnquoted(primary_TokenText().c_str());
    // The flag tells the lookup that it deals with a character literal. It must go down again
    // right after the call, or later lookups of ordinary names would run with it set.
    state.lookupCharacterLiteral = true;
    int result = sem_LookupVisible(literal.c_str(), ioCandidates);
    state.lookupCharacterLiteral = false;
    return result;
}
