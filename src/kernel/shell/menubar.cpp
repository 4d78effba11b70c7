// Menu resource 286 and its accelerator table, and the update that recomputes every item.
#include "kernel/shell/menubar.h"

#include <iterator>
#include <string>

#include "kernel/shell/commands.h"
#include "kernel/shell/extensions.h"

namespace {

constexpr int32_t kMenuSeparator = 0;

// A popup opens with kMenuPopup and its title, ends with kMenuPopupEnd; 0 is a separator.
struct T_MenuRow {
    int32_t mId;
    const char *mTitle;
};

// One paragraph per menu, in the order of the menu bar.
// clang-format off
#define POPUP(title) {kMenuPopup, title}
#define END {kMenuPopupEnd, nullptr}
#define SEP {kMenuSeparator, nullptr}
#define ITEM(id) {id, nullptr}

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

bool menubar_IsChecked(int32_t inId) {
    for (int32_t id : kCheckedItems)
        if (id == inId)
            return true;
    return false;
}

// The texts handed to the toolkit, a checked item's with its leading mark.
std::string sMenuTexts[std::size(kMenuRows)];

} // namespace

std::vector<T_MenuEntry> frame_MenuBarEntries() {
    std::vector<T_MenuEntry> entries;
    for (size_t i = 0; i < std::size(kMenuRows); i++) {
        const T_MenuRow &row = kMenuRows[i];
        if (row.mId <= kMenuSeparator) {
            entries.push_back({row.mId, row.mTitle});
            continue;
        }
        const T_CommandRow *command = frame_FindCommand(row.mId);
        sMenuTexts[i] = (menubar_IsChecked(row.mId) ? "\v" : "") +
                        std::string(command != nullptr ? command->mText : "");
        entries.push_back({row.mId, sMenuTexts[i].c_str()});
    }
    return entries;
}

const T_Accelerator *frame_Accelerators(int32_t &outCount) {
    outCount = static_cast<int32_t>(std::size(kAcceleratorRows));
    return kAcceleratorRows;
}

void frame_UpdateMenus() {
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
