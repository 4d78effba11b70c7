// Stands in for the Verilog compiler: for every "module NAME" of the source it puts the test
// unit $KORVA_TEST_MIXCOMP_UNITS/work_<name>.vlg (work_sub.vlg when there is none of that name)
// into the output directory, lists the units in "<circuit>.units" and the files the source
// came from (its `line and `include names) in "<circuit>.dep", and appends its command line to
// $KORVA_TEST_MIXCOMP_LOG.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char **argv) {
    std::string source;
    std::string output;
    std::string circuit;
    std::string line = argv[0];
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        line += " " + word;
        if (i + 1 < argc && word == "--compile")
            source = argv[i + 1];
        else if (i + 1 < argc && word == "--output-dir")
            output = argv[i + 1];
        else if (i + 1 < argc && word == "--circuit")
            circuit = argv[i + 1];
    }
    if (const char *log = getenv("KORVA_TEST_MIXCOMP_LOG"))
        std::ofstream(log, std::ios::app) << line << "\n";
    const char *units = getenv("KORVA_TEST_MIXCOMP_UNITS");
    std::ifstream in(source);
    if (units == nullptr || !in || output.empty() || circuit.empty()) {
        fprintf(stderr, "mixcomp: nothing to compile\n");
        return 1;
    }
    std::string absolute = fs::absolute(source).string();
    std::ostringstream index;
    std::ostringstream dependencies;
    index << "[" << absolute << "]\n";
    dependencies << "[" << absolute << "]\n";
    std::set<std::string> seen;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        std::string keyword;
        std::string name;
        words >> keyword >> name;
        // The files the text came from, as `line and `include name them.
        std::string quoted;
        if (keyword == "`line")
            words >> quoted;
        if (keyword == "`include")
            quoted = name;
        if (quoted.size() > 2) {
            fs::path from = fs::path(absolute).parent_path() / quoted.substr(1, quoted.size() - 2);
            if (seen.insert(from.string()).second)
                dependencies << from.string() << "=\n";
            continue;
        }
        if (keyword != "module" || name.empty())
            continue;
        name = name.substr(name[0] == '\\' ? 1 : 0); // an escaped identifier
        name = name.substr(0, name.find_first_of("( ;"));
        std::string lower = name;
        for (char &c : lower)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        fs::path unit = fs::path(units) / ("work_" + lower + ".vlg");
        if (!fs::exists(unit))
            unit = fs::path(units) / "work_sub.vlg";
        // Beside, then renamed over, as a linker replaces its output: a process that has the
        // old unit loaded keeps its mapping intact.
        fs::path target = fs::path(output) / ("work_" + name + ".vlg");
        fs::path beside = target;
        beside += ".new";
        fs::copy_file(unit, beside, fs::copy_options::overwrite_existing);
        fs::rename(beside, target);
        index << "work_" << name << "=\n";
    }
    std::ofstream(circuit + ".units", std::ios::app) << index.str();
    std::ofstream(circuit + ".dep", std::ios::app) << dependencies.str();
    return 0;
}
