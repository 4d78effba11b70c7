// The front-end option check: splits the arguments into design and tool arguments, expands
// command files, drops unknown options, and prints the usage text.
#include <sys/stat.h>

#include <cstring>

#include "verilog_compiler/front_end/command_file.h"
#include "verilog_compiler/front_end/session.h"

namespace {

// Command files that name each other stop at this depth instead of reading forever.
constexpr int kMaximumCommandFileDepth = 16;

// Written with fputs, so a percent sign needs no doubling. The options -elab, -magic and +liborder
// are accepted by splitArguments but not listed here.
const char kUsage[] =
    "\n"
    "Command Line options:\n"
    "---------------------\n\n"
    "-convert \n\tConverts a verilog 2001 design to its equivalent verilog 95.\n\n"
    "-optimal_multid_convert \n\tGenerates optimal array index expression\n"
    "\tin multi dimensional array conversion.\n\n"
    "-out <file_name> \n\tDecompiles the design to file <file_name>.\n"
    "\tThe default file name is \"v2k.final.v\"\n\n"
    "--ams \n\tApplication specific option to compile verilog AMS design.\n\n"
    "-work libname \n\tOverrides the logical library name by 'libname'.\n"
    "\tThe default logical library name is 'work'.\n\n"
    "+define+<macro_name>[=<macro_body>] \n\tDefines a macro in command line.\n\n"
    "-f <file_name> \n\tReads file <file_name> for other options.\n\n"
    "-y <dir_name>  \n\tSearches for unresolved modules in directory <dir_name>.\n\n"
    "-v <file_name> \n\tSearches for unresolved modules in file <file_name>.\n\n"
    "+libext+<ext> \n\tSearches in library directory using extension <ext>.\n\n"
    "+librescan \n\tSearches from the begining of library list for undefined modules\n"
    "\tAlso forces multiple search in the same library.\n\n"
    "+incdir+<'+' separated dir_names> \n\tFor `include files, searches '+' separated "
    "directories.\n\n"
    "-decompile_hierarchically \n\tdecompiles the top level modules of -work specific\n"
    "\tor by default work library and the elaborated hierarchy under those top levels.\n\n"
    "-help \n\tDisplays all command line options.\n\n"
    "\n";

bool options_Is(const char *inArgument, const char *inOption) {
    return V2K_StrICmp(inArgument, inOption) == 0;
}

// Finds the text anywhere in the argument and ignores case, so "+DEFINE+A=1" matches "+define+".
// This suits options that carry their value in the same word.
bool options_Contains(const char *inArgument, const char *inText) {
    return strcasestr(inArgument, inText) != nullptr;
}

} // namespace

void V2K_Session::printUsage(FILE *inStream) {
    fputs(kUsage, inStream);
    fflush(inStream);
}

// Returns 1 when the caller may go on and 0 after the usage text or a failed command file. The
// caller's lists change only on success, because the split fills local lists that are swapped in
// at the end. With no arguments the result is 1 and the lists stay as they were.
int V2K_Session::processCommandLine(int inCount, const char *const *inArguments,
                                    V2K_ArgumentList *outDesign, V2K_ArgumentList *outTool) {
    if (inCount == 0)
        return 1;
    V2K_ArgumentList design;
    V2K_ArgumentList tool;
    bool split = splitArguments(inCount, inArguments, design, tool, 0) == SPLIT_OK;
    // Help is looked for before the split result is judged, since -help itself makes the result
    // differ from SPLIT_OK. It is thus honoured even when a command file before it failed.
    for (int i = 0; i < tool.count(); i++) {
        if (options_Is(tool.at(i), "-help")) {
            printUsage(stdout);
            return 0;
        }
    }
    if (!split)
        return 0;
    if (outDesign != nullptr)
        outDesign->swap(design);
    if (outTool != nullptr)
        outTool->swap(tool);
    return 1;
}

// Sorts the arguments into the two lists in the order they are met, with the words of a command
// file placed where its -f stood. For "a.v -f list b.v", where the file list holds "c.v -convert",
// the design list becomes a.v, c.v, b.v and the tool list -convert. A failed file does not end the
// loop, so further bad files are reported too; SPLIT_STOPPED does end it.
V2K_Session::SplitResult V2K_Session::splitArguments(int inCount, const char *const *inArguments,
                                                     V2K_ArgumentList &ioDesign,
                                                     V2K_ArgumentList &ioTool, int inDepth) {
    SplitResult result = SPLIT_OK;
    for (int i = 0; i < inCount && result != SPLIT_STOPPED; i++) {
        const char *argument = inArguments[i];
        // The value must come from the same list: an option at the end of a command file does not
        // take the next word of the list that named the file.
        bool hasValue = i + 1 < inCount;
        if (options_Is(argument, "-work") || options_Is(argument, "-y") ||
            options_Is(argument, "-v")) {
            // An option that takes a value and stands last is dropped.
            if (hasValue) {
                // Option and value are stored side by side, and the index moves past the value so
                // that it is not examined as an option itself.
                ioDesign.append(argument);
                ioDesign.append(inArguments[++i]);
            }
        } else if (options_Is(argument, "+librescan") || options_Is(argument, "+liborder") ||
                   options_Contains(argument, "+libext+")) {
            ioDesign.append(argument);
        } else if (options_Is(argument, "-f")) {
            if (hasValue) {
                SplitResult file =
                    expandCommandFile(inArguments[++i], ioDesign, ioTool, inDepth + 1);
                // Relies on the numeric order of SplitResult: the greater value is kept, so a
                // later good file does not hide an earlier failure.
                if (file > result)
                    result = file;
            }
        } else if (options_Contains(argument, "+incdir+")) {
            ioDesign.append(argument);
        } else if (options_Is(argument, "-elab") || options_Is(argument, "-convert")) {
            ioTool.append(argument);
        } else if (options_Is(argument, "-optimal_multid_convert")) {
            ioDesign.append(argument);
        } else if (options_Is(argument, "-help")) {
            ioTool.append(argument);
            // Ends this loop and, through the result passed up, the loops of the lists that led
            // here. The words after -help are not read.
            result = SPLIT_STOPPED;
        } else if (options_Contains(argument, "+define+")) {
            ioDesign.append(argument);
        } else if (options_Is(argument, "-out") || options_Is(argument, "-magic")) {
            if (hasValue) {
                ioTool.append(argument);
                ioTool.append(inArguments[++i]);
            }
        } else if (options_Is(argument, "-decompile_hierarchically") ||
                   options_Is(argument, "--ams")) {
            ioTool.append(argument);
        } else if (argument[0] == '+') {
            // An unknown option is reported and dropped but leaves the result as it is, so the run
            // goes on.
            mMessages->print("Unknown option %s. Ignoring and continuing..\n", argument);
        } else if (argument[0] == '-') {
            mMessages->print("Unknown option %s. Ignoring and continuing ..\n", argument);
        } else {
            // What starts with neither sign is taken as a design argument, an empty word included.
            ioDesign.append(argument);
        }
    }
    return result;
}

V2K_Session::SplitResult V2K_Session::expandCommandFile(const char *inPath,
                                                        V2K_ArgumentList &ioDesign,
                                                        V2K_ArgumentList &ioTool, int inDepth) {
    // The command line has depth 0 and a file it names depth 1, so 16 nested files are read and
    // the 17th is refused.
    if (inDepth > kMaximumCommandFileDepth) {
        mMessages->print("%s: command files nested too deeply\n", inPath);
        return SPLIT_FAILED;
    }
    FILE *file = fopen(inPath, "r");
    struct stat status;
    // Opening a directory for reading can succeed, so the file type is checked as well. The check
    // uses the open descriptor and therefore concerns the very file that will be read.
    if (file == nullptr || fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        if (file != nullptr)
            fclose(file);
        mMessages->print("%s is not a valid file\n", inPath);
        return SPLIT_FAILED;
    }
    V2K_PtrArray words(10);
    V2K_ReadCommandFile(file, &words);
    // Closed before the recursion, so nested command files do not pile up open streams.
    fclose(file);
    V2K_ArgumentList list;
    for (size_t i = 0; i < words.count(); i++) {
        list.append(static_cast<const char *>(words.at(i)));
        // The word is freed straight after it is appended, which requires the list to hold its own
        // copy.
        V2K_Free(words.at(i));
    }
    // The depth is passed unchanged; a -f inside this list adds the next level.
    return splitArguments(list.count(), list.words(), ioDesign, ioTool, inDepth);
}
