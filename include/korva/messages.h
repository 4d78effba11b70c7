/* Messages, warnings and errors of the kernel, its plug-ins and compiled HDL code, the
   report file, Verilog multichannel descriptors, the prompt bar and the OK message box. */
#ifndef KORVA_MESSAGES_H
#define KORVA_MESSAGES_H

#include <stdarg.h>
#include <stdint.h>

#include "korva_export.h"

/* Warning classes, named by the values of the .OPTIONS key NOWARN. */
typedef enum T_WarningClass {
    WARNING_DEVGEO = 0,
    WARNING_DEVPARAM = 1,
    WARNING_SHORT = 2,
    WARNING_MODPARAM = 3,
    WARNING_MODLIM = 4,
    WARNING_HZ = 5,
    WARNING_DIRECTIVE = 6,
    WARNING_VERILOG = 7,
    WARNING_VHDL = 8,
    WARNING_MISC = 9
} T_WarningClass;

#define KORVA_WARNING_CLASS_COUNT 10

KORVA_EXPORT int16_t KORVA_OpenReportFile(const char *inPath, int16_t inAppend);
KORVA_EXPORT void KORVA_CloseReportFile(void);

/* A null format writes a separator line. */
KORVA_EXPORT void KORVA_Message(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT void KORVA_vMessage(const char *inFormat, va_list inArgs) KORVA_PRINTF(1, 0);
KORVA_EXPORT int16_t KORVA_TypedWarning(int32_t inClass, const char *inFormat, ...)
    KORVA_PRINTF(2, 3);
KORVA_EXPORT int16_t KORVA_vTypedWarning(int32_t inClass, const char *inFormat, va_list inArgs)
    KORVA_PRINTF(2, 0);
KORVA_EXPORT int16_t KORVA_Warning(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT int16_t KORVA_vWarning(const char *inFormat, va_list inArgs) KORVA_PRINTF(1, 0);
KORVA_EXPORT void KORVA_Error(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT void KORVA_vError(const char *inFormat, va_list inArgs) KORVA_PRINTF(1, 0);

KORVA_EXPORT void KORVA_VERILOG_Message(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT void KORVA_VERILOG_vMessage(const char *inFormat, va_list inArgs) KORVA_PRINTF(1, 0);
KORVA_EXPORT int16_t KORVA_VERILOG_Warning(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT int16_t KORVA_VERILOG_vWarning(const char *inFormat, va_list inArgs)
    KORVA_PRINTF(1, 0);
KORVA_EXPORT void KORVA_VERILOG_Error(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT void KORVA_VERILOG_vError(const char *inFormat, va_list inArgs) KORVA_PRINTF(1, 0);

KORVA_EXPORT void KORVA_VHDL_Message(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT void KORVA_VHDL_vMessage(const char *inFormat, va_list inArgs) KORVA_PRINTF(1, 0);
KORVA_EXPORT int16_t KORVA_VHDL_Warning(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT int16_t KORVA_VHDL_vWarning(const char *inFormat, va_list inArgs) KORVA_PRINTF(1, 0);
KORVA_EXPORT void KORVA_VHDL_Error(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT void KORVA_VHDL_vError(const char *inFormat, va_list inArgs) KORVA_PRINTF(1, 0);

/* Verilog multichannel descriptors: bit i-1 of a descriptor names channel i (1 to 31). */
KORVA_EXPORT int32_t KORVA_VERILOG_OpenMcdFile(const char *inPath);
KORVA_EXPORT void KORVA_VERILOG_CloseMcdFile(int32_t inDescriptor);
KORVA_EXPORT void KORVA_VERILOG_MessageMCD(int32_t inDescriptor, const char *inFormat, ...)
    KORVA_PRINTF(2, 3);
KORVA_EXPORT void KORVA_VERILOG_vMessageMCD(int32_t inDescriptor, const char *inFormat,
                                            va_list inArgs) KORVA_PRINTF(2, 0);

KORVA_EXPORT int16_t KORVA_VHDL_SetStatus(int16_t inStatus);
KORVA_EXPORT int16_t KORVA_VHDL_GetStatus(void);

KORVA_EXPORT void KORVA_SetMessageInPromptBar(const char *inFormat, ...) KORVA_PRINTF(1, 2);
KORVA_EXPORT int32_t KORVA_MessageOK(const char *inCaption, const char *inText);
/* printf-style message box with the caption "KORVA"; the flags choose icon and buttons. Returns
   the button chosen. */
#define KORVA_BOX_YES_NO 0x4
#define KORVA_BOX_ERROR 0x10
#define KORVA_BOX_WARNING 0x30
#define KORVA_BOX_ANSWER_NO 7
KORVA_EXPORT int32_t KORVA_MessageBox(int32_t inFlags, const char *inMessage, ...)
    KORVA_PRINTF(2, 3);

#endif
