// The unit browser: walks a loaded unit's nodes and lists at the console, one listing at a time,
// by numbered lines. References are shown as arena offsets, so listings are the same on every
// run.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "vhdl_analyser/semantics_sm/inspect.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

// Set by browser_Quit just before it throws: true after command 0, which asks for another unit,
// and false after q. It tells the code that catches the abort which of the two was meant.
bool gBrowserAnotherUnit = false;

namespace {

// Depths 0 to 998 are recorded in the history. A deeper walk still works but leaves no entry.
constexpr int kBrowserMaxHistory = 999;
constexpr int kBrowserLineLength = 256;

// One step on the way from the root to the listing on screen. Its index in the history is the
// depth of the walk that shows it.
struct BrowserHistoryLevel {
    vifRef item = 0;
    bool isList = false;
};

// State shared by all nested calls of browser_WalkItem. pendingStep and levelsBack are left here
// by a walk that ends, and its callers read them to decide whether to step on to another item or
// to return as well.
struct BrowserState {
    std::vector<BrowserHistoryLevel> history;
    // The references of the listing on screen by line number (from 1): value and whether a list.
    std::vector<std::pair<vifRef, bool>> lines;
    // One input line may hold several commands, as in "3 2 n". They are executed in turn, each in
    // the listing that the previous one led to.
    std::vector<std::string> words; // commands of the input line not yet executed
    size_t nextWord = 0;
    int pendingStep = 0; // +1 or -1: next or previous item of the parent list
    int levelsBack = 0;  // levels still to leave for a negative number
};

BrowserState gBrowser;
// The console while walking, the save file while saving.
FILE *gBrowserOutput = stdout;
// Listings in the save form: tags instead of line numbers.
bool gBrowserSaving = false;

void browser_Out(const char *inFormat, ...) KORVA_PRINTF(1, 2);
void browser_Out(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    vfprintf(gBrowserOutput, inFormat, args);
    va_end(args);
}

void browser_Rule(int inLength) {
    browser_Out("%s\n", std::string(inLength, '-').c_str());
}

// The kind can come straight from a word of the arena, so it is range-checked before it indexes
// the name table.
const char *browser_KindName(int inKind) {
    return inKind >= 0 && inKind < kVifNameCount ? kVifKindNames[inKind] : "?";
}

// The global entry WORK is accepted by its reference alone. Any other reference must be a node
// address before its first word is read, and that word must be one of the known kinds.
bool browser_IsValidNode(vifRef inRef) {
    if (inRef != 0 && inRef == symtab_FindGlobal("WORK"))
        return true;
    if (inRef == 0 || !vif_IsNodeAddress(inRef))
        return false;
    uint32_t kind = vif_Word(inRef, 0);
    return kind >= static_cast<uint32_t>(kVifFirstKind) &&
           kind <= static_cast<uint32_t>(kVifLastKind);
}

// The dotted name of a node that has one; empty when the node carries no name.
bool browser_NameOf(vifNode inNode, std::string &outName) {
    if (!vif_HasAttribute(inNode, vifAttr_has_id))
        return false;
    SymbolEntry entry = vifGet_has_id(inNode);
    outName = entry != kVifNullNode ? browser_QualifiedName(entry) : "<no name>";
    return true;
}

// The padded field of a name: cut to 28 characters and "*" for 30 characters or more.
std::string browser_Field(const char *inName, int inWidth) {
    std::string name = inName;
    if (static_cast<int>(name.size()) >= inWidth)
        return name.substr(0, inWidth - 2) + "* ";
    return name + std::string(inWidth - name.size(), ' ');
}

std::string browser_Int64Image(int64_t inValue) {
    char text[64];
    // Negating in unsigned arithmetic keeps the most negative value defined: its magnitude becomes
    // 2 to the power 63, which a signed negation could not represent.
    uint64_t magnitude = inValue < 0 ? 0 - static_cast<uint64_t>(inValue) : inValue;
    // The upper half is printed without padding and the lower half with eight digits, so that no
    // zeros between them are lost. For 4294967296 the halves are 1 and 0, giving 16#100000000#;
    // for 5 they are 0 and 5, giving 16#000000005#.
    snprintf(text, sizeof text, " -> %s16#%lX%.8lX# ", inValue < 0 ? "- " : "",
             static_cast<unsigned long>(magnitude >> 32),
             static_cast<unsigned long>(magnitude & 0xffffffffu));
    return text;
}

// The short text shown next to a reference. A node with has_tmp gives nothing on the console and
// its tag in a saved file; a node without it can show its number or string directly.
std::string browser_ValueImage(vifNode inNode) {
    if (!browser_IsValidNode(inNode))
        return "## UNREACHABLE ADDRESS ##";
    char text[128];
    if (vif_HasAttribute(inNode, kVifHasTmp)) {
        if (!gBrowserSaving)
            return "";
        int32_t tag =
            static_cast<int32_t>(vif_Word(inNode, vif_WordIndex(vif_KindOf(inNode), kVifHasTmp)));
        // While saving, each has_tmp node of the subtree carries a positive tag. Zero or less
        // means that the reference leads out of the saved subtree.
        if (tag <= 0)
            return "<out>";
        snprintf(text, sizeof text, "%ld", static_cast<long>(tag));
        return text;
    }
    switch (vif_KindOf(inNode)) {
    case va_int_32_value:
        snprintf(text, sizeof text, " -> %ld", static_cast<long>(vifGet_has_int_32(inNode)));
        return text;
    case va_int_64_value:
        return browser_Int64Image(vif_ReadInt64(vifGet_has_int_64(inNode)));
    case va_string_value: {
        vifRef string = vifGet_has_str_rep(inNode);
        return std::string(" -> ") + (string != 0 ? vif_Text(string) : "<NullString>");
    }
    default:
        return "";
    }
}

// The source text around a position of the node: up to 10 characters before it, "#" at it.
std::string browser_SourceImage(vifNode inNode, bool inEnd, uint32_t inPosition) {
    // The position only tells whether there is one at all. The text itself is found through the
    // node.
    if (inPosition == 0)
        return "UndefSrcInfo";
    const char *whole = nullptr;
    const char *at = vif_SourceTextOfNode(inNode, inEnd, false, whole);
    if (at == nullptr || whole == nullptr)
        return "UndefSrcInfo";
    // The image holds at most 25 characters. Far enough into the text these are 10 characters
    // before the position, the "#", and 14 characters from the position on; near the start fewer
    // come before it. Control characters such as line ends become blanks.
    const char *start = at - whole > 10 ? at - 10 : whole;
    std::string image;
    for (const char *c = start; *c != '\0' && image.size() < 25; c++) {
        if (c == at)
            image += '#';
        image += static_cast<unsigned char>(*c) < 32 ? ' ' : *c;
    }
    return image;
}

// The text of a data attribute's value (without the leading blank of its format).
std::string browser_DataImage(vifNode inNode, int inAttribute, int inSlot, uint32_t inValue) {
    char text[128];
    // Positions and has_tmp are recognised by attribute before the type is looked at, since their
    // raw numbers would mean little to the reader.
    if (inAttribute == vifAttr_has_srcpos || inAttribute == vifAttr_has_end_srcpos)
        return browser_SourceImage(inNode, inAttribute == vifAttr_has_end_srcpos, inValue);
    if (inAttribute == kVifHasTmp)
        return "not saved to disk";
    if (inSlot < 1 || inSlot > kVifLastType)
        return "void";
    const char *type = kVifKindNames[inSlot];
    // The copy class tells how the word holds the value. Classes 1, 2 and 4 keep it in the word
    // itself, as a literal's index, a signed integer or the bits of a float. Classes 3, 5 and 6
    // hold a reference to it, where 0 means no stored value and must not be read.
    switch (kVifTypeCopyClasses[inSlot]) {
    case 1:
        return inValue < kVifEnumLiteralCounts[inSlot] ? kVifEnumLiterals[inSlot][inValue] : "?";
    case 2:
        snprintf(text, sizeof text, "%s'%ld", type,
                 static_cast<long>(static_cast<int32_t>(inValue)));
        return text;
    case 3:
        return browser_Int64Image(inValue != 0 ? vif_ReadInt64(inValue) : 0).substr(1);
    case 4: {
        float value = 0;
        static_assert(sizeof value == sizeof inValue);
        // Copying the bytes reinterprets the word as a float without breaking the aliasing rules.
        // The assertion above makes sure the sizes agree.
        memcpy(&value, &inValue, sizeof value);
        snprintf(text, sizeof text, "%s'%e", type, value);
        return text;
    }
    case 5:
        snprintf(text, sizeof text, "%s'%e", type, inValue != 0 ? vif_ReadDouble(inValue) : 0.0);
        return text;
    case 6:
        return inValue != 0 ? "\"" + std::string(vif_Text(inValue)) + "\"" : "<NullString>";
    default:
        return "void";
    }
}

// Declared ahead because browser_SaveLists needs it before its definition.
std::vector<vifNode> browser_Items(vifList inList);

// A node without has_tmp reads as tag 0, which the save treats as not tagged.
int32_t browser_Tag(vifNode inNode) {
    return vif_HasAttribute(inNode, kVifHasTmp)
               ? static_cast<int32_t>(
                     vif_Word(inNode, vif_WordIndex(vif_KindOf(inNode), kVifHasTmp)))
               : 0;
}

// The header of a listing: the number (or tag), the kind name, the address.
void browser_Header(const std::string &inNumber, const char *inName, int inWidth,
                    vifRef inAddress) {
    // A name that fills its column is cut to two characters less than the width and ends in "*",
    // without the trailing blank that browser_Field adds. It therefore takes one column less, and
    // the lower rule is one dash shorter to match.
    bool longName = static_cast<int>(std::string(inName).size()) >= inWidth;
    browser_Rule(67);
    browser_Out("%s", inNumber.c_str());
    browser_Out("%s%lu\n",
                longName ? (std::string(inName).substr(0, inWidth - 2) + "*").c_str()
                         : browser_Field(inName, inWidth).c_str(),
                static_cast<unsigned long>(inAddress));
    browser_Rule(longName ? 66 : 67);
}

// The list attributes of a node in the save form, numbered by their rank among the node's
// reference attributes.
void browser_SaveLists(const std::vector<std::pair<long, vifList>> &inLists) {
    for (auto [rank, list] : inLists) {
        const char *name = browser_KindName(static_cast<int>(vif_Word(list, 0)));
        bool longName = std::string(name).size() >= 22;
        browser_Out("--------+\n");
        browser_Out(" %-7ld|List of %s%lu\n", rank,
                    longName ? (std::string(name).substr(0, 20) + "*").c_str()
                             : browser_Field(name, 22).c_str(),
                    static_cast<unsigned long>(list));
        browser_Out("--------+\n");
        int number = 0;
        // Null items are counted too, so the numbers are positions in the list.
        for (vifNode item : browser_Items(list)) {
            number++;
            if (item == kVifNullNode)
                browser_Out("        |%-8d<NullNode>\n", number);
            else if (!browser_IsValidNode(item))
                browser_Out("        |%-8d## UNREACHABLE ADDRESS ##\n", number);
            else
                browser_Out("%-8s|%-8d%s\n", browser_ValueImage(item).c_str(), number,
                            browser_Field(browser_KindName(vif_KindOf(item)), 30).c_str());
        }
    }
}

// Prints one line per attribute and numbers those that hold references. Each numbered line is
// entered in gBrowser.lines, which is how browser_Execute turns a typed number into a reference.
// While saving, the first column holds tags instead, and owned lists are written out after the
// attributes.
void browser_PrintNode(vifNode inNode, long inNumber) {
    int kind = vif_KindOf(inNode);
    char number[32];
    if (gBrowserSaving)
        snprintf(number, sizeof number, "%-8ld|", static_cast<long>(browser_Tag(inNode)));
    else
        snprintf(number, sizeof number, " %-3ld|", inNumber);
    browser_Header(number, browser_KindName(kind), 30, inNode);
    gBrowser.lines.clear();
    std::vector<std::pair<long, vifList>> savedLists;
    long rank = 0;
    for (int i = 0; i < kVifKindAttributeCounts[kind]; i++) {
        int attribute = kVifKindAttributes[kind][i];
        // These two have no line, neither here nor in the generated creation code.
        if (attribute == kVifHasVoid || (kind == va_real_value && attribute == vifAttr_has_real))
            continue;
        std::string field = browser_Field(kVifAttributeNames[attribute], 30);
        int slot = kVifAttributeSlots[attribute];
        uint32_t value = vif_Word(inNode, vif_WordIndex(kind, attribute));
        // The slot gives the sort of value: negative for a list, a node kind for a node reference,
        // and anything else for plain data, which gets no number.
        bool isNode = slot >= kVifFirstKind && slot != kVifBadNode;
        bool isList = slot < 0;
        const char *blankColumn = gBrowserSaving ? "        |" : "    |";
        if (!isNode && !isList) {
            browser_Out("%s%s%s\n", blankColumn, field.c_str(),
                        browser_DataImage(inNode, attribute, slot, value).c_str());
            continue;
        }
        // A broken reference is reported without a line number, so it cannot be opened, and the
        // numbers of the following lines are not affected by it.
        if ((isList && value != 0 && vif_FindPageOfAddress(value) < 0) ||
            (isNode && value != 0 && !browser_IsValidNode(value))) {
            // A node address whose kind word is out of range is an illegal node. Everything else
            // that fails, lists included, is unreachable.
            const char *fault = isNode && vif_IsNodeAddress(value) ? "## ILLEGAL NODE ##"
                                                                   : "## UNREACHABLE ADDRESS ##";
            browser_Out("%s%s%s\n", blankColumn, field.c_str(), fault);
            continue;
        }
        // Null references are entered as well, so that the rank printed and the index in the table
        // stay in step: rank 3 is entry 2.
        gBrowser.lines.emplace_back(value, isList);
        rank++;
        if (!gBrowserSaving)
            browser_Out(" %-3ld|%s", rank, field.c_str());
        else if (isList)
            browser_Out("L%-7ld|%s", rank, field.c_str());
        else
            browser_Out("%-8s|%s", value != 0 ? browser_ValueImage(value).c_str() : "",
                        field.c_str());
        if (isList) {
            if (value == 0) {
                browser_Out("<NullList>\n");
                continue;
            }
            browser_Out("List %s\n", browser_KindName(static_cast<int>(vif_Word(value, 0))));
            // Only lists the node owns are written out in full. For others the line with the kind
            // is all that is saved.
            if (gBrowserSaving && (kVifKindFlags[kind][i] & 1) != 0)
                savedLists.emplace_back(rank, value);
            continue;
        }
        if (value == 0) {
            browser_Out("<NullNode>\n");
            continue;
        }
        // While saving, the value image already stands in the first column as well, so there a tag
        // shows on both sides of the attribute.
        browser_Out("Node %s%s", browser_KindName(vif_KindOf(value)),
                    browser_ValueImage(value).c_str());
        std::string dotted;
        if (browser_NameOf(value, dotted))
            browser_Out(" -> %s", dotted.c_str());
        browser_Out("\n");
    }
    browser_SaveLists(savedLists);
}

// The items are copied into a vector, which gives access by position and keeps null items in their
// places.
std::vector<vifNode> browser_Items(vifList inList) {
    std::vector<vifNode> items;
    vif_ForEachElement(inList, [&](vifNode inItem) { items.push_back(inItem); });
    return items;
}

void browser_PrintList(vifList inList, long inNumber) {
    const char *name = browser_KindName(static_cast<int>(vif_Word(inList, 0)));
    bool longName = std::string(name).size() >= 22;
    browser_Rule(67);
    browser_Out(" %-3ld|List of %s%lu\n", inNumber,
                longName ? (std::string(name).substr(0, 20) + "*").c_str()
                         : browser_Field(name, 22).c_str(),
                static_cast<unsigned long>(inList));
    browser_Rule(67);
    gBrowser.lines.clear();
    int number = 0;
    for (vifNode item : browser_Items(inList)) {
        number++;
        // Entered before the item is tested, so every item has its number, including null and
        // unreachable ones.
        gBrowser.lines.emplace_back(item, false);
        if (item == kVifNullNode) {
            browser_Out("%-3d|0          <NullNode>\n", number);
            continue;
        }
        // A symbol entry is listed by its qualified name even when the validity test turns it
        // down.
        if (!browser_IsValidNode(item) && vif_KindOf(item) != va_symbol_entry_in_table) {
            browser_Out("%-3d|0          ## UNREACHABLE ADDRESS ##\n", number);
            continue;
        }
        browser_Out("%-3d|%-10lu %s", number, static_cast<unsigned long>(item),
                    browser_Field(browser_KindName(vif_KindOf(item)), 30).c_str());
        std::string dotted;
        if (vif_KindOf(item) == va_symbol_entry_in_table)
            browser_Out(" -> %s\n", browser_QualifiedName(item).c_str());
        else if (browser_NameOf(item, dotted))
            browser_Out(" -> %s\n", dotted.c_str());
        else
            browser_Out("\n");
    }
}

// Before the first listing the history is empty and only the commands are shown. Later each
// recorded level is listed with the number that leads back to it.
void browser_PrintHelp(bool inListWalk) {
    if (gBrowser.history.empty()) {
        browser_Out("YOU CAN TYPE\n");
    } else {
        browser_Out("YOU CAN TYPE\tTO GET\n");
        int levels = static_cast<int>(gBrowser.history.size());
        for (int level = 0; level < levels; level++) {
            const BrowserHistoryLevel &entry = gBrowser.history[level];
            // The last level is the current one, at distance 0. With three levels recorded, the
            // root has distance -2 and is shown as -2.
            int distance = level - (levels - 1);
            int kind =
                entry.isList ? static_cast<int>(vif_Word(entry.item, 0)) : vif_KindOf(entry.item);
            if (entry.isList) {
                browser_Out("-%-15dlist of %s\n", -distance, browser_KindName(kind));
                continue;
            }
            browser_Out("-%-15d%s", -distance, browser_KindName(kind));
            std::string dotted;
            if (browser_NameOf(entry.item, dotted))
                browser_Out(" -> %s", dotted.c_str());
            browser_Out("\n");
        }
    }
    browser_Out(" 0              to quit current unit and go to another unit\n");
    browser_Out("<x>             to go to attribute or list item numbered x\n");
    browser_Out(" q              to quit the browser\n");
    browser_Out(" s              to save the current subtree in a file\n");
    browser_Out(" v              to look for volatile reference in the current subtree\n");
    if (inListWalk) {
        browser_Out(" n              to go to next item of current list\n");
        browser_Out(" p              to go to previous item of current list\n");
    }
    browser_Out(" t              to generate KVX creation of current node\n");
}

// The next command word, prompting with the depth when the input line is used up; the end of
// the input quits.
std::string browser_NextWord(int inDepth) {
    // Loops rather than tests once, because a blank line yields no words and has to prompt again.
    // A returned word therefore has at least one character, which browser_Execute relies on.
    while (gBrowser.nextWord >= gBrowser.words.size()) {
        char prompt[16];
        snprintf(prompt, sizeof prompt, "%-3d> ", inDepth);
        session_Prompt(prompt);
        std::string line;
        if (!session_ReadLine(line))
            return "q";
        line = line.substr(0, kBrowserLineLength);
        gBrowser.words.clear();
        gBrowser.nextWord = 0;
        size_t at = 0;
        while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
            size_t end = line.find_first_of(" \t\r", at);
            gBrowser.words.push_back(line.substr(at, end - at));
            // Without a further separator the word ran to the end of the line, and moving to the
            // line's size ends the loop.
            at = end == std::string::npos ? line.size() : end;
        }
    }
    return gBrowser.words[gBrowser.nextWord++];
}

// An answer line of a dialogue; empty at the end of the input.
std::string browser_Answer(const char *inPrompt) {
    session_Prompt(inPrompt);
    std::string line;
    if (!session_ReadLine(line))
        return "";
    return line.substr(0, kBrowserLineLength);
}

// Kept at this level because the tree walk's callbacks capture nothing and can only reach their
// state through globals.
int32_t gBrowserTagCount = 0;
// The has_tmp words of the symbol entries in a saved subtree: the symbol table's own, put back
// after the save.
std::vector<std::pair<vifNode, uint32_t>> gBrowserEntryWords;

// Does nothing for a node without has_tmp, so callers may pass any kind.
void browser_SetTag(vifNode inNode, int32_t inTag) {
    if (vif_HasAttribute(inNode, kVifHasTmp))
        vif_Word(inNode, vif_WordIndex(vif_KindOf(inNode), kVifHasTmp)) =
            static_cast<uint32_t>(inTag);
}

// Works in three walks over the subtree: number the nodes, print them, clear the numbers. All
// numbers must exist before printing starts, because a node may refer to one that is printed
// later.
void browser_SaveSubtree(vifNode inNode) {
    browser_Out("Taging...\n");
    gBrowserTagCount = 0;
    vif_WalkTreeFrom(
        inNode,
        [](vifNode inTagged) {
            if (!vif_HasAttribute(inTagged, kVifHasTmp))
                return 1;
            // The entry's own word must be recorded before the tag overwrites it.
            if (vif_KindOf(inTagged) == va_symbol_entry_in_table)
                gBrowserEntryWords.emplace_back(inTagged, browser_Tag(inTagged));
            browser_SetTag(inTagged, ++gBrowserTagCount);
            return 1;
        },
        nullptr, nullptr);
    char question[128];
    // The estimate is four nodes to a page plus one page, so 10 nodes are announced as 3 pages.
    snprintf(question, sizeof question, "Are you prepared to print %ld nodes (~%ld pages) ? [y]",
             static_cast<long>(gBrowserTagCount), static_cast<long>(gBrowserTagCount / 4 + 1));
    std::string answer = browser_Answer(question);
    // Only an answer starting with n declines, and an empty line counts as yes. At the end of the
    // input the file name is empty too, so no file is opened and the failure message follows.
    if (answer.empty() || (answer[0] != 'n' && answer[0] != 'N')) {
        std::string name = browser_Answer("File Name: ");
        FILE *file = name.empty() ? nullptr : fopen(name.c_str(), "w");
        if (file == nullptr) {
            browser_Out("Could not open %s for write\n", name.c_str());
        } else {
            browser_Out("Saving...\n");
            // From here browser_Out writes to the file, and the flag switches the listings to
            // tags. Both are set back before the file is closed, so later messages reach the
            // console.
            gBrowserOutput = file;
            gBrowserSaving = true;
            vif_WalkTreeFrom(
                inNode,
                [](vifNode inSaved) {
                    // Nodes without a tag get no listing of their own. Their value appears on the
                    // lines that refer to them.
                    if (browser_Tag(inSaved) > 0)
                        browser_PrintNode(inSaved, 0);
                    return 1;
                },
                nullptr, nullptr);
            gBrowserSaving = false;
            gBrowserOutput = stdout;
            fclose(file);
        }
    }
    browser_Out("Resetting...\n");
    // Runs whether or not a file was written, since the tags were set before the question was
    // asked. Symbol entries are left out because their former words are restored below.
    vif_WalkTreeFrom(
        inNode,
        [](vifNode inReset) {
            if (vif_KindOf(inReset) != va_symbol_entry_in_table)
                browser_SetTag(inReset, 0);
            return 1;
        },
        nullptr, nullptr);
    for (auto [entry, word] : gBrowserEntryWords)
        browser_SetTag(entry, static_cast<int32_t>(word));
    gBrowserEntryWords.clear();
    browser_Out("Done.\n");
}

// Depth first along owned attributes: the path from the node down to the first node holding a
// reference that is no valid node; empty when there is none.
bool browser_FindBrokenReference(vifNode inNode, std::vector<vifNode> &ioPath) {
    // The node is pushed on entry and popped only when nothing was found beneath it. On success
    // the path is left standing, with the holder of the broken reference last.
    ioPath.push_back(inNode);
    int kind = vif_KindOf(inNode);
    for (int i = 0; i < kVifKindAttributeCounts[kind]; i++) {
        int attribute = kVifKindAttributes[kind][i];
        int slot = kVifAttributeSlots[attribute];
        bool isNode = slot >= kVifFirstKind && slot != kVifBadNode;
        bool isList = slot < 0;
        uint32_t value = vif_Word(inNode, vif_WordIndex(kind, attribute));
        if ((!isNode && !isList) || value == 0)
            continue;
        if (isNode && !browser_IsValidNode(value))
            return true;
        if (isList && vif_FindPageOfAddress(value) < 0)
            return true;
        // A reference the node does not own is tested itself but not followed, which keeps the
        // search inside the tree.
        if ((kVifKindFlags[kind][i] & 1) == 0)
            continue;
        bool found = false;
        if (isNode) {
            found = browser_FindBrokenReference(value, ioPath);
        } else {
            for (vifNode item : browser_Items(value)) {
                if (found || item == kVifNullNode)
                    continue;
                // The list belongs to this node, so this node counts as the holder and stays last
                // in the path.
                if (!browser_IsValidNode(item))
                    return true;
                found = browser_FindBrokenReference(item, ioPath);
            }
        }
        if (found)
            return true;
    }
    ioPath.pop_back();
    return false;
}

void browser_WriteTemplate(vifNode inNode);

// Leaves all nested walks at once by an exception. The state is cleared here because the reset at
// the end of browser_Walk is not reached this way.
[[noreturn]] void browser_Quit(bool inAnotherUnit) {
    gBrowserAnotherUnit = inAnotherUnit;
    gBrowser = BrowserState();
    fflush(stdout);
    throw T_FileAbort();
}

// Declared ahead because it and browser_Execute call each other.
void browser_WalkItem(vifRef inItem, bool inIsList, int inDepth, int inListPosition);

// Reads and executes one command at a listing; true when the walk returns to the parent.
bool browser_Execute(vifRef inNode, bool inIsList, int inDepth, int inListPosition,
                     int &outOpened) {
    // Reports back to browser_WalkItem: the number of the line that was opened, -1 to show the
    // same node again, or 0 when there is nothing new to show.
    outOpened = 0;
    std::string word = browser_NextWord(inDepth);
    char first = static_cast<char>(tolower(static_cast<unsigned char>(word[0])));
    char *end = nullptr;
    long number = strtol(word.c_str(), &end, 10);
    if (end != word.c_str() && *end == '\0') {
        if (number == 0)
            browser_Quit(true);
        if (number < 0) {
            // Returning true already leaves one level, so one less remains for the callers. For -3
            // this listing returns and two more walks follow.
            gBrowser.levelsBack = static_cast<int>(-number) - 1;
            return true;
        }
        if (number > static_cast<long>(gBrowser.lines.size()))
            return false;
        // Lines count from 1 and the table from 0. A line holding a null reference is accepted but
        // opens nothing.
        auto [value, isList] = gBrowser.lines[number - 1];
        if (value != 0) {
            outOpened = static_cast<int>(number);
            // Only an item opened from a list is given a position. It is what later allows n and p
            // inside that item.
            browser_WalkItem(value, isList, inDepth + 1, inIsList ? static_cast<int>(number) : 0);
        }
        return false;
    }
    switch (first) {
    case 'q':
        // Does not return, so control never falls into the next case.
        browser_Quit(false);
    case 'n':
    case 'p':
        if (inIsList || inListPosition == 0) {
            browser_Out("Can walk lists only from within list elements\n");
            return false;
        }
        // The step is only noted here. This walk ends, and the list's walk, which knows the items,
        // carries it out.
        gBrowser.pendingStep = first == 'n' ? 1 : -1;
        return true;
    case 's':
    case 'v':
    case 't':
        if (inIsList) {
            browser_Out(first == 't'   ? "Can create template only from a node, not from a list\n"
                        : first == 'v' ? "Can scan for volatile reference from a node, not from a "
                                         "list\n"
                                       : "Can save only from a node, not from a list\n");
            return false;
        }
        if (first == 's') {
            browser_SaveSubtree(inNode);
        } else if (first == 't') {
            browser_WriteTemplate(inNode);
        } else {
            std::vector<vifNode> path;
            // The path starts with the current node. If that node holds the broken reference
            // itself, the path has one entry and the listing is merely shown again; a longer path
            // leads on to the holder further down.
            if (browser_FindBrokenReference(inNode, path) && path.size() > 1) {
                // The holder is shown with its history: the levels between are recorded too.
                for (size_t level = 1; level + 1 < path.size(); level++)
                    if (inDepth + static_cast<int>(level) < kBrowserMaxHistory) {
                        // With the current node at depth 2 and a path of four nodes, the two
                        // between are recorded at depths 3 and 4 and the holder is walked at depth
                        // 5.
                        gBrowser.history.resize(inDepth + level + 1);
                        gBrowser.history[inDepth + level] = {path[level], false};
                    }
                browser_WalkItem(path.back(), false, inDepth + static_cast<int>(path.size()) - 1,
                                 0);
            } else if (path.size() == 1) {
                outOpened = -1;
            }
        }
        return false;
    default:
        browser_PrintHelp(inListPosition != 0);
        return false;
    }
}

// Shows one node or list and executes commands until one of them leaves it. Opening a line calls
// this function again one level deeper, so the call stack mirrors the way back up.
void browser_WalkItem(vifRef inItem, bool inIsList, int inDepth, int inListPosition) {
    if (inDepth < kBrowserMaxHistory) {
        // Resizing also drops deeper levels left over from an earlier walk.
        gBrowser.history.resize(inDepth + 1);
        gBrowser.history[inDepth] = {inItem, inIsList};
    } else if (inDepth == kBrowserMaxHistory) {
        // Reported only on reaching this depth exactly, so deeper levels do not repeat it.
        browser_Out("Stack too deep, no history kept\n");
    }
    bool show = true;
    for (;;) {
        // Tested first in every round, so a walk that still has to be left returns without
        // printing its listing again.
        if (gBrowser.levelsBack > 0) {
            gBrowser.levelsBack--;
            return;
        }
        if (inIsList && gBrowser.pendingStep != 0) {
            // The position is that of the item just left. After n in item 3 the target is 4; a
            // target outside the list, or a null item, shows the list again instead.
            int target = inListPosition + gBrowser.pendingStep;
            gBrowser.pendingStep = 0;
            std::vector<vifNode> items = browser_Items(inItem);
            if (target >= 1 && target <= static_cast<int>(items.size()) &&
                items[target - 1] != kVifNullNode) {
                browser_Out(" -> %-3d\n", target);
                inListPosition = target;
                browser_WalkItem(items[target - 1], false, inDepth + 1, target);
                // The item's walk may have ended with another step or with levels to leave, so
                // both are tested again before anything is printed.
                continue;
            }
            browser_Out("Back to parent List\n");
            show = true;
        }
        if (show) {
            if (inIsList)
                browser_PrintList(inItem, inDepth);
            else
                browser_PrintNode(inItem, inDepth);
        }
        int opened = 0;
        if (browser_Execute(inItem, inIsList, inDepth, inListPosition, opened))
            return;
        // Remembers which item was opened, as the starting point for a later n or p. The value -1
        // does not get here, because the command that sets it is refused in lists.
        if (opened != 0 && inIsList)
            inListPosition = opened;
        // After a command that opened nothing, such as the help, the listing is not repeated.
        show = opened != 0 || gBrowser.pendingStep != 0;
        if (inDepth < kBrowserMaxHistory)
            gBrowser.history.resize(inDepth + 1);
    }
}

// The tables of one node-creation template.
struct BrowserTemplate {
    std::vector<vifNode> emittedNodes;
    std::vector<int> emittedLists;
    std::vector<vifNode> alternateNodes;
    std::vector<int> alternateLists;
    std::string body;
};

template <typename T> bool browser_Contains(const std::vector<T> &inTable, T inValue) {
    for (const T &value : inTable)
        if (value == inValue)
            return true;
    return false;
}

// Keeps the order of first use, which becomes the order of the declarations and parameters.
template <typename T> void browser_Enter(std::vector<T> &ioTable, T inValue) {
    if (!browser_Contains(ioTable, inValue))
        ioTable.push_back(inValue);
}

void browser_Emit(std::string &ioText, const char *inFormat, ...) KORVA_PRINTF(2, 3);
void browser_Emit(std::string &ioText, const char *inFormat, ...) {
    // One call adds at most 1023 characters; a longer piece is cut there.
    char line[1024];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(line, sizeof line, inFormat, args);
    va_end(args);
    ioText += line;
}

// The creation code of the node with the levels left, recursive along owned nodes.
void browser_EmitCreationCode(BrowserTemplate &ioTemplate, vifNode inNode, int inLevel,
                              int inDepth) {
    // The level counts down with each owned node, and at 0 nothing is emitted for the node.
    if (inLevel <= 0 || inNode == kVifNullNode)
        return;
    std::string &out = ioTemplate.body;
    // One tab for each level already descended: with a depth of 3, the root has none and a node at
    // level 1 has two.
    std::string prefix = "  " + std::string(inDepth - inLevel, '\t');
    const char *p = prefix.c_str();
    int kind = vif_KindOf(inNode);
    const char *k = browser_KindName(kind);
    browser_Emit(out, "%s/********** KVX creation of %s_Node **********/\n", p, k);
    browser_Emit(out, "%svifNewNode(%s,%s_Node);\n", p, k, k);
    for (int i = 0; i < kVifKindAttributeCounts[kind]; i++) {
        int attribute = kVifKindAttributes[kind][i];
        if (attribute == kVifHasVoid || (kind == va_real_value && attribute == vifAttr_has_real))
            continue;
        const char *a = kVifAttributeNames[attribute];
        int slot = kVifAttributeSlots[attribute];
        bool owned = (kVifKindFlags[kind][i] & 1) != 0;
        uint32_t value = vif_Word(inNode, vif_WordIndex(kind, attribute));
        out += prefix;
        // A negative slot within the range of the data types is a list of primitive values, for
        // which only a placeholder is written.
        if (slot < 0 && -slot <= kVifLastType) {
            browser_Emit(out, "vifSet_%s(%s_Node,/* primitive */);\n", a, k);
        } else if (slot < 0) {
            if (value == 0) {
                browser_Emit(out, "vifSet_%s(%s_Node,vifNullList);\n", a, k);
                continue;
            }
            int listKind = static_cast<int>(vif_Word(value, 0));
            const char *l = browser_KindName(listKind);
            if (!owned) {
                browser_Enter(ioTemplate.alternateLists, listKind);
                browser_Emit(out, "vifSet_%s(%s_Node,%s_Alt_List);\n", a, k, l);
                continue;
            }
            browser_Enter(ioTemplate.emittedLists, listKind);
            browser_Emit(out, "vifNewList(%s,%s_List);\n", l, l);
            // The items of the list are not reproduced. A loop skeleton is emitted whose condition
            // and node creation are to be filled in by hand.
            browser_Emit(out, "%swhile (False /* condition */)\n", p);
            browser_Emit(out, "%s{\n", p);
            browser_Emit(out, "%s   vifNode %s_Node;\n", p, l);
            browser_Emit(out, "%s   /* KVX creations of %s_Node */\n", p, l);
            browser_Emit(out, "%s   vifAppend(%s_List,%s_Node);\n", p, l, l);
            browser_Emit(out, "%s}\n", p);
            browser_Emit(out, "%svifSet_%s(%s_Node,%s_List);\n", p, a, k, l);
        } else if (slot >= kVifFirstKind && slot != kVifBadNode) {
            if (value == 0) {
                browser_Emit(out, "vifSet_%s(%s_Node,vifNullNode);\n", a, k);
                continue;
            }
            const char *c = browser_KindName(vif_KindOf(value));
            if (!owned) {
                // A node this function is already creating is referred to by its own variable. Any
                // other becomes an alternate node and is passed in by the caller.
                bool emitted = browser_Contains(ioTemplate.emittedNodes, value);
                if (!emitted)
                    browser_Enter(ioTemplate.alternateNodes, value);
                browser_Emit(out, "vifSet_%s(%s_Node,%s%s);\n", a, k, c,
                             emitted ? "_Node" : "_Alt_Node");
                continue;
            }
            // Entered before descending, so references from inside the child back to it find it as
            // created.
            browser_Enter(ioTemplate.emittedNodes, value);
            // At the last level the call below emits nothing, so a comment marks the place where
            // the child's creation has to be written.
            if (inLevel == 1)
                browser_Emit(out, "/* KVX creattion of %s_Node */\n", c);
            else
                out += "\n";
            browser_EmitCreationCode(ioTemplate, value, inLevel - 1, inDepth);
            browser_Emit(out, "%svifSet_%s(%s_Node,%s_Node);\n", p, a, k, c);
        } else if (attribute == vifAttr_has_srcpos) {
            browser_Emit(out, "/* vifSet_has_srcpos(%s_Node,0); */\n", k);
        } else if (attribute == vifAttr_has_end_srcpos) {
            browser_Emit(out, "/* vifSet_has_end_srcpos(Node_%s,0); */\n", k);
        } else if (attribute == kVifHasTmp) {
            browser_Emit(out, "/* vifSet_has_tmp(%s_Node,0); */\n", k);
        } else {
            browser_Emit(out, "vifSet_%s(%s_Node,", a, k);
            // Apart from enumeration literals and strings, the node's actual value is not copied;
            // a zero of the fitting form is written with the type's name beside it.
            int category = slot >= 1 && slot <= kVifLastType ? kVifTypeCopyClasses[slot] : 0;
            if (slot == 0)
                out += "/* void */);\n";
            else if (category == 1)
                browser_Emit(out, "%s);\n",
                             value < kVifEnumLiteralCounts[slot] ? kVifEnumLiterals[slot][value]
                                                                 : "0");
            else if (category == 2 || category == 3)
                browser_Emit(out, "0 /* %s */);\n", kVifKindNames[slot]);
            else if (category == 4 || category == 5)
                browser_Emit(out, "0.0 /* %s */);\n", kVifKindNames[slot]);
            else if (category == 6 && value != 0)
                browser_Emit(out, "vifNewString(\"%s\"));\n", vif_Text(value));
            else if (category == 6)
                out += "vifNullString /* vifString */);\n";
            else
                out += "0 /* Integer32 */);\n";
        }
    }
    browser_Emit(out, "%s/********** End of creation of %s_Node **********/\n\n", p, k);
}

void browser_WriteTemplate(vifNode inNode) {
    std::string answer = browser_Answer("Generate KVX code for the creation of this node ? [y] ");
    if (!answer.empty() && answer[0] != 'y' && answer[0] != 'Y')
        return;
    const char *kind = browser_KindName(vif_KindOf(inNode));
    char question[128];
    snprintf(question, sizeof question, "File name [%s.c] ", kind);
    std::string name = browser_Answer(question);
    if (name.empty())
        name = std::string(kind) + ".c";
    FILE *file = fopen(name.c_str(), "w");
    if (file == nullptr) {
        browser_Out("Couldn't open file %s for write\n", name.c_str());
        return;
    }
    // An empty or non-numeric answer converts to 0 and so falls back to one level.
    int depth = atoi(browser_Answer("How many levels deep in the subtree ? [1] ").c_str());
    if (depth <= 0)
        depth = 1;
    BrowserTemplate made;
    // The root counts as created from the start, so it is declared with the others and references
    // back to it use its variable.
    made.emittedNodes.push_back(inNode);
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    std::string text;
    if (depth == 1)
        browser_Emit(text, "/*\n * Function creating a %s node (1 level);\n", kind);
    else
        browser_Emit(text, "/*\n * Function creating a %s node (%d levels);\n", kind, depth);
    text += " * Template created from the QELT Browser on ";
    browser_Emit(text, "%d/%d/%d;\n", local.tm_mday, local.tm_mon + 1, local.tm_year);
    browser_Emit(text, " * The function returns the %s node and\n", kind);
    text += " * has the alternate nodes and lists as parameters.\n */\n\n";
    browser_Emit(text, "vifNode vifNew_%s_Node(", kind);
    // The body is generated before the parameter list is written, because only the descent finds
    // out which alternates and variables the function needs. The text is then put together in the
    // order of the finished function.
    browser_EmitCreationCode(made, inNode, depth, depth);
    std::vector<std::string> parameters;
    for (vifNode alternate : made.alternateNodes)
        parameters.push_back("  vifNode " + std::string(browser_KindName(vif_KindOf(alternate))) +
                             "_Alt_Node");
    for (int alternate : made.alternateLists)
        parameters.push_back("  vifList " + std::string(browser_KindName(alternate)) + "_Alt_List");
    if (parameters.empty()) {
        text += "void)\n{\n";
    } else {
        text += "\n";
        for (size_t i = 0; i < parameters.size(); i++)
            text += parameters[i] + (i + 1 < parameters.size() ? ",\n" : "");
        text += ")\n{\n";
    }
    for (vifNode emitted : made.emittedNodes)
        browser_Emit(text, "  vifNode %s_Node;\n", browser_KindName(vif_KindOf(emitted)));
    for (int emitted : made.emittedLists)
        browser_Emit(text, "  vifList %s_List;\n", browser_KindName(emitted));
    text += "\n" + made.body;
    browser_Emit(text, "  return %s_Node;\n}\n", kind);
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result matters because buffered output may fail only at that point.
    if (fclose(file) != 0 || !written)
        browser_Out("Couldn't close file %s\n", name.c_str());
    else
        browser_Out("done.\n");
}

} // namespace

// Starts with a fresh state and returns only when the root itself is left by a negative number.
// The quit commands and the end of the input leave through the exception in browser_Quit instead.
void browser_Walk(vifNode inRoot) {
    gBrowser = BrowserState();
    browser_PrintHelp(false);
    browser_WalkItem(inRoot, false, 0, 0);
    gBrowser = BrowserState();
}
