// Preprocessor runs: the source files and their includes, the main scanner's text, comment,
// string, language, include and conditional states, position markers and reporting. Macro
// definitions, uses and their expansion are in macros.cpp.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korva/files.h"
#include "korva/messages.h"
#include "korva/results.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "korva/vprep.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "vprep/prep.h"

// State of the one run in progress: the stack of open sources, the scanner state, the macro being
// handled and the output. VPREP_PreProcess resets it before and after a run, so two runs cannot
// overlap.
T_PrepRun gPrep;

namespace {

// Kept outside gPrep, so VPREP_PreProcess has to reset it separately. Empty writes leave it as it
// is.
bool sPrepAtLineStart = true; // the output's last character was a line feed

// The character after the word must not continue an identifier, so "modules" does not match
// "module". It is looked at only after the word itself has matched, which keeps the access within
// the terminated text.
bool prepStartsWord(const char *inText, const char *inWord) {
    size_t length = strlen(inWord);
    return strncmp(inText, inWord, length) == 0 && !prep_IsIdentifierChar(inText[length]);
}

// ".include" and the like: a keyword in any letter case and one blank after it.
bool prepStartsInclude(const char *inText, const char *inWord, bool inAnyCase) {
    size_t length = strlen(inWord);
    bool same =
        inAnyCase ? strncasecmp(inText, inWord, length) == 0 : strncmp(inText, inWord, length) == 0;
    // prep_IsBlank counts a carriage return as blank, but here it belongs to the line end: a bare
    // ".include" on a CRLF line is not taken as a directive.
    return same && prep_IsBlank(inText[length]) && inText[length] != '\r';
}

// Lookahead that yields '\0' past the end, so callers can test the character after the last one.
char prepAt(const std::string &inText, size_t inPos) {
    return inPos < inText.size() ? inText[inPos] : '\0';
}

void prepFail(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));

// Formats first and passes the result on as an argument of "%s", so a percent sign in a file name
// is not read as a format. Text beyond 4095 characters is cut. VPREP_Error sets mFailed, which
// ends prepScan; callers only have to return.
void prepFail(const char *inFormat, ...) {
    char text[4096];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    VPREP_Error("%s", text);
}

// The file a name stands for: beside the including file first, then as given, then for an
// include the installation's include directory (the shipped natures and disciplines); the
// exact name, then one that differs only in case. False when none is a file.
bool prepResolve(const std::string &inName, const std::string &inIncluder, T_PrepSource &ioSource) {
    std::string name = platform_NormalizeSeparators(inName.c_str());
    std::vector<std::string> candidates;
    // The top source comes with an empty includer and so has a single candidate, as does an
    // absolute name.
    bool relativeInclude = !inIncluder.empty() && !name.empty() && name[0] != '/';
    if (relativeInclude)
        candidates.push_back(platform_JoinPath(platform_ParentDir(inIncluder), name));
    candidates.push_back(name);
    const char *installed = KORVA_GetIncludeDir();
    if (relativeInclude && installed != nullptr && *installed != '\0')
        candidates.push_back(platform_JoinPath(installed, name));
    for (const std::string &candidate : candidates) {
        std::string found;
        if (platform_FindFileIgnoringCase(candidate.c_str(), found) &&
            platform_MakeAbsolute(found.c_str(), ioSource.mPath)) {
            // mFull has symbolic links resolved and is what prepInclude compares to detect
            // recursion; mPath stays the path as found, for opening and for markers. The string
            // from realpath is owned here and must be freed. If it is null, mPath serves for both.
            char *full = realpath(found.c_str(), nullptr);
            ioSource.mFull = full != nullptr ? full : ioSource.mPath;
            free(full);
            return true;
        }
    }
    return false;
}

// Reads a whole source; false after reporting through the given reporter.
bool prepRead(T_PrepSource &ioSource, void (*inReport)(const char *, ...)) {
    const char *refusal = nullptr;
    int descriptor = platform_OpenTextFile(ioSource.mPath.c_str(), &refusal);
    if (descriptor < 0) {
        if (refusal != nullptr)
            inReport("unable to read file '%s' (%s)\n", ioSource.mName.c_str(), refusal);
        else
            inReport("unable to open file '%s'\n", ioSource.mName.c_str());
        return false;
    }
    char block[8192];
    ssize_t length;
    while ((length = read(descriptor, block, sizeof block)) != 0) {
        // An interrupted read is repeated; only a length of 0 means the end of the file.
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0) {
            close(descriptor);
            inReport("unable to read file '%s' (%s)\n", ioSource.mName.c_str(), strerror(errno));
            return false;
        }
        ioSource.mText.append(block, static_cast<size_t>(length));
    }
    close(descriptor);
    return true;
}

// The source record of a name: its expansion and the file it resolves to.
T_PrepSource prepSourceOf(const std::string &inName, const std::string &inIncluder) {
    T_PrepSource source;
    source.mName = inName;
    const char *expanded = KORVA_TclExpandPath(inName.c_str());
    if (expanded != nullptr && inName != expanded)
        source.mExpanded = expanded;
    // An unresolved name becomes the path itself, so that the failure shows up when prepRead tries
    // to open it and is reported there.
    if (!prepResolve(source.mExpanded.empty() ? inName : source.mExpanded, inIncluder, source))
        source.mPath = source.mFull = source.mExpanded.empty() ? inName : source.mExpanded;
    return source;
}

// The order matters: the marker takes its path from the last source and its number from mLine, so
// both must be set first. The includer keeps its own text and position in its record, where
// scanning picks up again later.
void prepEnterSource(T_PrepSource &&ioSource, bool inIncluded) {
    gPrep.mSources.push_back(std::move(ioSource));
    gPrep.mLine = 1;
    prep_WriteMarker(inIncluded);
    gPrep.mState = MAIN_TEXT;
}

// An include directive's file name, with or without quotes.
void prepInclude(const std::string &inMatched) {
    T_PrepSource &includer = gPrep.mSources.back();
    // Saved before mLine is reused for the included file; prepLeaveInclude restores it and
    // prepReportPosition prints it as the "included at" line.
    includer.mSavedLine = gPrep.mLine;
    std::string name = inMatched;
    // Each end is stripped by itself, so a name with only an opening quote loses that one too.
    if (!name.empty() && (name.front() == '"' || name.front() == '\''))
        name.erase(0, 1);
    if (!name.empty() && (name.back() == '"' || name.back() == '\''))
        name.pop_back();
    T_PrepSource source = prepSourceOf(name, includer.mPath);
    // Another spelling of a path that is being read is the same file.
    for (const T_PrepSource &open : gPrep.mSources) {
        if (open.mFull == source.mFull) {
            prepFail("recursive include of file '%s'\n", name.c_str());
            return;
        }
    }
    if (!prepRead(source, prepFail))
        return;
    // Only a file that was read in full is archived and entered as a dependency of its includer.
    KORVA_ArchiveAddFile(name.c_str(), "Include file");
    if (gPrep.mDependency != nullptr)
        KORVA_WritePrivateProfileString(includer.mPath.c_str(), source.mPath.c_str(), "yes",
                                        gPrep.mDependency);
    prepEnterSource(std::move(source), true);
}

// The record is popped first because the marker must name the includer. Language, conditionals and
// comment depth are not restored: a comment or `ifdef left open in the included file goes on in
// the includer.
void prepLeaveInclude() {
    gPrep.mSources.pop_back();
    gPrep.mLine = gPrep.mSources.back().mSavedLine;
    prep_WriteMarker(true);
}

// Called when the top source is used up. At most one message is given, and an unfinished macro
// comes before an open comment or conditional. All of these also set mFailed, so the output is
// dropped.
void prepEndOfTop() {
    if (gPrep.mCurrentMacro != nullptr && gPrep.mState == MAIN_CALL_ARGUMENTS &&
        gPrep.mCall.mSeparatorRead)
        prepFail("unexpected end-of-file during expansion of macro '%s'\n",
                 gPrep.mCurrentMacro->mName.c_str());
    else if (gPrep.mCurrentMacro != nullptr)
        prepFail("unexpected end-of-file in macro '%s'\n", gPrep.mCurrentMacro->mName.c_str());
    else if (gPrep.mCommentDepth > 0)
        prepFail("unexpected end-of-file in comment\n");
    else if (!gPrep.mConditionals.empty())
        prepFail("unexpected end-of-file in `ifdef\n");
}

void prepElse() {
    if (gPrep.mConditionals.empty()) {
        prepFail("`else encountered without `ifdef\n");
        return;
    }
    T_PrepConditional &level = gPrep.mConditionals.back();
    if (level.mElseSeen) {
        prepFail("`else already encountered for current `ifdef\n");
        return;
    }
    level.mElseSeen = true;
    // Reached from active or skipped text only. With an undefined name in active text the state is
    // MAIN_SKIPPED and mResume is MAIN_TEXT, so `else turns the output on. For an `ifdef nested in
    // skipped text mResume is MAIN_SKIPPED, so both of its branches stay skipped.
    gPrep.mState = gPrep.mState == MAIN_TEXT ? MAIN_SKIPPED : level.mResume;
}

void prepEndif() {
    if (gPrep.mConditionals.empty()) {
        prepFail("`endif encountered without `ifdef\n");
        return;
    }
    // Back to the state around the `ifdef, whichever branch was current. It must be read before
    // the level is popped.
    gPrep.mState = gPrep.mConditionals.back().mResume;
    gPrep.mConditionals.pop_back();
}

// The rules that hold only at the start of a line; false when none matched.
bool prepLineStart(const std::string &inText, size_t &ioPos) {
    // Blanks before a keyword are allowed. ioPos moves only on a match; otherwise prepText goes on
    // with the first blank, and the keyword behind it is no longer at a line start.
    size_t start = ioPos;
    while (start < inText.size() && prep_IsBlank(inText[start]))
        start++;
    const char *rest = inText.c_str() + start;
    for (const char *word : {"module", "primitive"}) {
        if (prepStartsWord(rest, word)) {
            // Set before the marker, since in Verilog being inside a module is enough to get
            // markers even when line directives are off. The end of a module clears the flag after
            // its marker for the same reason.
            gPrep.mInsideModule = true;
            prep_WriteMarker();
            prep_Write(word);
            ioPos = start + strlen(word);
            return true;
        }
    }
    for (const char *word : {"endmodule", "endprimitive"}) {
        if (prepStartsWord(rest, word)) {
            // The keyword gets a line feed of its own so that the marker starts a new line. The
            // marker repeats the current line number because the rest of this source line is still
            // to be copied.
            prep_Write(std::string(word) + "\n");
            prep_WriteMarker();
            gPrep.mInsideModule = false;
            ioPos = start + strlen(word);
            return true;
        }
    }
    if (strncmp(rest, ">>>", 3) == 0) {
        prep_Write(inText.substr(ioPos, start + 3 - ioPos));
        ioPos = start + 3;
        gPrep.mState = MAIN_LANGUAGE;
        return true;
    }
    // ".inc" does not catch ".include", because a blank must follow the keyword. These words,
    // `define and `undef have to be matched here: elsewhere on a line prepText hands them to
    // prep_UseMacro as macro names.
    const std::pair<const char *, bool> includes[] = {
        {"`include", false}, {".include", true}, {".inc", true}};
    for (const auto &[word, anyCase] : includes) {
        if (prepStartsInclude(rest, word, anyCase)) {
            prep_WriteMarker();
            ioPos = start + strlen(word) + 1;
            gPrep.mState = MAIN_INCLUDE;
            return true;
        }
    }
    const std::pair<const char *, T_PrepState> macros[] = {{"`define", MAIN_DEFINE_NAME},
                                                           {"`undef", MAIN_UNDEF}};
    for (const auto &[word, state] : macros) {
        if (prepStartsWord(rest, word)) {
            ioPos = start + strlen(word);
            gPrep.mState = state;
            return true;
        }
    }
    return false;
}

// Consumes one piece per call: a line feed, a line-start construct, a backquoted word, the start
// of a comment, an identifier or a single character.
void prepText(const std::string &inText, size_t &ioPos) {
    char c = inText[ioPos];
    char next = prepAt(inText, ioPos + 1);
    if (c == '\n') {
        prep_Write("\n");
        gPrep.mLine++;
        ioPos++;
        // A marker asked for in the middle of a line waits for the line feed, so it does not split
        // the line. mLine is already raised, so it names the line that follows.
        if (gPrep.mMarkerPending) {
            gPrep.mMarkerPending = false;
            prep_WriteMarker();
        }
        return;
    }
    if ((ioPos == 0 || inText[ioPos - 1] == '\n') && prepLineStart(inText, ioPos))
        return;
    if (c == '`') {
        size_t length = prep_IdentifierLength(inText.c_str() + ioPos + 1);
        std::string word = inText.substr(ioPos + 1, length);
        // The position passes the word before any handler runs, because `else and `endif change
        // only the state. Unlike `include, these conditionals are recognised anywhere in a line.
        ioPos += 1 + length;
        if (length == 0)
            prep_Write("`");
        else if (word == "ifdef")
            gPrep.mState = MAIN_IFDEF;
        else if (word == "else")
            prepElse();
        else if (word == "endif")
            prepEndif();
        else
            prep_UseMacro(word, "`" + word);
        return;
    }
    if (c == '/' && next == '*') {
        gPrep.mCommentDepth = 1;
        gPrep.mState = MAIN_COMMENT;
        ioPos += 2;
        return;
    }
    if (c == '/' && next == '/') {
        size_t end = inText.find('\n', ioPos);
        // Stops in front of the line feed, so that the next step copies and counts it.
        ioPos = end == std::string::npos ? inText.size() : end;
        return;
    }
    if (c == '"')
        gPrep.mState = MAIN_STRING;
    // An identifier is copied whole, anything else one character at a time: "12ab" goes out as
    // "1", "2" and "ab". An opening quote is copied here as well, and prepString takes over behind
    // it.
    size_t length = prep_IdentifierLength(inText.c_str() + ioPos);
    length = length == 0 ? 1 : length;
    prep_Write(inText.substr(ioPos, length));
    ioPos += length;
}

void prepComment(const std::string &inText, size_t &ioPos) {
    char c = inText[ioPos];
    char next = prepAt(inText, ioPos + 1);
    if (c == '/' && next == '*') {
        gPrep.mCommentDepth++;
        ioPos += 2;
    } else if (c == '*' && next == '/') {
        ioPos += 2;
        if (--gPrep.mCommentDepth == 0) {
            gPrep.mState = MAIN_TEXT;
            // A SPICE section keeps the comment's line feeds instead: a marker there would
            // split the statement the comment sat in.
            if (gPrep.mLanguage != PREP_SPICE)
                prep_WriteMarker();
        }
    } else {
        if (c == '\n') {
            // Outside SPICE the line feeds are dropped from the output and the marker after the
            // comment restores the count, so mLine must be kept up here.
            gPrep.mLine++;
            if (gPrep.mLanguage == PREP_SPICE)
                prep_Write("\n");
        }
        ioPos++;
    }
}

// Strings of active text (echoed) and of skipped text (dropped).
void prepString(const std::string &inText, size_t &ioPos, bool inActive) {
    char c = inText[ioPos];
    char next = prepAt(inText, ioPos + 1);
    size_t length = 1;
    if (c == '\\') {
        // An escape needs a character behind it on the same line. The position is not moved on an
        // error, as mFailed stops the scan.
        if (next == '\n' || next == '\0') {
            prepFail("unexpected backslash in string\n");
            return;
        }
        // The escaped character is taken along with its backslash, so in "a\"b" the middle quote
        // does not end the string.
        length = 2;
    } else if (c == '\n') {
        prepFail("unexpected newline in string\n");
        return;
    } else if (c == '"') {
        gPrep.mState = inActive ? MAIN_TEXT : MAIN_SKIPPED;
    }
    if (inActive)
        prep_Write(inText.substr(ioPos, length));
    ioPos += length;
}

// Handles the rest of a ">>>" line, copying it as it stands. Several language names may follow
// each other, and the last one holds.
void prepLanguage(const std::string &inText, size_t &ioPos) {
    char c = inText[ioPos];
    if (prep_IsBlank(c)) {
        prep_Write(std::string(1, c));
        ioPos++;
        return;
    }
    if (c == '\n') {
        prep_Write("\n");
        gPrep.mLine++;
        ioPos++;
        gPrep.mState = MAIN_TEXT;
        // Written once the language is set and mLine raised, so the marker has the new language's
        // form and names the first line of the section.
        prep_WriteMarker(true);
        return;
    }
    const std::pair<const char *, T_PrepLanguage> languages[] = {
        {"SPICE", PREP_SPICE}, {"VERILOG", PREP_VERILOG}, {"VHDL", PREP_VHDL}};
    for (const auto &[word, language] : languages) {
        size_t length = strlen(word);
        if (strncasecmp(inText.c_str() + ioPos, word, length) == 0) {
            prep_Write(inText.substr(ioPos, length));
            gPrep.mLanguage = language;
            ioPos += length;
            return;
        }
    }
    prepFail("unexpected character '%c'\n", c);
}

// Length of an include file name: the longest of a double-quoted text, a single-quoted text
// and a run up to a blank or a line feed.
size_t prepFileNameLength(const std::string &inText, size_t inPos) {
    // For "a b.v" in double quotes the run up to the blank is 2 characters and the quoted text 7,
    // so 7 is returned. Without a closing quote the run decides.
    size_t run = inPos;
    while (run < inText.size() && !prep_IsBlank(inText[run]) && inText[run] != '\n')
        run++;
    size_t longest = run - inPos;
    for (char quote : {'"', '\''}) {
        if (inText[inPos] != quote)
            continue;
        size_t close = inText.find(quote, inPos + 1);
        if (close != std::string::npos)
            longest = std::max(longest, close + 1 - inPos);
    }
    return longest;
}

void prepIncludeName(const std::string &inText, size_t &ioPos) {
    char c = inText[ioPos];
    if (prep_IsBlank(c)) {
        ioPos++;
        return;
    }
    if (c == '\n') {
        prepFail("expected file name after 'include (got newline)\n");
        return;
    }
    size_t length = prepFileNameLength(inText, ioPos);
    std::string matched = inText.substr(ioPos, length);
    // ioPos belongs to the includer's record, so it is moved past the name before prepInclude adds
    // a source. After the include, scanning continues with the rest of the directive's line.
    ioPos += length;
    gPrep.mState = MAIN_TEXT;
    prepInclude(matched);
}

void prepIfdef(const std::string &inText, size_t &ioPos, bool inActive) {
    char c = inText[ioPos];
    if (prep_IsBlank(c)) {
        ioPos++;
        return;
    }
    if (c == '\n') {
        prepFail("unexpected newline after `ifdef\n");
        return;
    }
    size_t length = prep_IdentifierLength(inText.c_str() + ioPos);
    if (length == 0) {
        prepFail("unexpected character '%c' after `ifdef\n", c);
        return;
    }
    std::string name = inText.substr(ioPos, length);
    ioPos += length;
    bool defined = prep_FindMacro(name) != nullptr;
    // A level is pushed even in skipped text, so that the inner `else and `endif pair with it and
    // not with an outer `ifdef. mResume keeps the surrounding state: a defined name does not
    // reactivate text inside a skipped branch.
    gPrep.mConditionals.push_back({name, defined, inActive ? MAIN_TEXT : MAIN_SKIPPED});
    gPrep.mState = inActive && defined ? MAIN_TEXT : MAIN_SKIPPED;
}

// Line feeds are still written, so skipped lines become empty ones and the numbering holds without
// a marker. Strings are followed so that a quoted `endif does not end the branch.
void prepSkipped(const std::string &inText, size_t &ioPos) {
    char c = inText[ioPos];
    if (c == '\n') {
        prep_Write("\n");
        gPrep.mLine++;
        ioPos++;
        return;
    }
    if (c == '"') {
        gPrep.mState = MAIN_SKIPPED_STRING;
        ioPos++;
        return;
    }
    if (c == '`') {
        const char *rest = inText.c_str() + ioPos + 1;
        if (prepStartsWord(rest, "ifdef")) {
            ioPos += 6;
            gPrep.mState = MAIN_SKIPPED_IFDEF;
            return;
        }
        if (prepStartsWord(rest, "else")) {
            ioPos += 5;
            prepElse();
            return;
        }
        if (prepStartsWord(rest, "endif")) {
            ioPos += 6;
            prepEndif();
            return;
        }
    }
    ioPos++;
}

// Text and position are fields of the current source itself, so where a handler leaves ioPos is
// where the next step starts. States without a case here go to the macro code.
void prepStep(const std::string &inText, size_t &ioPos) {
    switch (gPrep.mState) {
    case MAIN_TEXT:
        prepText(inText, ioPos);
        return;
    case MAIN_COMMENT:
        prepComment(inText, ioPos);
        return;
    case MAIN_STRING:
        prepString(inText, ioPos, true);
        return;
    case MAIN_SKIPPED_STRING:
        prepString(inText, ioPos, false);
        return;
    case MAIN_LANGUAGE:
        prepLanguage(inText, ioPos);
        return;
    case MAIN_INCLUDE:
        prepIncludeName(inText, ioPos);
        return;
    case MAIN_IFDEF:
        prepIfdef(inText, ioPos, true);
        return;
    case MAIN_SKIPPED_IFDEF:
        prepIfdef(inText, ioPos, false);
        return;
    case MAIN_SKIPPED:
        prepSkipped(inText, ioPos);
        return;
    default:
        prep_StepMacroState(inText, ioPos);
        return;
    }
}

void prepScan() {
    while (!gPrep.mFailed) {
        // Looked up anew on each turn, because a step may have entered an include and changed
        // which source is last.
        T_PrepSource &source = gPrep.mSources.back();
        if (source.mPos < source.mText.size()) {
            prepStep(source.mText, source.mPos);
        } else if (gPrep.mSources.size() > 1) {
            prepLeaveInclude();
        } else {
            prepEndOfTop();
            return;
        }
    }
}

// The offending line of the current source, for a report.
void prepShowLine() {
    const T_PrepSource &source = gPrep.mSources.back();
    size_t start = 0;
    // Finds the line by counting mLine - 1 line feeds from the start of the text. Nothing is
    // printed when the position lies behind the last line.
    for (long line = 1; line < gPrep.mLine && start != std::string::npos; line++) {
        start = source.mText.find('\n', start);
        if (start != std::string::npos)
            start++;
    }
    if (start == std::string::npos || start >= source.mText.size())
        return;
    size_t end = source.mText.find('\n', start);
    std::string line = source.mText.substr(start, end == std::string::npos ? end : end - start);
    KORVA_Message("LINE: %s\n", line.c_str());
}

void prepReportPosition() {
    if (gPrep.mSources.empty())
        return;
    prepShowLine();
    KORVA_Message("FILE: %s(%ld)\n", gPrep.mSources.back().mName.c_str(), gPrep.mLine);
    // Goes from the innermost includer outwards. mLine belongs to the current source only, so the
    // others show the line saved at their include directive.
    for (auto source = std::next(gPrep.mSources.rbegin()); source != gPrep.mSources.rend();
         ++source)
        KORVA_Message("  included at: %s(%ld)\n", source->mName.c_str(), source->mSavedLine);
}

const char *prepMarkerPath() {
    return gPrep.mSources.empty() ? "" : gPrep.mSources.back().mPath.c_str();
}

} // namespace

// A line feed is deliberately not blank, as the callers must see it to count lines and end
// directives. The carriage return is, which lets CRLF text through.
bool prep_IsBlank(char inChar) {
    return inChar == ' ' || inChar == '\t' || inChar == '\f' || inChar == '\r';
}

bool prep_IsIdentifierStart(char inChar) {
    return (inChar >= 'a' && inChar <= 'z') || (inChar >= 'A' && inChar <= 'Z') || inChar == '_';
}

bool prep_IsIdentifierChar(char inChar) {
    return prep_IsIdentifierStart(inChar) || (inChar >= '0' && inChar <= '9') || inChar == '$';
}

// Zero when the text does not start with a letter or underscore; digits and '$' count only after
// that. The text must be null-terminated, since the terminator stops the loop.
size_t prep_IdentifierLength(const char *inText) {
    if (!prep_IsIdentifierStart(inText[0]))
        return 0;
    size_t length = 1;
    while (prep_IsIdentifierChar(inText[length]))
        length++;
    return length;
}

void prep_Write(const std::string &inText) {
    if (inText.empty() || gPrep.mOutput == nullptr)
        return;
    fwrite(inText.data(), 1, inText.size(), gPrep.mOutput);
    sPrepAtLineStart = inText.back() == '\n';
}

void prep_WriteMarker(bool inOrigin) {
    const char *prefix = nullptr;
    if (gPrep.mLanguage == PREP_VERILOG && (gPrep.mLineDirectives || gPrep.mInsideModule))
        prefix = "`line ";
    else if (gPrep.mLanguage == PREP_VHDL && gPrep.mLineDirectives)
        prefix = "--`line ";
    else if (gPrep.mLanguage == PREP_SPICE && gPrep.mLineDirectives && inOrigin)
        // A comment line to the netlist reader where the source changes, so that its messages
        // can name the file and line; elsewhere SPICE text keeps its lines instead.
        prefix = "*`line ";
    if (prefix == nullptr)
        return;
    // The SPICE marker is a comment only if its star is the first character of a line.
    if (gPrep.mLanguage == PREP_SPICE && !sPrepAtLineStart)
        prep_Write("\n");
    prep_Write(prefix + std::to_string(gPrep.mLine) + " \"" + prepMarkerPath() + "\"\n");
}

// SPICE keeps its numbering by an empty line in place of the directive, the other languages by a
// marker.
void prep_EndDirectiveLine() {
    if (gPrep.mLanguage == PREP_SPICE)
        prep_Write("\n");
    else
        prep_WriteMarker();
}

// Returns 1 when the output was committed, else 0. The text goes to a replacement that takes the
// output's place only at the end. The flags count as set only when they are exactly 1, and the
// dependency name is kept as a pointer for the whole run.
int16_t VPREP_PreProcess(const char *inDependencyFile, const char *inInput, const char *inOutput,
                         int16_t inLineDirectives, int16_t inStartInVerilog) {
    if (inInput == nullptr || inOutput == nullptr) {
        KORVA_Error("unable to start pre-processing (internal error - bad API arguments)\n");
        return 0;
    }
    gPrep = T_PrepRun();
    gPrep.mLanguage = inStartInVerilog == 1 ? PREP_VERILOG : PREP_SPICE;
    gPrep.mLineDirectives = inLineDirectives == 1;
    gPrep.mDependency = inDependencyFile;
    sPrepAtLineStart = true;
    T_FileReplacement output;
    if (!platform_BeginReplacement(inOutput, output)) {
        KORVA_Error("unable to open output file '%s'\n", inOutput);
        return 0;
    }
    gPrep.mOutput = output.mFile;
    T_PrepSource top = prepSourceOf(inInput, "");
    // KORVA_Error instead of prepFail, since no source is open yet whose position could be
    // reported.
    bool done = prepRead(top, KORVA_Error);
    if (done) {
        prepEnterSource(std::move(top), false);
        prepScan();
        done = !gPrep.mFailed;
    }
    // Drops the pointer to the output stream before the replacement is committed or abandoned. The
    // outcome must already be in done, as this also discards mFailed.
    gPrep = T_PrepRun();
    if (done && platform_CommitReplacement(output))
        return 1;
    if (done)
        KORVA_Error("unable to write output file '%s' (%s)\n", inOutput, strerror(errno));
    else
        platform_AbandonReplacement(output);
    // A partial or stale output must not pass for the preprocessed source next time.
    unlink(inOutput);
    return 0;
}

int16_t VPREP_PutEnv(const char *inAssignment) {
    return platform_SetEnvironmentAssignment(inAssignment) ? 1 : 0;
}

double VPREP_GetVersion() {
    return 5.5;
}

const char *VPREP_GetVersionString() {
    // Static so that the returned pointer stays valid; each call fills in the same text again.
    static char text[128];
    snprintf(text, sizeof text, "VPREP (release %d.%d.%d%s of %s)", 5, 5, 0, "", __DATE__);
    return text;
}

void VPREP_Error(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vError(inFormat, args);
    va_end(args);
    prepReportPosition();
    // This flag, not a return value, stops the scan and makes VPREP_PreProcess fail. VPREP_Warning
    // reports the same way but leaves it alone, so the run goes on.
    gPrep.mFailed = true;
}

void VPREP_Warning(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vWarning(inFormat, args);
    va_end(args);
    prepReportPosition();
}
