// A run of one command line: the session defaults, option parsing, the console and command
// files, and the error exit.
#include "vhdl_analyser/session/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/paths.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/text.h"

// Turns command lines into commands and runs them, once for a start-up line that names a command,
// or again and again at a console. session_Run calls session_CommandLoop and turns the outcome
// into a return value. For each line session_ParseOptions copies the session defaults into
// gSession.mCommand, applies the options over them and stores the remaining words;
// session_ExecuteCommand is called next. A thrown T_RunAbort ends a command and is caught by the
// console loop, the command file reader or session_Run.
T_Session gSession;

// The order must follow T_Severity, since the index found here is stored as the threshold: "ERROR"
// is entry 2, SEVERITY_ERROR.
const char *const kSessionSeverityWords[] = {"NOTE", "WARNING", "ERROR", "FAILURE", nullptr};

namespace {

constexpr int kSessionEnd = -1;
constexpr int kSessionCommandFileDepth = 16;
// A letter followed by ':' stands alone; one followed by '?' may take a value. A letter added to
// the switch in session_ParseOptions must be entered here too: session_NextOption does not move
// past the word of an unlisted letter, so it would be scanned again without end.
constexpr const char *kSessionLetters = "q:k?v:l:w?s?f:c:n:a:p:o?x:b:t:m:g:h:r:u?e?i:z:j?y?K?V:L:"
                                        "W?S?F:C:N:A:P:O?X:B:T:0?M:G:H:R:U?E?I:Z:J?";

// One row for each word that -k accepts. An mLanguage or mException of -1 keeps the option's
// present value, while mReverse is always stored.
struct T_LanguageRow {
    const char *mWord;
    int16_t mLanguage; // -1 unchanged
    int16_t mException;
    int16_t mReverse;
};

// "93E" gives language 1, exception rule 1 and reverse kind 3; "SAME" changes nothing but the
// reverse kind.
const T_LanguageRow kSessionLanguages[] = {
    {"93", 1, 0, 3},   {"92", 1, 0, 3},   {"93E", 1, 1, 3},    {"92E", 1, 1, 3},
    {"87", 0, 0, 1},   {"87E", 0, 1, 1},  {"AMS", 2, -1, 0},   {"ANALOG", 2, -1, 0},
    {"93+", 1, -1, 2}, {"92+", 1, -1, 2}, {"SAME", -1, -1, 4}, {"OO", 5, -1, 0},
};
constexpr int kSessionLanguageCount = sizeof kSessionLanguages / sizeof kSessionLanguages[0];

// The option scanner's position in the words of one line.
struct T_OptionScanner {
    int mIndex = 1;
    const char *mGroup = nullptr;
    std::string mValue;
    std::vector<std::string> mPositional;
};

// Returns the next option letter, 0 after adding a word to mPositional, or kSessionEnd. One word
// can yield several letters: "-vl" returns 'v' with mGroup left on "l", and the next call returns
// 'l' and moves mIndex on.
int session_NextOption(int inCount, const char *const *inWords, T_OptionScanner &ioScanner) {
    ioScanner.mValue.clear();
    for (;;) {
        if (ioScanner.mGroup != nullptr && *ioScanner.mGroup != '\0') {
            char letter = *ioScanner.mGroup++;
            // strchr would find the markers ':' and '?' as well, so they are ruled out first and
            // count as unknown letters.
            const char *entry =
                letter == ':' || letter == '?' ? nullptr : strchr(kSessionLetters, letter);
            if (entry == nullptr)
                return letter;
            if (entry[1] == '?') {
                if (*ioScanner.mGroup != '\0') {
                    ioScanner.mValue = ioScanner.mGroup;
                    ioScanner.mGroup = nullptr;
                    ioScanner.mIndex++;
                } else {
                    ioScanner.mGroup = nullptr;
                    ioScanner.mIndex++;
                    // A word that starts with '-' is not taken as the value: "-w lib" gives "lib",
                    // as "-wlib" does, but "-w -v" leaves the value empty.
                    if (ioScanner.mIndex < inCount && inWords[ioScanner.mIndex][0] != '-')
                        ioScanner.mValue = inWords[ioScanner.mIndex++];
                }
            } else if (*ioScanner.mGroup == '\0') {
                ioScanner.mGroup = nullptr;
                ioScanner.mIndex++;
            }
            return letter;
        }
        ioScanner.mGroup = nullptr;
        if (ioScanner.mIndex >= inCount)
            return kSessionEnd;
        const char *word = inWords[ioScanner.mIndex];
        if (word[0] == '-') {
            if (strcmp(word, "--") == 0)
                return kSessionEnd;
            if (word[1] == '\0')
                ioScanner.mIndex++;
            else
                ioScanner.mGroup = word + 1;
            continue;
        }
        ioScanner.mPositional.emplace_back(word);
        ioScanner.mIndex++;
        return 0;
    }
}

// Runs each line as a command line of its own, starting again from the session defaults. Finishing
// the file leaves "quit" as the command word, which the caller of session_ParseOptions then
// executes; a file that cannot be opened leaves the word empty.
void session_RunCommandFile(const std::string &inPath) {
    if (gSession.mCommandFileDepth >= kSessionCommandFileDepth) {
        session_PrintError("Command files nest more than %d deep: %s", kSessionCommandFileDepth,
                           inPath.c_str());
        return;
    }
    FILE *file = fopen(lib_ExpandPathVariables(inPath.c_str()).c_str(), "r");
    if (file == nullptr) {
        session_Print("Unable to open command file: %s", inPath.c_str());
        return;
    }
    gSession.mCommandFileDepth++;
    char line[1024];
    while (fgets(line, sizeof line, file) != nullptr) {
        if (line[0] == '#' || line[0] == '\n' || line[0] == '\0')
            continue;
        std::vector<const char *> words;
        session_SplitWords(line, words);
        if (words.empty())
            continue;
        session_ParseOptions(static_cast<int>(words.size()), words.data(), true);
        try {
            session_ExecuteCommand();
        } catch (const T_RunAbort &) {
            // The rethrow leaves the function here, so the file and the depth count must be
            // released first. Otherwise reading goes on with the next line.
            if (gSession.mOneShot) {
                fclose(file);
                gSession.mCommandFileDepth--;
                throw;
            }
        }
    }
    fclose(file);
    gSession.mCommandFileDepth--;
    gSession.mCommandWord = "quit";
}

void session_SetLanguage(const std::string &inValue) {
    if (inValue.empty()) {
        session_Print("Missing language");
        return;
    }
    std::string word = text_UpcaseCopy(inValue.c_str());
    // The words are copied out in row order, so the index that lib_MatchName returns for this list
    // also selects the row.
    const char *table[kSessionLanguageCount + 1];
    for (int i = 0; i < kSessionLanguageCount; i++)
        table[i] = kSessionLanguages[i].mWord;
    table[kSessionLanguageCount] = nullptr;
    int found = lib_MatchName(word.c_str(), table);
    if (found == -1) {
        session_Print("Unknown language %s", inValue.c_str());
        return;
    }
    if (found < -1) {
        session_Print("Ambiguous language %s", inValue.c_str());
        return;
    }
    const T_LanguageRow &row = kSessionLanguages[found];
    T_Options &options = gSession.mCommand;
    if (row.mLanguage >= 0)
        options.mLanguage = row.mLanguage;
    if (row.mException >= 0)
        options.mExceptionRule = row.mException;
    options.mReverseKind = row.mReverse;
}

// Accepts a whole decimal number from 0 to 0x7FFFFFFF and leaves outValue alone on failure. "12x"
// fails because end stops at 'x'. Empty text needs its own test, since strtol gives 0 with end at
// the terminator.
bool session_ParseNumber(const std::string &inText, int32_t &outValue) {
    char *end = nullptr;
    long value = strtol(inText.c_str(), &end, 10);
    if (inText.empty() || *end != '\0' || value < 0 || value > 0x7FFFFFFF)
        return false;
    outValue = static_cast<int32_t>(value);
    return true;
}

} // namespace

// Returns 1 for success and 0 for failure. The libraries are closed on each of these paths, and a
// session that reached the console returns 1 whatever mFailed holds.
int session_Run(int inCount, const char *const *inWords) {
    gSession.mFailed = false;
    gSession.mQuit = false;
    gSession.mCommandFileDepth = 0;
    try {
        session_SetProgramName(inCount > 0 ? inWords[0] : "tavik");
        session_CommandLoop(inCount, inWords);
    } catch (const T_RunAbort &) {
        lib_CloseAllLibraries();
        return 0;
    } catch (const std::bad_alloc &) {
        msg_PrintSeverity(SEVERITY_FAILURE, "Permanent memory allocation failure");
        lib_CloseAllLibraries();
        return 0;
    }
    lib_CloseAllLibraries();
    if (gSession.mConsole) {
        session_Print("Hope it was Ok\n");
        return 1;
    }
    return gSession.mFailed ? 0 : 1;
}

void session_Abort(int) {
    throw T_RunAbort();
}

// If the start-up words leave a command word, that command runs once; otherwise the console opens.
// A finished command file leaves "quit", so a start-up line with -u and a readable file ends
// without a console.
void session_CommandLoop(int inCount, const char *const *inWords) {
    gSession.mEmittingSeverity = 0;
    gSession.mDefaults = T_Options();
    // Comes after the reset, which would wipe a work library set here, and before parsing, so that
    // -w can override it.
    lib_LoadSettings(gSession.mDefaults.mWorkLibrary);
    gSession.mOneShot = false;
    session_ParseOptions(inCount, inWords, false);
    if (!gSession.mCommandWord.empty()) {
        gSession.mOneShot = true;
        session_ExecuteCommand();
        return;
    }
    // Later lines start from mDefaults, so without this step the start-up options would be lost at
    // the first prompt.
    session_AdoptOptions(true);
    session_PrintBanner();
    session_PrintHelp();
    gSession.mConsole = true;
    gSession.mOneShot = false;
    while (!gSession.mQuit) {
        std::string line;
        do {
            session_Prompt("QELT> ");
            // The end of input ends the session as quit would, below the open prompt.
            if (!session_ReadLine(line)) {
                session_Prompt("\n");
                return;
            }
        } while (line.find_first_not_of(" \t\r") == std::string::npos);
        // session_SplitWords writes terminators into the text and returns pointers into it, so
        // this copy must outlive the words.
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        std::vector<const char *> words;
        session_SplitWords(buffer.data(), words);
        session_ParseOptions(static_cast<int>(words.size()), words.data(), true);
        try {
            session_ExecuteCommand();
        } catch (const T_RunAbort &) {
            // At the console a failed command only ends itself.
            lib_CloseAllLibraries();
        }
    }
}

// Copies field by field: a new T_Options field that is not listed here lasts for one command, as
// mOutputName and mKeepExisting do.
void session_AdoptOptions(bool inAll) {
    T_Options &defaults = gSession.mDefaults;
    const T_Options &given = gSession.mCommand;
    defaults.mExceptionRule = given.mExceptionRule;
    defaults.mDirectives = given.mDirectives;
    defaults.mVerbose = given.mVerbose;
    defaults.mListing = given.mListing;
    defaults.mLanguage = given.mLanguage;
    defaults.mWorkLibrary = given.mWorkLibrary;
    defaults.mDifferences = given.mDifferences;
    defaults.mThreshold = given.mThreshold;
    defaults.mSecondaryUnits = given.mSecondaryUnits;
    defaults.mSettingFile = given.mSettingFile;
    if (!inAll)
        return;
    defaults.mCompress = given.mCompress;
    defaults.mMore = given.mMore;
    defaults.mStoredSource = given.mStoredSource;
    defaults.mCopyMappings = given.mCopyMappings;
    defaults.mComments = given.mComments;
    defaults.mMessageLimit = given.mMessageLimit;
}

// Applies the options from left to right over the defaults, so a later one wins: "-v -n" ends with
// verbose off, "-n -v" with it on. A bad value prints a message and parsing goes on.
void session_ParseOptions(int inCount, const char *const *inWords, bool inInteractive) {
    T_OptionScanner scanner;
    gSession.mCommand = gSession.mDefaults;
    gSession.mCommandWord.clear();
    gSession.mFirstArgument.clear();
    gSession.mSecondArgument.clear();
    gSession.mFurtherArguments.clear();
    T_Options &options = gSession.mCommand;
    for (;;) {
        int letter = session_NextOption(inCount, inWords, scanner);
        if (letter == kSessionEnd || letter == 0) {
            if (letter == kSessionEnd)
                break;
            continue;
        }
        const std::string &value = scanner.mValue;
        int lower = letter == 'M' ? 'M' : tolower(letter);
        switch (lower) {
        case 'k':
            session_SetLanguage(value);
            break;
        case 's': {
            if (value.empty()) {
                session_Print("Missing severity level");
                break;
            }
            int found =
                lib_MatchName(text_UpcaseCopy(value.c_str()).c_str(), kSessionSeverityWords);
            if (found == -1)
                session_Print("Unknown severity level: %s", value.c_str());
            else if (found < -1)
                session_Print("Ambiguous severity level: %s", value.c_str());
            else
                options.mThreshold = static_cast<int16_t>(found);
            break;
        }
        case 'w':
            if (value.empty())
                session_Print("Missing library name");
            else
                options.mWorkLibrary = lib_MakeAbsolutePath(value.c_str());
            break;
        case 'o':
            if (value.empty())
                session_Print("Missing file name");
            else
                options.mOutputName = value;
            break;
        case 'e':
            options.mKeepExisting = true;
            if (value.empty()) {
                session_Print("Missing maximum number of messages");
            } else if (!session_ParseNumber(value, options.mMessageLimit)) {
                session_Print("Invalid number of messages: %s", value.c_str());
                options.mMessageLimit = gSession.mDefaults.mMessageLimit;
            }
            break;
        case 'j':
            if (value.empty()) {
                options.mDifferences = 5;
            } else if (!session_ParseNumber(value, options.mDifferences)) {
                session_Print("Invalid number of diff items: %s", value.c_str());
                options.mDifferences = 5;
            }
            break;
        case 'v':
            options.mVerbose = true;
            break;
        case 'l':
            options.mListing = true;
            break;
        case 'p':
            options.mDirectives = true;
            break;
        case 'i':
            options.mComments = true;
            break;
        case 'a':
            options.mSecondaryUnits = true;
            break;
        case 'f':
            options.mSettingFile = true;
            break;
        case 'h':
            options.mCompress = true;
            break;
        case 'x':
            options.mMore = true;
            break;
        case 'm':
            options.mCopyMappings = true;
            break;
        case 'M':
            options.mNoAmsStamp = true;
            break;
        case 'r':
            options.mRemovePhysical = true;
            break;
        case 'z':
            options.mAbsolutePaths = true;
            break;
        case 'g':
            // Held in gSession and not in the command's options, so the next line does not reset
            // it from the defaults.
            gSession.mStoreOriginalSource = true;
            break;
        case 'b':
            options.mStoredSource = true;
            break;
        case 't':
            options.mStoredSource = false;
            break;
        case 'n':
            options.mVerbose = options.mListing = options.mMore = options.mCopyMappings = false;
            options.mComments = options.mSecondaryUnits = options.mSettingFile = false;
            options.mDirectives = options.mAbsolutePaths = options.mNoAmsStamp = false;
            options.mKeepExisting = false;
            options.mDifferences = 0;
            gSession.mStoreOriginalSource = false;
            break;
        case 'c':
            break;
        case 'u':
        case 'y':
            if (value.empty())
                session_Print("Missing command file");
            else
                session_RunCommandFile(value);
            // The file's lines were parsed into the same gSession fields; going on would replace
            // the "quit" left there. Options after this one are not read.
            return;
        default:
            session_Print("Unknown option -%c; following options are ignored", letter);
            // Ends the loop but not the function: words found before the bad option still form the
            // command.
            letter = kSessionEnd;
            break;
        }
        if (letter == kSessionEnd)
            break;
    }
    std::vector<std::string> &words = scanner.mPositional;
    // The scanner began at word 1, so the command typed first is put back in front. On a start-up
    // line word 0 is the program name and stays out.
    if (inInteractive && inCount > 0)
        words.insert(words.begin(), inWords[0]);
    if (!words.empty())
        gSession.mCommandWord = words[0];
    if (words.size() > 1)
        gSession.mFirstArgument = words[1];
    if (words.size() > 2)
        gSession.mSecondArgument = words[2];
    // Starts at index 2, so the second argument is stored twice: "cmd a b c" gives mSecondArgument
    // "b" and further arguments "b" and "c".
    for (size_t i = 2; i < words.size(); i++)
        gSession.mFurtherArguments.push_back(words[i]);
}

void session_SplitWords(char *ioLine, std::vector<const char *> &outWords) {
    outWords.clear();
    char *scan = ioLine;
    while (*scan != '\0') {
        // The terminator needs its own test: strchr also finds '\0', at the end of the separator
        // string, and scan would run past the line.
        while (*scan != '\0' && strchr(" \t\r\n", *scan) != nullptr)
            scan++;
        if (*scan == '\0')
            break;
        outWords.push_back(scan);
        while (*scan != '\0' && strchr(" \t\r\n", *scan) == nullptr)
            scan++;
        if (*scan != '\0')
            *scan++ = '\0';
    }
}

void session_SetProgramName(const char *inName) {
    gSession.mProgramName = inName;
}

// Compares exactly three characters, so no terminator is needed. "26*" accepts any third character
// below 'a': "265" passes and "26a" does not. The X's of "XXX" match only themselves.
bool session_IsCompatibleVersion(const char inVersion[3]) {
    if (inVersion[0] == kSessionMajor && inVersion[1] == kSessionMinor &&
        inVersion[2] == kSessionRevision)
        return true;
    static const char *const kAccepted[] = {"XXX", "26*"};
    for (const char *entry : kAccepted)
        if (entry[0] == inVersion[0] && entry[1] == inVersion[1] &&
            (entry[2] == inVersion[2] || (entry[2] == '*' && inVersion[2] < 'a')))
            return true;
    return false;
}

bool session_ReadLine(std::string &outLine) {
    if (!std::getline(std::cin, outLine))
        return false;
    // The rest of a longer line is dropped, not kept for the next read. The command file buffer
    // also holds at most 1023 characters.
    if (outLine.size() > 1023)
        outLine.resize(1023);
    return true;
}

void session_Prompt(const char *inText) {
    fputs(inText, stdout);
    // A prompt has no line end, so without the flush stdout could hold it back.
    fflush(stdout);
}
