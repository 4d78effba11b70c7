// Texts between the record (the file's bytes) and the toolkit: UTF-8, or Latin-1 for bytes that
// are no UTF-8, so that no text shows empty.
#pragma once

#include <string>

#include <wx/string.h>

inline wxString ToWx(const std::string &inText) {
    wxString text = wxString::FromUTF8(inText.data(), inText.size());
    return text.empty() && !inText.empty() ? wxString(inText.data(), wxConvISO8859_1, inText.size())
                                           : text;
}

inline std::string FromWx(const wxString &inText) {
    return std::string(inText.utf8_str());
}
