// treegen <description> <tree>: writes the design tree a description gives, as the Hierarchy
// Navigator lays it out, for tests that serve or read trees from files.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tree_fixture.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: treegen <description> <tree>\n");
        return 1;
    }
    std::ifstream input(argv[1]);
    if (!input) {
        fprintf(stderr, "treegen: cannot read '%s'\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << input.rdbuf();
    try {
        std::vector<uint8_t> image = BuildTreeImage(text.str());
        std::ofstream output(argv[2], std::ios::binary);
        output.write(reinterpret_cast<const char *>(image.data()),
                     static_cast<std::streamsize>(image.size()));
        if (!output.flush()) {
            fprintf(stderr, "treegen: cannot write '%s'\n", argv[2]);
            return 1;
        }
    } catch (const TreeFixtureError &error) {
        fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
