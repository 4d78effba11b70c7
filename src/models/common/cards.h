// Reading model cards and instance lines: what an item is, the entry loop of a card for
// plug-ins with keyword rules of their own, and the warnings about instance values refused.
#pragma once

#include "korva/plugin.h"

// Items of kind 0 (empty) and 2 (taken by the kernel) are no parameters of the plug-in.
bool skeleton_Skipped(const T_ParamValue *inValue);
// The item's name is inName, in any case.
bool skeleton_Named(const T_ParamValue *inValue, const char *inName);
// A positional item written as the keyword inKeyword, in any case.
bool skeleton_IsKeyword(const T_ParamValue *inValue, const char *inKeyword);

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
