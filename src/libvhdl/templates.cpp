// Code templates: C++ text with ${NAME} references to the generator's template variables. A
// reference is replaced by the variable's value as it stands, never scanned again, so that a
// "[", "$", ";" or backslash of a VHDL name or a path reaches the generated text as written;
// nothing of a template is ever evaluated as a command. The template text's own backslash
// sequences (\n, \t, \", \\, \[, octal, \x and \u codes...) are substituted as the writers'
// templates expect them to be.
#include <cctype>
#include <cstring>

#include "korva/messages.h"
#include "libvhdl/compiler.h"

namespace {

// A template that cannot be expanded, with the reason the message gives.
struct T_TemplateFailure {
    std::string mReason;
};

void templates_AppendUtf8(std::string &ioText, uint32_t inCode) {
    if (inCode < 0x80) {
        ioText += static_cast<char>(inCode);
    } else if (inCode < 0x800) {
        ioText += static_cast<char>(0xC0 | inCode >> 6);
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    } else if (inCode < 0x10000) {
        ioText += static_cast<char>(0xE0 | inCode >> 12);
        ioText += static_cast<char>(0x80 | (inCode >> 6 & 0x3F));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    } else {
        ioText += static_cast<char>(0xF0 | (inCode >> 18 & 0x07));
        ioText += static_cast<char>(0x80 | (inCode >> 12 & 0x3F));
        ioText += static_cast<char>(0x80 | (inCode >> 6 & 0x3F));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    }
}

// The value of at most inLimit digits of the base at the text; outCount says how many were read.
uint32_t templates_Digits(const char *inText, int inBase, int inLimit, int &outCount) {
    uint32_t value = 0;
    outCount = 0;
    while (outCount < inLimit) {
        char c = inText[outCount];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (inBase == 16 && isxdigit(static_cast<unsigned char>(c)))
            digit = tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (digit < 0 || digit >= inBase)
            break;
        value = value * static_cast<uint32_t>(inBase) + static_cast<uint32_t>(digit);
        outCount++;
    }
    return value;
}

// The backslash sequence at inText (just after the backslash) into the text; returns the
// characters it took.
size_t templates_Backslash(const char *inText, std::string &ioText) {
    static const char kSimple[] = "a\ab\bf\fn\nr\rt\tv\v";
    char c = *inText;
    if (c == '\0') {
        ioText += '\\';
        return 0;
    }
    for (const char *simple = kSimple; *simple != '\0'; simple += 2)
        if (simple[0] == c) {
            ioText += simple[1];
            return 1;
        }
    int count = 0;
    if (c >= '0' && c <= '7') {
        templates_AppendUtf8(ioText, templates_Digits(inText, 8, 3, count) & 0xFF);
        return static_cast<size_t>(count);
    }
    if (c == 'x' || c == 'u' || c == 'U') {
        uint32_t code = templates_Digits(inText + 1, 16, c == 'x' ? 2 : c == 'u' ? 4 : 8, count);
        if (count > 0) {
            templates_AppendUtf8(ioText, code);
            return static_cast<size_t>(count) + 1;
        }
    }
    if (c == '\n') {
        // A continued line: the line end and the blanks after it become one blank.
        size_t taken = 1;
        while (inText[taken] == ' ' || inText[taken] == '\t')
            taken++;
        ioText += ' ';
        return taken;
    }
    ioText += c;
    return 1;
}

std::string templates_Expand(const char *inTemplate,
                             const std::map<std::string, std::string> &inVariables) {
    std::string text;
    for (const char *p = inTemplate; *p != '\0';) {
        if (*p == '\\') {
            p += 1 + templates_Backslash(p + 1, text);
            continue;
        }
        if (p[0] == '$' && p[1] == '{') {
            const char *end = strchr(p + 2, '}');
            if (end == nullptr)
                throw T_TemplateFailure{"missing close-brace for variable name"};
            std::string name(p + 2, end);
            auto variable = inVariables.find(name);
            if (variable == inVariables.end())
                throw T_TemplateFailure{"can't read \"" + name + "\": no such variable"};
            text += variable->second;
            p = end + 1;
            continue;
        }
        text += *p++;
    }
    return text;
}

} // namespace

void VHDL_Compiler::SetTemplateVariable(const char *inName, const std::string &inValue) {
    mTemplateVariables[inName] = inValue;
}

void VHDL_Compiler::SetTemplateVariableExpanded(const char *inName, const char *inTemplate) {
    mTemplateVariables[inName] = ExpandTemplate(inTemplate);
}

std::string VHDL_Compiler::ExpandTemplate(const char *inTemplate) {
    try {
        return templates_Expand(inTemplate, mTemplateVariables);
    } catch (const T_TemplateFailure &failure) {
        std::string quoted = std::string("\"") + inTemplate + "\"";
        KORVA_Error("error during evaluation of '%s' (error %d)\n%s\n", quoted.c_str(), 0,
                    failure.mReason.c_str());
        throw VHDL_Exception();
    }
}

void VHDL_Compiler::WriteTemplateLine(FILE *inStream, const char *inLine, bool inNewline) {
    std::string text = ExpandTemplate(inLine);
    fwrite(text.data(), 1, text.size(), inStream);
    if (inNewline)
        fputc('\n', inStream);
}
