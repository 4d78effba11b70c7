/*
 * Fills the Help menu's model popup from the level file and opens the manuals and web pages of the
 * same menu. Building turns each level into an item of one list, and an item's index plus a base
 * is its command id, so later lookups depend on that list keeping its order. Items first show the
 * bare level; when a menu opens, plug-ins not yet looked up are loaded to add their versions.
 * Choosing an item loads its plug-in again, writes a report and shows it in an editor. Documents
 * are found by command id in a fixed table instead.
 */
#include "kernel/shell/helpmenu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/core/release.h"
#include "kernel/shell/editor.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

// Item i has the id 20000 + i, so the third item is 20002.
constexpr int32_t kHelpFirstItem = 20000;

struct T_HelpItem {
    // The first word of the family's description; it also begins the name of the plug-in's version
    // function.
    std::string mDevice;
    std::string mLevel;
    std::string mLibrary; // as written in the level file
    std::string mLabel;   // empty until the version was looked up
};

// Must not grow or be reordered once the menu is built: ids are indexes into it, and menu entries
// point at its level strings.
std::vector<T_HelpItem> sHelpItems;
// The texts the menu entries point at, one title per family popup.
std::vector<std::string> sHelpTitles;

// The library path with its variables expanded, as written when that fails.
std::string help_ExpandedLibrary(const T_HelpItem &inItem) {
    const char *expanded = KORVA_TclExpandPath(inItem.mLibrary.c_str());
    return expanded != nullptr ? expanded : inItem.mLibrary;
}

// The pointer holds only until the items are freed or built again.
const T_HelpItem *help_Item(int32_t inId) {
    if (!help_IsModelItem(inId))
        return nullptr;
    return &sHelpItems[inId - kHelpFirstItem];
}

// Each row is one of two kinds: a PDF when mName is set, otherwise a web page named by mPage.
struct T_HelpDocument {
    int32_t mId;
    // A PDF of the documentation directory: the name, the release as major.minor (2) or
    // major.minor.revision (3), ".pdf".
    const char *mName;
    int mReleaseParts;
    const char *mPage; // or a page of the section "Web" of etc/web.ini
};

constexpr T_HelpDocument kHelpDocuments[] = {
    {560, "PS-KORVA-", 2, nullptr},           {440, "KORVA-New-Features-", 3, nullptr},
    {441, "KORVA-User-Manual-", 2, nullptr},  {444, "KORVA-Reference-Manual-", 2, nullptr},
    {445, "QUASSO-User-Manual-", 2, nullptr}, {437, nullptr, 0, "KorvaHomePage"},
    {442, nullptr, 0, "PatchesAndUpdates"},   {438, nullptr, 0, "FrequentlyAskedQuestions"},
    {436, nullptr, 0, "TarselHomePage"},
};

const T_HelpDocument *help_Document(int32_t inId) {
    for (const T_HelpDocument &document : kHelpDocuments)
        if (document.mId == inId)
            return &document;
    return nullptr;
}

// Needs a row with a name. For a release 5.2.1, two parts give "KORVA-User-Manual-5.2.pdf" and
// three give "KORVA-New-Features-5.2.1.pdf".
std::string help_DocumentPath(const T_HelpDocument &inDocument) {
    std::string name = std::string(inDocument.mName) + std::to_string(kReleaseMajor) + "." +
                       std::to_string(kReleaseMinor);
    if (inDocument.mReleaseParts == 3)
        name += "." + std::to_string(kReleaseRevision);
    return platform_JoinPath(KORVA_GetDocumentationDir(), name + ".pdf");
}

// A document is a PDF to show; a page is a web address to browse (with show 0: whether it
// could be).
int16_t help_Open(const T_HelpDocument &inDocument, int16_t inShow) {
    if (inDocument.mName != nullptr)
        return KORVA_OpenPDF(help_DocumentPath(inDocument).c_str(), inShow);
    std::string address = web_Address("Web", inDocument.mPage);
    // Without an address the answer is 0 and no browser is asked.
    return !address.empty() && KORVA_OpenHTML(address.c_str(), inShow);
}

} // namespace

void help_BuildModelsMenu(std::vector<T_MenuEntry> &ioMenu, const char *inLevelsFile) {
    // Must come first: ids are taken from the list's size, so leftover items would shift the new
    // ones.
    help_FreeModelItems();
    KORVA_SetMessageInPromptBar("Loading help menu...");
    size_t popup = 0;
    while (popup < ioMenu.size() &&
           !(ioMenu[popup].mId == kMenuPopup && strcmp(ioMenu[popup].mText, "SPICE &Models") == 0))
        popup++;
    // Without the popup the menu stays unchanged and, the list being empty, no id counts as a
    // model item.
    if (popup == ioMenu.size())
        return;
    T_IniEntries families;
    platform_ReadProfileSection("models", inLevelsFile, families);
    // Titles first: the entries keep pointers into a vector that must not grow afterwards.
    sHelpTitles.reserve(families.size());
    std::vector<T_MenuEntry> entries;
    std::string previous;
    bool open = false;
    for (const auto &[key, description] : families) {
        // Neighbouring families with the same description share a popup, split by a separator.
        // Descriptions A, A, B give two popups, the first with a separator inside; A, B, A gives
        // three.
        if (!open || description != previous) {
            if (open)
                entries.push_back({kMenuPopupEnd, nullptr});
            sHelpTitles.push_back(description);
            entries.push_back({kMenuPopup, sHelpTitles.back().c_str()});
            open = true;
        } else {
            entries.push_back({0, nullptr});
        }
        previous = description;
        // "MOSFET n-channel" gives "MOSFET"; a description without a blank or tab is taken whole.
        std::string device = description.substr(0, description.find_first_of(" \t"));
        T_IniEntries levels;
        // The family's key names the section that lists its levels.
        platform_ReadProfileSection(key.c_str(), inLevelsFile, levels);
        for (const auto &[level, library] : levels) {
            // The size before the item is added is the item's index. The text stays null for now,
            // because the level strings can move while the list grows; it is set after the last
            // item is in.
            entries.push_back({kHelpFirstItem + static_cast<int32_t>(sHelpItems.size()), nullptr});
            sHelpItems.push_back({device, level, library, ""});
        }
    }
    if (open)
        entries.push_back({kMenuPopupEnd, nullptr});
    // The item texts are the levels until their versions are looked up.
    for (T_MenuEntry &entry : entries)
        if (entry.mId >= kHelpFirstItem)
            entry.mText = sHelpItems[entry.mId - kHelpFirstItem].mLevel.c_str();
    // Placed right behind the popup's opening entry, so they land inside it and before its own
    // end.
    ioMenu.insert(ioMenu.begin() + static_cast<std::ptrdiff_t>(popup) + 1, entries.begin(),
                  entries.end());
}

int16_t help_IsModelItem(int32_t inId) {
    return inId >= kHelpFirstItem &&
           inId < kHelpFirstItem + static_cast<int32_t>(sHelpItems.size());
}

void help_UpdateModelItems() {
    for (size_t i = 0; i < sHelpItems.size(); i++) {
        T_HelpItem &item = sHelpItems[i];
        // A label marks the item as done. A failed lookup also leaves one, with "?", so its
        // plug-in is not tried again at the next opening.
        if (!item.mLabel.empty())
            continue;
        KORVA_SetMessageInPromptBar("Updating help menu for level '%s' model '%s'...",
                                    item.mLevel.c_str(), item.mLibrary.c_str());
        std::string version = "?";
        void *library = KORVA_LoadLibrary(help_ExpandedLibrary(item).c_str());
        if (library != nullptr) {
            // The function's name depends on the device: "MOSFET" asks for
            // "MOSFET_GetVersionString".
            auto versionOf = reinterpret_cast<const char *(*)()>(
                KORVA_GetProcAddress(library, "%s_GetVersionString", item.mDevice.c_str()));
            if (versionOf != nullptr) {
                // Copied into a string while the plug-in is loaded, since the text may lie in the
                // plug-in's own memory.
                version = versionOf();
                // Cuts from the first bracket: "4.5 (beta)" becomes "4.5 " and then "4.5". Without
                // a bracket the minimum turns "not found" into the length, and nothing is erased.
                version.erase(std::min(version.find('('), version.size()));
                while (!version.empty() && (version.back() == ' ' || version.back() == '\t'))
                    version.pop_back();
            }
            KORVA_FreeLibrary(library);
        }
        item.mLabel = item.mLevel + " - " + version;
        // The menu receives a pointer to the text held in the item, whose index gives the id
        // again.
        platform_SetMenuItemText(kHelpFirstItem + static_cast<int32_t>(i), item.mLabel.c_str());
    }
}

int16_t help_ShowModelItem(int32_t inId) {
    const T_HelpItem *item = help_Item(inId);
    const char *folder = getenv("KORVA_USERLIB");
    if (item == nullptr || folder == nullptr)
        return 0;
    std::string path = platform_JoinPath(folder, "level.txt");
    // Opened before the plug-in is loaded, so each later way out has to close it again.
    if (!KORVA_OpenReportFile(path.c_str(), 0))
        return 0;
    std::string expanded = help_ExpandedLibrary(*item);
    void *library = KORVA_LoadLibrary(expanded.c_str());
    if (library == nullptr) {
        KORVA_CloseReportFile();
        return 0;
    }
    auto versionOf = reinterpret_cast<const char *(*)()>(
        KORVA_GetProcAddress(library, "%s_GetVersionString", item->mDevice.c_str()));
    if (versionOf != nullptr) {
        // Called before the library is freed, as both the function and its text belong to it.
        KORVA_Message("%s\n", versionOf());
        KORVA_Message("\n");
    }
    KORVA_Message("%s level '%s'\n", item->mDevice.c_str(), item->mLevel.c_str());
    KORVA_Message("    mapped to shared library '%s'\n", item->mLibrary.c_str());
    // The second path appears only when expanding the variables changed it.
    if (expanded != item->mLibrary)
        KORVA_Message("                             '%s'\n", expanded.c_str());
    KORVA_Message("\n");
    KORVA_FreeLibrary(library);
    // Closed before the editor opens the file, so that it reads the whole report.
    KORVA_CloseReportFile();
    editor_OpenFile(1, path.c_str());
    return 1;
}

int16_t help_DescribeModelItem(int32_t inId) {
    const T_HelpItem *item = help_Item(inId);
    if (item == nullptr)
        return 0;
    KORVA_SetMessageInPromptBar("Displays help for level '%s' to model '%s' mapping...",
                                item->mLevel.c_str(), item->mLibrary.c_str());
    return 1;
}

void help_FreeModelItems() {
    sHelpItems.clear();
    sHelpTitles.clear();
}

int16_t help_IsDocumentCommand(int32_t inId) {
    return help_Document(inId) != nullptr;
}

int16_t help_CanOpenDocument(int32_t inId) {
    const T_HelpDocument *document = help_Document(inId);
    // Show 0 only asks whether the document could be opened; nothing appears.
    return document != nullptr && help_Open(*document, 0);
}

int16_t help_OpenDocument(int32_t inId) {
    const T_HelpDocument *document = help_Document(inId);
    return document != nullptr && help_Open(*document, 1);
}

void help_ShowPromotionSheetOnce() {
    int32_t shown = 0;
    KORVA_GetUserRegistryLong("PromotionSheet", "Shown", 0, &shown);
    // Marked as shown only after it opened, so a failed attempt is repeated at the next start.
    if (shown == 0 && help_OpenDocument(560))
        KORVA_SetUserRegistryLong("PromotionSheet", "Shown", 1);
}

std::string web_Address(const char *inSection, const char *inKey) {
    std::string file = platform_JoinPath(KORVA_GetEtcDir(), "web.ini");
    char address[1024] = "";
    platform_GetProfileString(inSection, inKey, "", address, sizeof address, file.c_str());
    return address;
}
