// Message boxes with the Win32 styles and answers the kernel's callers test, the file and
// folder choosers, and the printed page and clipboard picture the kernel draws.
#include <wx/wx.h>

#include <wx/clipbrd.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/print.h>

#include <cstring>

#include "gui/canvas.h"
#include "gui/gui.h"

namespace {

// One page, mapped so that the kernel draws it in screen pixels.
class BoxesPrintout : public wxPrintout {
public:
    BoxesPrintout(const char *inDocument, T_DrawSurface inDraw, void *inData)
        : wxPrintout(wxString::FromUTF8(inDocument)), mDraw(inDraw), mData(inData) {}

    bool OnPrintPage(int) override {
        wxDC *dc = GetDC();
        int screenX = 0, screenY = 0, printerX = 0, printerY = 0, pageWidth = 0, pageHeight = 0;
        GetPPIScreen(&screenX, &screenY);
        GetPPIPrinter(&printerX, &printerY);
        GetPageSizePixels(&pageWidth, &pageHeight);
        if (dc == nullptr || printerX <= 0 || printerY <= 0)
            return false;
        MapScreenSizeToPage();
        int32_t width = pageWidth * screenX / printerX, height = pageHeight * screenY / printerY;
        GuiCanvas canvas(*dc, width, height, nullptr);
        mDraw(&canvas, width, height, mData);
        return true;
    }
    bool HasPage(int inPage) override { return inPage == 1; }
    void GetPageInfo(int *outMin, int *outMax, int *outFrom, int *outTo) override {
        *outMin = *outMax = *outFrom = *outTo = 1;
    }

private:
    T_DrawSurface mDraw;
    void *mData;
};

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

void gui_Beep() {
    wxBell();
}

namespace {

// Copies a chosen path; -1 when it does not fit.
int boxes_CopyPath(const wxString &inPath, char *outPath, int32_t inSize) {
    wxScopedCharBuffer text = inPath.utf8_str();
    if (text.length() + 1 > static_cast<size_t>(inSize))
        return -1;
    memcpy(outPath, text.data(), text.length() + 1);
    return 1;
}

// The toolkit has no chooser of a folder or a file: a tree of both, an edit box, and an OK
// button enabled only on a folder or on a file of the accepted extensions.
class FolderDialog : public wxDialog {
public:
    FolderDialog(const char *inTitle, bool inFilesToo, const char *inExtensions,
                 const char *inStart)
        : wxDialog(gui_MainFrame(), wxID_ANY, wxString::FromUTF8(inTitle), wxDefaultPosition,
                   wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          mFilesToo(inFilesToo), mExtensions(wxString::FromUTF8(inExtensions)) {
        wxString start = wxString::FromUTF8(inStart);
        mTree = new wxGenericDirCtrl(this, wxID_ANY, start, wxDefaultPosition, wxSize(420, 320),
                                     inFilesToo ? 0 : wxDIRCTRL_DIR_ONLY);
        mEdit = new wxTextCtrl(this, wxID_ANY, start);
        auto *sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(mTree, 1, wxEXPAND | wxALL, 6);
        sizer->Add(mEdit, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
        sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
        SetSizerAndFit(sizer);
        mTree->Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, [this](wxTreeEvent &) {
            mEdit->ChangeValue(mTree->GetPath());
            validate();
        });
        mEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent &) { validate(); });
        validate();
        CentreOnParent();
    }

    wxString path() const { return mEdit->GetValue(); }

private:
    void validate() {
        wxString path = mEdit->GetValue();
        bool valid = wxDirExists(path);
        if (!valid && mFilesToo && wxFileExists(path)) {
            wxString extension = "." + wxFileName(path).GetExt().Lower();
            for (const wxString &accepted : wxSplit(mExtensions, ';'))
                valid = valid || accepted.Lower() == extension;
        }
        FindWindow(wxID_OK)->Enable(valid);
    }

    bool mFilesToo;
    wxString mExtensions;
    wxGenericDirCtrl *mTree;
    wxTextCtrl *mEdit;
};

} // namespace

int gui_ChooseFile(int32_t inMode, const char *inStart, const char *const *inFilters,
                   int32_t inFilterCount, int32_t *ioFilter, char *outPath, int32_t inSize) {
    wxString wildcard;
    for (int32_t i = 0; i < inFilterCount; i++) {
        if (i > 0)
            wildcard += "|";
        wildcard += wxString::FromUTF8(inFilters[i]);
    }
    wxFileName start(wxString::FromUTF8(inStart));
    long style = inMode == kChooseSave ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT
                                       : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(gui_MainFrame(), wxFileSelectorPromptStr, start.GetPath(),
                        start.GetFullName(), wildcard, style);
    dialog.SetFilterIndex(*ioFilter);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    int copied = boxes_CopyPath(dialog.GetPath(), outPath, inSize);
    if (copied == 1)
        *ioFilter = dialog.GetFilterIndex();
    return copied;
}

int gui_ChooseFolder(const char *inTitle, int inFilesToo, const char *inExtensions,
                     const char *inStart, char *outPath, int32_t inSize) {
    FolderDialog dialog(inTitle, inFilesToo != 0, inExtensions, inStart);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    return boxes_CopyPath(dialog.path(), outPath, inSize);
}

int32_t gui_PrintPage(const char *inDocument, T_DrawSurface inDraw, void *inData) {
    wxPrintDialogData data;
    data.EnablePageNumbers(false);
    data.EnableSelection(false);
    wxPrinter printer(&data);
    BoxesPrintout printout(inDocument, inDraw, inData);
    if (printer.Print(gui_MainFrame(), &printout, true))
        return kPrintDone;
    return wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? kPrintCancelled : kPrintFailed;
}

// GTK has no metafile format on its clipboard: the picture goes as an image.
int gui_CopyPicture(int32_t inWidth, int32_t inHeight, T_DrawSurface inDraw, void *inData) {
    if (inWidth <= 0 || inHeight <= 0)
        return 0;
    wxBitmap picture(inWidth, inHeight);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        GuiCanvas canvas(dc, inWidth, inHeight, nullptr);
        inDraw(&canvas, inWidth, inHeight, inData);
    }
    if (!wxTheClipboard->Open())
        return 0;
    wxTheClipboard->Clear();
    bool set = wxTheClipboard->SetData(new wxBitmapDataObject(picture));
    wxTheClipboard->Close();
    return set ? 1 : 0;
}
