// Model-card and instance-line reading for plug-ins with keyword rules of their own: the
// entry loop of a card and the warnings about instance values that are refused.
#pragma once

#include "korva/plugin.h"

// Kinds 0 (empty) and 2 (taken by the kernel already) carry nothing for a plug-in.
bool card_Skipped(const T_ParamValue *inValue);

// Stores one named constant of a card; false when the name is not the plug-in's.
using T_KeywordReader = bool (*)(T_DeviceModel *ioModel, const char *inName, double inValue);

// Offers every named constant of the card to the reader, in order: values that are not named
// constant reals get the "unexpected parameter" warning, names the reader does not know the
// "unsupported parameter" warning.
void card_ReadKeywords(T_DeviceModel *ioModel, const T_ParamValueArray *inParams,
                       T_KeywordReader inReader);

// The DEVPARAM warning about a value of an instance line, shown as written, with an optional
// reason after "ignored".
void card_WarnInstanceValue(const char *inInstance, const T_ParamValue *inValue, const char *inWhy);

// The DEVPARAM warning about a named identifier, string or dynamic formula where a number
// belongs; false, with nothing written, for the other kinds.
bool card_RefuseNamedText(const char *inInstance, const T_ParamValue *inValue);
