// The file and folder choosers of the main window, with the kernel's filter list.
#pragma once

#include <cstdint>

constexpr int16_t kFilterNetlists = 0;
// The filter index that means "the one chosen last".
constexpr int16_t kFilterRemembered = 19;

// The open-file chooser starting from the buffer's path (KORVA_PATH_SIZE bytes) with filter
// 0 to 18 or the remembered one; 1 with the chosen path in the buffer. 0 when cancelled, in
// batch mode, or when the path would not fit (said in the prompt bar); the buffer is then
// unchanged.
int16_t frame_ChooseOpenFile(char *ioPath, int16_t inFilter);
int16_t frame_ChooseSaveFile(char *ioPath);
// A folder, or with inFilesToo a folder or a library or module file.
int16_t frame_ChooseFolder(char *ioPath, int16_t inFilesToo);
