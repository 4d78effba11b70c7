// The command dispatcher: every menu item, toolbar button, command word and batch option ends
// here as a numeric command id.
#pragma once

#include <cstdint>

constexpr int32_t kCommandOperatingPoint = 520;
constexpr int32_t kCommandDc = 291;
constexpr int32_t kCommandPowerup = 277;
constexpr int32_t kCommandTransient = 278;
constexpr int32_t kCommandAc = 283;
constexpr int32_t kCommandNoise = 287;
constexpr int32_t kCommandMath = 295;

// Carries the command out; always 1, as the menus expect.
int16_t frame_DispatchCommand(int32_t inCommand, int32_t inPosition);
// A command the user chose (menu item, accelerator, toolbar button): one that is not available
// now, or not in this release, says so in the prompt bar instead of doing nothing.
void frame_RunUserCommand(int32_t inCommand);

// The module compilations (270 VORD, 271 analog C) of a source file: the compiler's messages
// go to the report beside it (".lst"), which is shown when it holds any and deleted when
// empty. The compiler's result.
int16_t frame_CompileModuleFile(int32_t inCommand, const char *inPath);

// 1 when the last analysis command ran its analysis to the end; the batch driver's result
// depends on it, since the dispatcher's own result does not tell.
int16_t frame_LastAnalysisSucceeded();
