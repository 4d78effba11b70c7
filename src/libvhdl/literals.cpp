// Literal values in generated code: integers as long constants, reals with thirteen digits,
// physical values in their base unit, string values as constructor calls of their subtype with
// a C string, and enumeration literals as their positions or, for the images, as C strings.
#include <cinttypes>
#include <climits>
#include <cstdio>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

void VHDL_Compiler::WriteLiteral(vifNode inValue, vifNode inContext, vifNode inSubtype) {
    switch (vif_KindOf(inValue)) {
    case va_int_32_value: {
        int32_t value = vifGet_has_int_32(inValue);
        // The most negative long has no literal of its own.
        if (value == INT32_MIN)
            fputs("(-2147483647L - 1)", mStream);
        else
            fprintf(mStream, "%ldL", static_cast<long>(value));
        return;
    }
    case va_int_64_value: {
        vifRef value = vifGet_has_int_64(inValue);
        fprintf(mStream, "%f", static_cast<double>(value != 0 ? vif_ReadInt64(value) : 0));
        return;
    }
    case va_real_value:
        fprintf(mStream, "%.13e", vifDoubleValue(inValue));
        return;
    case va_physical_value:
        WriteLiteral(vifGet_has_value(inValue), inContext, inSubtype);
        return;
    case va_string_value:
        break;
    default:
        vhdl_FailBadNode(inValue, VHDL_HERE);
    }
    // A string value: the constructor of its subtype over its bounds, with the characters.
    if (inSubtype == kVifNullNode)
        vhdl_FailBadNode(inSubtype, VHDL_HERE);
    vifNode typeMark = vifGet_is_subtype(inSubtype);
    fprintf(mStream, "%s(", vhdl_GeneratedName(typeMark));
    if (!vhdl_IsKind(inSubtype, {va_non_constraint}) ||
        !vhdl_IsKind(typeMark, {va_unconstrained_array_type_decl})) {
        WriteRangeArguments(inSubtype, inContext);
        fputs(", ", mStream);
    }
    vifRef representation = vifGet_has_str_rep(inValue);
    std::string text = representation != 0 ? vif_Text(representation) : "";
    // The representation keeps its delimiters.
    std::string characters = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
    fprintf(mStream, "\"%s\")", vhdl_EscapeText(characters).c_str());
}

void VHDL_Compiler::WriteEnumerationLiteralValue(FILE *inStream, vifNode inLiteral) {
    vhdl_CheckNodeKindIn(inLiteral, {va_char_literal_decl, va_enum_literal_decl}, VHDL_HERE);
    fprintf(inStream, "%ldL", static_cast<long>(vifGet_has_int_32(vifGet_has_value(inLiteral))));
}

void VHDL_Compiler::WriteEnumerationLiteralImage(FILE *inStream, vifNode inLiteral) {
    vhdl_CheckNodeKindIn(inLiteral, {va_char_literal_decl, va_enum_literal_decl}, VHDL_HERE);
    std::string text = vhdl_SimpleName(inLiteral);
    // A character literal's image is the character between its apostrophes.
    if (vhdl_IsKind(inLiteral, {va_char_literal_decl}))
        text = text.size() >= 2 ? text.substr(1, 1) : "";
    fprintf(inStream, "\"%s\"", vhdl_EscapeText(text).c_str());
}
