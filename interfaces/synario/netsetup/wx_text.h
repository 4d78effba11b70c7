// Texts between the record (8-bit strings, UTF-8 in the file) and the toolkit.
#pragma once

#include <string>

#include <wx/string.h>

inline wxString ToWx(const std::string &inText) {
    return wxString::FromUTF8(inText.data(), inText.size());
}

inline std::string FromWx(const wxString &inText) {
    return std::string(inText.utf8_str());
}
