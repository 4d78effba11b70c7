// A host program that embeds the kernel with its windows (its own GLib loop carries them) and
// drives the editor exports: an editor placed by its rectangle, the Open command on a selected
// file reference, and an analog C module compiled from its editor. Run on a virtual display
// (on_display.sh):
//   korva_editor_host <pixel_probe> <scratch>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "embedded_host.h"
#include "korva/files.h"
#include "korva/shell.h"

using host::fail;
using host::pumpUntil;
using host::run;
using host::write;

namespace {

std::string frontFile() {
    int32_t front = 0;
    char path[KORVA_PATH_SIZE] = "";
    KORVA_GetFrontWindow(&front);
    KORVA_GetEditorFile(front, path);
    return path;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3)
        fail("usage: korva_editor_host <pixel_probe> <scratch>");
    std::string probe = argv[1];
    host::newUser(argv[2]);
    const std::string &directory = host::gDirectory;
    std::string netlist;
    for (int line = 1; line <= 20; line++)
        netlist += "R" + std::to_string(line) + " n" + std::to_string(line) + " 0 1k\n";
    write("a.cir", netlist);
    write("sel.txt", "\"" + directory + "/a.cir(12)\"  \n");
    write("amp.ca", "* a gain block\nDECLARATIONS:\nINPUTS: IN\nOUTPUTS: OUT\nPARAMS: K\n"
                    "BEHAVIOR:\n   OUT = K * IN;\n   dxoutdxin[0][0] = K;\n");

    void *context = host::startKernel();

    // Left and top edges 10 and 20, right and bottom edges 410 and 320: 400 by 300.
    int32_t window = 0;
    std::string selection = directory + "/sel.txt";
    if (KORVA_NewEditorWhichWhere(1, selection.c_str(), 10, 20, 410, 320, &window) != 0)
        fail("no editor on sel.txt");
    // The active window's caption is one run of its colour inside the window's border.
    std::string shot = directory + "/host.ppm";
    pumpUntil("the editor is not 400 pixels wide", [&] {
        run("import -window root -depth 8 " + shot);
        std::istringstream runs(run(probe + " " + shot + " hruns 0 84 166 300"));
        int row = 0, first = 0, last = 0;
        return runs >> row >> first >> last && last - first + 1 == 398;
    });

    // The whole line selected, Ctrl+O opens the file it names at its line.
    run("xdotool key --delay 60 ctrl+a ctrl+o");
    std::string target = directory + "/a.cir";
    pumpUntil("Open did not show a.cir", [&] { return frontFile() == target; });
    int32_t front = 0;
    KORVA_GetFrontWindow(&front);
    char line[64] = "";
    if (!KORVA_GetSelectionInEditor(front, line, sizeof line) || strcmp(line, "R12 n12 0 1k") != 0)
        fail(std::string("line 12 is not selected: '") + line + "'");

    // A Latin-1 listing with CR LF line ends: a typed character marks it changed, undoing it
    // back marks it saved again.
    write("lat.op", "* 25\xb0"
                    "C\r\nV(OUT) = 1\r\n");
    int32_t latin = 0;
    if (KORVA_NewEditorWhich(1, (directory + "/lat.op").c_str(), &latin) != 0)
        fail("no editor on lat.op");
    run("xdotool key x");
    pumpUntil("a typed character left the text unchanged",
              [&] { return KORVA_IsEditorModified(latin) == 1; });
    run("xdotool key ctrl+z");
    pumpUntil("the text taken back stayed changed",
              [&] { return KORVA_IsEditorModified(latin) == 0; });

    // A read-only file takes no typing: once Ctrl+A after the key has selected the text, the
    // text is the file's.
    write("ro.cir", "R1 a 0 1k\n");
    std::string locked = directory + "/ro.cir";
    chmod(locked.c_str(), 0444);
    int32_t readOnly = 0;
    if (KORVA_NewEditorWhich(1, locked.c_str(), &readOnly) != 0)
        fail("no editor on ro.cir");
    run("xdotool key --delay 60 z ctrl+a");
    char text[64] = "";
    pumpUntil("Ctrl+A selected nothing in the read-only editor",
              [&] { return KORVA_GetSelectionInEditor(readOnly, text, sizeof text) == 1; });
    if (strcmp(text, "R1 a 0 1k\n") != 0 || KORVA_IsEditorModified(readOnly))
        fail(std::string("the read-only text took typing: '") + text + "'");

    // The module opens in its editor and is built from there; an empty listing is not kept.
    std::string module = directory + "/amp.ca";
    KORVA_CompileAnalogModule(module.c_str());
    if (frontFile() != module)
        fail("amp.ca is not the front editor");
    struct stat status;
    if (stat((directory + "/amp.amd").c_str(), &status) != 0)
        fail("no amp.amd");
    std::string listing = directory + "/amp.lst";
    if (stat(listing.c_str(), &status) == 0 && status.st_size == 0)
        fail("an empty amp.lst was left");

    KORVA_FinalizePraxo(context);
    printf("editor host checks passed\n");
    return 0;
}
