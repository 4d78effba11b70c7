// Fuzz target: Verilog source through the compiler's lexer and its preprocessor (macros with
// and without arguments, nested and recursive expansions, conditionals, includes, line and
// uselib directives, strings, comments, protected text), from files as mixcomp reads them. The
// input is the design file and also an include file beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_verilog_world.h"
#include "verilog_compiler/front_end/lexer.h"
#include "verilog_compiler/front_end/preprocessor.h"
#include "verilog_compiler/front_end/session.h"

namespace {

// The files, per process, as fuzzing may run several.
const std::string sDir = "/tmp/korva-fuzz-verilog-" + std::to_string(getpid());
const std::string sDesign = sDir + "/top.v";
const std::string sInclude = sDir + "/a.vh";

// Token counts beyond this are the expansions of macros that multiply, not lexer work.
constexpr long kMaxTokens = 1L << 20;

bool fuzz_Write(const std::string &inPath, const uint8_t *inData, size_t inSize) {
    FILE *file = fopen(inPath.c_str(), "wb");
    if (file == nullptr)
        return false;
    size_t written = fwrite(inData, 1, inSize, file);
    return fclose(file) == 0 && written == inSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    if (inSize == 0)
        return 0;
    mkdir(sDir.c_str(), 0700);
    if (!fuzz_Write(sDesign, inData + 1, inSize - 1) ||
        !fuzz_Write(sInclude, inData + 1, inSize - 1))
        return 0;
    V2K_ResetDirectives();
    // Small enough to keep each input within the fuzzer's time limit.
    V2K_SetExpansionLimits(20000, size_t(2) << 20);
    auto *session = new V2K_Session(nullptr, nullptr, nullptr, true);
    // The first byte chooses Verilog-AMS.
    session->setAmsMode((inData[0] & 1) != 0);
    std::string incdir = "+incdir+" + sDir;
    std::vector<const char *> arguments = {incdir.c_str(), sDesign.c_str()};
    const char *work = nullptr;
    try {
        if (session->queueDesignArguments(2, arguments.data(), &work) && V2K_BeginScan(*session)) {
            V2K_TokenValue value = {};
            for (long count = 0; count < kMaxTokens; count++) {
                int code = V2K_Lex(&value);
                if (code == V2K_TOKEN_END_OF_INPUT)
                    break;
                V2K_ReleaseTokenValue(code, value);
            }
        }
    } catch (const T_ScannerFatal &) {
    }
    V2K_EndScan();
    delete session;
    unlink(sDesign.c_str());
    unlink(sInclude.c_str());
    return 0;
}
