// Names that generated code and its files are made of.
#include "libvhdl/names.h"

#include <cctype>
#include <cstdio>

#include "vhdl_analyser/vif/schema.h"

std::string vhdl_EncodeIdentifier(const std::string &inIdentifier) {
    if (inIdentifier.find('\\') == std::string::npos)
        return inIdentifier;
    std::string encoded = "ei";
    for (size_t index = 0; index + 1 < inIdentifier.size(); index++) {
        char digits[3];
        snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(inIdentifier[index]));
        encoded += digits;
    }
    return encoded;
}

std::string vhdl_KindName(vifNode inNode) {
    if (inNode == kVifNullNode)
        return "null";
    int kind = vif_KindOf(inNode);
    return kind >= 0 && kind < kVifNameCount ? std::string("va_") + kVifKindNames[kind]
                                             : std::to_string(kind);
}

bool vhdl_IsBasicIdentifier(const char *inText) {
    if (!isalpha(static_cast<unsigned char>(inText[0])))
        return false;
    for (const char *c = inText + 1; *c != '\0'; c++)
        if (*c == '_' ? c[1] == '_' || c[1] == '\0' : !isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

std::string vhdl_Lower(std::string inText) {
    for (char &c : inText)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return inText;
}

std::string vhdl_Upper(std::string inText) {
    for (char &c : inText)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return inText;
}

std::string vhdl_SimpleName(vifNode inDeclaration) {
    return vif_Text(vifGet_has_simple_name(vifGet_has_id(inDeclaration)));
}

std::string vhdl_EscapeText(const std::string &inText) {
    std::string escaped;
    for (char c : inText) {
        auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (code < 0x20 || code >= 0x7f) {
            char octal[5];
            snprintf(octal, sizeof octal, "\\%03o", code);
            escaped += octal;
        } else {
            escaped += c;
        }
    }
    return escaped;
}
