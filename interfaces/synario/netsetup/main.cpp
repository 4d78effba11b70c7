#include <wx/app.h>

#include "config_frame.h"

class ConfigApp : public wxApp {
public:
    // The command line is the option file and nothing else: no toolkit options are parsed.
    bool OnInit() override {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; i++)
            arguments.emplace_back(argv[i].utf8_str());
        StartConfigurationTool(arguments);
        return true;
    }
};

wxIMPLEMENT_APP(ConfigApp);
