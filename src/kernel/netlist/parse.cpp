// Parse contexts and the parser's entry points. Each entry is parsed in a context of its own
// (scanner over the entry text, definition being filled, file and label for error reports,
// caller data), pushed for the parse and popped after it, so that a handler may parse the
// entries of a library while its own entry is still being reduced.
#include "kernel/netlist/parse.h"

#include <setjmp.h>
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/recovery.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/parsecontext.h"
#include "korva/messages.h"

int32_t gParseErrorCount = 0;

int16_t netlist_RunParser(void *ioScanner);

namespace {

struct T_ParseContext {
    T_ScanState mScan;
    void *mScanner;
    T_SubcktDefinition *mDefinition;
    const char *mText;
    const char *mFileName;
    const char *mLabel;
    void *mCallerData;
    void *mResult; // what a .MODEL card created
    // The statement the entry was read as, when its reader counted lines.
    std::string mOriginFile;
    int32_t mOriginLine;
};

std::vector<std::unique_ptr<T_ParseContext>> sContexts;

// Where a failure of the generated scanner (memory, buffer growth) jumps back to: the parse or
// the scanner creation that ran it, which then fails the entry.
sigjmp_buf *sScannerFailure = nullptr;

// The dispersion words, interned while a parse is running so that words compare by pointer.
struct T_DispersionWords {
    const char *mLot;
    const char *mDev;
    const char *mGauss;
    const char *mGaussian;
    const char *mUniform;
    const char *mForms[8]; // LOT/GAUSS ... DEV/UNIFORM
};
T_DispersionWords sWords;
bool sWordsKnown = false;

bool internDispersionWords() {
    if (sWordsKnown)
        return true;
    const char *kinds[] = {"LOT", "DEV"};
    const char *distributions[] = {"GAUSS", "GAUSSIAN", "UNIFORM"};
    sWords.mLot = netlist_HashString(0, "LOT");
    sWords.mDev = netlist_HashString(0, "DEV");
    sWords.mGauss = netlist_HashString(0, "GAUSS");
    sWords.mGaussian = netlist_HashString(0, "GAUSSIAN");
    sWords.mUniform = netlist_HashString(0, "UNIFORM");
    bool known = sWords.mLot && sWords.mDev && sWords.mGauss && sWords.mGaussian && sWords.mUniform;
    int form = 0;
    for (const char *kind : kinds) {
        sWords.mForms[form++] = netlist_HashString(0, "%s", kind);
        for (const char *distribution : distributions) {
            sWords.mForms[form] = netlist_HashString(0, "%s/%s", kind, distribution);
            known = known && sWords.mForms[form++] != nullptr;
        }
    }
    sWordsKnown = known;
    return known;
}

bool isDistribution(const char *inWord) {
    return inWord == sWords.mGauss || inWord == sWords.mGaussian || inWord == sWords.mUniform;
}

T_ParseContext *innermost() {
    return sContexts.empty() ? nullptr : sContexts.back().get();
}

// Where the entries being parsed were read, innermost first, then the innermost entry's text.
void reportOrigins() {
    for (auto it = sContexts.rbegin(); it != sContexts.rend(); ++it) {
        const T_ParseContext &outer = **it;
        if (outer.mOriginLine > 0 && outer.mLabel != nullptr)
            KORVA_Message("       in file '%s' line %d entry %s\n", outer.mOriginFile.c_str(),
                          outer.mOriginLine, outer.mLabel);
        else if (outer.mOriginLine > 0)
            KORVA_Message("       in file '%s' line %d\n", outer.mOriginFile.c_str(),
                          outer.mOriginLine);
        else if (outer.mFileName == nullptr)
            continue;
        else if (outer.mLabel != nullptr)
            KORVA_Message("       in file '%s' entry %s\n", outer.mFileName, outer.mLabel);
        else
            KORVA_Message("       in file '%s'\n", outer.mFileName);
    }
    T_ParseContext *context = innermost();
    KORVA_Message("%s\n", context != nullptr && context->mText != nullptr ? context->mText : "");
}

int16_t parseWith(const char *inFileName, const char *inLabel, T_SubcktDefinition *ioDefinition,
                  const char *inText, void *ioCallerData, void **outResult) {
    if (!netlist_BeginParse(inFileName, inLabel, ioDefinition, inText))
        return 0;
    innermost()->mCallerData = ioCallerData;
    int16_t accepted = netlist_Parse() == 0;
    if (outResult != nullptr)
        *outResult = accepted ? innermost()->mResult : nullptr;
    netlist_EndParse();
    return accepted;
}

} // namespace

int16_t netlist_BeginParse(const char *inFileName, const char *inLabel,
                           T_SubcktDefinition *ioDefinition, const char *inText) {
    auto context = std::make_unique<T_ParseContext>();
    context->mScan.mLine = 1;
    context->mDefinition = ioDefinition;
    context->mText = inText;
    context->mFileName = inFileName;
    context->mLabel = inLabel;
    // The statement last read is the entry's unless the entry names another file.
    const T_LineOrigin *origin = netlist_LastStatement();
    if (origin != nullptr && (inFileName == nullptr || strcmp(inFileName, origin->mFile) == 0)) {
        context->mOriginFile = origin->mFile;
        context->mOriginLine = origin->mLine;
    } else {
        context->mOriginLine = 0;
    }
    if (!internDispersionWords()) {
        KORVA_Error("unable to parse netlist entry (out of memory)\n%s\n", inText);
        return 0;
    }
    struct {
        T_ParseContext *mContext;
        const char *mText;
    } creation = {context.get(), inText};
    auto create = [](void *ioCreation) {
        auto *job = static_cast<decltype(creation) *>(ioCreation);
        job->mContext->mScanner = scanner_Create(job->mText, &job->mContext->mScan);
    };
    if (!scanner_Guard(create, &creation))
        return 0;
    if (context->mScanner == nullptr) {
        KORVA_Error("unable to parse netlist entry (out of memory)\n%s\n", inText);
        return 0;
    }
    sContexts.push_back(std::move(context));
    return 1;
}

void netlist_EndParse() {
    if (sContexts.empty())
        return;
    scanner_Destroy(sContexts.back()->mScanner);
    sContexts.pop_back();
    // The word tables are rebuilt by each load: the words are interned again at the next parse.
    if (sContexts.empty())
        sWordsKnown = false;
}

void netlist_AbandonParses() {
    while (!sContexts.empty())
        netlist_EndParse();
}

int16_t netlist_Parse() {
    T_ParseContext *context = innermost();
    if (context == nullptr)
        return 1;
    struct {
        void *mScanner;
        int16_t mRefused;
    } run = {context->mScanner, 1};
    auto parse = [](void *ioRun) {
        auto *job = static_cast<decltype(run) *>(ioRun);
        job->mRefused = netlist_RunParser(job->mScanner);
    };
    // A math error in a number or a formula refuses the entry, named where it was read; the
    // contexts and the pass reading the file end as after any refusal, with nothing left
    // behind for the next load.
    int16_t scanned = 0;
    sigjmp_buf *outer = sScannerFailure;
    auto guarded = [&] { scanned = scanner_Guard(parse, &run); };
    if (!recovery_Guard(guarded)) {
        sScannerFailure = outer;
        gParseErrorCount++;
        reportOrigins();
        return 1;
    }
    return scanned ? run.mRefused : 1;
}

int16_t scanner_Guard(void (*inWork)(void *ioContext), void *ioContext) {
    sigjmp_buf failure;
    sigjmp_buf *outer = sScannerFailure;
    if (sigsetjmp(failure, 0) != 0) {
        sScannerFailure = outer;
        return 0;
    }
    sScannerFailure = &failure;
    inWork(ioContext);
    sScannerFailure = outer;
    return 1;
}

int16_t netlist_ParseEntry(const char *inFileName, const char *inLabel,
                           T_SubcktDefinition *ioDefinition, const char *inText) {
    return parseWith(inFileName, inLabel, ioDefinition, inText, nullptr, nullptr);
}

void *netlist_ParseEntryResult(const char *inFileName, const char *inLabel,
                               T_SubcktDefinition *ioDefinition, const char *inText) {
    void *result = nullptr;
    parseWith(inFileName, inLabel, ioDefinition, inText, nullptr, &result);
    return result;
}

int16_t netlist_ParseEntryWithData(const char *inFileName, const char *inLabel,
                                   T_SubcktDefinition *ioDefinition, const char *inText,
                                   void *ioCallerData) {
    return parseWith(inFileName, inLabel, ioDefinition, inText, ioCallerData, nullptr);
}

int16_t netlist_ReportParseError(const char *inFormat, ...) {
    T_ParseContext *context = innermost();
    const char *text = context != nullptr && context->mText != nullptr ? context->mText : "";
    const char *kind = text[0] == '.' ? "directive" : "device";
    if (inFormat != nullptr) {
        char detail[1024];
        va_list args;
        va_start(args, inFormat);
        vsnprintf(detail, sizeof detail, inFormat, args);
        va_end(args);
        KORVA_Error("unable to parse %s (%s)\n", kind, detail);
    } else {
        KORVA_Error("unable to parse %s\n", kind);
    }
    reportOrigins();
    return 1;
}

const char *netlist_HashString(int16_t inTable, const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    T_HashTable *table = inTable ? gCircuit.mNetlistCaseWords : gCircuit.mNetlistWords;
    const char *text = KORVA_vHashString(table, nullptr, inFormat, args);
    va_end(args);
    return text;
}

T_HashTable *netlist_GetNameTable() {
    return gCircuit.mNetlistWords;
}

const char *netlist_GetFileName() {
    T_ParseContext *context = innermost();
    return context != nullptr ? context->mFileName : nullptr;
}

const char *netlist_GetEntryLabel() {
    T_ParseContext *context = innermost();
    return context != nullptr ? context->mLabel : nullptr;
}

int32_t netlist_CurrentOrigin(const char **outFile) {
    *outFile = nullptr;
    T_ParseContext *context = innermost();
    if (context == nullptr || context->mOriginLine <= 0)
        return 0;
    *outFile = netlist_HashString(1, "%s", context->mOriginFile.c_str());
    return *outFile != nullptr ? context->mOriginLine : 0;
}

int16_t netlist_GetContextSource(int32_t inDepth, const char **outFileName, const char **outLabel) {
    if (inDepth < 0 || inDepth >= static_cast<int32_t>(sContexts.size()))
        return 0;
    const T_ParseContext &context = *sContexts[sContexts.size() - 1 - inDepth];
    *outFileName = context.mFileName;
    *outLabel = context.mLabel;
    return 1;
}

T_SubcktDefinition *netlist_CurrentDefinition() {
    T_ParseContext *context = innermost();
    return context != nullptr ? context->mDefinition : nullptr;
}

void *netlist_CurrentCallerData() {
    T_ParseContext *context = innermost();
    return context != nullptr ? context->mCallerData : nullptr;
}

void netlist_SetResult(void *inResult) {
    if (T_ParseContext *context = innermost())
        context->mResult = inResult;
}

T_DispersionCheck netlist_CheckDispersion(const char *inWord) {
    for (const char *form : sWords.mForms)
        if (inWord == form)
            return DISPERSION_VALID;
    bool lotOrDev = strncasecmp(inWord, "LOT/", 4) == 0 || strncasecmp(inWord, "DEV/", 4) == 0;
    return lotOrDev ? DISPERSION_BAD_DISTRIBUTION : DISPERSION_BAD_KIND;
}

T_DispersionCheck netlist_CheckDispersionPair(const char *inKind, const char *inDistribution) {
    if (inKind != sWords.mLot && inKind != sWords.mDev)
        return DISPERSION_BAD_KIND;
    return isDistribution(inDistribution) ? DISPERSION_VALID : DISPERSION_BAD_DISTRIBUTION;
}

void scanner_FatalError(const char *inMessage) {
    gParseErrorCount++;
    if (sContexts.empty())
        KORVA_Error("unable to parse netlist entry (%s)\n", inMessage);
    else
        netlist_ReportParseError("%s", inMessage);
    // Every scanner runs under scanner_Guard, so there is always a point to go back to; the
    // generated code cannot go on after its failure.
    if (sScannerFailure == nullptr)
        abort();
    siglongjmp(*sScannerFailure, 1);
}
