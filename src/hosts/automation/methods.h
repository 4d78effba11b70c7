// The automation interface as data: one record per method of korva/automation_methods.h, for
// the code that handles calls generically (the server's conventions, the client's encoding,
// korvactl's parsing and the describe request).
#pragma once

#include <cstdint>

enum T_ParameterDirection : uint8_t {
    PARAMETER_IN,
    PARAMETER_OUT,
    PARAMETER_INOUT,
    PARAMETER_RESULT
};

enum T_ParameterKind : uint8_t {
    KIND_SHORT,
    KIND_LONG,
    KIND_DOUBLE,
    KIND_BYTE,
    KIND_TEXT,
    KIND_HANDLE,  // a 32-bit handle passed by pointer
    KIND_DOUBLES, // an array of doubles, as many as the method's size parameter says
};

struct T_AutomationParameter {
    T_ParameterDirection mDirection;
    T_ParameterKind mKind;
    const char *mName;
};

struct T_AutomationMethod {
    int32_t mDispid;
    const char *mName;
    const char *mHelp;
    const T_AutomationParameter *mParameters;
    int32_t mCount;
};

// The methods, indexed by DISPID (0 to automation_MethodCount() - 1).
const T_AutomationMethod *automation_Methods();
int32_t automation_MethodCount();
// The method of that DISPID, or null.
const T_AutomationMethod *automation_MethodOf(int32_t inDispid);
// The method of that name, case ignored, or null.
const T_AutomationMethod *automation_FindMethod(const char *inName);

// The parameter is sent with the request / comes back with the reply.
bool automation_IsInput(const T_AutomationParameter &inParameter);
bool automation_IsOutput(const T_AutomationParameter &inParameter);
// A size parameter (inBufferSize, inMaxLen, inSize): the length of the method's output buffers.
bool automation_IsSize(const T_AutomationParameter &inParameter);
// The method's size parameter's index, or -1.
int32_t automation_SizeIndex(const T_AutomationMethod &inMethod);
// The names of directions and kinds as the documentation and korvactl's help give them.
const char *automation_DirectionName(T_ParameterDirection inDirection);
const char *automation_KindName(T_ParameterKind inKind);
