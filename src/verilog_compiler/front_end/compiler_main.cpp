// The run of the compiler program: options, banner, session, option check, analysis, and with
// "--compile" the build inside the tool-chain set-up; then the teardown and the exit code.
#include "verilog_compiler/front_end/compiler_main.h"

#include <new>

#include <sys/stat.h>
#include <unistd.h>

#include "korva/plugin.h"
#include "korva/services.h"
#include "platform/paths.h"
#include "verilog_compiler/front_end/console.h"
#include "verilog_compiler/front_end/index_files.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

const ExecuteProcessCallbacks kToolChainCallbacks = {VERILOG_ReportMessage, VERILOG_ReportWarning,
                                                     VERILOG_ReportError,   VERILOG_WriteOut,
                                                     VERILOG_WriteErr,      nullptr};

// The tool chain the services library builds with unless "--compiler" names another.
const char kDefaultToolChain[] = "gcc";

void main_PrintBanner() {
    const char *kRule = "-----------------------------------------------------------------\n";
    VERILOG_WriteOut("%s%s\n%s", kRule, "KORVA", kRule);
    VERILOG_WriteOut("  Verilog-AMS Compiler Release %d.%d.%d%s of %s\n", KORVA_RELEASE_MAJOR,
                     KORVA_RELEASE_MINOR, KORVA_RELEASE_BUILD, "", __DATE__);
    VERILOG_WriteOut("\n");
}

// The build of the analysed tree: 1 when every unit library was built.
int main_Build(V2K_Root &ioRoot, const VERILOG_ProgramOptions &inOptions) {
    if (!inOptions.mOutputDir.empty() && !platform_CreateDirectories(inOptions.mOutputDir)) {
        VERILOG_ReportError("unable to create the output directory '%s'\n",
                            inOptions.mOutputDir.c_str());
        return 0;
    }
    auto *context = new VERILOG_GenerationContext(inOptions.mOutputDir.c_str());
    if (!inOptions.mTimeScale.isNull())
        context->mDefaultTimeScale = inOptions.mTimeScale.text();
    context->mAms = inOptions.mAms ? 1 : 0;
    VERILOG_SetupToolChain(inOptions.mVerbose);
    if (inOptions.mDebug)
        SERVICE_SetCompilerMode(2);
    if (inOptions.mOptimized)
        SERVICE_SetCompilerMode(0);
    if (!inOptions.mCompiler.empty()) {
        SERVICE_SetCompiler(inOptions.mCompiler.c_str());
        context->mCompiler = inOptions.mCompiler.c_str();
    }
    context->mIp = inOptions.mIp ? 1 : 0;
    SERVICE_SetCompilerEnvironment(&kToolChainCallbacks);
    SERVICE_CreateTclInterpreter(&kToolChainCallbacks);
    int result = 1;
    try {
        ioRoot.build(*context);
    } catch (const VERILOG_Exception &) {
        // The generator reported the cause before it threw.
        result = 0;
    }
    SERVICE_DestroyTclInterpreter();
    delete context;
    return result;
}

// Writes the analysed design to the file through a temporary file renamed into place, so that a
// failed write never leaves a truncated design behind: 1 when written.
int main_WriteDesign(V2K_Root &ioRoot, const std::string &inFile) {
    // A fresh temporary name beside the file: an existing file of the user is never taken.
    std::string temporary = inFile + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    FILE *stream = descriptor >= 0 ? fdopen(descriptor, "w") : nullptr;
    if (stream == nullptr) {
        if (descriptor >= 0) {
            close(descriptor);
            remove(temporary.c_str());
        }
        VERILOG_ReportError("unable to open the output file %s\n", inFile.c_str());
        return 0;
    }
    // mkstemp makes the file private; the design file gets the modes a plain fopen would give.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    ioRoot.writeToFile(stream, 0);
    bool written = ferror(stream) == 0;
    written = fclose(stream) == 0 && written;
    if (!written || rename(temporary.c_str(), inFile.c_str()) != 0) {
        remove(temporary.c_str());
        VERILOG_ReportError("unable to write the output file %s\n", inFile.c_str());
        return 0;
    }
    return 1;
}

// Option check, analysis and build: 1 when the run worked.
int main_Run(V2K_Session &ioSession, const VERILOG_ProgramOptions &inOptions) {
    {
        // The analysis reads the design arguments as the check expanded them: command files
        // read, unknown options and the tool options' values left out.
        V2K_ArgumentList design;
        if (ioSession.processCommandLine(static_cast<int>(inOptions.mFrontEnd.size()),
                                         inOptions.mFrontEnd.data(), &design, nullptr) != 1) {
            VERILOG_ReportError("unable to process the command line arguments\n");
            return 0;
        }
        if (inOptions.mAms)
            ioSession.setAmsMode(true);
        if (inOptions.mPreprocess)
            return ioSession.preprocess(design.count(), design.words(), stdout);
        if (ioSession.analyse(design.count(), design.words()) != 1) {
            VERILOG_ReportError("unable to analyse the design file\n");
            return 0;
        }
    }
    V2K_Root *root = ioSession.root();
    if (root == nullptr) {
        VERILOG_ReportError("unable to get the parser root (internal error)\n");
        return 0;
    }
    ioSession.setVerilog95(inOptions.mConvert);
    if (!inOptions.mOutFile.empty() && main_WriteDesign(*root, inOptions.mOutFile) != 1)
        return 0;
    // Without "--compile" the run only analyses: nothing is generated, so the tool chain is
    // not set up.
    return inOptions.mCompile ? main_Build(*root, inOptions) : 1;
}

} // namespace

void VERILOG_ReadProgramOptions(int inCount, const char *const *inArguments,
                                VERILOG_ProgramOptions &outOptions) {
    auto is = [](const char *inArgument, const char *inOption) {
        return V2K_StrICmp(inArgument, inOption) == 0;
    };
    for (int i = 1; i < inCount; i++) {
        const char *argument = inArguments[i];
        const char *value = i + 1 < inCount ? inArguments[i + 1] : nullptr;
        std::string *text = nullptr;
        if (is(argument, "--output-dir"))
            text = &outOptions.mOutputDir;
        else if (is(argument, "--circuit"))
            text = &outOptions.mCircuit;
        else if (is(argument, "--compiler"))
            text = &outOptions.mCompiler;
        else if (is(argument, "-out"))
            text = &outOptions.mOutFile;
        if (text != nullptr || is(argument, "--timescale")) {
            if (value == nullptr)
                continue;
            if (text != nullptr)
                *text = value;
            else
                outOptions.mTimeScale = V2K_InternedString(value);
            i++;
        } else if (is(argument, "--no-logo")) {
            outOptions.mNoLogo = true;
        } else if (is(argument, "--compile")) {
            outOptions.mCompile = true;
        } else if (is(argument, "--debug") || is(argument, "-g")) {
            outOptions.mDebug = true;
        } else if (is(argument, "--optimized") || is(argument, "-O")) {
            outOptions.mOptimized = true;
        } else if (is(argument, "--verbose") || is(argument, "-v")) {
            outOptions.mVerbose = true;
        } else if (is(argument, "--ams")) {
            outOptions.mAms = true;
        } else if (is(argument, "--ip")) {
            outOptions.mIp = true;
        } else if (is(argument, "-convert")) {
            outOptions.mConvert = true;
        } else if (is(argument, "-E")) {
            outOptions.mPreprocess = true;
        } else {
            outOptions.mFrontEnd.push_back(argument);
        }
    }
}

void VERILOG_SetupToolChain(bool inVerbose) {
    char scratch[1024];
    SERVICE_SetApplicationDirectories("mixcomp", scratch, sizeof scratch);
    SERVICE_SetCompilerMode(0);
    SERVICE_SetCompilerVerbose(inVerbose ? 1 : 0);
    SERVICE_SetCompiler(kDefaultToolChain);
}

int VERILOG_CompilerMain(int inCount, const char *const *inArguments) {
    try {
        VERILOG_ProgramOptions options;
        VERILOG_ReadProgramOptions(inCount, inArguments, options);
        // The token listing owns standard output: no banner, no index file, and the notices
        // go to standard error.
        if (!options.mPreprocess)
            VERILOG_SetIndexPaths(options.mOutputDir.c_str(), options.mCircuit.c_str());
        if (!options.mNoLogo && !options.mPreprocess)
            main_PrintBanner();
        auto *session = new (std::nothrow) V2K_Session(nullptr, nullptr, nullptr, true);
        if (session == nullptr) {
            VERILOG_ReportError("unable to create the Verilog-AMS parser (internal error)\n");
            return 1;
        }
        session->replaceMessages(
            new VERILOG_ConsoleCatalogue(options.mPreprocess ? stderr : stdout));
        // Includes are also looked for in the installation's include directory.
        char module[1024];
        if (SERVICE_SetApplicationDirectories("mixcomp", module, sizeof module))
            session->setSystemIncludeDirectory(SERVICE_GetIncludeDir());
        int result = main_Run(*session, options);
        // A run that reported an error never succeeds, whatever step let it pass.
        if (session->messages()->errorCount() > 0)
            result = 0;
        V2K_ReleaseDesign(session->root());
        delete session;
        return result == 1 ? 0 : 1;
    } catch (const std::bad_alloc &) {
        V2K_OutOfMemory();
    }
}
