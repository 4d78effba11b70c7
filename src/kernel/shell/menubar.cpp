// Menu resource 286 and its accelerator table, and the update that recomputes every item.
#include "kernel/shell/menubar.h"

#include <iterator>
#include <string>

#include "kernel/shell/commands.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/extensions.h"

namespace {

// Doubles as the boundary between structure and commands: the walks over the menu bar treat an id
// at or below 0 as a separator or popup marker, so command ids must be positive and the popup
// markers must not be.
constexpr int32_t kMenuSeparator = 0;

// A popup opens with kMenuPopup and its title, ends with kMenuPopupEnd; 0 is a separator.
struct T_MenuRow {
    // For an ITEM row this is the command id, the key for the text lookup, the state rule and the
    // toolkit call alike.
    int32_t mId;
    // Set for popup rows only. ITEM rows leave it null because their text is looked up by id in
    // the command table.
    const char *mTitle;
};

// One paragraph per menu, in the order of the menu bar.
// clang-format off
#define POPUP(title) {kMenuPopup, title}
// Closes the innermost open popup, so a popup needs its own END even when empty, as "SPICE
// &Models" shows. One too few would pull the following menus inside the unclosed one.
#define END {kMenuPopupEnd, nullptr}
#define SEP {kMenuSeparator, nullptr}
#define ITEM(id) {id, nullptr}

// Nesting is expressed by order alone. In the Edit menu, "Preferences" opens inside "&Edit", so
// the two ENDs after item 476 close first "Preferences" and then "&Edit". A row's index also
// selects its slot in sMenuTexts, which is sized from this table and follows it when rows are
// added.
constexpr T_MenuRow kMenuRows[] = {
    POPUP("&File"), ITEM(384), ITEM(244), SEP, ITEM(247), ITEM(248), ITEM(249), SEP, ITEM(250),
    ITEM(251), ITEM(252), ITEM(507), ITEM(253), SEP, ITEM(516), ITEM(254), SEP, ITEM(255), END,

    POPUP("&Edit"), ITEM(256), ITEM(448), SEP, ITEM(257), ITEM(258), ITEM(259), ITEM(260), SEP,
    ITEM(449), SEP, ITEM(261), ITEM(266), ITEM(262), ITEM(263), ITEM(264), ITEM(265), SEP,
    POPUP("Preferences"), ITEM(443), ITEM(433), ITEM(476), END, END,

    POPUP("&View"), ITEM(297), SEP, POPUP("Text Windows"), ITEM(320), ITEM(319), ITEM(318), SEP,
    ITEM(317), ITEM(316), ITEM(557), ITEM(558), ITEM(547), ITEM(549), SEP, ITEM(550), ITEM(553),
    ITEM(551), ITEM(552), ITEM(554), END, POPUP("&Waveform Windows"), ITEM(313), ITEM(314),
    ITEM(310), ITEM(312), ITEM(311), ITEM(308), SEP, ITEM(309), ITEM(460), SEP, ITEM(307), END,
    SEP, POPUP("Show/Hide"), ITEM(454), ITEM(455), ITEM(456), ITEM(457), ITEM(458), SEP,
    ITEM(562), END, SEP, ITEM(346), ITEM(349), ITEM(347), SEP, ITEM(348), ITEM(517), END,

    POPUP("&Design"), ITEM(273), ITEM(275), SEP, ITEM(382), ITEM(381), ITEM(380), SEP, ITEM(246),
    ITEM(298), END,

    POPUP("&Simulate"), POPUP("&Operating Point"), ITEM(520), ITEM(518), END,
    POPUP("&DC Transfer"), ITEM(291), ITEM(292), END, ITEM(277), SEP, POPUP("&Transient"),
    ITEM(278), ITEM(279), END, POPUP("&Small Signal"), ITEM(283), ITEM(284), END,
    POPUP("&Noise"), ITEM(287), ITEM(288), END, SEP, POPUP("Virtual &Yield"), ITEM(525),
    ITEM(526), END, ITEM(527), SEP, ITEM(295), SEP, ITEM(515), ITEM(447), ITEM(296), END,

    POPUP("&Waveforms"), ITEM(321), ITEM(540), ITEM(541), ITEM(334), ITEM(324), POPUP("&Fit"),
    ITEM(325), SEP, ITEM(331), ITEM(326), ITEM(332), SEP, ITEM(329), ITEM(330), END, SEP,
    ITEM(333), POPUP("&Jump To"), ITEM(336), ITEM(337), ITEM(338), ITEM(339), ITEM(340),
    ITEM(341), ITEM(342), SEP, ITEM(343), ITEM(344), END, SEP, POPUP("&Measurements"), ITEM(335),
    SEP, ITEM(463), ITEM(464), ITEM(466), ITEM(465), ITEM(467), SEP, ITEM(470), ITEM(471), END,
    POPUP("&Information"), ITEM(373), ITEM(374), ITEM(376), END, POPUP("&DSP Functions"),
    ITEM(371), ITEM(372), ITEM(472), END, POPUP("&Bus Radix"), ITEM(367), ITEM(368), ITEM(370),
    ITEM(369), END, SEP, POPUP("&Trace"), ITEM(363), ITEM(364), ITEM(365), ITEM(366), END,
    POPUP("&Cosmetics"), ITEM(356), ITEM(357), ITEM(358), ITEM(359), ITEM(360), ITEM(361), SEP,
    ITEM(362), END, POPUP("&Reference"), ITEM(352), SEP, ITEM(351), ITEM(350), END, END,

    POPUP("Tools"), ITEM(315), SEP, POPUP("Extract Measurements"), ITEM(542), ITEM(544),
    ITEM(545), ITEM(546), ITEM(555), END, SEP, ITEM(383), ITEM(379), ITEM(378), ITEM(377), SEP,
    POPUP("&Compile"), ITEM(270), SEP, ITEM(271), ITEM(272), SEP, ITEM(431), END, SEP,
    POPUP("Customize Toolbars"), ITEM(513), ITEM(514), END, END,

    POPUP("W&indows"), ITEM(434), ITEM(435), SEP, ITEM(508), ITEM(509), SEP, ITEM(304),
    ITEM(305), ITEM(306), END,

    // "SPICE &Models" (561) receives the model items from the level file.
    POPUP("&Help"), ITEM(560), ITEM(440), ITEM(441), ITEM(444), SEP, ITEM(445), SEP,
    POPUP("SPICE &Models"), END, SEP, ITEM(1142), SEP, POPUP("Tarsel on the &Web"), ITEM(437),
    ITEM(442), ITEM(438), SEP, ITEM(436), END, SEP, POPUP("&Credits && Copyrights"), ITEM(452),
    ITEM(539), ITEM(453), ITEM(459), END, SEP, ITEM(300), END,
};

#undef POPUP
#undef END
#undef SEP
#undef ITEM
// clang-format on

// Items whose check mark shows a state: the jump direction, the radix, the editor's display
// toggles, markers, single view, signal as X axis and the logarithmic scales.
constexpr int32_t kCheckedItems[] = {343, 344, 346, 347, 348, 367, 368, 369,
                                     370, 454, 455, 456, 457, 458, 517, 562};

// Modifiers are combined with |, and 0 means the bare key. The table sets no text: the context
// menus spell their shortcuts out in their own rows, so a key changed here must be changed there
// too. For example, {kKeyAlt, '+', 337} pairs with "Next 0->1\tAlt +".
constexpr T_Accelerator kAcceleratorRows[] = {
    {kKeyAlt, '*', 336},
    {kKeyAlt, '+', 337},
    {kKeyAlt, '-', 338},
    {kKeyAlt, '0', 339},
    {kKeyAlt, '1', 340},
    {kKeyAlt, '<', 344},
    {kKeyAlt, '>', 343},
    {kKeyControl, 'A', 449},
    {kKeyControl, 'B', 520},
    {kKeyAlt, 'B', 366},
    {kKeyControl | kKeyShift, 'B', 518},
    {kKeyControl, 'C', 258},
    {kKeyControl, 'D', 291},
    {kKeyAlt, 'D', 365},
    {kKeyControl | kKeyShift, 'D', 292},
    {kKeyControl, 'E', 384},
    {kKeyControl, 'F', 261},
    {kKeyAlt, 'F', 364},
    {kKeyAlt, 'H', 540},
    {kKeyControl, 'I', 287},
    {kKeyAlt, 'I', 373},
    {kKeyControl | kKeyShift, 'I', 288},
    {kKeyControl, 'K', 244},
    {kKeyControl, 'L', 264},
    {kKeyAlt, 'M', 330},
    {kKeyControl, 'N', 247},
    {kKeyControl, 'O', 248},
    {kKeyControl, 'P', 254},
    {kKeyAlt, 'P', 329},
    {kKeyControl, 'Q', 255},
    {kKeyControl, 'R', 253},
    {kKeyControl, 'S', 250},
    {kKeyControl, 'T', 278},
    {kKeyAlt, 'T', 363},
    {kKeyControl | kKeyShift, 'T', 279},
    {kKeyControl, 'V', 259},
    {kKeyAlt, 'V', 541},
    {kKeyControl, kKeyBreak, 296},
    {0, kKeyDelete, 260},
    {0, kKeyF1, 441},
    {0, kKeyF3, 262},
    {0, kKeyPause, 447},
    {kKeyControl, 'W', 249},
    {kKeyAlt, 'W', 325},
    {kKeyControl, 'X', 257},
    {kKeyControl, 'Y', 283},
    {kKeyControl | kKeyShift, 'Y', 284},
    {kKeyControl, 'Z', 256},
    {kKeyAlt, 'Z', 321},
};

// One line of a context menu. These menus are flat, with no popup markers, so 0 is the one id with
// a special meaning.
struct T_PopupRow {
    int32_t mId; // 0 a separator
    // Shown as written, without the command table, so a command's wording here can differ from the
    // menu bar's. A tab sets off the shortcut, && stands for a literal ampersand, and a separator
    // has null.
    const char *mText;
};

// The context menus, each with its resource number.
constexpr T_PopupRow kAnalogSignalRows[] = {
    {346, "Single"},
    {349, "In New graph"},
    {347, "Signal As X axis"},
    {0, nullptr},
    {326, "Vertical Fit"},
    {0, nullptr},
    {463, "Magnetize"},
    {464, "Magnetize Computed Points"},
    {466, "Magnetize Analog Points"},
    {465, "Magnetize Logic Points"},
    {467, "Demagnetize"},
    {0, nullptr},
    {468, "Define Measurement Origin\tL"},
    {469, "Add Marker\tM"},
    {0, nullptr},
    {373, "Statistics"},
    {374, "Mark Computed Points"},
    {371, "FFT..."},
    {372, "SNR && THD..."},
    {472, "&Eye Diagram..."},
    {0, nullptr},
    {351, "Show Reference"},
    {350, "Hide Reference"},
    {0, nullptr},
    {260, "&Delete\tDel"},
};
// Shares ids such as 346, 326 and 371 with the signal menu above. A shared id gets its grey and
// check state from the same rule in both menus, but its text is repeated and must be kept in step
// by hand.
constexpr T_PopupRow kAnalogGraphRows[] = {
    {346, "Single"},
    {517, "Log &Ordinate"},
    {0, nullptr},
    {326, "Vertical Fit"},
    {0, nullptr},
    {467, "Demagnetize"},
    {0, nullptr},
    {468, "Define Measurement Origin\tL"},
    {469, "Add Marker\tM"},
    {0, nullptr},
    {374, "Mark Computed Points"},
    {371, "FFT..."},
    {0, nullptr},
    {362, "Remove Cosmetics"},
    {351, "Show Reference"},
    {350, "Hide Reference"},
    {0, nullptr},
    {260, "&Delete\tDel"},
};
// The jump items 336 to 340 and the directions 343 and 344 repeat the Alt shortcuts of the
// accelerator table. Direction and radix items are also listed in kCheckedItems, which gives their
// texts the leading mark.
constexpr T_PopupRow kLogicGraphRows[] = {
    {346, "Single"},
    {0, nullptr},
    {336, "Next ?->?\tAlt *"},
    {337, "Next 0->1\tAlt +"},
    {338, "Next 1->0\tAlt -"},
    {339, "Next ?->0\tAlt 0"},
    {340, "Next ?->1\tAlt 1"},
    {341, "Next ?->X"},
    {342, "Next ?->Z"},
    {0, nullptr},
    {343, "&Forwards\tAlt >"},
    {344, "&Backwards\tAlt <"},
    {0, nullptr},
    {371, "FFT..."},
    {0, nullptr},
    {367, "&Hexadecimal"},
    {368, "&Decimal"},
    {370, "&Octal"},
    {369, "&Binary"},
    {0, nullptr},
    {362, "Remove Cosmetics"},
    {0, nullptr},
    {260, "&Delete\tDel"},
};
// Items 454 to 458 are display toggles and appear in kCheckedItems. A toggle added here needs an
// entry there as well to get the leading mark.
constexpr T_PopupRow kTextEditorRows[] = {
    {256, "&Undo\tCtrl+Z"},
    {448, "&Redo"},
    {0, nullptr},
    {257, "Cu&t\tCtrl+X"},
    {258, "&Copy\tCtrl+C"},
    {259, "&Paste\tCtrl+V"},
    {260, "&Delete\tDel"},
    {0, nullptr},
    {449, "Select A&ll\tCtrl+A"},
    {0, nullptr},
    {454, "&White spaces"},
    {455, "&End of Lines"},
    {456, "&Indentation Guides"},
    {457, "Line &Numbers"},
    {458, "Selection &Margin"},
};

// Ties a resource number to its rows. The rows are constant data that the struct merely points at;
// mLoaded is the one field that changes at run time.
struct T_Popup {
    int32_t mResource;
    const T_PopupRow *mRows;
    size_t mCount;
    // False until viewer_LoadPopupMenus reaches this entry. Until then frame_TrackPopupMenu treats
    // the menu as absent and answers 0.
    bool mLoaded;
};

// The order matters to viewer_LoadPopupMenus, which stops at the first entry without rows and
// leaves those after it unloaded.
T_Popup sPopups[] = {
    {kPopupAnalogSignal, kAnalogSignalRows, std::size(kAnalogSignalRows), false},
    {kPopupAnalogGraph, kAnalogGraphRows, std::size(kAnalogGraphRows), false},
    {kPopupLogicGraph, kLogicGraphRows, std::size(kLogicGraphRows), false},
    {kPopupTextEditor, kTextEditorRows, std::size(kTextEditorRows), false},
};

// Tells whether an item is of the kind that can show a check mark, not whether it is checked now.
// The current state comes from frame_CommandState, so the answer for an id stays the same through
// the run.
bool menubar_IsChecked(int32_t inId) {
    for (int32_t id : kCheckedItems)
        if (id == inId)
            return true;
    return false;
}

// The texts handed to the toolkit, a checked item's with its leading mark.
std::string sMenuTexts[std::size(kMenuRows)];

} // namespace

// The entries point into kMenuRows and sMenuTexts instead of owning their text. Both outlive the
// returned vector, but another call rewrites the slots of sMenuTexts, so text pointers from an
// earlier result must not be used after it.
std::vector<T_MenuEntry> frame_MenuBarEntries() {
    std::vector<T_MenuEntry> entries;
    for (size_t i = 0; i < std::size(kMenuRows); i++) {
        const T_MenuRow &row = kMenuRows[i];
        // Separators and popup markers pass through with their own title, null except for a popup
        // opening, and leave their slot in sMenuTexts empty.
        if (row.mId <= kMenuSeparator) {
            entries.push_back({row.mId, row.mTitle});
            continue;
        }
        // An id without a command row still yields an entry, with empty text, so the order and
        // nesting of the menu hold.
        const T_CommandRow *command = frame_FindCommand(row.mId);
        // The mark is a leading vertical tab: item 346 becomes "\v" followed by its command text,
        // while item 384 gets the bare text.
        sMenuTexts[i] = (menubar_IsChecked(row.mId) ? "\v" : "") +
                        std::string(command != nullptr ? command->mText : "");
        entries.push_back({row.mId, sMenuTexts[i].c_str()});
    }
    return entries;
}

// Hands out the static table itself, valid for the whole run; the caller must not free it.
const T_Accelerator *frame_Accelerators(int32_t &outCount) {
    outCount = static_cast<int32_t>(std::size(kAcceleratorRows));
    return kAcceleratorRows;
}

// Works by command id, so popups and separators are skipped. The extension items are not in
// kMenuRows and get a walk of their own: it starts at kExtensionFirstCommand and ends at the first
// id that is not an extension command, which requires their ids to be contiguous.
void frame_UpdateMenus() {
    // Taken once before the loop, so that the items are all judged against the same state.
    T_MenuState state = frame_CurrentMenuState();
    for (const T_MenuRow &row : kMenuRows) {
        if (row.mId <= kMenuSeparator)
            continue;
        T_CommandState command = frame_CommandState(state, row.mId);
        platform_SetMenuItemState(row.mId, command.mEnabled, command.mChecked);
    }
    // The Extensions items of the Tools menu: available entries, with a circuit loaded.
    for (int32_t id = kExtensionFirstCommand; extension_IsCommand(id); id++)
        platform_SetMenuItemState(id, state.mLoaded && extension_IsAvailable(id), 0);
}

// Loading only sets flags, since the rows are compiled in. On a 0 result the menus before the
// failing one stay loaded and usable.
int16_t viewer_LoadPopupMenus() {
    for (T_Popup &popup : sPopups) {
        if (popup.mRows == nullptr || popup.mCount == 0)
            return 0;
        popup.mLoaded = true;
    }
    return 1;
}

// Builds the entries afresh on each call, so the grey and check flags reflect the moment of
// opening rather than the last frame_UpdateMenus.
int32_t frame_TrackPopupMenu(int32_t inMenu, void *inWindow, int32_t inX, int32_t inY) {
    const T_Popup *popup = nullptr;
    for (const T_Popup &candidate : sPopups)
        if (candidate.mResource == inMenu && candidate.mLoaded)
            popup = &candidate;
    if (popup == nullptr)
        return 0;
    T_MenuState state = frame_CurrentMenuState();
    // Sized in full before any pointer is taken. Growing it inside the loop could move the strings
    // and leave the c_str() pointers in entries dangling.
    std::vector<std::string> texts(popup->mCount);
    std::vector<T_MenuEntry> entries;
    for (size_t i = 0; i < popup->mCount; i++) {
        const T_PopupRow &row = popup->mRows[i];
        // The separator's slot in texts stays empty, which keeps row i and texts[i] aligned.
        if (row.mId == 0) {
            entries.push_back({0, nullptr});
            continue;
        }
        T_CommandState command = frame_CommandState(state, row.mId);
        texts[i] = (menubar_IsChecked(row.mId) ? "\v" : "") + std::string(row.mText);
        // The two flags are independent, so an item can be greyed and checked at once.
        entries.push_back(
            {row.mId, texts[i].c_str(),
             (command.mEnabled ? 0 : kMenuItemGrey) | (command.mChecked ? kMenuItemChecked : 0)});
    }
    // The call must finish with the entries before it returns, because texts and entries are
    // destroyed on leaving this function.
    return platform_TrackPopupMenu(inWindow, entries.data(), static_cast<int32_t>(entries.size()),
                                   inX, inY);
}

// With x = 10 and y = 20 the result is 20 * 65536 + 10 = 1310730. The mask keeps a negative x from
// overwriting y: -1 becomes 0xFFFF. The unsigned casts make the shift well defined for a negative
// y. Each coordinate keeps its low 16 bits only.
int32_t frame_PackPoint(int32_t inX, int32_t inY) {
    return static_cast<int32_t>((static_cast<uint32_t>(inY) << 16) |
                                (static_cast<uint32_t>(inX) & 0xFFFF));
}

namespace {

// The shared path of the three graph menus: raise the window, let the user choose, dispatch,
// refresh the menu bar.
void showGraphMenu(int32_t inMenu, void *inWindow, int32_t inX, int32_t inY) {
    // Comes first, so the menu state is read with this window already on top.
    platform_RaiseDocument(inWindow);
    int32_t command = frame_TrackPopupMenu(inMenu, inWindow, inX, inY);
    // A dismissed or unloaded menu sends command 0 through here too, so the dispatcher has to
    // accept 0.
    frame_DispatchCommand(command, frame_PackPoint(inX, inY));
    // The command may have changed what is enabled or checked, so the menu bar is recomputed after
    // it, not before.
    frame_UpdateMenus();
}

} // namespace

// Returns nothing because the chosen command has already been dispatched by then; the three
// wrappers differ only in the resource number.
void viewer_ShowAnalogSignalMenu(void *inWindow, int32_t inX, int32_t inY) {
    showGraphMenu(kPopupAnalogSignal, inWindow, inX, inY);
}

void viewer_ShowAnalogGraphMenu(void *inWindow, int32_t inX, int32_t inY) {
    showGraphMenu(kPopupAnalogGraph, inWindow, inX, inY);
}

void viewer_ShowLogicGraphMenu(void *inWindow, int32_t inX, int32_t inY) {
    showGraphMenu(kPopupLogicGraph, inWindow, inX, inY);
}
