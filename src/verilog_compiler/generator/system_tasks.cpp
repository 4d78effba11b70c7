// System task enables inside processes, tasks and functions: output through the run time's
// printf ($display, $write and their file and radix forms, whose Verilog formats are translated
// here, once, into printf formats and value conversions), files, memory files, the time format
// and the end or pause of a simulation. Unknown tasks are warned about and left out.
#include <cctype>
#include <cstring>
#include <string>

#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// The display and write family: the task's default conversion, whether it ends its line and
// whether its first argument is the channel.
struct systask_DisplayTask {
    // Compared exactly, with the dollar sign; it also opens the error messages of the call.
    const char *mName;
    // Conversion text put behind an argument that no format string consumes and that is not real.
    // A specifier such as %h brings its own conversion and ignores this one.
    const char *mRadix;
    bool mLineEnd;
    // When set, the first argument is written as the channel and is not printed; otherwise the
    // output goes to Z3AV_MCD_STDOUT.
    bool mChannel;
};

const systask_DisplayTask kDisplays[] = {
    {"$display", ".mGetStr(Z3AV_DEC_STR)", true, false},
    {"$displayb", ".mGetStr(Z3AV_BIN_STR)", true, false},
    {"$displayo", ".mGetStr(Z3AV_OCT_STR)", true, false},
    {"$displayh", ".mGetStr(Z3AV_HEX_STR)", true, false},
    {"$write", ".mGetStr(Z3AV_DEC_STR)", false, false},
    {"$writeb", ".mGetStr(Z3AV_BIN_STR)", false, false},
    {"$writeo", ".mGetStr(Z3AV_OCT_STR)", false, false},
    {"$writeh", ".mGetStr(Z3AV_HEX_STR)", false, false},
    {"$fdisplay", ".mGetStr(Z3AV_DEC_STR)", true, true},
    {"$fdisplayb", ".mGetStr(Z3AV_BIN_STR)", true, true},
    {"$fdisplayo", ".mGetStr(Z3AV_OCT_STR)", true, true},
    {"$fdisplayh", ".mGetStr(Z3AV_HEX_STR)", true, true},
    {"$fwrite", ".mGetStr(Z3AV_DEC_STR)", false, true},
    {"$fwriteb", ".mGetStr(Z3AV_BIN_STR)", false, true},
    {"$fwriteo", ".mGetStr(Z3AV_OCT_STR)", false, true},
    {"$fwriteh", ".mGetStr(Z3AV_HEX_STR)", false, true},
};

// Empty elements are kept as null, so that an argument's index stays its position in the call. A
// missing list and an empty one both give an empty vector; callers that care about the difference
// test the list pointer themselves.
std::vector<V2K_Object *> systask_Arguments(V2K_Object *inList) {
    std::vector<V2K_Object *> arguments;
    if (V2K_Node *list = V2K_AsNode(inList))
        for (size_t i = 0; i < list->childCount(); i++)
            arguments.push_back(list->childOrNull(i));
    return arguments;
}

// Does not return, so the code after a failed check may rely on what was checked.
template <class E>
[[noreturn]] void systask_Fail(const V2K_Object *inNode, const std::string &inText) {
    VERILOG_Fail<E>(inNode, (inText + "\n").c_str());
}

// The string of a string literal, null for any other argument.
const char *systask_StringOf(V2K_Object *inArgument) {
    if (inArgument == nullptr || inArgument->kind() != V2K_VALUE)
        return nullptr;
    const V2K_ConstValue *value = static_cast<V2K_Value *>(inArgument)->value();
    if (value == nullptr || value->valueKind() != V2K_VALUE_STRING)
        return nullptr;
    // A literal without text still gives a non-null pointer, because callers take null to mean
    // that the argument is not a string literal.
    return value->text() != nullptr ? value->text() : "";
}

// The module's members as seen from the code being written: through mParent inside the object
// of a task that can wait.
const char *systask_ModulePath(const VERILOG_GenerationContext &inContext) {
    return inContext.mInConcurrentTask ? "mParent->" : "";
}

// Builds the printf format and the argument list of one display call.
class systask_Format {
public:
    // Keeps only references and pointers, so the context, the call and the task name must outlive
    // the object. systask_Display passes a name from the constant table kDisplays.
    systask_Format(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inCall,
                   const char *inTask)
        : mContext(ioContext), mCall(inCall), mTask(inTask) {}

    // The inside of a C++ string literal, without its quotes and with escapes already in place.
    // Each conversion added to it, apart from the doubled percent sign, needs one entry in
    // mArguments, in the same order, or the printf call would read the wrong arguments.
    std::string mFormat;
    // Each entry brings its own leading comma, so the text can follow the closing quote directly
    // and is simply empty when there is nothing to print.
    std::string mArguments;

    // The argument as a value: "%s" and its text with the conversion.
    void addValue(V2K_Object *inArgument, const char *inConversion) {
        // The run time turns the value into text, so printf sees a string whatever the radix. For
        // x in decimal this adds %s to the format and ,(x).mGetStr(Z3AV_DEC_STR) to the arguments.
        mFormat += "%s";
        addArgument(inArgument, inConversion);
    }

    // Translates the format string, which may consume the arguments after it; the index of
    // the next argument not consumed.
    size_t translate(const char *inText, const std::vector<V2K_Object *> &inArguments,
                     size_t inNext) {
        // One pass from left to right. With "q=%0d%%" and the argument x, the format becomes
        // q=%s%%, the arguments become ,(x).mGetStr(Z3AV_DEC_STR, false), and the result is inNext
        // + 1, since the doubled percent sign consumes nothing.
        for (const char *c = inText; *c != '\0'; c++) {
            // A backslash that ends the text has no partner to copy and goes on to addText like
            // any other character.
            if (*c == '\\' && c[1] != '\0') {
                // A Verilog escape sequence is also a C one: it stays as written.
                mFormat += *c;
                mFormat += *++c;
                continue;
            }
            if (*c != '%') {
                addText(*c);
                continue;
            }
            const char *specifier = c + 1;
            if (*specifier == '%') {
                mFormat += "%%";
                c = specifier;
                continue;
            }
            const char *letter = specifier;
            // Takes in digits and dots without judging them; convert decides which sizes a letter
            // allows. If the text ends before a letter is found, as in "%5", the format is
            // refused.
            while (std::isdigit(static_cast<unsigned char>(*letter)) || *letter == '.')
                letter++;
            if (*letter == '\0')
                fail(inArguments, inNext,
                     std::string("'%") + specifier + "' is not recognized as a valid format");
            inNext = convert(std::string(specifier, letter), *letter, inArguments, inNext);
            // Stops on the letter itself, because the loop's increment then moves past it.
            c = letter;
        }
        return inNext;
    }

private:
    // A character of the format's text; a quote or control character the source could not
    // hold unescaped is written as an escape, so the generated literal always stays closed.
    void addText(char inCharacter) {
        // VERILOG_EscapeText works on a string, so the character gets a terminator of its own.
        const char text[2] = {inCharacter, '\0'};
        mFormat += VERILOG_EscapeText(text, true);
    }

    // The argument's text with the conversion after it, after a comma unless the text so far
    // opens a call.
    void addArgument(V2K_Object *inArgument, const char *inConversion, bool inFirst = false) {
        // Expressions write their text to the context. While mCapture points at mArguments, that
        // text is collected there instead of going straight out; the former target is put back
        // afterwards, so an outer capture carries on where it was.
        std::string *saved = mContext.mCapture;
        // The parentheses keep the conversion on the whole expression: a + b becomes (a + b)
        // followed by the conversion.
        mArguments += inFirst ? "(" : ",(";
        mContext.mCapture = &mArguments;
        inArgument->emitExpression(mContext);
        mContext.mCapture = saved;
        mArguments += ")";
        mArguments += inConversion;
    }

    // The index may lie past the last argument, as with a broken format that has nothing after it;
    // the call then gives the place.
    [[noreturn]] void fail(const std::vector<V2K_Object *> &inArguments, size_t inIndex,
                           const std::string &inText) {
        // Literals carry no line of their own: the call's stands for them.
        V2K_Object *at = inIndex < inArguments.size() && inArguments[inIndex] != nullptr &&
                                 inArguments[inIndex]->line() > 0
                             ? inArguments[inIndex]
                             : mCall;
        systask_Fail<VERILOG_Unsupported>(at, mTask + (": " + inText));
    }

    // One specifier: its width and precision as written and its letter.
    size_t convert(const std::string &inSize, char inLetter,
                   const std::vector<V2K_Object *> &inArguments, size_t inNext) {
        // The lower-case letter only chooses the branch, so %H works like %h. For real formats the
        // letter is written as given, which keeps the upper-case exponent of %E.
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(inLetter)));
        // Consumes no argument, so it has to come before the check for a missing one and returns
        // the index unchanged.
        if (lower == 'm') {
            mFormat += "%s";
            mArguments += std::string(", ") + systask_ModulePath(mContext) + "mInstanceName";
            return inNext;
        }
        if (lower == 'l' || lower == 'u' || lower == 'z')
            fail(inArguments, inNext,
                 std::string("'%") + lower + "' not yet supported (Verilog 2001)");
        bool real = lower == 'e' || lower == 'f' || lower == 'g';
        // The size rules together: a dot is accepted for e, f and g only, and a size without a dot
        // has to be empty or exactly "0". So %0d and %8.3f pass these two checks, while %5d, %8f
        // and %.2d are refused.
        if (inSize.find('.') != std::string::npos && !real)
            fail(inArguments, inNext, "precision format are authorized only for real number");
        // A zero width prints a number without its leading blanks or zeros, as IEEE 1364 has it.
        bool unpadded = inSize == "0";
        if (!inSize.empty() && !unpadded && inSize.find('.') == std::string::npos)
            fail(inArguments, inNext, "'%" + inSize + inLetter + "' is not a valid format");
        // An argument left empty between commas counts as missing too. The error belongs to the
        // call, since there is no argument to point at.
        if (inNext >= inArguments.size() || inArguments[inNext] == nullptr)
            systask_Fail<VERILOG_Semantic>(mCall, mTask + std::string(": no argument for '%") +
                                                      inSize + inLetter + "'");
        V2K_Object *argument = inArguments[inNext];
        switch (lower) {
        case 'b':
        case 'o':
        case 'd':
        case 'h': {
            const char *radix = lower == 'b'   ? "Z3AV_BIN_STR"
                                : lower == 'o' ? "Z3AV_OCT_STR"
                                : lower == 'd' ? "Z3AV_DEC_STR"
                                               : "Z3AV_HEX_STR";
            // Without the zero the second parameter is left out and mGetStr uses its default.
            addValue(argument,
                     (std::string(".mGetStr(") + radix + (unpadded ? ", false)" : ")")).c_str());
            break;
        }
        case 'c':
        case 's':
        case 'v':
        case 't':
            // Of these four letters only t has an unpadded form; %0s, %0c and %0v are refused.
            if (unpadded && lower != 't')
                fail(inArguments, inNext, "'%" + inSize + inLetter + "' is not a valid format");
            if (lower == 'c') {
                mFormat += "%c";
                addArgument(argument, ".mToChar()");
            } else if (lower == 't') {
                mFormat += "%s";
                // The call is opened here and closed below, with the argument in between; inFirst
                // leaves out the comma that would otherwise follow the parenthesis. For %0t and t
                // the result is
                // ,vbtUnpadded(vbtTimeFormat::smGetStr((t).mToDouble(),mTimeScale.mGetUnit())).
                mArguments += unpadded ? ",vbtUnpadded(vbtTimeFormat::smGetStr("
                                       : ",vbtTimeFormat::smGetStr(";
                addArgument(argument, ".mToDouble()", true);
                mArguments += std::string(",") + systask_ModulePath(mContext) +
                              "mTimeScale.mGetUnit())" + (unpadded ? ")" : "");
            } else {
                addValue(argument,
                         lower == 's' ? ".mGetStr(Z3AV_STR)" : ".mGetStr(Z3AV_STRENGTH_STR)");
            }
            break;
        case 'e':
        case 'f':
        case 'g':
            if (unpadded)
                fail(inArguments, inNext, "'%" + inSize + inLetter + "' is not a valid format");
            // Size and letter go to printf as written, for example %8.3E, and the argument is
            // converted to the double that printf expects for them.
            mFormat += "%" + inSize + inLetter;
            addArgument(argument, ".mToDouble()");
            break;
        // Reached by letters without a translation, such as x, even though printf itself would
        // know some of them.
        default:
            fail(inArguments, inNext,
                 std::string("'%") + inLetter + "' is not recognized as a valid format");
        }
        return inNext + 1;
    }

    VERILOG_GenerationContext &mContext;
    V2K_SysTaskCall *mCall;
    const char *mTask;
};

// Collects the whole format and argument list first and writes them as one statement at the end.
// With n as an integer variable, $display("n=%d", n) becomes vbtSystTF::smDisplay(Z3AV_MCD_STDOUT,
// "n=%s\n",(n).mGetStr(Z3AV_DEC_STR));
void systask_Display(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inCall,
                     const systask_DisplayTask &inTask) {
    std::vector<V2K_Object *> arguments = systask_Arguments(inCall->getArguments());
    // $display() has one empty argument, which prints as the empty line it stands for.
    if (arguments.size() == 1 && arguments[0] == nullptr)
        arguments.clear();
    size_t next = 0;
    PrintfContext(ioContext, "vbtSystTF::smDisplay(");
    if (inTask.mChannel && !arguments.empty() && arguments[0] != nullptr) {
        ioContext.printScalar(arguments[0], 2);
        PrintfContext(ioContext, ", ");
        // Printing starts after the channel.
        next = 1;
    } else {
        if (inTask.mChannel)
            systask_Fail<VERILOG_Semantic>(inCall, std::string(inTask.mName) +
                                                       ": a channel descriptor is expected");
        PrintfContext(ioContext, "Z3AV_MCD_STDOUT, ");
    }
    systask_Format format(ioContext, inCall, inTask.mName);
    // A string literal is taken as a format wherever it stands in the list, and translate moves
    // next past the arguments it used. In $display(a, "%h", b, c) the variables a and c print in
    // the task's radix and b in hexadecimal, provided none of them is real.
    while (next < arguments.size()) {
        V2K_Object *argument = arguments[next++];
        if (argument == nullptr) {
            // An argument left empty between commas prints as one blank.
            format.mFormat += " ";
        } else if (const char *text = systask_StringOf(argument)) {
            next = format.translate(text, arguments, next);
        } else if (argument->isReal()) {
            // A real prints as a real with six significant digits, not as the integer it rounds to.
            format.mFormat += "%#g";
            // addArgument is private to systask_Format, so the same change of the capture target
            // is made here on the public text. The # in the conversion keeps trailing zeros: 1.5
            // prints as 1.50000.
            format.mArguments += ",(";
            std::string *saved = ioContext.mCapture;
            ioContext.mCapture = &format.mArguments;
            argument->emitExpression(ioContext);
            ioContext.mCapture = saved;
            format.mArguments += ").mToDouble()";
        } else {
            format.addValue(argument, inTask.mRadix);
        }
    }
    // Adds a backslash and an n, not a line feed, as the text still has to pass through the C++
    // compiler as a literal.
    if (inTask.mLineEnd)
        format.mFormat += "\\n";
    // Both texts are passed as data for %s, so the percent signs they contain reach the generated
    // code untouched.
    PrintfContext(ioContext, "\"%s\"%s);\n", format.mFormat.c_str(), format.mArguments.c_str());
}

void systask_Fclose(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inCall) {
    V2K_Object *list = inCall->getArguments();
    std::vector<V2K_Object *> arguments = systask_Arguments(list);
    // No list, more than one element and an empty element are each refused, so printScalar below
    // gets a real node.
    if (list == nullptr)
        systask_Fail<VERILOG_Semantic>(inCall, "$fclose, an argument is expected");
    if (arguments.size() > 1)
        systask_Fail<VERILOG_Semantic>(inCall, "$fclose, only one argument is allowed");
    if (arguments.empty() || arguments[0] == nullptr)
        systask_Fail<VERILOG_Semantic>(inCall, "$fclose, argument expected");
    PrintfContext(ioContext, "vbtSystTF::smFclose(");
    ioContext.printScalar(arguments[0], 2);
    PrintfContext(ioContext, ");\n");
}

// With a file name f and a memory m, $readmemh writes (m).mReadMem(smFileName, line,
// (f).mGetStr(), first, last, true), where line is the line number of the call. The file name and
// the memory are required; a bound left out is computed from the memory by the generated code.
void systask_ReadMem(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inCall, bool inHex) {
    const char *suffix = inHex ? "h" : "b";
    V2K_Object *list = inCall->getArguments();
    std::vector<V2K_Object *> arguments = systask_Arguments(list);
    if (list == nullptr)
        systask_Fail<VERILOG_Semantic>(inCall, std::string("$readmem") + suffix +
                                                   ", two to four arguments are expected");
    if (arguments.size() < 2 || arguments[0] == nullptr || arguments[1] == nullptr)
        systask_Fail<VERILOG_Semantic>(inCall, std::string("$readmem") + suffix +
                                                   ", two to four arguments are expected");
    V2K_Object *memory = arguments[1];
    // The expression is written out again for each use: once as the object and twice for each
    // bound left out, so up to five times.
    auto emitMemory = [&]() {
        PrintfContext(ioContext, "(");
        memory->emitExpression(ioContext);
        PrintfContext(ioContext, ")");
    };
    emitMemory();
    PrintfContext(ioContext, ".mReadMem(smFileName, %d, (", inCall->line());
    arguments[0]->emitExpression(ioContext);
    PrintfContext(ioContext, ").mGetStr(), ");
    // Index 2 is the first bound and index 3 the last. Each falls back on its own, so an empty
    // third argument may be followed by a given fourth. MIN and MAX make the default independent
    // of the declared direction: bounds 0 and 7 or 7 and 0 both give 0 and 7.
    for (size_t i = 2; i < 4; i++) {
        if (i < arguments.size() && arguments[i] != nullptr) {
            ioContext.printScalar(arguments[i], 2);
        } else {
            PrintfContext(ioContext, i == 2 ? "MIN(" : "MAX(");
            emitMemory();
            PrintfContext(ioContext, ".MSB(), ");
            emitMemory();
            PrintfContext(ioContext, ".LSB())");
        }
        PrintfContext(ioContext, ", ");
    }
    PrintfContext(ioContext, "%s);\n", inHex ? "true" : "false");
}

void systask_TimeFormat(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inCall) {
    V2K_Object *list = inCall->getArguments();
    std::vector<V2K_Object *> arguments = systask_Arguments(list);
    // A call without a list writes a full set of defaults and so undoes an earlier $timeformat.
    if (list == nullptr) {
        PrintfContext(ioContext,
                      "vbtTimeFormat::smSet(-vbtTimeScale::smDefaultUnit, 0L, \"\", 20L);\n");
        return;
    }
    if (arguments.size() > 4)
        return;
    // Checked before the first text is written, and for all positions, because the code below
    // tests only how many arguments there are.
    for (V2K_Object *argument : arguments)
        if (argument == nullptr)
            systask_Fail<VERILOG_Semantic>(inCall, "$timeformat: empty argument");
    PrintfContext(ioContext, "vbtTimeFormat::smSet(");
    ioContext.printScalar(arguments[0], 2);
    PrintfContext(ioContext, ", ");
    // Trailing arguments may be left out one by one. With two given, the last two values are an
    // empty suffix literal and 20L, the same as in the call without a list.
    if (arguments.size() > 1)
        ioContext.printScalar(arguments[1], 2);
    else
        PrintfContext(ioContext, "0L");
    PrintfContext(ioContext, ", ");
    if (arguments.size() > 2)
        ioContext.printScalar(arguments[2], 0);
    else
        PrintfContext(ioContext, "\"\"");
    PrintfContext(ioContext, ", ");
    if (arguments.size() > 3)
        ioContext.printScalar(arguments[3], 2);
    else
        PrintfContext(ioContext, "20L");
    PrintfContext(ioContext, ");\n");
}

void systask_PrintTimeScale(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inCall) {
    if (inCall->getArguments() != nullptr)
        systask_Fail<VERILOG_Unsupported>(inCall, "argument not yet supported");
    // Keeps the index within 0 to 15 before the lookup; outside this range an empty text is
    // printed.
    auto unitText = [](int16_t inIndex) {
        return inIndex >= 0 && inIndex < 16 ? VERILOG_TimeUnitText(inIndex) : "";
    };
    // Module name and units are resolved during generation, so the statement prints a fixed text.
    // The name is escaped because it ends up inside a string literal.
    PrintfContext(ioContext,
                  "Z3AV_McdPrintf(Z3AV_MCD_STDOUT, \"Time scale of (%s) is %s / %s\\n\");\n",
                  VERILOG_EscapeText(ioContext.mModuleName, true), unitText(ioContext.mTimeUnit),
                  unitText(ioContext.mTimePrecision));
}

// The level argument of $finish and $stop, null without one.
V2K_Object *systask_Level(V2K_SysTaskCall *inCall, const char *inTask) {
    // An argument left empty gives null as well, so it has the same effect as no argument.
    std::vector<V2K_Object *> arguments = systask_Arguments(inCall->getArguments());
    if (arguments.size() > 1)
        systask_Fail<VERILOG_Semantic>(inCall,
                                       std::string(inTask) + " must have zero or one argument");
    return arguments.empty() ? nullptr : arguments[0];
}

// Without a level nothing is written, so the task then acts without this message. The object
// passed along is the module in both cases, reached through mParent from inside a concurrent task.
void systask_StopFinishMessage(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inCall,
                               const char *inTask, V2K_Object *inLevel) {
    if (inLevel == nullptr)
        return;
    PrintfContext(ioContext,
                  "vbtSystTF::smStopFinish(%d, %s, \"%s\", KORVA_ACTIVE_SOLVER_SIMULATION_TIME, ",
                  inCall->line(), ioContext.mInConcurrentTask ? "mParent" : "this", inTask);
    ioContext.printScalar(inLevel, 2);
    PrintfContext(ioContext, ");\n");
}

// The message has to be written before the return, or the generated code would never reach it.
void systask_Finish(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inCall) {
    systask_StopFinishMessage(ioContext, inCall, "$finish", systask_Level(inCall, "$finish"));
    // The run ends as its own end, results kept; a function cannot return the process's status,
    // the kernel ends the logic side after this step all the same.
    PrintfContext(ioContext, "Z3AV_Finish();\n");
    // Outside a function the generated body is left at once with false; systask_Stop leaves it
    // with true.
    if (!ioContext.mInFunction)
        PrintfContext(ioContext, "return false;\n");
}

void systask_Stop(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inCall) {
    V2K_Object *level = systask_Level(inCall, "$stop");
    // The generated code needs the names of a process's callback and state, so without a process
    // name there is nothing to schedule and the call is refused like one in a function.
    if (ioContext.mInFunction || ioContext.mProcessName == nullptr)
        systask_Fail<VERILOG_Semantic>(inCall, "$stop is not allowed in a function");
    const char *process = ioContext.mProcessName;
    const char *name = inCall->getGeneratedName();
    // For a process p and a generated name s1 this writes an event for smp with no delay, then
    // GET_LABEL with mStatep and label_s1. Both must come before the return written below, which
    // ends this pass through the process.
    PrintfContext(ioContext,
                  "Z3AV_ScheduleProcessEvent(0.0, TIME_REL, %s, (T_Z3AVCbHandle)sm%s, true, "
                  "Z3AV_EVENT_STOP);\nGET_LABEL(mState%s, label_%s);\n",
                  "this", process, process, name);
    systask_StopFinishMessage(ioContext, inCall, "$stop", level);
    // The label stands right behind the return, so that the process can go on there with the
    // statement after $stop. The lone semicolon gives the label a statement to belong to, even at
    // the end of a block. Generated names must differ within one body, as C++ rejects a repeated
    // label.
    PrintfContext(ioContext, "return true;\nlabel_%s:\n;\n", name);
}

} // namespace

// The display family is looked up in its table first, the other tasks by name after it. A missing
// name becomes an empty string, matches nothing and ends in the warning. An unknown task does not
// stop the compilation, unlike an unknown system function: a statement can be left out, but an
// expression needs a value.
void V2K_SysTaskCall::emitProcess(VERILOG_GenerationContext &ioContext) {
    const char *name = getCalledName();
    std::string called = name != nullptr ? name : "";
    for (const systask_DisplayTask &task : kDisplays)
        if (called == task.mName) {
            systask_Display(ioContext, this, task);
            return;
        }
    if (called == "$fclose")
        systask_Fclose(ioContext, this);
    else if (called == "$readmemh" || called == "$readmemb")
        systask_ReadMem(ioContext, this, called == "$readmemh");
    else if (called == "$timeformat")
        systask_TimeFormat(ioContext, this);
    else if (called == "$printtimescale")
        systask_PrintTimeScale(ioContext, this);
    else if (called == "$finish")
        systask_Finish(ioContext, this);
    else if (called == "$stop")
        systask_Stop(ioContext, this);
    else
        VERILOG_ReportWarning("%s(%d): not yet handled system task '%s' (ignored)\n", fileName(),
                              line(), called.c_str());
}

// Writes nothing to the generated code, whatever the name, which is why the context parameter has
// no name.
void V2K_PlaSysTaskCall::emitProcess(VERILOG_GenerationContext &) {
    const char *name = getCalledName();
    VERILOG_ReportWarning("%s(%d): not yet handled PLA system task '%s' (ignored)\n", fileName(),
                          line(), name != nullptr ? name : "");
}
