/*
 * Finds which pins belong to a gate, either from a cross-reference file or from an attribute's
 * text, and works out settings and model names. LoadCrossReference takes the file's path from the
 * settings and fills a table sorted by name without regard to case. FindCrossReference searches
 * that table by halving, so it needs this order. Both sources of pins share the same field
 * splitting, number check and limit on the number of pins.
 */
#include "crossref.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/library.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

// Under the installation: KORVA_ROOT, else the folder above the program's bin/.
std::string quilletDefaultRoot() {
    const char *root = getenv("KORVA_ROOT");
    std::string installation =
        root != nullptr && *root != '\0'
            ? root
            : platform_ParentDir(platform_ParentDir(platform_GetModulePath(nullptr)));
    return platform_JoinPath(installation, "lib/quillet");
}

// A decimal 16-bit number taking the whole field.
bool readNumber(const std::string &inField, int16_t &outNumber) {
    if (inField.empty())
        return false;
    // strtol reports overflow through errno and never clears it, so an old error would otherwise
    // reject a good number. The range test then refuses values such as 40000, and the end test
    // refuses "12x".
    errno = 0;
    char *end = nullptr;
    long number = strtol(inField.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || number < INT16_MIN || number > INT16_MAX)
        return false;
    outNumber = static_cast<int16_t>(number);
    return true;
}

// Runs of separators count as one, so no field is ever empty: "LM324:1 3,2,1" gives LM324, 1, 3, 2
// and 1.
std::vector<std::string> splitFields(const std::string &inText, const char *inSeparators) {
    std::vector<std::string> fields;
    size_t at = 0;
    while ((at = inText.find_first_not_of(inSeparators, at)) != std::string::npos) {
        size_t end = inText.find_first_of(inSeparators, at);
        // For the last field end is npos. The length is then larger than what is left, which
        // substr cuts to the end of the text, and the next search from npos ends the loop.
        fields.push_back(inText.substr(at, end - at));
        at = end;
    }
    return fields;
}

// The sort and the search must both use this order, or equal_range would miss records.
bool lessIgnoringCase(const T_PinCrossReference &inA, const T_PinCrossReference &inB) {
    return strcasecmp(inA.mName.c_str(), inB.mName.c_str()) < 0;
}

} // namespace

// Reads a key from the "pads" section of korva.ini. Two keys fall back to paths under the
// installation; any other key that is absent gives an empty string, which callers can take as "not
// set".
std::string netxfer_Setting(const char *inKey) {
    std::string fallback;
    if (strcmp(inKey, "quillet_root_directory") == 0)
        fallback = quilletDefaultRoot();
    else if (strcmp(inKey, "quillet_crossref") == 0)
        fallback = platform_JoinPath(quilletDefaultRoot(), "crossref/quillet.xrf");
    char value[1024];
    platform_GetProfileString("pads", inKey, fallback.c_str(), value, sizeof value, "korva.ini");
    return value;
}

void netxfer_ReadCrossReference(FILE *inFile, std::vector<T_PinCrossReference> &outTable) {
    outTable.clear();
    char line[1024];
    while (fgets(line, sizeof line, inFile) != nullptr) {
        if (line[0] == '\0' || line[0] == '\n' || line[0] == '\r' || line[0] == '*')
            continue;
        std::vector<std::string> fields = splitFields(line, " :,;\t\r\n");
        T_PinCrossReference record;
        // Lines without a name and a gate number are skipped, unlike a bad pin further on, which
        // discards the whole table.
        if (fields.size() < 2 || !readNumber(fields[1], record.mGate))
            continue;
        record.mName = fields[0].substr(0, 127);
        for (size_t i = 2; i < fields.size(); i++) {
            int16_t pin = 0;
            // A pin that is no number, or one pin too many, empties the table, so callers get
            // either complete records or none.
            if (!readNumber(fields[i], pin) || record.mPins.size() == kCrossReferenceMaximumPins) {
                outTable.clear();
                return;
            }
            record.mPins.push_back(pin);
        }
        outTable.push_back(std::move(record));
    }
    // The stable sort keeps records of one name in file order, so of two records for the same name
    // and gate the earlier one is found.
    std::stable_sort(outTable.begin(), outTable.end(), lessIgnoringCase);
}

// True says only that the file could be opened. The table may still be empty, for instance after a
// bad pin.
bool LoadCrossReference(std::vector<T_PinCrossReference> &outTable) {
    outTable.clear();
    std::string path = platform_NormalizeSeparators(netxfer_Setting("quillet_crossref").c_str());
    FILE *file = fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    netxfer_ReadCrossReference(file, outTable);
    fclose(file);
    return true;
}

// Returns a pointer into inTable, valid only while the table lives and is not changed; null when
// the name is absent or has no record for this gate.
const T_PinCrossReference *FindCrossReference(const std::vector<T_PinCrossReference> &inTable,
                                              const std::string &inName, int inGate) {
    T_PinCrossReference wanted;
    wanted.mName = inName;
    auto run = std::equal_range(inTable.begin(), inTable.end(), wanted, lessIgnoringCase);
    for (auto record = run.first; record != run.second; ++record)
        if (record->mGate == inGate)
            return &*record;
    return nullptr;
}

// For gate 2, "1:[3,2,1] 2:[5,6,7]" passes over the first entry and gives 5, 6 and 7. An empty
// list "2:[]" gives true without pins. The result is false when the gate has no entry or the text
// before it is malformed.
bool ParseXrfAttribute(const std::string &inValue, int inGate, std::vector<int16_t> &outPins) {
    outPins.clear();
    // Entries are gate:[pin,pin,...]; the brackets hold the pin list.
    size_t at = 0;
    for (;;) {
        size_t open = inValue.find('[', at);
        // The text before the bracket must hold exactly one number. A comma is not a separator
        // here, so entries are parted by blanks: ",2" is not a number and ends the search.
        std::vector<std::string> head = splitFields(
            inValue.substr(at, open == std::string::npos ? std::string::npos : open - at), " :[]");
        int16_t gate = 0;
        if (head.size() != 1 || !readNumber(head[0], gate) || open == std::string::npos)
            return false;
        size_t close = inValue.find(']', open);
        std::string list = inValue.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                               : close - open - 1);
        if (gate == inGate) {
            for (const std::string &field : splitFields(list, " ,")) {
                int16_t pin = 0;
                if (!readNumber(field, pin) || outPins.size() == kCrossReferenceMaximumPins) {
                    outPins.clear();
                    return false;
                }
                outPins.push_back(pin);
            }
            return true;
        }
        if (close == std::string::npos)
            return false;
        at = close + 1;
    }
}

// The letter after the last dash gives the number, in either case: "U1-B" and "u1-b" give 2. A
// name without a dash, or with nothing after it, is gate 1.
int GateNumberOf(const std::string &inGateName) {
    size_t dash = inGateName.rfind('-');
    if (dash == std::string::npos || dash + 1 == inGateName.size())
        return 1;
    return toupper(static_cast<unsigned char>(inGateName[dash + 1])) - 'A' + 1;
}

std::string netxfer_ModelName(const std::string &inModel, const std::string &inPartType) {
    std::string model = inModel;
    // The marker is filled in first because the lookup below uses the finished model name as its
    // key.
    netxfer_ReplaceMarker(model, "<PARTTYPE>", inPartType);
    std::string file = netxfer_Setting("parttype_crossref");
    if (!file.empty()) {
        char replacement[256];
        platform_GetProfileString("parttype_crossref", model.c_str(), "", replacement,
                                  sizeof replacement, file.c_str());
        // The lookup's default is empty, so a model without an entry keeps its name.
        if (replacement[0] != '\0')
            model = replacement;
    }
    return model;
}

// Replaces the marker wherever it occurs, in upper or lower case, changing ioText in place.
void netxfer_ReplaceMarker(std::string &ioText, const std::string &inMarker,
                           const std::string &inReplacement) {
    size_t at = 0;
    while (at + inMarker.size() <= ioText.size()) {
        if (strncasecmp(ioText.c_str() + at, inMarker.c_str(), inMarker.size()) == 0) {
            ioText.replace(at, inMarker.size(), inReplacement);
            // Continues after the inserted text, so a replacement that contains the marker itself
            // is not expanded again and again.
            at += inReplacement.size();
        } else {
            at++;
        }
    }
}
