// Names: the first designator of a name and what it denotes (or the statement label it
// declares), signatures and the choice of a subprogram by them, and the selected, expanded and
// .ALL suffixes. The name rule carries one NameState through them.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The signature read last, until the name's final step or an analysis that consumes it frees it.
struct PendingSignature {
    uint32_t position = 0;
    vifList types = kVifEmptyList; // symbol entries of base types, a null, the return type
    bool pending = false;
    bool inside = false;
};

extern PendingSignature gSignature;

void name0_ScanDesignator(std::string &outUpper, int16_t &outToken, uint32_t &outPosition,
                          std::string &outWritten);
vifNode name0_NewStringLiteral(const char *inText, uint32_t inPosition);
// Decides the first designator; the scanner stands on the token after it. ioMode may turn from
// MODE_CHOICE into MODE_EXPRESSION.
void name0_AnalyzeSimpleName(NameState &ioName, int &ioMode);
// The primary unit of the library with the name, loaded through the library manager (with its
// entity when it is a configuration); null when the library holds none.
vifNode names_LoadLibraryUnit(SymbolEntry inLibrary, const std::string &inName);

void sem_ParseSignature();
void name0_BeginSignature();
void name0_AddSignatureTypeMark(vifList inCandidates);
void name0_MarkSignatureReturn();
void sem_FilterBySignature(vifList &ioCandidates, vifList inTypes);
void name0_FreeSignature();
// The final step of a name: candidates, node and class to the caller, a pending signature
// applied.
void name0_SelectSubprogram(NameState &ioName, vifList &ioCallerList, vifNode &outNode,
                            int &outClass);

// Selected suffixes: the name's candidates are the prefix list, its candidate list fresh.
void name1_AnalyzeSelectedName(vifList inPrefixList, NameState &ioName);
void name2_AnalyzeSelectedPrefix(vifList inPrefixList, NameState &ioName);
bool name1_FindContextLibrary(const std::string &inPrefixName, vifList &ioPrefixList);
vifNode name1_FindRecordElement(vifNode inRecordType, const char *inSuffix);
