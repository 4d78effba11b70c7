// Opening a large text in an editor: a log of 1,000,000 lines under the kernel's log lexer
// against the same bytes named as C under the control's own lexer, each shown from its first
// to its last line (Ctrl+End styles every line up to the end). Prints the two times in
// seconds. Run on a virtual display by bench/editor_open.sh: korva_editor_open <scratch>
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "korva/shell.h"

namespace {

void pumpUntil(bool (*inDone)(int32_t), int32_t inWindow) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!inDone(inWindow) && std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(1000);
    }
}

bool atEnd(int32_t inWindow) {
    return KORVA_GetFirstVisibleEditorLine(inWindow) > 999000;
}

double openToEnd(const std::string &inPath) {
    auto start = std::chrono::steady_clock::now();
    int32_t window = 0;
    if (KORVA_NewEditorWhich(1, inPath.c_str(), &window) != 0) {
        fprintf(stderr, "cannot open %s\n", inPath.c_str());
        exit(1);
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (system("xdotool key ctrl+End") != 0)
        exit(1);
    pumpUntil(atEnd, window);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    KORVA_EditorClose(window);
    return seconds;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    std::string directory = argv[1];
    setenv("KORVA_CONFIG_DIR", directory.c_str(), 1);
    std::ofstream(directory + "/registry.ini")
        << "[HKEY_CURRENT_USER\\Software\\Tarsel\\Korva 5.5\\Spice]\nFlavor=dword:4\n"
           "[HKEY_CURRENT_USER\\Software\\Tarsel\\Korva 5.5\\Tips]\nShow=dword:0\n";
    {
        std::ofstream log(directory + "/big.log");
        for (int line = 1; line <= 1000000; line++)
            log << (line % 50 == 0 ? "WARNING: " : "") << "time 1.25e-3 node /work/rc.cir(" << line
                << ") value = {2*k} $HOME\n";
    }
    std::string text = directory + "/big.log";
    std::string c = directory + "/big.c";
    if (system(("cp " + text + " " + c).c_str()) != 0)
        return 1;
    void *context = KORVA_InitPraxo(1);
    if (context == nullptr)
        return 1;
    double asC = openToEnd(c);
    double asLog = openToEnd(text);
    printf("%.3f %.3f\n", asLog, asC);
    KORVA_FinalizePraxo(context);
    return 0;
}
