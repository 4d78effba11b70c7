// Toolbar layouts live under "Viewer\Toolbar\<name>" in the user's registry: "ButtonCount" and
// one "Button%03d" per slot holding the command, 0 for a separator.
#include "kernel/shell/toolbar.h"

#include <cstdio>
#include <string>

#include "kernel/shell/commands.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "korva/settings.h"

namespace {

// Image index to command; image 87 belongs to no command.
constexpr int32_t kToolbarCommands[kToolbarImageCount] = {
    270, 296, 300, 284, 283, 359, 363, 357, 366, 364,  361, 356, 365, 358, 360, 271, 273, 378, 304,
    275, 249, 435, 244, 434, 258, 257, 292, 291, 260,  467, 298, 436, 383, 329, 455, 431, 472, 371,
    261, 262, 266, 325, 513, 376, 514, 350, 379, 331,  456, 339, 340, 341, 342, 344, 336, 338, 343,
    337, 334, 246, 457, 315, 348, 272, 463, 466, 464,  471, 465, 470, 458, 374, 295, 335, 525, 377,
    247, 349, 508, 288, 287, 520, 248, 384, 259, 447,  277, 0,   433, 476, 443, 509, 254, 382, 381,
    380, 255, 369, 368, 367, 370, 448, 330, 444, 362,  263, 265, 264, 253, 515, 250, 507, 251, 252,
    352, 333, 449, 351, 372, 373, 527, 305, 306, 1142, 279, 278, 256, 347, 441, 326, 454, 312, 313,
    460, 309, 307, 316, 308, 311, 320, 317, 319, 314,  318, 310, 297, 321, 324,
};

// Default layouts by command, 0 a separator.
constexpr int32_t kGeneralDefault[] = {384, 0,   247, 0, 248, 250, 254, 0,  257,
                                       258, 259, 260, 0, 256, 448, 0,   300};
// Serves as the default for every name other than "General", as toolbar_LoadButtons tests for that
// name alone.
constexpr int32_t kGraphicDefault[] = {515, 447, 296, 0,   363, 365, 364, 0,   321, 324, 325,
                                       326, 331, 0,   333, 329, 330, 348, 0,   297, 0,   371,
                                       472, 0,   373, 374, 335, 376, 0,   463, 464, 467};

// Counts beyond this are a damaged store, not a layout.
constexpr int32_t kToolbarMaxStored = 1024;

std::string toolbar_Key(const char *inName) {
    return std::string("Viewer\\Toolbar\\") + inName;
}

// The image tells the three results apart: -1 for a separator, the table index for a known
// command, and 0 with command 0 for an unknown one. Command 300 is found at index 2 and gets that
// image's picture.
T_ToolSlot toolbar_Slot(int32_t inCommand) {
    if (inCommand <= 0)
        return {0, -1};
    for (int32_t image = 0; image < kToolbarImageCount; image++)
        if (kToolbarCommands[image] == inCommand)
            return {inCommand, image, toolbar_ImagePicture(image)};
    return {0, 0};
}

// The index is the toolbar number given to platform_SetToolbar, and the text is part of the
// registry key, so changing a spelling would cut users off from their stored layouts.
const char *const kToolbarNames[] = {"General", "Graphic"};

// The toolbar being customised, its slots, and those it showed when the dialog opened (Reset).
int32_t sCustomizing = 0;
// The dialog callbacks share this working copy; toolbar_Customize must fill it before the dialog
// runs.
std::vector<T_ToolSlot> sCustomSlots;
std::vector<T_ToolSlot> sCustomKept;

// Tests the image and not the command, because an empty button has command 0 as well. A command
// without a row gives an empty text, so list lines still correspond to slots.
std::string toolbar_SlotText(const T_ToolSlot &inSlot) {
    if (inSlot.mImage < 0)
        return "Separator";
    const T_CommandRow *row = frame_FindCommand(inSlot.mCommand);
    return row != nullptr ? menu_StripText(row->mText) : "";
}

// The lists show the slots, then a separator and every image's command that can be added.
void toolbar_FillLists(void *inDialog) {
    std::vector<std::string> shown;
    for (const T_ToolSlot &slot : sCustomSlots)
        shown.push_back(toolbar_SlotText(slot));
    dialog_SetListItems(inDialog, kCustomizeShown, shown);
    // The order here must match toolbar_AvailableSlot, which turns a line number back into a
    // command. Image 87 gets no line.
    std::vector<std::string> available{"Separator"};
    for (int32_t image = 0; image < kToolbarImageCount; image++)
        if (kToolbarCommands[image] != 0)
            available.push_back(toolbar_SlotText({kToolbarCommands[image], image}));
    dialog_SetListItems(inDialog, kCustomizeAvailable, available);
}

// The available list's entry as a slot: entry 0 is the separator, then the images in order.
T_ToolSlot toolbar_AvailableSlot(int32_t inEntry) {
    int32_t entry = 0;
    // The counter advances only past images that have a command. Image 0 is therefore entry 1 and
    // image 86 entry 87; image 87 is skipped, so from image 88 on entry and image index are equal.
    for (int32_t image = 0; image < kToolbarImageCount; image++)
        if (kToolbarCommands[image] != 0 && ++entry == inEntry)
            return {kToolbarCommands[image], image, toolbar_ImagePicture(image)};
    // Reached for entry 0, which the counter never equals after its increment, and for entries
    // past the end.
    return {0, -1};
}

int16_t toolbar_CustomizeInit(void *inDialog) {
    dialog_RegisterListBox(inDialog, kCustomizeShown);
    dialog_RegisterListBox(inDialog, kCustomizeAvailable);
    toolbar_FillLists(inDialog);
    return 1;
}

// Every change is shown and stored at once.
int16_t toolbar_CustomizeCommand(void *inDialog, int32_t *ioId, int32_t) {
    int32_t shown = dialog_ListGetSelection(inDialog, kCustomizeShown);
    int32_t count = static_cast<int32_t>(sCustomSlots.size());
    switch (*ioId) {
    case kCustomizeAdd: {
        int32_t entry = dialog_ListGetSelection(inDialog, kCustomizeAvailable);
        if (entry < 0)
            return 1;
        // The new slot goes before the selected one, or at the end if none is selected. With three
        // slots and selection 1 it becomes slot 1; with no selection it becomes slot 3.
        int32_t at = shown >= 0 && shown < count ? shown : count;
        sCustomSlots.insert(sCustomSlots.begin() + at, toolbar_AvailableSlot(entry));
        break;
    }
    case kCustomizeRemove:
        if (shown < 0 || shown >= count)
            return 1;
        sCustomSlots.erase(sCustomSlots.begin() + shown);
        break;
    case kCustomizeReset:
        // Goes back to the layout at opening, not to the built-in default. It is a copy, so Reset
        // can be used repeatedly.
        sCustomSlots = sCustomKept;
        break;
    default:
        // Ids 1 and 2 answer 0 and other unhandled ids answer 1; none of them stores or redraws
        // anything.
        return *ioId != 1 && *ioId != 2;
    }
    toolbar_SaveButtons(kToolbarNames[sCustomizing], sCustomSlots);
    platform_SetToolbar(sCustomizing, sCustomSlots.data(),
                        static_cast<int32_t>(sCustomSlots.size()));
    toolbar_FillLists(inDialog);
    return 1;
}

} // namespace

int32_t toolbar_ImageCommand(int32_t inImage) {
    return inImage >= 0 && inImage < kToolbarImageCount ? kToolbarCommands[inImage] : 0;
}

std::vector<T_ToolSlot> toolbar_LoadButtons(const char *inName) {
    std::string key = toolbar_Key(inName);
    // -1 stands for a count that is not stored, which keeps it apart from a stored 0: that is a
    // toolbar the user emptied and stays empty.
    int32_t count = -1;
    KORVA_GetUserRegistryLong(key.c_str(), "ButtonCount", -1, &count);
    std::vector<T_ToolSlot> slots;
    if (count < 0 || count > kToolbarMaxStored) {
        bool general = std::string(inName) == "General";
        const int32_t *layout = general ? kGeneralDefault : kGraphicDefault;
        size_t size = general ? std::size(kGeneralDefault) : std::size(kGraphicDefault);
        for (size_t i = 0; i < size; i++)
            slots.push_back(toolbar_Slot(layout[i]));
        return slots;
    }
    for (int32_t i = 0; i < count; i++) {
        char name[24];
        snprintf(name, sizeof name, "Button%03d", static_cast<int>(i));
        // A missing entry reads as 0 and so becomes a separator, which keeps the following slots
        // in place.
        int32_t command = 0;
        KORVA_GetUserRegistryLong(key.c_str(), name, 0, &command);
        slots.push_back(toolbar_Slot(command));
    }
    return slots;
}

// A shorter layout leaves the old higher-numbered entries in the registry; they are ignored
// because loading stops at ButtonCount.
void toolbar_SaveButtons(const char *inName, const std::vector<T_ToolSlot> &inSlots) {
    std::string key = toolbar_Key(inName);
    KORVA_SetUserRegistryLong(key.c_str(), "ButtonCount", static_cast<int32_t>(inSlots.size()));
    for (size_t i = 0; i < inSlots.size(); i++) {
        char name[24];
        snprintf(name, sizeof name, "Button%03d", static_cast<int>(i));
        // Only the command is stored. Loading looks up its image again, so stored layouts do not
        // depend on image positions.
        KORVA_SetUserRegistryLong(key.c_str(), name, inSlots[i].mCommand);
    }
}

void toolbar_ShowAll() {
    for (int32_t which = 0; which < 2; which++) {
        std::vector<T_ToolSlot> slots = toolbar_LoadButtons(kToolbarNames[which]);
        platform_SetToolbar(which, slots.data(), static_cast<int32_t>(slots.size()));
    }
}

// inWhich must be 0 or 1, as it indexes the names unchecked. Nothing is applied after the dialog
// returns, because each change was already stored.
void toolbar_Customize(int32_t inWhich) {
    sCustomizing = inWhich;
    sCustomSlots = toolbar_LoadButtons(kToolbarNames[inWhich]);
    sCustomKept = sCustomSlots;
    dialog_RunModal(kCustomizeDialog, toolbar_CustomizeInit, toolbar_CustomizeCommand,
                    dialog_NoClose, 1);
}

void frame_SetProgress(int32_t inRange, int32_t inPosition) {
    if (inPosition < 0) {
        platform_SetProgress(-1, -1);
        return;
    }
    int32_t divisor = 1;
    // The divisor starts at 2 since such a range needs at least one halving. A range of 100000
    // gives 50000, still too large, then 25000 with divisor 4; position 60000 becomes 15000, so
    // the proportion is kept.
    if (inRange >= 32768)
        for (divisor = 2; inRange / divisor > 32767;)
            divisor *= 2;
    platform_SetProgress(inRange / divisor, inPosition / divisor);
}

// The text must not be null. For example "&Save &&As", a tab and "Ctrl+S" give "Save &As".
std::string menu_StripText(const char *inText) {
    std::string text;
    for (const char *c = inText; *c != '\0' && *c != '\t'; c++) {
        // For a doubled mark the first is stepped over and the second is copied below. A single
        // mark at the very end sees the terminator as its neighbour and is dropped.
        if (*c == '&' && c[1] == '&')
            c++;
        else if (*c == '&')
            continue;
        text += *c;
    }
    return text;
}
