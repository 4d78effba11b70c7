// The client's side of a call: the request that carries a method's values, and the reply's
// values stored where the caller's parameters point.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/automation/methods.h"
#include "korva/automation.h"

// The value of one parameter, every other field clear.
KorvaAutomationValue automation_ShortValue(int16_t inValue);
KorvaAutomationValue automation_LongValue(int32_t inValue);
KorvaAutomationValue automation_DoubleValue(double inValue);
KorvaAutomationValue automation_ByteValue(unsigned char inValue);
KorvaAutomationValue automation_TextValue(const char *inText);
// Where an [out] number or array goes, or an [out] or [in,out] text.
KorvaAutomationValue automation_OutputValue(void *inOutput);
KorvaAutomationValue automation_TextOutputValue(char **inOutput);

// A null [in] text is sent as the empty text.
std::string automation_CallRequest(const T_AutomationMethod &inMethod,
                                   const KorvaAutomationValue *inValues);
// The name and describe requests.
std::string automation_NameRequest(const char *inName);
std::string automation_DescribeRequest();

// Stores the reply's outputs (each text replacing and freeing the one its variable held) and
// gives the HRESULT; KORVA_AUTOMATION_E_BAD_REQUEST for a reply that does not parse.
int32_t automation_TakeReply(const T_AutomationMethod &inMethod, const std::string &inReply,
                             KorvaAutomationValue *ioValues);
