// 'IMAGE and 'VALUE folded at analysis time. Reals are written and read in the C locale.
#include "vhdl_analyser/semantics_sm/attrval.h"

#include <cctype>
#include <cstdlib>

#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/primary.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/text.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Folds 'IMAGE and 'VALUE for static operands and stores the result in the attribute node's
// has_value. attrval_StaticImage chooses a text form by the kind of the type and wraps it in
// quotes. attrval_StaticValue goes the other way: it unquotes and trims the string, then either
// has attrval_CheckLiteralText validate and normalise a number for attrval_Convert, or searches
// the type's literals or units by name. No state is kept between calls. A 'VALUE that cannot be
// folded is left without a value and rated globally static.
const char kNonBreakingSpace = static_cast<char>(160);

// Both sides are plain char, so the comparison holds whether char is signed or not.
bool attrval_IsBlank(char inCharacter) {
    return inCharacter == ' ' || inCharacter == kNonBreakingSpace;
}

const char *attrval_NameOf(vifNode inDeclaration) {
    return vif_Text(vifGet_has_simple_name(vifGet_has_id(inDeclaration)));
}

// The string value of the text between quotes, an inner quote doubled.
vifNode attrval_StringValue(const std::string &inText) {
    // The text a"b is stored as "a""b", the form attrval_Unquote turns back into a"b.
    std::string quoted = "\"";
    for (char c : inText) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    vifNode value = vif_AllocPermanentNode(va_string_value);
    vifSet_has_str_rep(value, vif_NewString(quoted.c_str()));
    return value;
}

// The enumeration literal at the position, or null.
vifNode attrval_LiteralAt(vifNode inType, WideInteger inPosition) {
    vifNode found = kVifNullNode;
    WideInteger at = 0;
    // A negative position, or one past the last literal, matches nothing and leaves the result
    // null.
    vif_ForEachElement(vifGet_has_enumeral_s(inType), [&](vifNode inLiteral) {
        if (at++ == inPosition)
            found = inLiteral;
    });
    return found;
}

// The unit of a physical type named so: its primary unit first, then the secondary ones.
vifNode attrval_FindUnit(vifNode inType, const std::string &inName) {
    // Names are compared exactly, so the caller upper-cases the name first.
    vifNode primary = vifGet_has_base(inType);
    if (primary != kVifNullNode && inName == attrval_NameOf(primary))
        return primary;
    vifNode found = kVifNullNode;
    vif_ForEachElement(vifGet_has_secondary_s(inType), [&](vifNode inUnit) {
        if (found == kVifNullNode && inName == attrval_NameOf(inUnit))
            found = inUnit;
    });
    return found;
}

// Expects an upper-cased character. '9' in base 8 gives 9, which is not below the base, so the
// result is -1; a character that is no digit is already -1 and passes through.
int attrval_DigitValue(char inCharacter, int inBase) {
    int value = inCharacter >= '0' && inCharacter <= '9'   ? inCharacter - '0'
                : inCharacter >= 'A' && inCharacter <= 'F' ? inCharacter - 'A' + 10
                                                           : -1;
    return value < inBase ? value : -1;
}

// The value of a checked literal: an integer, or a real when asked for one and the literal is
// not based without a point.
vifNode attrval_Convert(const LiteralText &inLiteral, bool inReal) {
    // The based form without a point matters for physical types only: the floating branch of
    // attrval_StaticValue refuses it before converting.
    if (inReal && (inLiteral.point || !inLiteral.based))
        return primary_RealValue(inLiteral.digits.c_str(), inLiteral.base);
    return primary_IntegerValue(inLiteral.digits.c_str(), inLiteral.base);
}

} // namespace

// The bounds skip the first and last character, so text shorter than two characters gives an empty
// string. Of a doubled quote the first is kept and the second skipped; the test on i + 2 keeps the
// closing quote from counting as the second half of a pair.
std::string attrval_Unquote(const char *inText) {
    std::string text;
    size_t length = std::char_traits<char>::length(inText);
    for (size_t i = 1; i + 1 < length; i++) {
        text += inText[i];
        if (inText[i] == '"' && inText[i + 1] == '"' && i + 2 < length)
            i++;
    }
    return text;
}

// Text of blanks only becomes empty, since last never drops below first.
void attrval_TrimBlanks(std::string &ioText) {
    size_t first = 0;
    while (first < ioText.size() && attrval_IsBlank(ioText[first]))
        first++;
    size_t last = ioText.size();
    while (last > first && attrval_IsBlank(ioText[last - 1]))
        last--;
    ioText = ioText.substr(first, last - first);
}

// A single pass moves from MANTISSA to BASED at the opening delimiter, to AFTER_BASED at the
// closing one, and to EXPONENT at an E. "16#ff#e2" returns 16 with the digits "FF#E2"; "1e3"
// returns 10 with "1E3". Empty text returns 0. After a 0 the output may be partly filled and must
// not be used.
int attrval_CheckLiteralText(const std::string &inText, bool inRealMode, LiteralText &outLiteral) {
    outLiteral = LiteralText();
    enum Part { MANTISSA, BASED, AFTER_BASED, EXPONENT } part = MANTISSA;
    char opener = 0;
    int mantissaDigits = 0;
    int exponentDigits = 0;
    for (size_t i = 0; i < inText.size(); i++) {
        // toupper is undefined for negative values other than EOF, hence the cast for characters
        // above 127.
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(inText[i])));
        if (c == '.') {
            if (!inRealMode || outLiteral.point || part == AFTER_BASED || part == EXPONENT)
                return 0;
            outLiteral.point = true;
            outLiteral.digits += c;
        } else if (c == '#' || c == ':') {
            if (part == MANTISSA) {
                // The decimal digits so far are the base; they are not part of the digits.
                long base = strtol(outLiteral.digits.c_str(), nullptr, 10);
                // strtol saturates on an overlong number, so that fails the same range test as a
                // base of 17.
                if (outLiteral.point || mantissaDigits == 0 || base < 2 || base > 16)
                    return 0;
                outLiteral.base = static_cast<int>(base);
                outLiteral.based = true;
                outLiteral.digits.clear();
                // The closing delimiter must equal the opening one: "16#FF:" is refused.
                opener = c;
                mantissaDigits = 0;
                part = BASED;
            } else if (part == BASED && c == opener && mantissaDigits != 0) {
                outLiteral.digits += c;
                part = AFTER_BASED;
            } else {
                return 0;
            }
        } else if (c == 'E' && part != BASED) {
            // Inside based digits an E is a hexadecimal digit and goes to the last branch, so
            // "16#E#" is 14 and has no exponent.
            if (part == EXPONENT || mantissaDigits == 0)
                return 0;
            outLiteral.digits += c;
            part = EXPONENT;
            char sign = i + 1 < inText.size() ? inText[i + 1] : '\0';
            // A negative exponent needs real mode in a decimal literal, but a point in a based
            // one: "1E-2" fails in integer mode, and "16#F#E-1" fails even in real mode.
            bool negativeAllowed = outLiteral.based ? outLiteral.point : inRealMode;
            // A plus is dropped and a minus copied; either way i steps over the sign, so that it
            // is not tested as a digit.
            if (sign == '+') {
                i++;
            } else if (sign == '-') {
                if (!negativeAllowed)
                    return 0;
                outLiteral.digits += sign;
                i++;
            }
        } else {
            // Exponent digits are decimal whatever the base. After the closing delimiter only an E
            // may follow.
            int base = part == BASED ? outLiteral.base : 10;
            if (part == AFTER_BASED || attrval_DigitValue(c, base) < 0)
                return 0;
            outLiteral.digits += c;
            (part == EXPONENT ? exponentDigits : mantissaDigits)++;
        }
    }
    // Catches text that stops too soon: no digits, an unclosed "16#FF", or "1E" without an
    // exponent.
    if (mantissaDigits == 0 || part == BASED || (part == EXPONENT && exponentDigits == 0))
        return 0;
    return outLiteral.base;
}

void attrval_StaticImage(vifNode inAttribute, vifNode inValue, vifNode inType) {
    WideInteger integer = 0;
    vifNode image = kVifNullNode;
    switch (vif_KindOf(inType)) {
    case va_integer_type_decl:
    case va_univ_integer_type_decl:
        if (arith_IntegerOfValue(inValue, integer))
            image = attrval_StringValue(arith_Int64Image(integer));
        break;
    case va_floating_type_decl:
    case va_univ_real_type_decl:
        if (vif_KindOf(inValue) == va_real_value)
            image = attrval_StringValue(text_RealImage(vif_ReadDouble(vifGet_has_double(inValue))));
        break;
    case va_enum_type_decl: {
        vifNode literal = arith_IntegerOfValue(inValue, integer)
                              ? attrval_LiteralAt(inType, integer)
                              : kVifNullNode;
        if (literal != kVifNullNode)
            image = attrval_StringValue(text_UpcaseUnquoted(attrval_NameOf(literal)));
        break;
    }
    case va_physical_type_decl: {
        // A physical value node wraps its count, while another node is taken as the count itself.
        vifNode count =
            vif_KindOf(inValue) == va_physical_value ? vifGet_has_value(inValue) : inValue;
        vifNode primary = vifGet_has_base(inType);
        if (arith_IntegerOfValue(count, integer) && primary != kVifNullNode)
            image = attrval_StringValue(arith_Int64Image(integer) + " " + attrval_NameOf(primary));
        break;
    }
    default:
        break;
    }
    // Where no image could be made, a string value without text is stored instead of null.
    // attrval_StaticValue recognises such a parameter by its zero has_str_rep and gives up without
    // a message.
    if (image == kVifNullNode)
        image = vif_AllocPermanentNode(va_string_value);
    vifSet_has_value(inAttribute, image);
}

void attrval_StaticValue(vifNode inAttribute, vifNode inParameter, vifNode inType,
                         uint32_t inPosition) {
    vifNode parameterValue = vif_HasAttribute(inParameter, vifAttr_has_value)
                                 ? vifGet_has_value(inParameter)
                                 : kVifNullNode;
    // The silent way out; refuse reports the text first and then does the same.
    auto degrade = [&] {
        vifSet_has_value(inAttribute, kVifNullNode);
        vifSet_has_evaluation_time(inAttribute, vifEnum::Globally_Static_Evaluation);
    };
    auto refuse = [&](const std::string &inText) {
        msg_Report(SEVERITY_ERROR, inPosition, "%s is not a value of type %s", inText.c_str(),
                   msg_ExpandedName(inType).c_str());
        degrade();
    };
    if (vif_KindOf(parameterValue) != va_string_value || vifGet_has_str_rep(parameterValue) == 0) {
        degrade();
        return;
    }
    std::string text = attrval_Unquote(vif_Text(vifGet_has_str_rep(parameterValue)));
    attrval_TrimBlanks(text);
    LiteralText literal;
    vifNode value = kVifNullNode;
    switch (vif_KindOf(inType)) {
    case va_integer_type_decl:
        if (attrval_CheckLiteralText(text, false, literal) == 0)
            return refuse(text);
        value = attrval_Convert(literal, false);
        // The check has passed the form of the literal, not its size: a result held in a 64-bit
        // node is refused for an integer type.
        if (vif_KindOf(value) == va_int_64_value)
            return refuse(text);
        break;
    case va_floating_type_decl:
        // "16#FF#" passes the check in real mode but has no point, so it is no real literal;
        // "16#F.F#" is accepted.
        if (attrval_CheckLiteralText(text, true, literal) == 0 || (literal.based && !literal.point))
            return refuse(text);
        value = attrval_Convert(literal, true);
        break;
    case va_physical_type_decl: {
        // Text without a blank is a unit alone with a count of 1, so "ns" means 1 ns. The outer
        // blanks are already gone, and any extra ones between number and unit are trimmed from the
        // unit name below.
        size_t blank = text.find_first_of(std::string(" ") + kNonBreakingSpace);
        std::string number = blank != std::string::npos ? text.substr(0, blank) : "1";
        std::string unitName = blank != std::string::npos ? text.substr(blank + 1) : text;
        if (attrval_CheckLiteralText(number, true, literal) == 0)
            return refuse(text);
        attrval_TrimBlanks(unitName);
        unitName = text_UpcaseUnquoted(unitName.c_str());
        vifNode unit = attrval_FindUnit(inType, unitName);
        if (unit == kVifNullNode)
            return refuse(unitName);
        // The product is the count in primary units: 2.5 of a unit worth 1000 gives 2500.
        value = arith_EvaluateStatic(vifEnum::Multiply, attrval_Convert(literal, true),
                                     vifGet_has_value(unit), inPosition);
        // Notes the unit the text was written in, unless the multiplication gave no physical
        // value.
        if (vif_KindOf(value) == va_physical_value)
            vifSet_has_base(value, unit);
        break;
    }
    case va_enum_type_decl: {
        // The value is the position number of the first literal with that name: in (RED, GREEN),
        // "green" gives 1.
        std::string name = text_UpcaseUnquoted(text.c_str());
        int32_t position = 0;
        vif_ForEachElement(vifGet_has_enumeral_s(inType), [&](vifNode inLiteral) {
            if (value == kVifNullNode && name == attrval_NameOf(inLiteral))
                value = sem_NewIntegerValue(position);
            position++;
        });
        if (value == kVifNullNode)
            return refuse(text);
        break;
    }
    default:
        break;
    }
    // Reached without a message for type kinds the switch does not handle and for a conversion or
    // multiplication that gave nothing.
    if (value == kVifNullNode)
        return degrade();
    vifSet_has_value(inAttribute, value);
}
