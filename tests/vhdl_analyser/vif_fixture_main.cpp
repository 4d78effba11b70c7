// vif_fixture [-k 87|93|ams] <directory>: writes the fixture libraries STD and WORK and FIX's
// text into the directory, for the tests of the analyser and of the code generator.
#include <cstdio>
#include <cstring>
#include <string>

#include "vhdl_analyser/session/session.h"
#include "vif_fixture.h"

int main(int argc, char **argv) {
    FixtureLanguage language = FIXTURE_VHDL93;
    int next = 1;
    if (argc == 4 && strcmp(argv[1], "-k") == 0) {
        std::string kind = argv[2];
        language = kind == "87" ? FIXTURE_VHDL87 : kind == "ams" ? FIXTURE_AMS : FIXTURE_VHDL93;
        if (kind != "87" && kind != "93" && kind != "ams")
            next = argc;
        else
            next = 3;
    }
    if (next + 1 != argc) {
        fprintf(stderr, "Usage: vif_fixture [-k 87|93|ams] <directory>\n");
        return 1;
    }
    std::string directory = argv[next];
    bool written = false;
    try {
        written = fixture_WriteLibraries(directory, language);
    } catch (const T_RunAbort &) {
    }
    if (!written) {
        fprintf(stderr, "vif_fixture: the libraries could not be written in %s\n",
                directory.c_str());
        return 1;
    }
    return 0;
}
