#include "kernel/core/words.h"

#include <cstdio>
#include <sstream>

#include "korva/messages.h"

// STANDIN: the kernel's word splitter (256-byte word slots, its limits and messages) comes with
// the numbers and words services; this is the least of it that result-file readers need.
int16_t netlist_SplitLineExpandBuses(const char *inLine, std::vector<std::string> &outWords) {
    outWords.clear();
    std::istringstream words(inLine);
    std::string word;
    while (words >> word) {
        size_t open = word.find('[');
        if (open == std::string::npos || word.find(':', open) == std::string::npos) {
            outWords.push_back(word);
            continue;
        }
        int first, last;
        char close;
        if (sscanf(word.c_str() + open, "[%d:%d%c", &first, &last, &close) != 3 || close != ']' ||
            word.back() != ']') {
            KORVA_Error("incorrect node name '%s'", word.c_str());
            return 0;
        }
        int step = first <= last ? 1 : -1;
        for (int bit = first;; bit += step) {
            outWords.push_back(word.substr(0, open) + "[" + std::to_string(bit) + "]");
            if (bit == last)
                break;
        }
    }
    return 1;
}
