// The toolbar's windows: the small stay-on-top main form with its status bar and button row,
// the list of added signals, and the Monte Carlo and sweep forms. Each command runs through
// the display-free functions of toolbar_session.h.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <wx/frame.h>

#include "toolbar_session.h"

class wxBitmapButton;
class wxComboBox;
class wxListBox;
class wxMenu;
class wxSimplebook;
class wxStaticText;
class wxStatusBar;
class wxTextCtrl;
class wxTreeCtrl;

class SignalForm;
class MonteCarloForm;
class SweepForm;

// The main form.
class ToolbarFrame : public wxFrame {
public:
    explicit ToolbarFrame(const std::string &inProgramDir);
    ~ToolbarFrame() override;

    // Runs a command; a failure shows in the status bar (and drops the connection that failed).
    void Guarded(const std::function<void()> &inCommand);
    void ShowStatus(const std::string &inText);
    T_Toolbar &Toolbar() { return mToolbar; }
    const T_ToolbarView &View() const { return mView; }
    // Opens the help page of a context, or says that there is none.
    void ShowHelp(int inContext);

private:
    void buildButtons(wxWindow *inRow);
    bool isEnabled(T_ToolbarAction inAction) const;
    void runAction(T_ToolbarAction inAction);
    void enable(T_ToolbarAction inAction, bool inEnabled);
    void showPanels(const std::string &inLeft, const std::string &inRight);
    void showHint(const std::string &inHint);
    void popUp(size_t inButton);
    void onHelpKey();
    void onClose(wxCloseEvent &ioEvent);

    T_Toolbar mToolbar;
    T_ToolbarView mView;
    wxStatusBar *mStatusBar = nullptr;
    std::map<T_ToolbarAction, wxBitmapButton *> mButtons;
    std::map<T_ToolbarAction, wxWindow *> mArrows;
    std::vector<wxMenu *> mMenus; // by button, null for none
    std::map<T_ToolbarAction, bool> mEnabled;
    SignalForm *mSignalForm = nullptr;
    MonteCarloForm *mMonteCarloForm = nullptr;
    SweepForm *mSweepForm = nullptr;
};

// "Selected signals list": the signals of the last add command.
class SignalForm : public wxFrame {
public:
    explicit SignalForm(ToolbarFrame *inToolbar);
    void ShowSignals(bool inShow, const T_SignalTree &inSignals);

private:
    ToolbarFrame *mToolbar;
    wxTreeCtrl *mTree;
};

// "MonteCarlo Parameters".
class MonteCarloForm : public wxFrame {
public:
    explicit MonteCarloForm(ToolbarFrame *inToolbar);

private:
    ToolbarFrame *mToolbar;
    wxTextCtrl *mRuns;
};

// "Sweep Parameters".
class SweepForm : public wxFrame {
public:
    explicit SweepForm(ToolbarFrame *inToolbar);
    // Fills the list of the circuit's parameters and shows the form.
    void ShowParameters();

private:
    void onHide();
    void onParameter();
    void onType();
    void onApply();
    void showPage(wxWindow *inPage);

    ToolbarFrame *mToolbar;
    std::vector<std::string> mParameters;
    std::string mChosen;
    wxListBox *mList;
    wxStaticText *mNominal;
    wxComboBox *mType;
    wxSimplebook *mPages;
    wxWindow *mLinLogPage, *mListPage, *mEmptyPage;
    wxTextCtrl *mStart, *mEnd, *mStep, *mValues;
    wxStaticText *mInformation;
};
