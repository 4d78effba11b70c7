// Converters of other simulators' waveform files into the master trace format, for the viewer.
// Each returns 1 when it worked; a failed conversion leaves its partial output.
#pragma once

#include <cstdint>

int16_t waveform_ConvertIcdText(const char *inPath, const char *inOutputPath);
int16_t waveform_ConvertColumnText(const char *inPath, const char *inOutputPath);
// outKind receives the analysis kind of the plot (4 for complex data).
int16_t waveform_ConvertSpiceRaw(const char *inPath, const char *inOutputPath, int32_t *outKind);
int16_t waveform_ConvertCsdfFile(const char *inPath, const char *inOutputPath, char *outMessage,
                                 int32_t inMessageSize);
