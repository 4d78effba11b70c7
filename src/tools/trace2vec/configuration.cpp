/*
 * Reads the configuration in two passes over the same open file. Trace2VecConfigure resets the
 * result, lets the counting pass collect the group sizes and reject malformed sections, then lets
 * the full pass read settings and signals, and at last checks the period. The passes share only
 * the small word and value readers, which move a position along the line. When both succeed, the
 * group sizes add up to the number of signals, since both skip the same lines. The first bad line
 * ends the run, and its message is given where it is found.
 */
#include "tools/trace2vec/configuration.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

#include "tools/trace2vec/report.h"

namespace {

// The counting pass enforces this for .INPUTS and .OUTPUTS together, so two sections of the same
// kind also use it up.
constexpr int kSectionsAtMost = 2;

bool configurationIsBlank(char inChar) {
    // A carriage return counts as a blank, so one left at the end of a line does not become part
    // of the last word.
    return inChar == ' ' || inChar == '\t' || inChar == '\r';
}

size_t configurationSkipBlanks(const std::string &inLine, size_t inAt) {
    while (inAt < inLine.size() && configurationIsBlank(inLine[inAt]))
        inAt++;
    return inAt;
}

// A keyword, a name or a value: up to a blank, "=" or the end of the line.
std::string configurationWord(const std::string &inLine, size_t &ioAt) {
    // The position ends on the character that stopped the word, so the caller can look for "="
    // next. At an "=" or the end of the line the word is empty and the position stays there.
    ioAt = configurationSkipBlanks(inLine, ioAt);
    size_t start = ioAt;
    while (ioAt < inLine.size() && !configurationIsBlank(inLine[ioAt]) && inLine[ioAt] != '=')
        ioAt++;
    return inLine.substr(start, ioAt - start);
}

std::string configurationFirstWord(const std::string &inLine) {
    size_t at = 0;
    return configurationWord(inLine, at);
}

bool configurationIs(const std::string &inWord, const char *inKeyword) {
    // Keywords match in upper or lower case, but only as whole words.
    return strcasecmp(inWord.c_str(), inKeyword) == 0;
}

bool configurationIsSection(const std::string &inWord) {
    return configurationIs(inWord, ".INPUTS") || configurationIs(inWord, ".OUTPUTS");
}

// Tells whether a word may stand on a signal line at all; both passes use it, so they accept the
// same set.
bool configurationIsSignalKeyword(const std::string &inWord) {
    for (const char *keyword :
         {"NAME", "OFFSET", "SIGNAL_WIDTH", "BIDIR", "CONTROL_POLARITY", "CONTROL_NAME"}) {
        if (configurationIs(inWord, keyword))
            return true;
    }
    return false;
}

// The first non-blank character, or the end of the text.
char configurationLead(const std::string &inLine) {
    size_t at = configurationSkipBlanks(inLine, 0);
    return at < inLine.size() ? inLine[at] : '\0';
}

// A whole word that reads as a long.
bool configurationLong(const std::string &inWord, long &outValue) {
    // strtol would accept an empty text as zero without setting an error, so it is refused first.
    if (inWord.empty())
        return false;
    char *end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    long value = strtol(inWord.c_str(), &end, 10);
    // The number must fill the word: -12 passes, 12ns does not. The output is written only on
    // success, so a default survives a bad value.
    if (errno != 0 || *end != '\0')
        return false;
    outValue = value;
    return true;
}

// Returns false so that a caller can report and fail in one statement.
bool configurationFault(const char *inMessage, const std::string &inKeyword,
                        const std::string &inLine) {
    Trace2VecError("incorrect configuration file format for keyword %s (%s)\n%s", inKeyword.c_str(),
                   inMessage, inLine.c_str());
    return false;
}

// "=" and the value of the keyword; the value is empty when none follows.
bool configurationValue(const std::string &inLine, size_t &ioAt, const std::string &inKeyword,
                        std::string &outValue) {
    // Blanks are allowed on both sides of the sign: "NAME=A" and "NAME = A" read alike. An empty
    // value is no fault here; the callers refuse it.
    ioAt = configurationSkipBlanks(inLine, ioAt);
    if (ioAt >= inLine.size() || inLine[ioAt] != '=')
        return configurationFault("expected '='", inKeyword, inLine);
    ioAt++;
    outValue = configurationWord(inLine, ioAt);
    return true;
}

bool configurationLongValue(const std::string &inLine, size_t &ioAt, const std::string &inKeyword,
                            long &outValue) {
    std::string word;
    if (!configurationValue(inLine, ioAt, inKeyword, word))
        return false;
    if (!configurationLong(word, outValue))
        return configurationFault("bad value", inKeyword, inLine);
    return true;
}

// A signal line: NAME first, then its other keywords in any order.
T_Trace2VecRead configurationSignal(const std::string &inLine, int inDirection,
                                    T_Trace2VecConfiguration &ioConfiguration) {
    SignalSpec signal;
    signal.mDirection = inDirection;
    // Copied when the line is read, so a .DEFAULT_OFFSET applies only to the signals after it, and
    // an OFFSET on the line replaces it.
    signal.mOffset = ioConfiguration.mDefaultOffset;
    bool named = false;
    size_t at = 0;
    // A round either consumes a keyword or returns: a stray "=" gives an empty word, which is no
    // keyword, so the loop cannot stand still.
    while (configurationSkipBlanks(inLine, at) < inLine.size()) {
        std::string keyword = configurationWord(inLine, at);
        bool name = configurationIs(keyword, "NAME");
        bool controlName = configurationIs(keyword, "CONTROL_NAME");
        if (!configurationIsSignalKeyword(keyword)) {
            Trace2VecError(
                "incorrect configuration file format (found '%s' instead of keyword)\n%s",
                keyword.c_str(), inLine.c_str());
            return CONFIGURATION_FAULTY;
        }
        // A known keyword before NAME stops the run with this message alone, while the other
        // faults of the line let the caller add its general one.
        if (!named && !name) {
            configurationFault("no signal name", keyword, inLine);
            return CONFIGURATION_STOPPED;
        }
        // Each line is one signal.
        if (named && name) {
            configurationFault("second signal on one line", keyword, inLine);
            return CONFIGURATION_FAULTY;
        }
        if (name || controlName) {
            std::string value;
            if (!configurationValue(inLine, at, keyword, value))
                return CONFIGURATION_FAULTY;
            if (value.empty()) {
                configurationFault("bad value", keyword, inLine);
                return CONFIGURATION_FAULTY;
            }
            (name ? signal.mName : signal.mControlName) = value;
            // CONTROL_NAME gets this far only after NAME, so for it nothing changes.
            named = true;
            continue;
        }
        long value = 0;
        if (!configurationLongValue(inLine, at, keyword, value))
            return CONFIGURATION_FAULTY;
        if (configurationIs(keyword, "OFFSET")) {
            signal.mOffset = value;
        } else if (configurationIs(keyword, "SIGNAL_WIDTH")) {
            // A signal takes at least one bit; zero and negative widths are refused, while the
            // other numbers have no range check.
            if (value < 1) {
                configurationFault("bad value", keyword, inLine);
                return CONFIGURATION_FAULTY;
            }
            signal.mWidth = value;
        } else if (configurationIs(keyword, "BIDIR")) {
            signal.mBidirectional = value != 0;
        } else {
            // The polarity is kept as 0 or 1, so a value of 5 or -1 is stored as 1.
            signal.mControlPolarity = value != 0 ? 1 : 0;
        }
    }
    // Added only once the whole line is good, so a faulty line leaves no half-filled signal in the
    // table.
    ioConfiguration.mSignals.push_back(signal);
    return CONFIGURATION_READ;
}

// A line outside the sections that starts with ".": a section or a setting.
T_Trace2VecRead configurationSetting(const std::string &inLine, int &outSection,
                                     T_Trace2VecConfiguration &ioConfiguration) {
    size_t at = 0;
    std::string keyword = configurationWord(inLine, at);
    if (configurationIs(keyword, ".INPUTS") || configurationIs(keyword, ".OUTPUTS")) {
        // The section number is also the direction given to its signals.
        outSection = configurationIs(keyword, ".INPUTS") ? 0 : 1;
        return CONFIGURATION_READ;
    }
    // The three numeric settings differ only in where the value goes, so the keyword selects the
    // target and one call reads it. Only the first word after "=" is read.
    long *number = configurationIs(keyword, ".DEFAULT_OFFSET")   ? &ioConfiguration.mDefaultOffset
                   : configurationIs(keyword, ".PERIOD")         ? &ioConfiguration.mPeriod
                   : configurationIs(keyword, ".SIGNAL_COLUMNS") ? &ioConfiguration.mSignalColumns
                                                                 : nullptr;
    if (number != nullptr)
        return configurationLongValue(inLine, at, keyword, *number) ? CONFIGURATION_READ
                                                                    : CONFIGURATION_FAULTY;
    if (configurationIs(keyword, ".SEQUENCE_FORMAT")) {
        at = configurationSkipBlanks(inLine, at);
        if (at >= inLine.size() || inLine[at] != '=') {
            configurationFault("expected '='", keyword, inLine);
            return CONFIGURATION_FAULTY;
        }
        // Takes the rest of the line as it stands, blanks and further "=" signs included, because
        // the layout contains them. With nothing after the sign the text is empty.
        ioConfiguration.mSequenceFormat = inLine.substr(configurationSkipBlanks(inLine, at + 1));
        return CONFIGURATION_READ;
    }
    Trace2VecError("incorrect configuration file format (found '%s' instead of keyword)\n%s",
                   keyword.c_str(), inLine.c_str());
    return CONFIGURATION_FAULTY;
}

} // namespace

bool Trace2VecCountSignals(FILE *ioFile, std::vector<long> &outGroups) {
    rewind(ioFile);
    outGroups.clear();
    std::string line;
    int sections = 0;
    bool inSection = false;
    // Signals in the group being counted; after a signal line only "*" lines may come before
    // the next signal, a "#" line or the end of the section.
    long group = 0;
    bool afterSignal = false;
    // Empty groups are not recorded, so repeated "#" lines do no harm. Signals A and B, a "#"
    // line, then C give the groups 2 and 1.
    auto closeGroup = [&]() {
        if (group > 0)
            outGroups.push_back(group);
        group = 0;
    };
    while (Trace2VecReadLine(ioFile, line)) {
        char lead = configurationLead(line);
        if (!inSection) {
            // Other lines that start with "." are settings, which the full pass reads and checks.
            if (lead == '.' && configurationIsSection(configurationFirstWord(line))) {
                // The signal table holds the signals of two sections.
                if (++sections > kSectionsAtMost) {
                    Trace2VecError("incorrect configuration file format (more than %d sections)"
                                   "\n%s",
                                   kSectionsAtMost, line.c_str());
                    return false;
                }
                inSection = true;
                afterSignal = false;
            }
            continue;
        }
        // Any such line ends the section here; the full pass insists that it is .ENDS.
        if (lead == '.') {
            closeGroup();
            inSection = false;
            continue;
        }
        // Blank lines pass only before the first signal of a group. After a signal, a blank line
        // falls through to the keyword test and fails there with an empty word.
        if (lead == '*' || (!afterSignal && (lead == '\0' || lead == '#')))
            continue;
        if (lead == '#') {
            closeGroup();
            afterSignal = false;
            continue;
        }
        // A signal line that does not start with NAME is left to the full pass, which says
        // which keyword came before the name.
        std::string word = configurationFirstWord(line);
        if (!configurationIsSignalKeyword(word)) {
            Trace2VecError("incorrect configuration file format (found '%s' instead of NAME)",
                           word.c_str());
            return false;
        }
        group++;
        afterSignal = true;
    }
    // A section still open at the end of the file keeps its last group.
    closeGroup();
    return true;
}

T_Trace2VecRead Trace2VecReadConfiguration(FILE *ioFile,
                                           T_Trace2VecConfiguration &ioConfiguration) {
    // The counting pass has left the file at its end.
    rewind(ioFile);
    std::string line;
    // The direction of the section being read, or -1 outside the sections.
    int section = -1;
    while (Trace2VecReadLine(ioFile, line)) {
        char lead = configurationLead(line);
        T_Trace2VecRead read = CONFIGURATION_READ;
        if (section < 0) {
            // Text outside the sections that does not start with "." is ignored, so it can serve
            // as a comment.
            if (lead == '.')
                read = configurationSetting(line, section, ioConfiguration);
        } else if (lead == '.') {
            std::string word = configurationFirstWord(line);
            if (!configurationIs(word, ".ENDS")) {
                Trace2VecError("incorrect configuration file format (found '%s' instead of ENDS)"
                               "\n%s",
                               word.c_str(), line.c_str());
                return CONFIGURATION_FAULTY;
            }
            section = -1;
        } else if (lead != '\0' && lead != '#' && lead != '*') {
            read = configurationSignal(line, section, ioConfiguration);
        }
        if (read != CONFIGURATION_READ)
            return read;
    }
    return CONFIGURATION_READ;
}

bool Trace2VecConfigure(FILE *ioFile, T_Trace2VecConfiguration &outConfiguration) {
    outConfiguration = T_Trace2VecConfiguration();
    if (!Trace2VecCountSignals(ioFile, outConfiguration.mGroups))
        return false;
    T_Trace2VecRead read = Trace2VecReadConfiguration(ioFile, outConfiguration);
    // STOPPED has already said all there is to say, so only FAULTY gets the general message.
    if (read == CONFIGURATION_FAULTY)
        Trace2VecError("incorrect configuration file format (incorrect format)");
    if (read != CONFIGURATION_READ)
        return false;
    // Windows follow one another: a period must move them on.
    if (outConfiguration.mPeriod <= 0) {
        Trace2VecError("incorrect configuration file format (incorrect strobing period)");
        return false;
    }
    return true;
}
