// The choosers behind the Open commands and the exports that forward to them. Every one answers
// 0 in batch mode without showing anything, and leaves the caller's buffer as it was unless a
// path was chosen.
#include "kernel/shell/choosers.h"

#include <cstring>
#include <iterator>

#include "kernel/core/runmode.h"
#include "kernel/shell/resultwindows.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

// Text and patterns alternate, in the order the chooser lists them. "All files" is every name,
// with or without a dot.
// clang-format off
constexpr const char *kOpenFilters[] = {
    "Netlist files (*.nsx,*.cir,*.sp)", "*.nsx;*.cir;*.sp",
    "Pattern files (*.pat)", "*.pat",
    "Report files (*.rpt)", "*.rpt",
    "Operating point files (*.op)", "*.op",
    "Waveform files (*.?mf,*.bhf,*.dat,*.icd,*.spi3,*.raw,*.csdf,*.tr0,*.ac0,*.sw0)",
    "*.?mf;*.bhf;*.dat;*.icd;*.spi3;*.raw;*.csdf;*.tr0;*.ac0;*.sw0",
    "Log files (*.log)", "*.log",
    "Toggle-test files (*.act)", "*.act",
    "Timing violation files (*.tvl)", "*.tvl",
    "Subcircuit files (*.ckt)", "*.ckt",
    "Model files (*.mdl)", "*.mdl",
    "Library files (*.lib,*.l)", "*.lib;*.l",
    "VHDL source files (*.vhd,*.vhdl)", "*.vhd;*.vhdl",
    "Verilog source files (*.v,*.va,*.vams)", "*.v;*.va;*.vams",
    "Analog C files (*.ca,*.txt)", "*.ca;*.txt",
    "Logic C files (*.cl,*.txt)", "*.cl;*.txt",
    "C/C++ source files (*.c,*.cc,*.cpp,*.cxx)", "*.c;*.cc;*.cpp;*.cxx",
    "C/C++ header files (*.h,*.hh,*.hpp,*.hxx)", "*.h;*.hh;*.hpp;*.hxx",
    "Text files (*.txt)", "*.txt",
    "All files (*.*)", "*",
};
// clang-format on

constexpr const char *kSaveFilters[] = {"All files (*.*)", "*"};

constexpr const char *kFolderExtensions = ".lib;.v;.mac;.cba;.amd;.dmd;.ckt;.tkc;.ldm;.mdl";

// The filter chosen last, counted from 1 as the list shows it; all files at first.
int16_t sRememberedFilter = 19;

bool choosers_Available() {
    return !gBatchMode && platform_WindowingIsOpen();
}

// Copies what the chooser gave into the caller's buffer, refusing a path it cannot hold.
int16_t choosers_Take(int inChosen, const char *inChosenPath, char *ioPath) {
    if (inChosen < 0) {
        KORVA_SetMessageInPromptBar("The chosen path is longer than %d characters: not taken",
                                    KORVA_PATH_SIZE - 1);
        return 0;
    }
    if (inChosen == 0)
        return 0;
    memcpy(ioPath, inChosenPath, strlen(inChosenPath) + 1);
    return 1;
}

} // namespace

int16_t frame_ChooseOpenFile(char *ioPath, int16_t inFilter) {
    if (!choosers_Available() || ioPath == nullptr)
        return 0;
    int32_t filter =
        inFilter >= 0 && inFilter < kFilterRemembered ? inFilter : sRememberedFilter - 1;
    char chosen[KORVA_PATH_SIZE];
    int result = platform_ChooseFile(kChooseOpen, ioPath, kOpenFilters,
                                     static_cast<int32_t>(std::size(kOpenFilters)), filter, chosen,
                                     sizeof chosen);
    if (!choosers_Take(result, chosen, ioPath))
        return 0;
    sRememberedFilter = static_cast<int16_t>(filter + 1);
    return 1;
}

int16_t frame_ChooseSaveFile(char *ioPath) {
    if (!choosers_Available() || ioPath == nullptr)
        return 0;
    int32_t filter = 0;
    char chosen[KORVA_PATH_SIZE];
    int result = platform_ChooseFile(kChooseSave, ioPath, kSaveFilters,
                                     static_cast<int32_t>(std::size(kSaveFilters)), filter, chosen,
                                     sizeof chosen);
    return choosers_Take(result, chosen, ioPath);
}

int16_t frame_ChooseFolder(char *ioPath, int16_t inFilesToo) {
    if (!choosers_Available() || ioPath == nullptr)
        return 0;
    const char *title =
        inFilesToo ? "Please select a directory or file." : "Please select a directory.";
    char chosen[KORVA_PATH_SIZE];
    int result =
        platform_ChooseFolder(title, inFilesToo, kFolderExtensions, ioPath, chosen, sizeof chosen);
    return choosers_Take(result, chosen, ioPath);
}

int16_t KORVA_GetFile(char *ioPathName) {
    return frame_ChooseOpenFile(ioPathName, kFilterRemembered);
}

int16_t KORVA_PutFile(char *ioPathName) {
    return frame_ChooseSaveFile(ioPathName);
}

int16_t KORVA_BrowsePath(char *ioPathName, int16_t inMode) {
    return frame_ChooseFolder(ioPathName, inMode != 0 ? 1 : 0);
}

int16_t KORVA_MouseButtonDown(void) {
    return frame_IsMouseButtonHeld();
}

int16_t KORVA_Beep(void) {
    if (!choosers_Available())
        return 0;
    platform_Beep();
    return 1;
}
