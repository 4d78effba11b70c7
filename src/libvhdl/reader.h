// The reader of analysed units: the generator reads the design units the analyser stored in a
// library through this layer over the analyser's library manager, unit loader and store, which
// report here through status codes. Every operation sets vifStatus; a status whose severity
// reaches the stop level ends the reading at once by throwing vifSessionStop, which the caller
// catches where it began the reading (one library at a time, one thread).
//
// Nodes are read with the accessors generated from the schema (vifGet_has_<attribute>): a null
// node, a word that is no node or a kind without the attribute is a status (23, 22, 24) like
// any other while the reader is initialised.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "korva_export.h"
#include "vhdl_analyser/library/reporting.h"
#include "vhdl_analyser/vif/schema_access.h"

// Severities of the statuses.
enum vifSeverity : int32_t {
    VIF_OK = 0,
    VIF_NOTE = 1,
    VIF_WARNING = 2,
    VIF_ERROR = 3,
    VIF_FAILURE = 4,
};

// The stop of a reading: the status that caused it.
struct vifSessionStop {
    int32_t mStatus;
};

// A unit opened for reading; kept while the unit stays loaded.
struct vifUnitHandle {
    vifNode mRoot = kVifNullNode; // its design_unit node
    int32_t mState = 0;           // 1 open, 4 closed
    int32_t mKind = 0;            // from the library's unit table; negative when obsolete
    int32_t mNumber = 0;          // its number in the store's unit table
    std::string mLibrary;
    std::string mUnit;
};
enum { VIF_UNIT_OPEN = 1, VIF_UNIT_CLOSED = 4 };
// The mode of opening units for reading, the only one the reader has.
constexpr int32_t kVifReadMode = 1;

// What a unit file says of its source.
struct vifSourceInfo {
    std::string mSourceFile;
    uint32_t mTime = 0;
    uint32_t mSecondTime = 0;
    int32_t mFirstLine = 0; // the file's line on which the stored text begins
};

// A list item: {its list header, next item, previous item, node}; 0 is the null item.
using vifItem = vifRef;

extern int32_t vifStatus;
// Where the last call of the interface came from; the stop message prints it.
extern T_VifCallSite vifCallSite;
// The status of the last stop, 0 after vifInitialize.
extern int32_t vifLastStopStatus;
// The reader's version, "2.6.0"; libraries of another version are refused.
extern char vifVersionText[6];

const char *vifStatusName(int32_t inCode);
const char *vifSeverityName(int32_t inSeverity);
// Stores the code in the status word and acts on its severity: printed at or above the print
// level, a stop (vifSessionStop) at or above the stop level; otherwise returns the severity.
int32_t vifReportStatus(int32_t &ioStatus, int32_t inCode);

// ---- Reader and libraries ----
// Resets the reader, its store and every library; severities, print level 2, stop level 3.
// From here to vifTerminate the analyser's library manager and accessors report as statuses:
// the reading ends before the analyser runs again.
void vifInitialize();
void vifSetSeverity(int32_t inCode, int32_t inSeverity, int32_t &outStatus,
                    T_VifCallSite inWhere = T_VifCallSite());
void vifSetPrintLevel(int32_t inSeverity, int32_t &outStatus,
                      T_VifCallSite inWhere = T_VifCallSite());
void vifOpenWorkLibrary(const char *inPath, int32_t &outStatus,
                        T_VifCallSite inWhere = T_VifCallSite());
void vifCloseWorkLibrary(int32_t &outStatus, T_VifCallSite inWhere = T_VifCallSite());
// Frees the store, the libraries and the mappings, and gives the analyser back its reporting.
void vifTerminate();
// The version of the library in the directory as "d.d.d"; empty after a status.
std::string vifLibraryVersion(const char *inPath, T_VifCallSite inWhere = T_VifCallSite());
// The unit's number in the working library's unit table, -1 when there is none.
int32_t vifWorkUnitIndex(const char *inUnit, T_VifCallSite inWhere = T_VifCallSite());
// The unit names of the working library's unit table, in its order.
int32_t vifWorkUnitCount(T_VifCallSite inWhere = T_VifCallSite());
const char *vifWorkUnitName(int32_t inIndex, T_VifCallSite inWhere = T_VifCallSite());
uint32_t vifUnitTimeStamp(const char *inLibrary, const char *inUnit,
                          T_VifCallSite inWhere = T_VifCallSite());
// The architecture of the entity analysed last; empty when it has none or after a status.
std::string vifLatestArchitecture(const char *inLibrary, const char *inEntity,
                                  T_VifCallSite inWhere = T_VifCallSite());
bool vifUnitSourceInfo(const char *inLibrary, const char *inUnit, vifSourceInfo &outInfo,
                       T_VifCallSite inWhere = T_VifCallSite());

// ---- Units ----
void vifOpenUnit(const char *inUnit, int32_t inMode, vifUnitHandle *&outHandle, int32_t &outStatus,
                 T_VifCallSite inWhere = T_VifCallSite());
void vifOpenLibraryUnit(const char *inLibrary, const char *inUnit, int32_t inMode,
                        vifUnitHandle *&outHandle, int32_t &outStatus,
                        T_VifCallSite inWhere = T_VifCallSite());
vifNode vifUnitRoot(vifUnitHandle *inHandle, T_VifCallSite inWhere = T_VifCallSite());
// Closes the unit and sets the variable to null; a unit no other one needs is unloaded.
void vifCloseUnit(vifUnitHandle *&ioHandle, int32_t &outStatus,
                  T_VifCallSite inWhere = T_VifCallSite());
// The root and the handle of a unit already loaded (no handle when it was loaded only because
// another unit needs it); nothing is loaded.
vifNode vifFindLoadedUnit(const char *inLibrary, const char *inUnit, vifUnitHandle *&outHandle,
                          T_VifCallSite inWhere = T_VifCallSite());

// ---- Nodes, lists and texts ----
int32_t vifKind(vifNode inNode, T_VifCallSite inWhere = T_VifCallSite());
// The 8-byte floating value of a node's has_double, 0.0 when it has none.
double vifDoubleValue(vifNode inNode, T_VifCallSite inWhere = T_VifCallSite());
vifItem vifListFirst(vifList inList, T_VifCallSite inWhere = T_VifCallSite());
vifItem vifListLast(vifList inList, T_VifCallSite inWhere = T_VifCallSite());
vifItem vifItemNext(vifItem inItem, T_VifCallSite inWhere = T_VifCallSite());
vifItem vifItemPrevious(vifItem inItem, T_VifCallSite inWhere = T_VifCallSite());
vifNode vifItemNode(vifItem inItem, T_VifCallSite inWhere = T_VifCallSite());
int32_t vifListLength(vifList inList, T_VifCallSite inWhere = T_VifCallSite());
// A copy of the text in the reader's store, freed with the store.
const char *vifNewString(const char *inText, T_VifCallSite inWhere = T_VifCallSite());
// The dotted name of the declaration of a symbol entry, outermost first; valid until the next
// call.
const char *vifEntryExpandedName(vifNode inEntry, T_VifCallSite inWhere = T_VifCallSite());

// ---- Messages about nodes ----
// The message, with the source line of the node's position marked when its unit kept its
// source; valid until the next call.
const char *vifFormatNodeMessage(vifNode inNode, const char *inFormat, ...) KORVA_PRINTF(2, 3);
const char *vifFormatSourceMessage(vifNode inNode, uint32_t inPosition, const char *inText);
// The whole source path (the default) or its file name in excerpts.
void vifSetFullPathInMessages(bool inFullPath);
