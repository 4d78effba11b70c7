// Message boxes with the Win32 styles and answers the kernel's callers test.
#include <wx/wx.h>

#include "gui/gui.h"

namespace {

struct T_BoxButtons {
    int32_t mButtons;
    long mStyle;
    // The answers of the dialog's Yes (or OK), No and Cancel buttons.
    int32_t mYes, mNo, mCancel;
    const char *mYesLabel, *mNoLabel, *mCancelLabel; // relabelled buttons, null as they are
};

constexpr T_BoxButtons kBoxButtonRows[] = {
    {kBoxOk, wxOK, kAnswerOk, 0, kAnswerOk, nullptr, nullptr, nullptr},
    {kBoxOkCancel, wxOK | wxCANCEL, kAnswerOk, 0, kAnswerCancel, nullptr, nullptr, nullptr},
    {kBoxAbortRetryIgnore, wxYES_NO | wxCANCEL, kAnswerAbort, kAnswerRetry, kAnswerIgnore, "&Abort",
     "&Retry", "&Ignore"},
    {kBoxYesNoCancel, wxYES_NO | wxCANCEL, kAnswerYes, kAnswerNo, kAnswerCancel, nullptr, nullptr,
     nullptr},
    {kBoxYesNo, wxYES_NO, kAnswerYes, kAnswerNo, kAnswerNo, nullptr, nullptr, nullptr},
    {kBoxRetryCancel, wxOK | wxCANCEL, kAnswerRetry, 0, kAnswerCancel, "&Retry", nullptr, nullptr},
};

long boxes_IconStyle(int32_t inStyle) {
    switch (inStyle & kBoxIcons) {
    case kBoxIconError:
        return wxICON_ERROR;
    case kBoxIconQuestion:
        return wxICON_QUESTION;
    case kBoxIconWarning:
        return wxICON_WARNING;
    case kBoxIconInformation:
        return wxICON_INFORMATION;
    default:
        return 0;
    }
}

} // namespace

int32_t gui_MessageBox(int32_t inStyle, const char *inCaption, const char *inText) {
    const T_BoxButtons *buttons = &kBoxButtonRows[0];
    for (const T_BoxButtons &row : kBoxButtonRows)
        if (row.mButtons == (inStyle & kBoxButtons))
            buttons = &row;
    long style = buttons->mStyle | boxes_IconStyle(inStyle) | wxCENTRE;
    if ((inStyle & kBoxDefaultButton2) && (style & wxYES_NO))
        style |= wxNO_DEFAULT;
    if ((inStyle & kBoxDefaultButton2) && !(style & wxYES_NO))
        style |= wxCANCEL_DEFAULT;
    wxMessageDialog dialog(gui_MainFrame(), wxString::FromUTF8(inText),
                           wxString::FromUTF8(inCaption), style);
    if (buttons->mYesLabel != nullptr && (style & wxYES_NO))
        dialog.SetYesNoCancelLabels(buttons->mYesLabel, buttons->mNoLabel, buttons->mCancelLabel);
    else if (buttons->mYesLabel != nullptr)
        dialog.SetOKCancelLabels(buttons->mYesLabel, wxID_CANCEL);
    switch (dialog.ShowModal()) {
    case wxID_OK:
    case wxID_YES:
        return buttons->mYes;
    case wxID_NO:
        return buttons->mNo;
    default:
        return buttons->mCancel;
    }
}
