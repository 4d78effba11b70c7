// Message boxes with the Win32 styles and answers the kernel's callers test, the file and
// folder choosers, the page set-up, and the printed pages and clipboard picture the kernel
// draws. The page set-up is kept as the toolkit's own print settings: the toolkit applies
// their scale to every page, and a page without colour is drawn in grey here.
#include <wx/wx.h>

#include <wx/clipbrd.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/gtk/print.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "gui/canvas.h"
#include "gui/gui.h"

namespace {

// The kept page set-up holds these settings; the first three name the printer and its output.
constexpr const char *kBoxesNameKeys[] = {"printer", "output-uri", "output-file-format"};
constexpr const char *kBoxesModeKeys[] = {"paper-format", "paper-width", "paper-height",
                                          "orientation",  "scale",       "use-color",
                                          "resolution",   "quality",     "duplex"};

// The toolkit's print settings behind a print data (shared by every copy of it).
GtkPrintSettings *boxes_Settings(const wxPrintData &inData) {
    return static_cast<wxGtkPrintNativeData *>(inData.GetNativeData())->GetPrintConfig();
}

// The "name=value" lines of a kept set-up's text.
std::map<std::string, std::string> boxes_Lines(const char *inText) {
    std::map<std::string, std::string> lines;
    for (const wxString &line : wxSplit(wxString::FromUTF8(inText), '\n', '\0')) {
        wxString value;
        wxString name = line.BeforeFirst('=', &value).Trim().Trim(false);
        if (!name.empty())
            lines[name.ToStdString()] = value.Trim().ToStdString();
    }
    return lines;
}

// A print data started from the kept set-up.
void boxes_LoadSetup(wxPrintData &ioData, const T_PageSetup &inSetup) {
    ioData.ConvertToNative();
    GtkPrintSettings *settings = boxes_Settings(ioData);
    for (const char *text : {inSetup.mModes, inSetup.mNames})
        for (const auto &[name, value] : boxes_Lines(text))
            gtk_print_settings_set(settings, name.c_str(), value.c_str());
    // The toolkit's own fields follow, so that converting back keeps these settings.
    ioData.ConvertFromNative();
}

// The keys' values as the settings hold them; a setting the dialog left out (the colour mode
// of a printer that offers none) keeps its kept value.
void boxes_StoreKeys(GtkPrintSettings *inSettings, const char *const *inKeys, size_t inCount,
                     char *ioText, size_t inSize) {
    std::map<std::string, std::string> kept = boxes_Lines(ioText);
    std::string text;
    for (size_t i = 0; i < inCount; i++) {
        const char *value = gtk_print_settings_get(inSettings, inKeys[i]);
        auto old = kept.find(inKeys[i]);
        if (value != nullptr)
            text += std::string(inKeys[i]) + "=" + value + "\n";
        else if (old != kept.end())
            text += old->first + "=" + old->second + "\n";
    }
    snprintf(ioText, inSize, "%s", text.c_str());
}

void boxes_StoreSetup(const wxPrintData &inData, T_PageSetup &ioSetup) {
    GtkPrintSettings *settings = boxes_Settings(inData);
    boxes_StoreKeys(settings, kBoxesModeKeys, std::size(kBoxesModeKeys), ioSetup.mModes,
                    sizeof ioSetup.mModes);
    boxes_StoreKeys(settings, kBoxesNameKeys, std::size(kBoxesNameKeys), ioSetup.mNames,
                    sizeof ioSetup.mNames);
}

// A job's pages, mapped so that the kernel draws them in screen pixels. The toolkit wants the
// number of pages before the first is drawn: the pages are counted on a surface that shows
// nothing.
class JobPrintout : public wxPrintout {
public:
    // inKeptGrey: the kept set-up prints without colour, unless the dialog says otherwise.
    JobPrintout(const T_PrintJob &inJob, const wxPrintData &inData, bool inKeptGrey)
        : wxPrintout("KORVA"), mJob(inJob), mData(inData), mGrey(inKeptGrey) {}

    void OnPreparePrinting() override {
        int screenX = 0, screenY = 0, printerX = 0, printerY = 0, pageWidth = 0, pageHeight = 0;
        GetPPIScreen(&screenX, &screenY);
        GetPPIPrinter(&printerX, &printerY);
        GetPageSizePixels(&pageWidth, &pageHeight);
        if (printerX <= 0 || printerY <= 0)
            return;
        mWidth = pageWidth * screenX / printerX;
        mHeight = pageHeight * screenY / printerY;
        if (const char *color = gtk_print_settings_get(boxes_Settings(mData), "use-color"))
            mGrey = strcmp(color, "false") == 0;
        wxBitmap scratch(1, 1);
        wxMemoryDC dc(scratch);
        GuiCanvas canvas(dc, mWidth, mHeight, nullptr);
        const char *document = mJob.mPrepare(&canvas, mWidth, mHeight, &mFirst, &mLast, mJob.mData);
        if (document == nullptr) {
            // Nothing to print: the toolkit's job ends before its first page.
            mNothing = true;
            mFirst = mLast = 1;
            gtk_print_operation_cancel(
                static_cast<wxGtkPrintNativeData *>(mData.GetNativeData())->GetPrintJob());
            return;
        }
        mFirst = std::max(mFirst, 1);
        int32_t last = mFirst;
        while (last < mLast && mJob.mPage(&canvas, mWidth, mHeight, last, mJob.mData))
            last++;
        mLast = last;
    }

    bool OnPrintPage(int inPage) override {
        wxDC *dc = GetDC();
        if (dc == nullptr || mNothing)
            return false;
        MapScreenSizeToPage();
        GuiCanvas canvas(*dc, mWidth, mHeight, nullptr);
        canvas.setGreyscale(mGrey);
        mJob.mPage(&canvas, mWidth, mHeight, inPage, mJob.mData);
        return true;
    }
    bool HasPage(int inPage) override { return !mNothing && inPage >= mFirst && inPage <= mLast; }
    void GetPageInfo(int *outMin, int *outMax, int *outFrom, int *outTo) override {
        *outMin = *outFrom = mFirst;
        *outMax = *outTo = std::max(mLast, mFirst);
    }

    bool nothing() const { return mNothing; }

private:
    T_PrintJob mJob;
    const wxPrintData &mData;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFirst = 1;
    int32_t mLast = 9999;
    bool mGrey = false;
    bool mNothing = false;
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

int32_t gui_Print(T_PageSetup *ioSetup, const T_PrintJob *inJob) {
    wxPrintData data;
    boxes_LoadSetup(data, *ioSetup);
    wxPrintDialogData dialogData(data);
    dialogData.EnablePageNumbers(false);
    dialogData.EnableSelection(false);
    wxPrinter printer(&dialogData);
    JobPrintout printout(*inJob, data, boxes_Lines(ioSetup->mModes)["use-color"] == "false");
    bool printed = printer.Print(gui_MainFrame(), &printout, true);
    wxPrinterError error = wxPrinter::GetLastError();
    if (printed || error != wxPRINTER_CANCELLED)
        boxes_StoreSetup(data, *ioSetup);
    if (printout.nothing())
        return kPrintNothing;
    if (printed)
        return kPrintDone;
    return error == wxPRINTER_CANCELLED ? kPrintCancelled : kPrintFailed;
}

int gui_RunPageSetup(T_PageSetup *ioSetup) {
    wxPrintData data;
    boxes_LoadSetup(data, *ioSetup);
    wxPageSetupDialogData setup(data);
    setup.EnableMargins(false);
    wxPageSetupDialog dialog(gui_MainFrame(), &setup);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    boxes_StoreSetup(dialog.GetPageSetupDialogData().GetPrintData(), *ioSetup);
    return 1;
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
