// The commands that move a configuration between the record and its file: New, Open, Save,
// Save As and Generate, and the loading of the file named on the command line.
#include "config_frame.h"
#include "wx_text.h"

#include <sys/stat.h>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "option_file.h"

namespace {

// Tells whether the path names a regular file; stat follows links, so a link to a file passes and
// a directory does not. An empty path fails before stat is called.
bool isFile(const std::string &inPath) {
    struct stat status;
    return !inPath.empty() && stat(inPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

const char *const kIniFilter = "INI files (*.ini)|*.ini";

} // namespace

// The record from the file at its path, shown.
void ConfigFrame::readConfigurationFile() {
    // The path comes from the record itself, so LoadConfiguration and onOpen store it there before
    // calling. BuildOptionTree comes last because it deletes the tree's items, and the current
    // selection with them.
    ReadOptionFile(mOptions->configPath, *mOptions);
    ClearDefinitionEditor();
    ReshowSelectedItem();
    BuildOptionTree();
}

// The result is true whether or not the file exists; the status bar carries the outcome. A missing
// file leaves the record and its path as they were.
bool ConfigFrame::LoadConfiguration(const std::string &inPath) {
    if (!isFile(inPath)) {
        setStatus(wxString::Format("Configuration %s not founded", ToWx(inPath)));
        return true;
    }
    // The absolute path keeps later saves on the same file even if the working directory changes.
    // Started in /work, "net.ini" gives the path "/work/net.ini" and the name "net.ini", which
    // becomes the text of the tree's root.
    wxFileName file(ToWx(inPath));
    file.MakeAbsolute();
    mOptions->configPath = FromWx(file.GetFullPath());
    mOptions->configName = FromWx(file.GetFullName());
    readConfigurationFile();
    setStatus(wxString::Format("Configuration %s loaded", ToWx(inPath)));
    return true;
}

// False means that the choice of a file was cancelled. A failed write returns true with the saved
// flag cleared, and onClose relies on that difference.
bool ConfigFrame::SaveConfiguration() {
    if (mOptions->configPath.empty()) {
        wxFileDialog chooser(this, "Save a Configuration File", wxEmptyString, wxEmptyString,
                             kIniFilter, wxFD_SAVE);
        if (chooser.ShowModal() != wxID_OK) {
            setStatus("Save not completed");
            return false;
        }
        // The chosen path stays in the record even if the write below fails, so the next save does
        // not ask for it again.
        mOptions->configPath = FromWx(chooser.GetPath());
    }
    std::string reason;
    if (!WriteOptionFile(mOptions->configPath, *mOptions, reason)) {
        // The record is not what the file holds: closing asks again.
        mOptions->saved = false;
        setStatus("Configuration not saved: " + ToWx(reason));
        return true;
    }
    mOptions->saved = true;
    setStatus("Configuration saved");
    return true;
}

void ConfigFrame::NewConfiguration() {
    // The old record is destroyed here, so a reference taken earlier from Options() must not be
    // used afterwards.
    mOptions = std::make_unique<NetlistOptions>();
    ClearDefinitionEditor();
    ReshowSelectedItem();
    BuildOptionTree();
}

void ConfigFrame::onNew(wxCommandEvent &) {
    NewConfiguration();
}

void ConfigFrame::onOpen(wxCommandEvent &) {
    if (!mOptions->saved) {
        int answer =
            wxMessageBox("Do you want save your configuration before load the new configuration?",
                         "Save", wxYES_NO | wxCANCEL, this);
        // Cancel leaves before the file dialog opens, with the record untouched.
        if (answer == wxCANCEL) {
            setStatus("Load configuration cancelled");
            return;
        }
        if (answer == wxYES)
            SaveConfiguration();
    }
    wxFileDialog chooser(this, "Open a Configuration File", wxEmptyString, wxEmptyString,
                         kIniFilter, wxFD_OPEN);
    if (chooser.ShowModal() != wxID_OK) {
        setStatus("Load configuration cancelled");
        return;
    }
    // The path is replaced only after the dialog was accepted; a cancelled dialog keeps the old
    // one.
    mOptions->configPath = FromWx(chooser.GetPath());
    mOptions->configName = FromWx(wxFileName(chooser.GetPath()).GetFullName());
    readConfigurationFile();
    setStatus(wxString::Format("Configuration %s loaded", ToWx(mOptions->configName)));
}

void ConfigFrame::onSave(wxCommandEvent &) {
    SaveConfiguration();
}

void ConfigFrame::onSaveAs(wxCommandEvent &) {
    wxFileDialog chooser(this, "Save a Configuration File", wxEmptyString, wxEmptyString,
                         kIniFilter, wxFD_SAVE);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // Storing the path first keeps SaveConfiguration from showing its own chooser, and later saves
    // go to this file too.
    mOptions->configPath = FromWx(chooser.GetPath());
    SaveConfiguration();
}

void ConfigFrame::onGenerate(wxCommandEvent &) {
    NetlistOptions &o = *mOptions;
    // Generating needs a configuration on disk. Without a path the window stays open; with a path
    // that is no regular file it closes.
    if (!isFile(o.configPath)) {
        setStatus("The Configuration file does not exit");
        if (!o.configPath.empty())
            Close(true);
        return;
    }
    if (o.saved) {
        // The request has to be in the file, so it is written unless the saved record already
        // holds it. If that write fails, the saved flag is cleared and onClose asks again.
        if (!o.generateRequested) {
            o.generateRequested = true;
            SaveConfiguration();
        }
        Close(true);
        return;
    }
    int answer = wxMessageBox("Do you want save your new configuration before netlisting?", "Save",
                              wxYES_NO | wxCANCEL, this);
    if (answer == wxCANCEL) {
        setStatus("Netlisting aborted");
        return;
    }
    if (answer == wxNO) {
        // LoadConfiguration assigns the record's path while it still uses its argument by
        // reference, so it gets a copy.
        std::string path = o.configPath;
        LoadConfiguration(path);
        // Reloading has replaced the edited options with those of the file, so the flag is looked
        // at again after it.
        if (!mOptions->generateRequested) {
            mOptions->generateRequested = true;
            SaveConfiguration();
        }
    } else {
        o.generateRequested = true;
        SaveConfiguration();
    }
    Close(true);
}
