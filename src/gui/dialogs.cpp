// Dialogs built from the kernel's control tables. Every control keeps the table's id as its
// window id, so the kernel names controls as its dialogs always did; OK (1) is the affirmative
// button, and the escape key and the close box press Cancel (2) whether or not it is shown.
#include <wx/wx.h>

#include <wx/artprov.h>

#include <cstdlib>
#include <cstring>

#include "gui/gui.h"

namespace {

wxBitmap dialogs_Icon(const char *inNumber) {
    switch (atoi(inNumber)) {
    case 321:
        return wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX, wxSize(16, 16));
    case 403:
        return wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_MESSAGE_BOX, wxSize(16, 16));
    default:
        return wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX, wxSize(16, 16));
    }
}

class KorvaDialog : public wxDialog {
public:
    KorvaDialog(const T_DialogResource &inResource, const T_DialogEvents &inEvents, bool inModal)
        : wxDialog(dialogs_Owner(), wxID_ANY, wxString::FromUTF8(inResource.mCaption)),
          mEvents(&inEvents), mModal(inModal) {
        auto *column = new wxBoxSizer(wxVERTICAL);
        auto *buttons = new wxBoxSizer(wxHORIZONTAL);
        wxBoxSizer *line = nullptr; // an icon's line, waiting for its control
        for (int32_t i = 0; i < inResource.mCount; i++) {
            const T_DialogControl &control = inResource.mControls[i];
            wxWindow *window = createControl(control);
            if (control.mKind == kControlButton) {
                buttons->Add(window, 0, wxALL, 4);
                continue;
            }
            if (line != nullptr) {
                line->Add(window, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
                column->Add(line, 0, wxEXPAND | wxALL, 4);
                line = nullptr;
            } else if (control.mKind == kControlIcon) {
                line = new wxBoxSizer(wxHORIZONTAL);
                line->Add(window, 0, wxALIGN_CENTER_VERTICAL);
            } else {
                column->Add(window, control.mKind == kControlText ? 0 : 1, wxEXPAND | wxALL, 4);
            }
        }
        if (line != nullptr)
            column->Add(line, 0, wxALL, 4);
        column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
        SetSizerAndFit(column);
        SetAffirmativeId(1);
        SetEscapeId(2);
        if (auto *ok = wxDynamicCast(FindWindow(1), wxButton))
            ok->SetDefault();
        Bind(wxEVT_CHAR_HOOK, &KorvaDialog::onCharHook, this);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent &inEvent) {
            // The kernel decides, as after a press on Cancel.
            inEvent.Veto();
            notify(2, kNotifyClick);
        });
    }

    ~KorvaDialog() override { forget(); }

    void forget() {
        if (mEvents != nullptr)
            mEvents->mDestroyed(this);
        mEvents = nullptr;
    }

    bool isModal() const { return mModal; }

private:
    static wxWindow *dialogs_Owner() {
        wxWindow *active = wxGetActiveWindow();
        return active != nullptr ? wxGetTopLevelParent(active) : gui_MainFrame();
    }

    wxWindow *createControl(const T_DialogControl &inControl) {
        wxString text = wxString::FromUTF8(inControl.mText != nullptr ? inControl.mText : "");
        int32_t id = inControl.mId;
        switch (inControl.mKind) {
        case kControlEdit: {
            auto *edit = new wxTextCtrl(this, id, text);
            edit->Bind(wxEVT_TEXT, [this, id](wxCommandEvent &) { notify(id, kNotifyChange); });
            edit->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent &inEvent) {
                notify(id, kNotifyFocus);
                inEvent.Skip();
            });
            edit->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent &inEvent) {
                notify(id, kNotifyBlur);
                inEvent.Skip();
            });
            return edit;
        }
        case kControlButton: {
            auto *button = new wxButton(this, id, text);
            button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent &) { notify(id, kNotifyClick); });
            return button;
        }
        case kControlCheck: {
            auto *check = new wxCheckBox(this, id, text);
            check->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent &) { notify(id, kNotifyClick); });
            return check;
        }
        case kControlList:
        case kControlMultiList: {
            long style = inControl.mKind == kControlList ? wxLB_SINGLE : wxLB_EXTENDED;
            auto *list = new wxListBox(this, id, wxDefaultPosition, wxSize(-1, 120), 0, nullptr,
                                       style | wxLB_HSCROLL);
            list->Bind(wxEVT_LISTBOX, [this, id](wxCommandEvent &) { notify(id, kNotifySelect); });
            list->Bind(wxEVT_LISTBOX_DCLICK,
                       [this, id](wxCommandEvent &) { notify(id, kNotifyDoubleClick); });
            return list;
        }
        case kControlIcon:
            return new wxStaticBitmap(this, id, dialogs_Icon(inControl.mText));
        default:
            return new wxStaticText(this, id, text);
        }
    }

    void notify(int32_t inId, int32_t inCode) {
        if (mEvents != nullptr)
            mEvents->mCommand(this, inId, inCode);
    }

    // Escape presses Cancel; a printable key that no edit box takes goes to the dialog's key
    // callback first.
    void onCharHook(wxKeyEvent &inEvent) {
        if (inEvent.GetKeyCode() == WXK_ESCAPE) {
            notify(2, kNotifyClick);
            return;
        }
        wxChar key = inEvent.GetUnicodeKey();
        bool inEdit = wxDynamicCast(FindFocus(), wxTextCtrl) != nullptr;
        if (!inEdit && key >= 32 && key != WXK_DELETE && !inEvent.HasAnyModifiers() &&
            mEvents != nullptr && mEvents->mKey(this, static_cast<int32_t>(key)))
            return;
        inEvent.Skip();
    }

    const T_DialogEvents *mEvents;
    bool mModal;
};

void dialogs_Centre(wxDialog *ioDialog) {
    wxFrame *frame = gui_MainFrame();
    if (frame == nullptr) {
        ioDialog->CentreOnScreen();
        return;
    }
    wxRect area = frame->GetRect();
    wxSize size = ioDialog->GetSize();
    ioDialog->Move(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
}

wxWindow *dialogs_Control(void *inDialog, int32_t inId) {
    return static_cast<KorvaDialog *>(inDialog)->FindWindow(inId);
}

} // namespace

int32_t gui_RunModalDialog(const T_DialogResource *inResource, const T_DialogEvents *inEvents,
                           int inCentre) {
    auto *dialog = new KorvaDialog(*inResource, *inEvents, true);
    if (inCentre)
        dialogs_Centre(dialog);
    int32_t result = 0;
    if (inEvents->mInit(dialog))
        result = dialog->ShowModal();
    // Not Destroy(): its delay would leave the kernel's record of it on the stack.
    delete dialog;
    return result;
}

void *gui_CreateModelessDialog(const T_DialogResource *inResource, const T_DialogEvents *inEvents) {
    auto *dialog = new KorvaDialog(*inResource, *inEvents, false);
    if (!inEvents->mInit(dialog)) {
        dialog->Destroy();
        return nullptr;
    }
    dialog->Show();
    return dialog;
}

void gui_EndDialog(void *inDialog, int32_t inResult) {
    auto *dialog = static_cast<KorvaDialog *>(inDialog);
    // EndModal hides a modal dialog itself (hiding it first would end it as cancelled).
    if (dialog->isModal()) {
        dialog->EndModal(inResult);
        return;
    }
    dialog->Hide();
    // Its record leaves the stack now, not when the toolkit gets round to deleting it.
    dialog->forget();
    dialog->Destroy();
}

void gui_SetControlText(void *inDialog, int32_t inId, const char *inText) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    wxString text = wxString::FromUTF8(inText);
    if (auto *edit = wxDynamicCast(control, wxTextCtrl))
        edit->ChangeValue(text);
    else if (control != nullptr)
        control->SetLabel(text);
}

int32_t gui_GetControlText(void *inDialog, int32_t inId, char *outText, int32_t inSize) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    if (control == nullptr)
        return -1;
    auto *edit = wxDynamicCast(control, wxTextCtrl);
    wxScopedCharBuffer text = (edit != nullptr ? edit->GetValue() : control->GetLabel()).utf8_str();
    snprintf(outText, static_cast<size_t>(inSize), "%s", text.data());
    return static_cast<int32_t>(text.length());
}

void gui_SetControlState(void *inDialog, int32_t inId, int32_t inState, int32_t inValue) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    if (control == nullptr)
        return;
    switch (inState) {
    case kStateEnabled:
        control->Enable(inValue != 0);
        break;
    case kStateShown:
        control->Show(inValue != 0);
        static_cast<KorvaDialog *>(inDialog)->Layout();
        break;
    case kStateChecked:
        if (auto *check = wxDynamicCast(control, wxCheckBox))
            check->SetValue(inValue != 0);
        break;
    case kStateFocus:
        control->SetFocus();
        break;
    case kStateSelection:
        if (auto *list = wxDynamicCast(control, wxListBox)) {
            if (inValue >= 0 && inValue < static_cast<int32_t>(list->GetCount()))
                list->SetSelection(inValue);
            else
                list->SetSelection(wxNOT_FOUND);
        }
        break;
    case kStateIcon:
        if (auto *icon = wxDynamicCast(control, wxStaticBitmap))
            icon->SetBitmap(dialogs_Icon(std::to_string(inValue).c_str()));
        break;
    default:
        break;
    }
}

int32_t gui_GetControlState(void *inDialog, int32_t inId, int32_t inState) {
    wxWindow *control = dialogs_Control(inDialog, inId);
    if (control == nullptr)
        return 0;
    switch (inState) {
    case kStateEnabled:
        return control->IsEnabled();
    case kStateShown:
        return control->IsShown();
    case kStateChecked: {
        auto *check = wxDynamicCast(control, wxCheckBox);
        return check != nullptr && check->GetValue();
    }
    case kStateSelection: {
        auto *list = wxDynamicCast(control, wxListBox);
        return list != nullptr ? list->GetSelection() : -1;
    }
    default:
        return 0;
    }
}

void gui_SetListItems(void *inDialog, int32_t inId, const char *const *inItems, int32_t inCount) {
    auto *list = wxDynamicCast(dialogs_Control(inDialog, inId), wxListBox);
    if (list == nullptr)
        return;
    wxArrayString items;
    for (int32_t i = 0; i < inCount; i++)
        items.Add(wxString::FromUTF8(inItems[i]));
    list->Set(items);
}
