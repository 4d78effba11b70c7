// Reading the command line: options, the file it names, and the installation environment that
// every parse publishes to the process, the preprocessor, the VHDL generator and Tcl.
#include "kernel/shell/cmdline.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kernel/core/file.h"
#include "kernel/core/release.h"
#include "kernel/shell/console.h"
#include "kernel/shell/tcl.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "korva/vhdlgen.h"
#include "korva/vprep.h"
#include "platform/library.h"
#include "platform/paths.h"

namespace {

constexpr char kCmdlineSeparator = '/';

// The parser's cursor points into this text, so it must not change while a parse is running.
std::string sCommandLine;
// The name the program was started under, without its folder, for the usage line.
std::string sInvokedAs;
// Set when the line asked for the version or the help and got it.
bool sAnswered = false;

// Ties a word to an option field through a pointer to member, so a new option needs only a table
// row. The value is 0 for the words that switch off what cmdline_Parse switches on by default, and
// 1 for the others.
struct T_OptionWord {
    const char *mWord;
    int16_t T_CommandLineOptions::*mOption;
    int16_t mValue;
};

// Compared in this order, case-sensitively; the first equal word sets its option.
constexpr T_OptionWord kOptionWords[] = {
    {"--version", &T_CommandLineOptions::mVersion, 1},
    {"-V", &T_CommandLineOptions::mVersion, 1},
    {"--help", &T_CommandLineOptions::mHelp, 1},
    {"-h", &T_CommandLineOptions::mHelp, 1},
    {"--usage", &T_CommandLineOptions::mHelp, 1},
    {"-u", &T_CommandLineOptions::mHelp, 1},
    {"-?", &T_CommandLineOptions::mHelp, 1},
    {"--no-logo", &T_CommandLineOptions::mLogo, 0},
    {"-nologo", &T_CommandLineOptions::mLogo, 0},
    {"--no-load", &T_CommandLineOptions::mLoad, 0},
    {"-noload", &T_CommandLineOptions::mLoad, 0},
    {"--no-wait", &T_CommandLineOptions::mWait, 0},
    {"-nowait", &T_CommandLineOptions::mWait, 0},
    {"--batch", &T_CommandLineOptions::mBatch, 1},
    {"-b", &T_CommandLineOptions::mBatch, 1},
    {"--slave", &T_CommandLineOptions::mSlave, 1},
    {"-sl", &T_CommandLineOptions::mSlave, 1},
    {"--force", &T_CommandLineOptions::mForce, 1},
    {"-f", &T_CommandLineOptions::mForce, 1},
    {"--ac", &T_CommandLineOptions::mAc, 1},
    {"-a", &T_CommandLineOptions::mAc, 1},
    {"--dc", &T_CommandLineOptions::mDc, 1},
    {"-d", &T_CommandLineOptions::mDc, 1},
    {"--noise", &T_CommandLineOptions::mNoise, 1},
    {"-n", &T_CommandLineOptions::mNoise, 1},
    {"--operating-point", &T_CommandLineOptions::mOperatingPoint, 1},
    {"-o", &T_CommandLineOptions::mOperatingPoint, 1},
    {"--power-up", &T_CommandLineOptions::mPowerup, 1},
    {"-p", &T_CommandLineOptions::mPowerup, 1},
    {"--transient", &T_CommandLineOptions::mTransient, 1},
    {"-t", &T_CommandLineOptions::mTransient, 1},
    {"--verify", &T_CommandLineOptions::mVerify, 1},
    {"-v", &T_CommandLineOptions::mVerify, 1},
    {"--view", &T_CommandLineOptions::mView, 1},
    {"--sweep", &T_CommandLineOptions::mSweep, 1},
    {"-s", &T_CommandLineOptions::mSweep, 1},
    {"--monte-carlo", &T_CommandLineOptions::mMonteCarlo, 1},
    {"-m", &T_CommandLineOptions::mMonteCarlo, 1},
    {"--ca", &T_CommandLineOptions::mCompileAnalog, 1},
    {"-A", &T_CommandLineOptions::mCompileAnalog, 1},
    {"--cl", &T_CommandLineOptions::mCompileLogic, 1},
    {"-L", &T_CommandLineOptions::mCompileLogic, 1},
};

// Compared without regard to case, after the words above.
constexpr T_OptionWord kHostWords[] = {
    {"--vhdl-builtins", &T_CommandLineOptions::mVhdlBuiltins, 1},
    {"-regserver", &T_CommandLineOptions::mRegServer, 1},
    {"-unregserver", &T_CommandLineOptions::mUnregServer, 1},
    {"-embedding", &T_CommandLineOptions::mEmbedding, 1},
    {"-activexmode", &T_CommandLineOptions::mActiveXMode, 1},
};

// Needs no value field, because a letter can only switch its option on.
struct T_OptionLetter {
    char mLetter;
    int16_t T_CommandLineOptions::*mOption;
};

// The letters that may be joined in one word, such as -bt for batch and transient. The short forms
// of version and help are not among them, so those work only as words of their own.
constexpr T_OptionLetter kOptionLetters[] = {
    {'A', &T_CommandLineOptions::mCompileAnalog},
    {'L', &T_CommandLineOptions::mCompileLogic},
    {'a', &T_CommandLineOptions::mAc},
    {'b', &T_CommandLineOptions::mBatch},
    {'d', &T_CommandLineOptions::mDc},
    {'f', &T_CommandLineOptions::mForce},
    {'m', &T_CommandLineOptions::mMonteCarlo},
    {'n', &T_CommandLineOptions::mNoise},
    {'o', &T_CommandLineOptions::mOperatingPoint},
    {'p', &T_CommandLineOptions::mPowerup},
    {'s', &T_CommandLineOptions::mSweep},
    {'t', &T_CommandLineOptions::mTransient},
    {'v', &T_CommandLineOptions::mVerify},
};

// Kept by hand beside the option tables, and it lists only part of them: --force, --slave, the
// --no- words and the host words are accepted but not shown.
constexpr const char *kUsage =
    "-----------------------------------------------------------------\n"
    "    -V, --version            display version\n"
    "    -h, --help               display this help\n"
    "    -u, --usage              display this help\n"
    "-----------------------------------------------------------------\n"
    "    -b, --batch              batch mode (no windows)\n"
    "-----------------------------------------------------------------\n"
    "    -a, --ac                 small signal analysis (AC)\n"
    "    -d, --dc                 DC transfer analysis\n"
    "    -n, --noise              noise analysis\n"
    "    -o, --operating-point    operating point analysis\n"
    "    -p, --power-up           power-up analysis\n"
    "    -t, --transient          transient analysis\n"
    "    -v, --verify             verify circuit\n"
    "        --view               open a generic window to view results\n"
    "-----------------------------------------------------------------\n"
    "    -s, --sweep              sweep mode analysis\n"
    "    -m, --monte-carlo        monte carlo analysis\n"
    "-----------------------------------------------------------------\n"
    "    -A, --ca                 compile analog C module\n"
    "    -L, --cl                 compile logic C module\n"
    "-----------------------------------------------------------------\n"
    "    file                     circuit file (.nsx, .cir, .sp)\n"
    "                             waveform file (.?mf, .dat, .spi3, ...)\n"
    "                             C module file (.ca, .cl)\n"
    "-----------------------------------------------------------------\n";

// Opens the console and prints a command-line error followed by an empty line.
void reportError(const char *inFormat, ...) KORVA_PRINTF(1, 2);
void reportError(const char *inFormat, ...) {
    console_Open();
    va_list args;
    va_start(args, inFormat);
    vprintf(inFormat, args);
    va_end(args);
    printf("\n");
}

// The kernel library's full path becomes the program name; the installation is the parent of
// its directory (KORVA_GetInstallDir and the directories beside it).
bool locateKernel() {
    // Replaces the name the program was started under, so it has to run after that name has been
    // used and before any installation directory is asked for. The size test keeps room for the
    // closing null: the longest path taken has kPathSize - 1 characters.
    std::string path;
    if (!platform_MakeAbsolute(platform_GetOwnModulePath().c_str(), path) ||
        path.size() >= kPathSize)
        return false;
    snprintf(gOptions.mProgramName, kPathSize, "%s", path.c_str());
    return true;
}

// Shared by failures in the process and in the VHDL generator, where the consequence for the user
// is the same.
constexpr const char *kVhdlWarning = "Unable to automatically set environment variable to "
                                     "%s.\nVHDL and VHDL-AMS compilations will fail.";

// Sets NAME=VALUE in the process, the preprocessor and (with inVhdl) the VHDL generator. The
// warnings of the process and of the generator are the caller's; the preprocessor's is the same
// for every variable.
struct T_Published {
    // The joined text, such as KORVA_VERSION=linux, kept so that the caller can quote it in its
    // own warnings.
    std::string mAssignment;
    bool mProcessFailed;
    bool mVhdlFailed;
};

// The targets are tried one after the other, and a failure in one does not stop the next. The
// process takes name and value apart and has any inherited value replaced; the preprocessor and
// the generator take the joined text.
T_Published publish(const char *inName, const std::string &inValue, bool inVhdl) {
    T_Published result{std::string(inName) + "=" + inValue, false, false};
    result.mProcessFailed = setenv(inName, inValue.c_str(), 1) != 0;
    if (!VPREP_PutEnv(result.mAssignment.c_str()))
        KORVA_MessageBox(
            KORVA_BOX_WARNING,
            "Unable to automatically set environment variable to %s.\nPreprocessing of "
            "files may fail.",
            result.mAssignment.c_str());
    // Without inVhdl the generator is not called at all and no failure is recorded for it.
    result.mVhdlFailed = inVhdl && !VHDL_PutEnv(result.mAssignment.c_str());
    return result;
}

// For variables whose failure in the process has no particular consequence to name. A variable
// that needs its own wording calls publish directly, as VHDLLIBDIR and KORVA_USERLIB do below.
void publishEverywhere(const char *inName, const std::string &inValue) {
    T_Published published = publish(inName, inValue, true);
    if (published.mProcessFailed)
        KORVA_MessageBox(KORVA_BOX_WARNING, "Unable to automatically set environment variable %s.",
                         published.mAssignment.c_str());
    if (published.mVhdlFailed)
        KORVA_MessageBox(KORVA_BOX_WARNING, kVhdlWarning, published.mAssignment.c_str());
}

// Needs locateKernel to have succeeded, because the installation directories are derived from the
// program name it stores. Failures here are only warned about; the parse goes on.
void publishInstallation() {
    char release[64];
    snprintf(release, sizeof release, "%d.%d.%d", kReleaseMajor, kReleaseMinor, kReleaseRevision);
    publishEverywhere("KORVA_RELEASE", release);
    publishEverywhere("KORVA_MAJOR", std::to_string(kReleaseMajor));
    publishEverywhere("KORVA_MINOR", std::to_string(kReleaseMinor));
    publishEverywhere("KORVA_REVISION", std::to_string(kReleaseRevision));
    publishEverywhere("KORVA_VERSION", "linux");
    publishEverywhere("KORVA_ROOT", KORVA_GetInstallDir());
    // Not sent through publishEverywhere, because a failure in the process already breaks VHDL
    // compilation and so gets the VHDL warning.
    T_Published published =
        publish("VHDLLIBDIR", platform_JoinPath(KORVA_GetLibDir(), "vhdl"), true);
    if (published.mProcessFailed)
        KORVA_MessageBox(KORVA_BOX_WARNING, kVhdlWarning, published.mAssignment.c_str());
    if (published.mVhdlFailed)
        KORVA_MessageBox(KORVA_BOX_WARNING, kVhdlWarning, published.mAssignment.c_str());
    // A value the user has set, even an empty one, is kept: it is not published again and no
    // directory is created for it. After a first parse has set the default, later parses in the
    // same process also return here.
    if (getenv("KORVA_USERLIB") != nullptr)
        return;
    std::string userLibrary = platform_JoinPath(platform_GetHomeDir(), "korvalib");
    published = publish("KORVA_USERLIB", userLibrary, false);
    if (published.mProcessFailed)
        KORVA_MessageBox(KORVA_BOX_WARNING,
                         "Unable to automatically set environment variable %s.\nGlobal library "
                         "preprocessing will fail.",
                         published.mAssignment.c_str());
    // Tried even when setting the variable failed, so the user may see both warnings.
    if (!file_EnsureDirectory(userLibrary.c_str()))
        KORVA_MessageBox(KORVA_BOX_WARNING,
                         "Unable to create global library preprocessing directory %s "
                         "(KORVA_USERLIB).\nGlobal library preprocessing will fail.",
                         userLibrary.c_str());
}

// Reads one option word; 0 after reporting an unknown option.
int16_t readOption(const std::string &inWord) {
    // Whole words are compared before letters are taken apart. That is why -sl means slave mode,
    // while -ls fails: its l is no known letter.
    for (const T_OptionWord &option : kOptionWords) {
        if (inWord == option.mWord) {
            gOptions.*option.mOption = option.mValue;
            return 1;
        }
    }
    for (const T_OptionWord &option : kHostWords) {
        if (strcasecmp(inWord.c_str(), option.mWord) == 0) {
            gOptions.*option.mOption = option.mValue;
            // A start by a host loads nothing, as if --no-load had been given.
            if (option.mOption == &T_CommandLineOptions::mEmbedding ||
                option.mOption == &T_CommandLineOptions::mActiveXMode)
                gOptions.mLoad = 0;
            return 1;
        }
    }
    // Takes the word as joined letters, skipping the leading dash: -dt sets DC and transient. In
    // -bx the batch option is set before x is refused, but the 0 then ends the parse. A lone dash
    // has no letters and passes without effect.
    for (size_t i = 1; i < inWord.size(); i++) {
        bool known = false;
        for (const T_OptionLetter &letter : kOptionLetters) {
            if (inWord[i] == letter.mLetter) {
                gOptions.*letter.mOption = 1;
                known = true;
            }
        }
        if (known)
            continue;
        // A second dash means a mistyped long word rather than a wrong letter. For --foo the loop
        // stops at index 1 and reports the whole word instead of a single character.
        if (inWord[i] == '-')
            reportError("ERROR: unknown option '%s'\n", inWord.c_str());
        else
            reportError("ERROR: unknown option %c in combination '%s'\n", inWord[i],
                        inWord.c_str());
        return 0;
    }
    return 1;
}

// Each file word overwrites the one before it, so the last file on the line is the one used. It is
// stored as an absolute path, so a later change of working directory does not affect it.
int16_t readFileWord(const std::string &inWord) {
    std::string path;
    if (!platform_MakeAbsolute(inWord.c_str(), path) || path.size() >= kPathSize) {
        reportError("ERROR: file name '%s' is too long\n", inWord.c_str());
        return 0;
    }
    snprintf(gOptions.mFileName, kPathSize, "%s", path.c_str());
    return 1;
}

// The order of the steps matters. The Tcl library is initialised with the started name before
// locateKernel replaces it, and the environment is published before Tcl imports it. All this
// precedes the options, so even a line with a bad option has published the environment.
int16_t cmdline_ReadOptions() {
    const char *cursor = sCommandLine.c_str();
    std::string word;
    if (!cmdline_NextToken(word, cursor)) {
        reportError("ERROR: empty command line '%s'\n", sCommandLine.c_str());
        return 0;
    }
    snprintf(gOptions.mProgramName, kPathSize, "%s", word.c_str());
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole word is kept;
    // /opt/bin/korva becomes korva.
    sInvokedAs = word.substr(word.find_last_of('/') + 1);
    tcl_InitLibrary(gOptions.mProgramName);
    if (!locateKernel())
        return 0;
    publishInstallation();
    // Comes after publishInstallation so that Tcl sees the variables just set. A failure costs
    // only variable expansion and does not end the parse.
    if (!tcl_ImportEnvironment())
        KORVA_MessageBox(
            KORVA_BOX_WARNING,
            "Unable to propagate environment variables to TCL interpretor.\nEnvironment "
            "variable expanding will fail.");
    while (cmdline_NextToken(word, cursor)) {
        // A word starting with '/' is a file path, never an option.
        int16_t read = word[0] == '-' ? readOption(word) : readFileWord(word);
        if (!read)
            return 0;
    }
    return 1;
}

void cmdline_PrintUsage() {
    console_Open();
    printf("Usage: %s {[OPTIONS] ...} file\n", sInvokedAs.c_str());
    printf("\n");
    printf("%s", kUsage);
}

// The first rule that applies decides the single message the user sees. Version comes before help,
// and both come before the rules on combinations and files, so they are answered even on a line
// that would otherwise be refused.
int16_t cmdline_CheckOptions() {
    const T_CommandLineOptions &o = gOptions;
    // Sweep and Monte Carlo modify an analysis and do not count as one, so -b -s alone is refused
    // for lack of an analysis. Verifying the circuit does count.
    bool analysis =
        o.mAc || o.mDc || o.mNoise || o.mOperatingPoint || o.mPowerup || o.mTransient || o.mVerify;
    bool compilation = o.mCompileAnalog || o.mCompileLogic;
    const char *file = o.mFileName;
    // Both answers end the parse: no run follows, yet nothing failed.
    if (o.mVersion) {
        console_Open();
        sAnswered = true;
        return 0;
    }
    if (o.mHelp) {
        cmdline_PrintUsage();
        sAnswered = true;
        return 0;
    }
    // Batch mode has no window in which to choose an analysis later, so the line must name the
    // work. Without batch mode neither is required.
    if (o.mBatch && !analysis && !compilation) {
        reportError("ERROR: no analysis specified\n");
        return 0;
    }
    if (analysis && compilation) {
        reportError("ERROR: compilations cannot be specified with other analysis\n");
        return 0;
    }
    if (o.mSweep && o.mMonteCarlo) {
        reportError("ERROR: sweep and monte carlo cannot be specified at the same time\n");
        return 0;
    }
    if (analysis && !file_IsNetlist(file) && !file_IsPatternFile(file)) {
        reportError("ERROR: a circuit netlist file must be specified\n");
        return 0;
    }
    // Together with the rule above on mixing, this leaves one form for a compilation: batch mode,
    // no analysis and a module file.
    if (compilation && !o.mBatch) {
        reportError("ERROR: --ca and --cl are only available in batch mode\n");
        return 0;
    }
    if (compilation && file[0] == '\0') {
        reportError("ERROR: a C module file must be specified\n");
        return 0;
    }
    if (o.mView && o.mBatch) {
        reportError("ERROR: --view is only available in graphic mode\n");
        return 0;
    }
    if (o.mView && !file_IsWaveformFile(file) && !file_IsBinaryHistoryFile(file)) {
        reportError("ERROR: a waveform file must be specified\n");
        return 0;
    }
    struct stat status;
    // Tested before existence so that a directory gets its own message. If stat fails, the next
    // check decides. An empty name skips both tests, since a line without a file is allowed when
    // nothing above demanded one.
    if (file[0] != '\0' && stat(file, &status) == 0 && S_ISDIR(status.st_mode)) {
        reportError("ERROR: '%s' is a directory instead of a file\n", file);
        return 0;
    }
    if (file[0] != '\0' && !file_Exists(file)) {
        reportError("ERROR: file '%s' does not exist\n", file);
        return 0;
    }
    return 1;
}

} // namespace

// Skips blanks and tabs, then takes a quoted or a plain word and leaves the cursor just behind it.
// Quotes count only at the start of a word and have no escapes: "my file.cir" -t gives two words,
// while a"b c" splits at the blank into a"b and c". On 0 the word keeps its old contents.
int16_t cmdline_NextToken(std::string &outWord, const char *&ioCursor) {
    while (*ioCursor == ' ' || *ioCursor == '\t')
        ioCursor++;
    if (*ioCursor == '\0')
        return 0;
    if (*ioCursor == '"') {
        const char *close = strchr(ioCursor + 1, '"');
        // A quote that is never closed moves the cursor to the end and answers 0, so the caller
        // sees it as the end of the line and later calls answer 0 as well.
        if (ioCursor[1] == '\0' || close == nullptr) {
            ioCursor += strlen(ioCursor);
            return 0;
        }
        outWord.assign(ioCursor + 1, close);
        ioCursor = close + 1;
        return 1;
    }
    const char *end = ioCursor + strcspn(ioCursor, " \t");
    outWord.assign(ioCursor, end);
    ioCursor = end;
    return 1;
}

// Starts from fresh options, so nothing carries over from an earlier parse; the three set to 1 are
// those the --no- words clear. A null line is read as an empty one, which cmdline_ReadOptions
// reports as an error. The checks run only if every word was read.
int16_t cmdline_Parse(const char *inCommandLine) {
    sCommandLine = inCommandLine != nullptr ? inCommandLine : "";
    gOptions = T_CommandLineOptions{};
    gOptions.mLogo = 1;
    gOptions.mLoad = 1;
    gOptions.mWait = 1;
    sAnswered = false;
    return cmdline_ReadOptions() && cmdline_CheckOptions();
}

// Lets the caller of a parse that gave 0 tell a line that was answered from one that failed. The
// next parse resets it.
int16_t cmdline_Answered() {
    return sAnswered ? 1 : 0;
}

// The line as it was given, program name included. The pointer holds until the next parse, which
// assigns the string anew.
const char *cmdline_GetText() {
    return sCommandLine.c_str();
}

// A bare name: the settings layer finds it in the user's configuration directory.
const char *KORVA_GetPreferenceFile() {
    return "korva.ini";
}
