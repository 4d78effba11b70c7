// korva_toolbar_help <directory>: writes the toolbar's help, one HTML page per help context
// (korva_toolbar_<context>.html), from its table of commands. The build runs it into the
// directory of the programs, where the toolbar looks for its pages.
#include <cstdio>
#include <string>

#include "platform/paths.h"
#include "toolbar_rules.h"

namespace {

// Works character by character, so the ampersands it writes are not escaped again: "a<b & c" gives
// "a&lt;b &amp; c". Quotes pass unchanged, so the result suits element text, not attribute values.
std::string escaped(const std::string &inText) {
    std::string text;
    for (char c : inText) {
        if (c == '&')
            text += "&amp;";
        else if (c == '<')
            text += "&lt;";
        else if (c == '>')
            text += "&gt;";
        else
            text += c;
    }
    return text;
}

// Names both the files and the links between them, so the two can't drift apart.
std::string pageName(int inContext) {
    return "korva_toolbar_" + std::to_string(inContext) + ".html";
}

// Escapes the title itself but writes the body as markup, so callers escape the texts they put
// into it. A failure is reported on stderr and returned; it does not end the run.
bool writePage(const std::string &inDirectory, int inContext, const std::string &inTitle,
               const std::string &inBody) {
    const std::string path = platform_JoinPath(inDirectory, pageName(inContext));
    FILE *page = fopen(path.c_str(), "w");
    if (page == nullptr) {
        perror(path.c_str());
        return false;
    }
    fprintf(page,
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>KORVA PowerLogic "
            "Interface: %s</title></head>\n<body>\n<h1>%s</h1>\n%s</body></html>\n",
            escaped(inTitle).c_str(), escaped(inTitle).c_str(), inBody.c_str());
    // Output is buffered, so a full disk may show only when the file is closed.
    if (fclose(page) != 0) {
        perror(path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: korva_toolbar_help <directory>\n");
        return 1;
    }
    const std::string directory = argv[1];
    std::string overview = "<p>The toolbar beside PowerLogic netlists the open design, runs the "
                           "simulator's analyses and cross-probes between the schematic and the "
                           "waveforms. Its buttons, from left to right:</p>\n<ul>\n";
    bool written = true;
    for (const T_ToolbarButton &button : toolbar_Buttons()) {
        const T_ToolbarActionInfo &main = toolbar_Action(button.mAction);
        overview += "<li><a href=\"" + pageName(main.mHelpContext) + "\">" +
                    escaped(main.mCaption) + "</a>";
        // Buttons without a menu get just their own link.
        if (!button.mMenu.empty()) {
            overview += button.mDropDown ? ", and from its arrow:" : ", a menu of:";
            for (T_ToolbarAction item : button.mMenu)
                overview += " <a href=\"" + pageName(toolbar_Action(item).mHelpContext) + "\">" +
                            escaped(toolbar_Action(item).mCaption) + "</a>";
        }
        overview += "</li>\n";
    }
    overview += "</ul>\n<p>F1 over a button opens its page.</p>\n";
    // Page 1 is the overview, to which the other pages link back. Contexts must be distinct and
    // other than 1, since a later page of the same number would overwrite the earlier one. The
    // call stands left of && so that each page is tried even after a failure.
    written = writePage(directory, 1, "Toolbar", overview) && written;
    // Goes through the actions by number, not through the buttons, so an action that sits on no
    // button still gets its page. The numbers must run from 0 without gaps.
    for (int action = 0; action < ACTION_COUNT; action++) {
        const T_ToolbarActionInfo &info = toolbar_Action(static_cast<T_ToolbarAction>(action));
        // The full stop is added here, so the hints in the table go without one.
        std::string body = "<p>" + escaped(info.mHint) + ".</p>\n";
        if (info.mKey != nullptr)
            body += "<p>Key: " + std::string(info.mKey) + "</p>\n";
        body += "<p><a href=\"" + pageName(1) + "\">The toolbar</a></p>\n";
        written = writePage(directory, info.mHelpContext, info.mCaption, body) && written;
    }
    return written ? 0 : 1;
}
