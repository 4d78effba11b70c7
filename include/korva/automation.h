/* The client library of korva_ole's automation interface (libkorva_automation.so).

   A client connects once and calls the methods of korva/automation_methods.h through the
   functions KorvaAutomation_<method>, each taking the connection and then the method's
   parameters in table order:
     [in] short, long, double, unsigned char: int16_t, int32_t, double, unsigned char
     [in] BSTR: const char * (UTF-8; null stands for the empty text)
     [in] long* (a handle): const int32_t *
     [out] short*, long*, double*: int16_t *, int32_t *, double *
     [out] double arrays (GetAnalogWaveformData): double * of inSize elements
     [out] and [in,out] BSTR*: char **, which receives a new text (free it with
       KorvaAutomation_FreeText); the text it held before is freed, so it must be null or a
       text this library gave.
   Each returns the HRESULT: KORVA_AUTOMATION_S_OK, KORVA_AUTOMATION_S_FALSE (a text that is
   not UTF-8 or does not fit: the kernel was not called, or an output text could not be
   stored), or a negative failure of the connection. The kernel's own result is in the
   outReturnValue parameter.

   All methods run on the simulator's one thread, one at a time; a connection serves one
   thread of the client at a time. */
#ifndef KORVA_AUTOMATION_H
#define KORVA_AUTOMATION_H

#include <stdint.h>

#if defined(__GNUC__)
#define KORVA_AUTOMATION_EXPORT __attribute__((visibility("default")))
#else
#define KORVA_AUTOMATION_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KORVA_AUTOMATION_S_OK 0
#define KORVA_AUTOMATION_S_FALSE 1
/* The server was not running and could not be started. */
#define KORVA_AUTOMATION_E_NOT_RUNNING ((int32_t)0x80080005)
/* The connection broke (the simulator ended) or the reply could not be read. */
#define KORVA_AUTOMATION_E_DISCONNECTED ((int32_t)0x80010108)
/* The server did not understand the request (another protocol version). */
#define KORVA_AUTOMATION_E_BAD_REQUEST ((int32_t)0x80010110)
/* No method of that name or DISPID. */
#define KORVA_AUTOMATION_E_UNKNOWN_NAME ((int32_t)0x80020006)
#define KORVA_AUTOMATION_E_NO_MEMBER ((int32_t)0x80020003)

/* The type library's version. */
#define KORVA_AUTOMATION_VERSION_MAJOR 5
#define KORVA_AUTOMATION_VERSION_MINOR 5

typedef struct KorvaAutomation KorvaAutomation;

/* Connects to the running korva_ole; when none answers, starts the registered one and waits
   for it (30 s at most). Null with the reason (cut to inSize - 1 bytes) when neither works. */
KORVA_AUTOMATION_EXPORT KorvaAutomation *KorvaAutomation_Connect(char *outReason, int32_t inSize);
KORVA_AUTOMATION_EXPORT void KorvaAutomation_Disconnect(KorvaAutomation *inClient);
KORVA_AUTOMATION_EXPORT void KorvaAutomation_FreeText(char *inText);

/* A method by its name (case ignored), as the server knows it: its DISPID, or
   KORVA_AUTOMATION_E_UNKNOWN_NAME. */
KORVA_AUTOMATION_EXPORT int32_t KorvaAutomation_GetIDOfName(KorvaAutomation *inClient,
                                                            const char *inName, int32_t *outDispid);

/* One parameter of a late-bound call, by the kind and direction the table gives it: an [in]
   number in its field, an [in] text in mText, an [out] number or array through mOut, an [out]
   or [in,out] text through mTextOut. */
typedef struct KorvaAutomationValue {
    int16_t mShort;
    int32_t mLong;
    double mDouble;
    unsigned char mByte;
    const char *mText;
    char **mTextOut;
    void *mOut;
} KorvaAutomationValue;

/* The method of that DISPID with one value per parameter, in table order. */
KORVA_AUTOMATION_EXPORT int32_t KorvaAutomation_Invoke(KorvaAutomation *inClient, int32_t inDispid,
                                                       KorvaAutomationValue *ioValues);

/* Expansion of the table's rows: each parameter triple through a macro, in order. */
#define KORVA_AUTOMATION_PARENS ()
#define KORVA_AUTOMATION_EXPAND(...)                                                               \
    KORVA_AUTOMATION_EXPAND3(KORVA_AUTOMATION_EXPAND3(KORVA_AUTOMATION_EXPAND3(__VA_ARGS__)))
#define KORVA_AUTOMATION_EXPAND3(...)                                                              \
    KORVA_AUTOMATION_EXPAND2(KORVA_AUTOMATION_EXPAND2(KORVA_AUTOMATION_EXPAND2(__VA_ARGS__)))
#define KORVA_AUTOMATION_EXPAND2(...)                                                              \
    KORVA_AUTOMATION_EXPAND1(KORVA_AUTOMATION_EXPAND1(KORVA_AUTOMATION_EXPAND1(__VA_ARGS__)))
#define KORVA_AUTOMATION_EXPAND1(...) __VA_ARGS__
#define KORVA_AUTOMATION_FOR_EACH(macro, ...)                                                      \
    __VA_OPT__(KORVA_AUTOMATION_EXPAND(KORVA_AUTOMATION_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define KORVA_AUTOMATION_FOR_EACH_STEP(macro, first, ...)                                          \
    macro first __VA_OPT__(                                                                        \
        KORVA_AUTOMATION_FOR_EACH_AGAIN KORVA_AUTOMATION_PARENS(macro, __VA_ARGS__))
#define KORVA_AUTOMATION_FOR_EACH_AGAIN() KORVA_AUTOMATION_FOR_EACH_STEP

/* The C type of a parameter by direction and kind. */
#define KORVA_AUTOMATION_TYPE_IN_SHORT int16_t
#define KORVA_AUTOMATION_TYPE_IN_LONG int32_t
#define KORVA_AUTOMATION_TYPE_IN_DOUBLE double
#define KORVA_AUTOMATION_TYPE_IN_BYTE unsigned char
#define KORVA_AUTOMATION_TYPE_IN_TEXT const char *
#define KORVA_AUTOMATION_TYPE_IN_HANDLE const int32_t *
#define KORVA_AUTOMATION_TYPE_OUT_SHORT int16_t *
#define KORVA_AUTOMATION_TYPE_OUT_LONG int32_t *
#define KORVA_AUTOMATION_TYPE_OUT_DOUBLE double *
#define KORVA_AUTOMATION_TYPE_OUT_DOUBLES double *
#define KORVA_AUTOMATION_TYPE_OUT_TEXT char **
#define KORVA_AUTOMATION_TYPE_INOUT_TEXT char **
#define KORVA_AUTOMATION_TYPE_RESULT_SHORT int16_t *
#define KORVA_AUTOMATION_TYPE_RESULT_LONG int32_t *
#define KORVA_AUTOMATION_TYPE_RESULT_DOUBLE double *
#define KORVA_AUTOMATION_TYPE_RESULT_TEXT char **
#define KORVA_AUTOMATION_PARAMETER(direction, kind, name)                                          \
    , KORVA_AUTOMATION_TYPE_##direction##_##kind name

#define KORVA_AUTOMATION_METHOD(dispid, name, help, ...)                                           \
    KORVA_AUTOMATION_EXPORT int32_t KorvaAutomation_##name(                                        \
        KorvaAutomation *inClient KORVA_AUTOMATION_FOR_EACH(KORVA_AUTOMATION_PARAMETER,            \
                                                            __VA_ARGS__));
#include "korva/automation_methods.h"
#undef KORVA_AUTOMATION_METHOD

#ifdef __cplusplus
}
#endif

#endif
