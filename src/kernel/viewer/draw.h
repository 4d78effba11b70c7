// Drawing one trace of a waveform window from its samples, and the value conversions the
// drawing shares with the run-time display: bus radixes and the drawn component of
// small-signal values.
#pragma once

#include <cstdint>

#include "platform/windowing.h"

struct ViewerTrace;
struct ViewerWindowContext;

// e^x for -500 <= x <= 500; e^-500 below, and a straight continuation above so that far
// crossings stay finite and ordered.
double math_ClampedExp(double inX);

// Rewrites a bus value (one character 0, 1, X or Z per member, most significant first) in the
// trace's radix, in place.
void trace_FormatBusValue(const ViewerTrace *inTrace, char *ioText);
// The same for a radix: 1 hexadecimal, 2 decimal, 4 octal; binary and others leave the text.
void trace_FormatBusText(int16_t inRadix, char *ioText);

// Draws one trace from its stream's position to its end; 1 when the user stopped the drawing.
// The abscissa trace (analog form only; the trace itself means x = y) gives x in place of the
// analysis variable; the logarithmic flag maps x through ln.
int16_t viewer_DrawTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                         ViewerTrace *inXTrace, int16_t inLogarithmic);
// The forms viewer_DrawTrace chooses between, with the same arguments.
int16_t viewer_DrawAnalogTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                               ViewerTrace *inXTrace, int16_t inLogarithmic);
int16_t viewer_DrawStemTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                             ViewerTrace *inXTrace, int16_t inLogarithmic);
int16_t viewer_DrawBarTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                            ViewerTrace *inXTrace, int16_t inLogarithmic);
int16_t viewer_DrawEyeTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                            ViewerTrace *inXTrace, int16_t inLogarithmic);
int16_t viewer_DrawLogicTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                              ViewerTrace *inXTrace, int16_t inLogarithmic);
int16_t viewer_DrawBusTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                            ViewerTrace *inXTrace, int16_t inLogarithmic);
int16_t viewer_DrawHdlValueTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                                 ViewerTrace *inXTrace, int16_t inLogarithmic);
// The marker symbol of a trace number at the canvas's current position.
void viewer_DrawTraceSymbol(void *inCanvas, int32_t inNumber);

// The drawn component of the trace's output item at a frequency (0 when the item gives
// none); a nonzero first flag starts the phase unwrapping again.
double trace_GetSmallSignalValue(ViewerTrace *ioTrace, int16_t inFirst, double inFrequency);
// The same from the complex value itself.
double trace_SmallSignalComponent(ViewerTrace *ioTrace, double inReal, double inImaginary,
                                  int16_t inFirst, double inFrequency);
