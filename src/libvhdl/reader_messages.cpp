// Messages about nodes of loaded units: the text, then the source line that holds the node's
// position as the unit kept it, with the token at the position marked underneath.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "libvhdl/reader_state.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Builds a message text in gReader.mMessage and returns a pointer to it, so the next message
// overwrites it. vifFormatNodeMessage expands the format and fetches the node's position;
// vifFormatSourceMessage then finds the unit through the node's page and walks the kept source to
// that position. Without a position, a unit or a kept source only the plain text comes out, framed
// by newlines.
constexpr size_t kMessagesTextLimit = 512;
// A formatted message, of which the excerpt form shows the first kMessagesTextLimit characters.
constexpr size_t kMessagesFormatSize = 4096;

// The record of the loaded unit whose pages hold the node; 0 for the reader's own store or none.
vifRef messages_UnitRecord(vifNode inNode, int32_t &outNumber) {
    // The path is from address to page, from the page's header word to the unit number, and from
    // there to the record. Number 0 is the reader's own store, so it yields no record.
    int32_t page = inNode != kVifNullNode ? vif_FindPageOfAddress(inNode) : -1;
    outNumber = page >= 0 ? static_cast<int32_t>(vif_Word(
                                gVifStore.mPages[static_cast<size_t>(page)], VIF_PAGE_UNIT))
                          : 0;
    return outNumber > 0 ? gVifStore.mUnits[static_cast<size_t>(outNumber)] : 0;
}

// The length of the token that starts at the character, within its line.
size_t messages_TokenLength(const char *inStart, const char *inLineEnd) {
    // Reads past the line's end give 0, which ends the loops below and makes the look-ahead by one
    // character possible.
    auto at = [&](const char *p) { return p < inLineEnd ? static_cast<unsigned char>(*p) : 0; };
    const char *p = inStart;
    unsigned char first = at(p);
    if (isalpha(first)) {
        while (isalnum(at(++p)) || at(p) == '_')
            ;
    } else if (isdigit(first)) {
        // Accepts based literals whole: 16#FF# counts six characters. Hex digits are taken without
        // checking the base.
        while (isxdigit(at(++p)) || at(p) == '#' || at(p) == '.' || at(p) == ':' || at(p) == '_')
            ;
    } else if (first == '"' || first == '%' || first == '\\') {
        // A doubled delimiter belongs to the token and is stepped over as a pair, so "a""b" counts
        // six characters, both outer quotes included.
        for (p++; p < inLineEnd; p++)
            if (at(p) == first) {
                if (at(p + 1) != first) {
                    p++;
                    break;
                }
                p++;
            }
    } else if (first == '-' && at(p + 1) == '-') {
        p = inLineEnd;
    } else if (first == '\'') {
        // Takes three characters, as in '0', or fewer where the line ends sooner.
        p = p + 3 <= inLineEnd ? p + 3 : inLineEnd;
    } else {
        p = p < inLineEnd ? p + 1 : p;
    }
    return static_cast<size_t>(p - inStart);
}

} // namespace

void vifSetFullPathInMessages(bool inFullPath) {
    gReader.mFullPath = inFullPath;
}

const char *vifFormatNodeMessage(vifNode inNode, const char *inFormat, ...) {
    char text[kMessagesFormatSize];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    // The attribute is asked for first because the accessor would report a status, and perhaps
    // stop the reading, for a kind without it.
    uint32_t position = vif_HasAttribute(inNode, vifAttr_has_srcpos)
                            ? static_cast<uint32_t>(vifGet_has_srcpos(inNode))
                            : 0;
    return vifFormatSourceMessage(inNode, position, text);
}

const char *vifFormatSourceMessage(vifNode inNode, uint32_t inPosition, const char *inText) {
    std::string text = inText != nullptr ? inText : "";
    int32_t number = 0;
    vifRef record = inPosition != 0 ? messages_UnitRecord(inNode, number) : 0;
    vifRef source = record != 0 ? vif_Word(record, VIF_UNIT_SOURCE_TEXT) : 0;
    // This form keeps the whole text; the cut to 512 characters applies only when an excerpt
    // follows.
    if (source == 0 || vif_Text(source)[0] == '\0') {
        bool ended = !text.empty() && text.back() == '\n';
        gReader.mMessage = "\n" + text + (ended ? "" : "\n");
        return gReader.mMessage.c_str();
    }
    text.resize(std::min(text.size(), kMessagesTextLimit));
    for (char &c : text)
        if (c == '\r')
            c = '\n';
    // One final newline is dropped so that the unit's name continues the same line.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string message = text + " in " + gVifStore.mLibraryNames[static_cast<size_t>(number)] +
                          "." + gVifStore.mUnitNames[static_cast<size_t>(number)] + "\n";

    const char *start = vif_Text(source);
    const char *end = start + strlen(start);
    auto firstLine = static_cast<int32_t>(vif_Word(record, VIF_UNIT_SOURCE_LINE));
    // The stored text may begin further down in its file, so the lines before it are subtracted
    // from the walk.
    uint32_t lineOffset = firstLine > 1 ? static_cast<uint32_t>(firstLine - 1) : 0;
    uint32_t line = inPosition & 0xffffff;
    const char *at = start;
    for (uint32_t skip = 1; skip + lineOffset < line && at < end; skip++) {
        const char *next = static_cast<const char *>(memchr(at, '\n', size_t(end - at)));
        at = next != nullptr ? next + 1 : end;
    }
    for (uint32_t column = 1; column < (inPosition >> 24) && at < end; column++)
        at++;
    const char *lineStart = at;
    while (lineStart > start && lineStart[-1] != '\n')
        lineStart--;
    const char *lineEnd = static_cast<const char *>(memchr(at, '\n', size_t(end - at)));
    if (lineEnd == nullptr)
        lineEnd = end;

    const char *name = vif_Text(vif_Word(record, VIF_UNIT_SOURCE_NAME));
    // Each separator moves the name past it, which leaves the part after the last one.
    if (!gReader.mFullPath)
        for (const char *p = name; *p != '\0'; p++)
            if (*p == '/' || *p == '\\')
                name = p + 1;
    char prefix[64];
    std::string head = name;
    snprintf(prefix, sizeof prefix, "(%ld): ", static_cast<long>(line));
    head += prefix;
    message += head;
    for (const char *p = lineStart; p < lineEnd; p++)
        message += static_cast<char>(*p & 0x7f);
    message += "\n" + std::string(head.size(), ' ');
    // Visible characters become blanks while tabs and blanks are copied, so the marks stand under
    // the token whatever the tab width.
    for (const char *p = lineStart; p < at; p++)
        message += static_cast<unsigned char>(*p) > 32 ? ' ' : *p;
    message += std::string(messages_TokenLength(at, lineEnd), '^') + "\n";
    gReader.mMessage = message;
    return gReader.mMessage.c_str();
}
