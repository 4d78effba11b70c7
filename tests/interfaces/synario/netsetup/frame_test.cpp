// The option editor's window on a display: commands, option controls, the tree's texts and the
// file they write, driven through the window's own events. Boxes and file choosers are
// answered by the toolkit's testing hook; a box that no test expects fails and is cancelled.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

// The toolkit's testing header uses the class named by this macro in wxTEST_DIALOG, so the macro
// has to be defined before the header is included. The class itself can only follow the header,
// because it derives from a class declared there.
class GTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

#include "config_frame.h"
#include "file_size_limit.h"
#include "netlister_options.h"
#include "scratch.h"

class GTestModalHook : public wxTestingModalHook {
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    // The base class returns wxID_NONE when no expectation answered the dialog, and the toolkit
    // would then show it and wait for a user. Cancelling instead lets the run go on after the
    // failure is reported.
    int Enter(wxDialog *inDialog) override {
        int answer = wxTestingModalHook::Enter(inDialog);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }
    // Sends the hook's complaints to GoogleTest as failures that don't end the test, in place of
    // the toolkit's own assertion.
    void ReportFailure(const wxString &inMessage) override {
        ADD_FAILURE() << inMessage.utf8_str();
    }
};

namespace {

// A message box with its text checked, answered with the button.
class ExpectBox : public wxExpectModal<wxMessageDialog> {
public:
    ExpectBox(const char *inText, int inAnswer)
        : wxExpectModal<wxMessageDialog>(inAnswer), mText(inText) {}

protected:
    // A wrong text is reported, but the box still gets its answer, so the code under test
    // continues along the expected path.
    int OnInvoked(wxMessageDialog *inDialog) const override {
        EXPECT_EQ(inDialog->GetMessage(), mText);
        return wxExpectModal<wxMessageDialog>::OnInvoked(inDialog);
    }

private:
    wxString mText;
};

// A chooser the user cancels.
template <typename T> class ExpectCancelled : public wxExpectModalBase<T, ExpectCancelled<T>> {
protected:
    // The dialog is left untouched: the answer alone tells the caller that nothing was chosen.
    int OnInvoked(T *) const override { return wxID_CANCEL; }
};

class TestApp : public wxApp {
public:
    // Opens no window, because the tests create the frame themselves. Returning true lets
    // CallOnInit succeed.
    bool OnInit() override { return true; }
};

// A toolkit assertion is a failure of the test, not a box waiting for a click.
void failOnAssert(const wxString &inFile, int inLine, const wxString &inFunction,
                  const wxString &inCondition, const wxString &inMessage) {
    ADD_FAILURE() << inFile.utf8_str() << ":" << inLine << " " << inFunction.utf8_str() << ": "
                  << inCondition.utf8_str() << " " << inMessage.utf8_str();
}

// Starts the toolkit once for the whole program and not for each test. The application object has
// to be installed before wxEntryStart, which would otherwise make one of its own.
class Toolkit : public testing::Environment {
public:
    void SetUp() override {
        wxSetAssertHandler(failOnAssert);
        wxApp::SetInstance(new TestApp);
        // The argument strings are static because the toolkit can keep pointers to them after
        // SetUp has returned.
        static char name[] = "korva_netsetup_gui_tests";
        static char *arguments[] = {name, nullptr};
        int count = 1;
        ASSERT_TRUE(wxEntryStart(count, arguments));
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    void TearDown() override {
        // The application's exit hook runs first, while the toolkit is still up; wxEntryCleanup
        // then destroys the application object.
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
};

// Registered during static initialisation, so it is in place before the tests are run. GoogleTest
// takes ownership of the object and deletes it.
testing::Environment *const sToolkit = testing::AddGlobalTestEnvironment(new Toolkit);

class OptionEditor : public testing::Test {
protected:
    // Closes a window that the test left open. Marking the options as saved first keeps the close
    // from asking its question, which no test would answer here. The frame pointer is still null
    // if a test failed before start.
    void TearDown() override {
        if (mFrame != nullptr && !mFrame->IsBeingDeleted()) {
            mFrame->Options().saved = true;
            mFrame->Close(true);
        }
        settle();
        gOptionFile = "korvanet.ini";
    }

    void start(const std::vector<std::string> &inArguments) {
        mFrame = StartConfigurationTool(inArguments);
        settle();
    }
    void startOn(const std::string &inText) {
        writeFile(mPath, inText);
        start({mPath});
    }
    // The tests have no running event loop, so this stands in for one. A handler can post further
    // events and some updates wait for idle time, hence three rounds of pending events, a yield
    // and idle processing. The helpers that act on the window end with it, so a test sees the
    // finished state.
    static void settle() {
        for (int round = 0; round < 3; round++) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
            wxTheApp->ProcessIdle();
        }
    }

    // Tree items are looked up by option number, starting at the root. An option without an item
    // gives an invalid id, which the callers check.
    wxTreeItemId item(int inOption) const {
        return mFrame->FindItemById(mFrame->Tree()->GetRootItem(), inOption);
    }
    std::string itemText(int inOption) const {
        wxTreeItemId found = item(inOption);
        return found.IsOk() ? std::string(mFrame->Tree()->GetItemText(found).utf8_str())
                            : "(no item)";
    }
    // Selecting through the tree raises its selection event, which brings up the panel with the
    // option's controls. The assertion leaves only this helper, not the test that called it.
    void select(int inOption) {
        wxTreeItemId found = item(inOption);
        ASSERT_TRUE(found.IsOk()) << inOption;
        mFrame->Tree()->SelectItem(found);
        settle();
    }
    // Finds a control by its window number. A missing window and one of another class both give
    // null, and both are reported with the number.
    template <typename T> T *control(int inNumber) const {
        T *found = wxDynamicCast(mFrame->FindWindow(inNumber), T);
        EXPECT_NE(found, nullptr) << inNumber;
        return found;
    }
    // A click on a check box, as the user makes it.
    void click(int inNumber, bool inChecked) {
        auto *check = control<wxCheckBox>(inNumber);
        // SetValue changes the box without raising an event, so the event is built by hand. It has
        // to carry the same state as the box, because a handler may read either.
        check->SetValue(inChecked);
        wxCommandEvent event(wxEVT_CHECKBOX, inNumber);
        event.SetEventObject(check);
        event.SetInt(inChecked ? 1 : 0);
        check->ProcessWindowEvent(event);
        settle();
    }
    void press(int inNumber) {
        wxCommandEvent event(wxEVT_BUTTON, inNumber);
        event.SetEventObject(mFrame->FindWindow(inNumber));
        mFrame->FindWindow(inNumber)->ProcessWindowEvent(event);
        settle();
    }
    // A toolbar button is no window of its own, so the event is sent from the bar with the tool's
    // number and travels up to the frame from there.
    void tool(int inNumber) {
        wxCommandEvent event(wxEVT_TOOL, inNumber);
        event.SetEventObject(mFrame->GetToolBar());
        mFrame->GetToolBar()->ProcessWindowEvent(event);
        settle();
    }
    // Typing into a text box: its text-changed event reaches the handler.
    void type(int inNumber, const char *inText) {
        // SetValue raises the text-changed event, unlike ChangeValue. The cast is a plain
        // dynamic_cast because wxTextEntry is a mixin outside the toolkit's own class information,
        // so wxDynamicCast can't find it.
        dynamic_cast<wxTextEntry *>(mFrame->FindWindow(inNumber))->SetValue(inText);
        settle();
    }
    std::string status() const {
        return std::string(mFrame->GetStatusBar()->GetStatusText(0).utf8_str());
    }
    bool closed() const { return mFrame->IsBeingDeleted(); }

    ScratchDir mDir;
    // Declared after mDir, which it is built from. The file itself appears only with startOn.
    std::string mPath = mDir / "opts.ini";
    ConfigFrame *mFrame = nullptr;
};

TEST_F(OptionEditor, FlattenTickedSavedAndReadByTheNetlister) {
    startOn("[Defaults]\nspice=yes\nflat=no\n");
    wxToolBar *bar = mFrame->GetToolBar();
    EXPECT_EQ(mFrame->Tree()->GetItemText(mFrame->Tree()->GetRootItem()), "opts.ini");
    // Relies on the command numbers from ID_NEW to ID_GENERATE being consecutive.
    for (int number = ID_NEW; number <= ID_GENERATE; number++)
        EXPECT_TRUE(bar->GetToolEnabled(number)) << number;
    EXPECT_EQ(status(), "Configuration " + mPath + " loaded");

    // Selecting the option swaps the welcome panel for the one that holds its control.
    select(ITEM_FLAT);
    EXPECT_TRUE(mFrame->FindWindow(PANEL_NETLIST)->IsShown());
    EXPECT_FALSE(mFrame->FindWindow(PANEL_WELCOME)->IsShown());
    click(ID_FLAT, true);
    EXPECT_EQ(itemText(ITEM_FLAT), "Flatten netlist: Yes");
    EXPECT_FALSE(mFrame->Options().saved);

    tool(ID_SAVE);
    EXPECT_EQ(status(), "Configuration saved");
    EXPECT_TRUE(mFrame->Options().saved);
    EXPECT_NE(readFile(mPath).find("\nflat=yes\n"), std::string::npos) << readFile(mPath);
    // Reads the saved file back with the netlister's own reader, so a key or value that the editor
    // writes differently from what the netlister expects fails here.
    gOptionFile = mPath;
    ReadWriterOptions();
    EXPECT_TRUE(gWriterOptions.mFlatNetlist);
    // This fixture's TearDown restores only gOptionFile, so the writer options are reset here.
    gWriterOptions = T_WriterOptions();

    // The sections without data leave the pane empty.
    wxTreeItemId root = mFrame->Tree()->GetRootItem();
    wxTreeItemIdValue cookie;
    // The first item under the root is a section heading with no control of its own.
    mFrame->Tree()->SelectItem(mFrame->Tree()->GetFirstChild(root, cookie));
    settle();
    for (int panel = PANEL_NETLIST; panel <= PANEL_WELCOME; panel++)
        EXPECT_FALSE(mFrame->FindWindow(panel)->IsShown()) << panel;
}

TEST_F(OptionEditor, EmptiedSupplyDropsTheGlobalNetOption) {
    startOn("[Verilog]\nsupply1=VDD\nsupply0=GND\nglobal_net_as_supply=yes\n");
    select(ITEM_SUPPLY0);
    auto *check = control<wxCheckBox>(ID_GLOBAL_NET_AS_SUPPLY);
    EXPECT_TRUE(check->IsEnabled());
    EXPECT_TRUE(check->GetValue());
    EXPECT_EQ(control<wxTextCtrl>(ID_SUPPLY0)->GetValue(), "GND");

    // Emptying the field sets off a chain: the check box is cleared and disabled, the stored
    // option turns false and both tree texts follow.
    type(ID_SUPPLY0, "");
    EXPECT_FALSE(check->IsEnabled());
    EXPECT_FALSE(check->GetValue());
    EXPECT_FALSE(mFrame->Options().global_net_as_supply);
    EXPECT_EQ(itemText(ITEM_SUPPLY0), "Supply 0: Undefined");
    EXPECT_EQ(itemText(ITEM_GLOBAL_NET_AS_SUPPLY), "Use global net: No");
    tool(ID_SAVE);
    std::string text = readFile(mPath);
    // The three keys are matched as one run of lines, so their order in the file is checked too.
    // The emptied supply is still written, with nothing after "=".
    EXPECT_NE(text.find("\nglobal_net_as_supply=no\nsupply1=VDD\nsupply0=\n"), std::string::npos)
        << text;
}

TEST_F(OptionEditor, RemovingTheActiveDefinition) {
    startOn("[VHDL]\nuse_lib_section=Generic\n[Generic]\nline0=LIBRARY ieee;\n"
            "line1=USE ieee.std_logic_1164.ALL;\n[Other]\nline0=LIBRARY other;\n");
    select(ITEM_USE_LIB_SECTION);
    EXPECT_EQ(itemText(ITEM_USE_LIB_SECTION), "Active Library: Generic");
    auto *choices = control<wxComboBox>(ID_USE_LIB_SECTION);
    // Generic and Other are the two definitions; the [VHDL] group holds options and is not
    // counted.
    EXPECT_EQ(choices->GetCount(), 2u);
    EXPECT_EQ(choices->GetValue(), "Generic");

    // A line item shows its whole definition, with an empty row for a new line.
    wxTreeItemIdValue cookie;
    // The tree has two levels below the definitions item: the definition's name, then its lines.
    // The first line of Generic is selected here.
    wxTreeItemId generic = mFrame->Tree()->GetFirstChild(item(ITEM_DEFINITIONS), cookie);
    mFrame->Tree()->SelectItem(mFrame->Tree()->GetFirstChild(generic, cookie));
    settle();
    EXPECT_EQ(control<wxTextCtrl>(ID_DEFINITION_NAME)->GetValue(), "Generic");
    auto *grid = control<wxGrid>(ID_DEFINITION_GRID);
    // Two lines of the definition and the empty row.
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetCellValue(1, 0), "USE ieee.std_logic_1164.ALL;");
    EXPECT_EQ(grid->GetCellValue(2, 0), "");

    // Removing the definition in use must also clear the choice of it, or the saved file would
    // name a library group that no longer exists.
    press(ID_REMOVE_DEFINITION);
    EXPECT_EQ(status(), "Definition removed");
    EXPECT_EQ(itemText(ITEM_USE_LIB_SECTION), "Active Library: Undefined");
    EXPECT_FALSE(mFrame->Options().use_lib_section.has_value());
    EXPECT_FALSE(mFrame->Options().HasDefinition("Generic"));

    // Names that cannot name a group of the file are refused.
    control<wxTextCtrl>(ID_DEFINITION_NAME)->ChangeValue("a/b");
    // The press has to happen inside the macro, because the expectation holds only while that
    // expression runs.
    wxTEST_DIALOG(press(ID_SAVE_DEFINITION),
                  ExpectBox("A VHDL library definition name can't hold \"/\", \"[\", \"]\" or "
                            "\"\\\".",
                            wxOK));
    EXPECT_FALSE(mFrame->Options().HasDefinition("a/b"));
}

TEST_F(OptionEditor, LibraryPathList) {
    // A file may list a path twice; the editor shows what the file holds.
    startOn("[Library_path]\npath0=/lib/a\npath1=/lib/a\npath2=/lib/b\n");
    select(ITEM_LIBRARIES);
    auto *list = control<wxListBox>(ID_LIBRARY_LIST);
    EXPECT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(mFrame->Tree()->GetChildrenCount(item(ITEM_LIBRARIES)), 3u);

    // A cancelled chooser adds nothing and still counts as a change.
    wxTEST_DIALOG(press(ID_ADD_PATH), ExpectCancelled<wxDirDialog>());
    // The list keeps its three rows, yet the options now count as unsaved.
    EXPECT_EQ(list->GetCount(), 3u);
    EXPECT_FALSE(mFrame->Options().saved);

    // SetSelection raises no event, so the click is completed by hand with the row's text and
    // index.
    list->SetSelection(0);
    wxCommandEvent selected(wxEVT_LISTBOX, ID_LIBRARY_LIST);
    selected.SetEventObject(list);
    selected.SetString(list->GetString(0));
    selected.SetInt(0);
    list->ProcessWindowEvent(selected);
    EXPECT_EQ(status(), "/lib/a");
    press(ID_REMOVE_PATH);
    // Removal works on the selected row and not on the text: one of the two equal paths goes and
    // the other stays. The list and the tree must both drop from three entries to two.
    EXPECT_EQ(mFrame->Options().libraryPaths, (std::vector<std::string>{"/lib/a", "/lib/b"}));
    EXPECT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(mFrame->Tree()->GetChildrenCount(item(ITEM_LIBRARIES)), 2u);
}

// With nothing edited, Generate asks no question. It turns generate=no into yes, keeps the other
// options and closes the window.
TEST_F(OptionEditor, GenerateOnAnUnchangedFile) {
    startOn("[Defaults]\nflat=yes\ngenerate=no\n");
    tool(ID_GENERATE);
    EXPECT_TRUE(closed());
    std::string text = readFile(mPath);
    EXPECT_NE(text.find("\ngenerate=yes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nflat=yes\n"), std::string::npos) << text;
}

TEST_F(OptionEditor, GenerateOnAChangedFile) {
    startOn("[Defaults]\nflat=no\n");
    select(ITEM_FLAT);
    click(ID_FLAT, true);
    // Cancel stops the whole command: the window stays open and the edit is still there for the
    // second attempt.
    wxTEST_DIALOG(
        tool(ID_GENERATE),
        ExpectBox("Do you want save your new configuration before netlisting?", wxCANCEL));
    EXPECT_FALSE(closed());
    EXPECT_EQ(status(), "Netlisting aborted");

    // No drops the edits: the file is read again and written with the request.
    wxTEST_DIALOG(tool(ID_GENERATE),
                  ExpectBox("Do you want save your new configuration before netlisting?", wxNO));
    EXPECT_TRUE(closed());
    std::string text = readFile(mPath);
    // The box was ticked, so flat=yes here would mean that the dropped edit had reached the file.
    // Only the request to generate is new.
    EXPECT_NE(text.find("\nflat=no\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ngenerate=yes\n"), std::string::npos) << text;
}

TEST_F(OptionEditor, WithoutAFileGenerateStaysDisabled) {
    start({});
    EXPECT_FALSE(mFrame->GetToolBar()->GetToolEnabled(ID_GENERATE));
    EXPECT_EQ(mFrame->Tree()->GetItemText(mFrame->Tree()->GetRootItem()), "Configuration");
    select(ITEM_RUN_KORVA);
    // Unticking the run disables the option that depends on it but keeps its tick, so the setting
    // is not lost if the run is ticked again.
    click(ID_RUN_KORVA, false);
    EXPECT_FALSE(control<wxCheckBox>(ID_SHOW_IN_KORVA)->IsEnabled());
    EXPECT_TRUE(control<wxCheckBox>(ID_SHOW_IN_KORVA)->GetValue());

    // Close without force can be refused by the frame, which is how Cancel keeps the window open.
    wxTEST_DIALOG(mFrame->Close(),
                  ExpectBox("Do you want save your configuration before close?", wxCANCEL));
    EXPECT_FALSE(closed());
    // New asks nothing and starts afresh.
    tool(ID_NEW);
    EXPECT_TRUE(mFrame->Options().saved);
    EXPECT_EQ(itemText(ITEM_RUN_KORVA), "Run KORVA: Yes");
    // New has marked the options as saved, so this close raises no box; one would fail the test
    // through the hook.
    mFrame->Close();
    settle();
    EXPECT_TRUE(closed());
}

TEST_F(OptionEditor, AFailedSaveSaysWhyAndKeepsTheOldFile) {
    // The long comment line brings the file to 222 bytes, well over the limit of 64 set below. A
    // save that emptied or overwrote the file before failing would therefore show in the
    // comparison.
    std::string old = "[Defaults]\nflat=no\n; " + std::string(200, 'x') + "\n";
    startOn(old);
    select(ITEM_FLAT);
    click(ID_FLAT, true);
    {
        // The limit is confined to this block, so it is meant to affect the save and not the
        // checks that follow.
        FileSizeLimit full(64);
        tool(ID_SAVE);
    }
    // The status line must give the system's own reason, here EFBIG for a file that grows past its
    // limit.
    EXPECT_EQ(status(), std::string("Configuration not saved: ") + strerror(EFBIG));
    EXPECT_FALSE(mFrame->Options().saved);
    EXPECT_EQ(readFile(mPath), old);
    // Closing still asks; a save that cannot write keeps the window.
    {
        FileSizeLimit full(64);
        // Answering Yes starts a save that fails in the same way. The window has to survive it,
        // since closing would lose the edits that could not be written.
        wxTEST_DIALOG(mFrame->Close(),
                      ExpectBox("Do you want save your configuration before close?", wxYES));
    }
    EXPECT_FALSE(closed());
}

} // namespace
