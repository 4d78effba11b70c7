// navlink: cross-probing from the Synario/Cohesion Hierarchy Navigator.
#include "crossprobe_tool.h"

int main(int argc, char **argv) {
    return NavlinkMain(argc, argv);
}
