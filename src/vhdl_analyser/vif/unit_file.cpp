// The unit file writer and reader. The writer lays the unit's four chains out as one body,
// converts every address into a stored reference (compact: unit << 24 | position; paged: a
// position, tagged and listed for relocation when it lies in another unit) and writes the
// image; the reader turns the references of a loaded body back into addresses.
#include "vhdl_analyser/vif/unit_file.h"

#include <sys/stat.h>

#include <bit>
#include <ctime>
#include <vector>

#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/reporting.h"
#include "vhdl_analyser/library/units.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Words of header ahead of each of the body's four sections, which follow in the order records,
// nodes, lists, bytes. The writer fills four with zero and puts the section's word count in the
// fifth, so the reader steps to the next section with first + count. With 10 record words, the
// record data lies at positions 5 to 14 and the node section's header starts at position 15.
constexpr int kUnitFileSectionHeader = 5;

// The order is the order in the body. The first three values also index the list of chain roots in
// vif_ComputeLayout, and the last one is the number of sections.
enum { UNITFILE_A, UNITFILE_B, UNITFILE_C, UNITFILE_D, UNITFILE_SECTIONS };

// The layout of the unit being written, shared through gUnitFileLayout by vif_ComputeLayout, which
// resets and fills it, and by vif_WriteUnitFile and unitfile_Store, which read it. The reset
// clears mPaged too, so the form is chosen after the layout is computed.
struct T_UnitFileLayout {
    uint32_t mCounts[UNITFILE_SECTIONS] = {};
    // Set when the byte section's header starts at an odd position; a zero word then follows that
    // header and is counted in the section's length.
    bool mPadByteSection = false;
    bool mPaged = false;
    uint32_t mBodyWords = 0;
};

T_UnitFileLayout gUnitFileLayout;

// The image being written and the relocation lists of the paged form, per unit.
struct T_UnitFileWriter {
    // Holds the file header as well as the body, so an index here is larger than the body position
    // by kVifFileHeaderWords.
    std::vector<uint32_t> mImage;
    // Indexed by unit number; each entry lists body positions of words that refer into that unit.
    std::vector<std::vector<uint32_t>> mRelocations;
    // Set on the first fault and kept, so the walk can run to its end while vif_WriteUnitFile
    // still refuses the image.
    bool mFailed = false;
};

// The chain heads are kept in the first record page, whose page header lies directly behind the
// unit record; inRoot picks the word of its data.
vifRef unitfile_Root(int inRoot) {
    vifRef recordPage = vif_CurrentUnit() + VIF_UNIT_WORDS * 4;
    return vif_Word(vif_PageData(recordPage), inRoot);
}

// The count includes slot 0, which stands for the unit being analysed, so loops over the units it
// depends on run from 1 to one below this number. Once the store is frozen the frozen count is
// used instead of the current size.
uint32_t unitfile_Units() {
    return gVifStore.mFrozen ? static_cast<uint32_t>(gVifStore.mFrozenUnitCount)
                             : static_cast<uint32_t>(gVifStore.mUnits.size());
}

// The stored form of an address held by the body word at the position (-1: a header word).
uint32_t unitfile_Store(T_UnitFileWriter &ioWriter, vifRef inAddress, int64_t inPosition) {
    // Null stays 0. That value cannot clash with a real target in the body, since position 0
    // belongs to the first section header.
    if (inAddress == 0)
        return 0;
    int32_t number = vif_FindPageOfAddress(inAddress);
    if (number < 0) {
        // The message comes once per image however many references fail; the flag alone carries
        // the failure on.
        if (!ioWriter.mFailed)
            msg_PrintSeverity(SEVERITY_FAILURE, "Reference outside the unit's pages: the unit "
                                                "cannot be stored");
        ioWriter.mFailed = true;
        return 0;
    }
    vifRef page = gVifStore.mPages[number];
    uint32_t unit = vif_Word(page, VIF_PAGE_UNIT);
    // The page's base must be set beforehand: vif_ComputeLayout does it for the unit's own pages
    // and vif_WriteUnitFile for loaded units. An address 40 bytes into a page with base 20 becomes
    // 20 + 10 = 30. The difference is taken as signed, so an address inside the page header, below
    // the data, gives a position below the base.
    uint32_t stored =
        vif_Word(page, VIF_PAGE_BASE) +
        static_cast<uint32_t>(static_cast<int32_t>(inAddress - vif_PageData(page)) / 4);
    // In the paged form the word itself no longer tells which unit it refers to, so its position
    // goes on that unit's list. Header words pass -1 and get no entry, because the lists hold body
    // positions.
    if (gUnitFileLayout.mPaged && unit != 0 && inPosition >= 0) {
        if (ioWriter.mRelocations.size() <= unit)
            ioWriter.mRelocations.resize(unit + 1);
        ioWriter.mRelocations[unit].push_back(static_cast<uint32_t>(inPosition));
    }
    return stored;
}

// Position in the body of the next word written.
int64_t unitfile_Position(const T_UnitFileWriter &inWriter) {
    return static_cast<int64_t>(inWriter.mImage.size()) - kVifFileHeaderWords;
}

// Four zero words and the count, kUnitFileSectionHeader words together.
void unitfile_SectionHeader(T_UnitFileWriter &ioWriter, uint32_t inCount) {
    ioWriter.mImage.insert(ioWriter.mImage.end(), {0, 0, 0, 0, inCount});
}

// Runs the action on each page of a chain in link order, with the page, its data words and the
// number of words in use. The layout and the writer both walk through here, so a page is written
// at the place its base was computed for, provided no page is added in between.
template <typename F> void unitfile_ForPages(vifRef inFirst, F inAction) {
    for (vifRef page = inFirst; page != 0; page = vif_Word(page, VIF_PAGE_NEXT))
        inAction(page, vif_Words(vif_PageData(page)), vif_Word(page, VIF_PAGE_USED));
}

// The position is taken before the word is appended, so it is that of the word itself, as the
// relocation lists need.
void unitfile_StoreWord(T_UnitFileWriter &ioWriter, uint32_t inWord) {
    ioWriter.mImage.push_back(unitfile_Store(ioWriter, inWord, unitfile_Position(ioWriter)));
}

// The save walk of one node page: nodes by their kind's word storage, unused words and
// markers, anything else a schema fault.
void unitfile_SaveNodes(T_UnitFileWriter &ioWriter, vifRef inData, uint32_t inUsed) {
    const uint32_t *inWords = vif_Words(inData);
    for (uint32_t at = 0; at < inUsed;) {
        uint32_t word = inWords[at];
        auto marker = static_cast<int32_t>(word);
        // One word goes out for each word in use, which keeps the image in step with the bases. A
        // node is handled word by word after its kind's storage table, and the bound on inUsed
        // stops a node that would run past the end of the page.
        if (word >= kVifFirstKind && word <= kVifLastKind) {
            int words = vif_NodeWords(static_cast<int>(word));
            for (int w = 0; w < words && at + w < inUsed; w++) {
                switch (kVifKindStorage[word][w]) {
                case VIF_STORE_ZERO:
                    // Word 0 holds the kind and must survive, as the reader finds the node's size
                    // from it; other words of this class are dropped to zero.
                    ioWriter.mImage.push_back(w == 0 ? word : 0);
                    break;
                case VIF_STORE_PLAIN:
                    ioWriter.mImage.push_back(inWords[at + w]);
                    break;
                default:
                    unitfile_StoreWord(ioWriter, inWords[at + w]);
                }
            }
            at += words;
        } else if (word == 0) {
            ioWriter.mImage.push_back(0);
            at++;
        } else if (marker < 0) {
            // A marker of -3 stands for a run of three words: the marker goes out unchanged, the
            // two words after it are converted as references, and the walk moves on by three.
            ioWriter.mImage.push_back(word);
            for (int32_t w = 1; w < -marker && at + w < inUsed; w++)
                unitfile_StoreWord(ioWriter, inWords[at + w]);
            at += static_cast<uint32_t>(-marker);
        } else {
            // An unknown tag has no size to skip by, so the walk tries again at the next word. The
            // image is marked failed and never reaches the file.
            vif_SchemaErrorCallback(inData + at * 4);
            ioWriter.mFailed = true;
            ioWriter.mImage.push_back(word);
            at++;
        }
    }
}

uint32_t unitfile_GetWord(const std::string &inBytes, size_t inWord) {
    uint32_t word = 0;
    // The lowest byte comes first, so the bytes 34 12 00 00 in hex give 0x1234. The cast to an
    // unsigned byte keeps a char above 0x7f from spreading its sign bit over the word.
    for (int b = 3; b >= 0; b--)
        word = (word << 8) | static_cast<uint8_t>(inBytes[inWord * 4 + b]);
    return word;
}

// One of the symbol table's bucket arrays as it is stored: a block of the record chain whose
// word 0 refers to a block of the byte chain holding the count and the bucket numbers, followed
// by the entries of those buckets. A unit analysed without a table stores none.
vifRef unitfile_StoredBuckets(SymbolEntry SymbolBucket::*inChainEnd,
                              const std::vector<int32_t> &inFilled) {
    std::vector<uint32_t> numbers;
    std::vector<vifNode> entries;
    for (int32_t bucket : inFilled) {
        vifNode entry = gSymbolTable.buckets[static_cast<size_t>(bucket)].*inChainEnd;
        if (entry == kVifNullNode)
            continue;
        numbers.push_back(static_cast<uint32_t>(bucket));
        entries.push_back(entry);
    }
    auto count = static_cast<uint32_t>(numbers.size());
    // Two blocks are needed because words of the record chain are converted as addresses when
    // written, while the byte chain is copied as it is: the count and bucket numbers must be in
    // the latter, the entries in the former. If buckets 3 and 9 are filled but 9 has no entry at
    // this chain end, the index block holds 1, 3 and the other block its address and one entry.
    vifRef index = vif_AllocPermanentBytes((count + 1) * 4);
    vifRef values = vif_AllocRecordWords(count + 1);
    vif_Word(index, 0) = count;
    vif_Word(values, 0) = index;
    for (uint32_t e = 0; e < count; e++) {
        vif_Word(index, static_cast<int>(e + 1)) = numbers[e];
        vif_Word(values, static_cast<int>(e + 1)) = entries[e];
    }
    return values;
}

} // namespace

// Gives each page of the current unit its body position and returns the body's length in words. It
// must run after the last allocation for the unit and before a reference is stored. With 10, 20
// and 6 words in the first three sections, their data start at 5, 20 and 45 and the byte section's
// header at 51.
uint32_t vif_ComputeLayout() {
    T_UnitFileLayout &layout = gUnitFileLayout;
    layout = T_UnitFileLayout();
    uint32_t a = 0;
    const int roots[] = {VIF_ROOT_RECORD_CHAIN, VIF_ROOT_NODE_CHAIN, VIF_ROOT_LIST_CHAIN};
    for (int section = UNITFILE_A; section <= UNITFILE_C; section++) {
        uint32_t start = a;
        // While a section is walked, the running position leaves out that section's own header, so
        // the base adds it; it is added for good once the count has been taken.
        unitfile_ForPages(unitfile_Root(roots[section]),
                          [&](vifRef page, uint32_t *, uint32_t used) {
                              vif_Word(page, VIF_PAGE_BASE) = a + kUnitFileSectionHeader;
                              a += used;
                          });
        layout.mCounts[section] = a - start;
        a += kUnitFileSectionHeader;
    }
    uint32_t start = a;
    // Continuing the example, 51 is odd: the header takes 51 to 55, the pad word 56, and the bytes
    // start at 57. Byte pages thus start at an odd body position whatever the sections before them
    // hold.
    layout.mPadByteSection = a % 2 != 0;
    a += layout.mPadByteSection;
    unitfile_ForPages(unitfile_Root(VIF_ROOT_BYTE_CHAIN),
                      [&](vifRef page, uint32_t *, uint32_t used) {
                          vif_Word(page, VIF_PAGE_BASE) = a + kUnitFileSectionHeader;
                          // An odd page is rounded up, which keeps the next one on the same
                          // parity; the writer adds the matching zero word. A single page of 3
                          // words gives a count of 1 + 4 = 5 and a body of 61 words.
                          a += used + used % 2;
                      });
    layout.mCounts[UNITFILE_D] = a - start;
    layout.mBodyWords = a + kUnitFileSectionHeader;
    return layout.mBodyWords;
}

// Builds the last blocks the unit needs and the references for its file header. It allocates in
// the record and byte chains, so it must come before vif_WriteUnitFile, which fixes the layout.
// The time block must already exist and have room for two words.
void vif_PrepareHeader(vifNode inRoot, uint32_t inTime, vifRef outHeader[kVifHeaderReferences]) {
    vifRef record = vif_CurrentUnit();
    vifRef time = vif_Word(record, VIF_UNIT_TIME);
    vif_Word(time, 0) = inTime;
    vif_Word(record, VIF_UNIT_SECOND_TIME) = time + 4;
    vif_Word(time, 1) = inTime;
    std::vector<int32_t> filled = symtab_FilledBuckets();
    vifRef tables[2] = {unitfile_StoredBuckets(&SymbolBucket::head, filled),
                        unitfile_StoredBuckets(&SymbolBucket::firstOwn, filled)};
    uint32_t units = unitfile_Units();
    vifRef lists[2];
    const std::vector<std::string> *names[2] = {&gVifStore.mUnitNames, &gVifStore.mLibraryNames};
    for (int l = 0; l < 2; l++) {
        // Word 0 is not filled; names start at word 1 so that the index equals the unit number.
        // With 3 units, words 1 and 2 hold names and word 3 the empty string at which
        // unitfile_Names stops.
        lists[l] = vif_AllocRecordWords(units + 2);
        for (uint32_t u = 1; u < units; u++)
            vif_Word(lists[l], u) = vif_NewString((*names[l])[u].c_str());
        vif_Word(lists[l], units) = vif_NewString("");
    }
    vifRef flags = vif_AllocPermanentBytes(units + 2);
    // Clears whole words, since the byte chain is stored by the word: for 3 units the 5 bytes
    // asked for round up to 8. The flag of a unit then sits at its own number.
    memset(vif_Text(flags), 0, (units + 5) / 4 * 4);
    for (uint32_t u = 1; u < units; u++)
        vif_Text(flags)[u] = static_cast<char>(gVifStore.mLoadedDirectly[u]);
    // The end of the unit may have attached its source text already.
    vifRef source = vif_Word(record, VIF_UNIT_SOURCE_TEXT);
    if (source == 0) {
        source = vif_AllocPermanentBytes(2);
        vif_Word(source, 0) = 0;
    }
    // The order is the file format: vif_LoadUnitImage assigns the references to record fields by
    // the same index and skips the second and eighth.
    vifRef header[kVifHeaderReferences] = {
        inRoot,    inRoot,   vif_Word(record, VIF_UNIT_SOURCE_NAME),
        time,      time + 4, tables[0],
        tables[1], inRoot,   lists[0],
        lists[1],  flags,    source};
    memcpy(outHeader, header, sizeof header);
    vif_Word(record, VIF_UNIT_ROOT) = inRoot;
    vif_Word(record, VIF_UNIT_BUCKETS_A) = tables[0];
    vif_Word(record, VIF_UNIT_BUCKETS_B) = tables[1];
    vif_Word(record, VIF_UNIT_SOURCE_TEXT) = source;
}

// Builds the whole image in memory and writes it in one go, so a reference or schema fault leaves
// the file untouched. It returns false on such a fault or on a failed write, and outBytes is
// filled only on success.
bool vif_WriteUnitFile(FILE *inFile, const int32_t inSource[3],
                       const vifRef inHeader[kVifHeaderReferences], std::string *outBytes) {
    vifRef record = vif_CurrentUnit();
    uint32_t n = vif_ComputeLayout();
    // The compact form has 8 bits for the unit and 24 for the position, so many pages or a long
    // body call for the paged form. The choice must stand before the bases of loaded units are set
    // and the first reference is stored.
    gUnitFileLayout.mPaged = gVifStore.mPages.size() > 255 || n > kVifCompactLimit ||
                             vif_Word(record, VIF_UNIT_PAGED) != 0;
    // Loaded units keep their own bases in the compact form; the paged form tags them.
    for (size_t u = 1; u < gVifStore.mUnits.size(); u++)
        vif_Word(gVifStore.mUnits[u] + VIF_UNIT_WORDS * 4, VIF_PAGE_BASE) =
            gUnitFileLayout.mPaged ? kVifPagedTag : static_cast<uint32_t>(u) << 24;
    // One image buffer for every unit of the session: a long design file writes thousands of
    // units, and fresh memory for each costs more than filling it.
    static T_UnitFileWriter writer;
    writer.mImage.clear();
    writer.mRelocations.clear();
    writer.mFailed = false;
    // Word 0 counts the body and the relocation words plus 3, and is corrected below for the paged
    // form. Six words here, twelve references and the four that follow make 22, which is why the
    // reader looks for the body length in words 19 to 21.
    writer.mImage.insert(writer.mImage.end(),
                         {n + 3, UINT32_MAX, UINT32_MAX, static_cast<uint32_t>(inSource[0]),
                          static_cast<uint32_t>(inSource[1]), static_cast<uint32_t>(inSource[2])});
    for (int h = 0; h < kVifHeaderReferences; h++)
        writer.mImage.push_back(unitfile_Store(writer, inHeader[h], -1));
    writer.mImage.insert(writer.mImage.end(), {0, n, n, n});
    unitfile_SectionHeader(writer, gUnitFileLayout.mCounts[UNITFILE_A]);
    unitfile_ForPages(unitfile_Root(VIF_ROOT_RECORD_CHAIN),
                      [&](vifRef, uint32_t *words, uint32_t used) {
                          for (uint32_t w = 0; w < used; w++)
                              unitfile_StoreWord(writer, words[w]);
                      });
    unitfile_SectionHeader(writer, gUnitFileLayout.mCounts[UNITFILE_B]);
    unitfile_ForPages(unitfile_Root(VIF_ROOT_NODE_CHAIN),
                      [&](vifRef page, uint32_t *, uint32_t used) {
                          unitfile_SaveNodes(writer, vif_PageData(page), used);
                      });
    unitfile_SectionHeader(writer, gUnitFileLayout.mCounts[UNITFILE_C]);
    unitfile_ForPages(unitfile_Root(VIF_ROOT_LIST_CHAIN),
                      [&](vifRef, uint32_t *words, uint32_t used) {
                          for (uint32_t w = 0; w < used; w++) {
                              // Lists are stored in cells of three words, the first plain and the
                              // other two references. The reader counts triples from the start of
                              // the section and not per page, so each list page must hold whole
                              // cells.
                              if (w % 3 == 0)
                                  writer.mImage.push_back(words[w]);
                              else
                                  unitfile_StoreWord(writer, words[w]);
                          }
                      });
    unitfile_SectionHeader(writer, gUnitFileLayout.mCounts[UNITFILE_D]);
    if (gUnitFileLayout.mPadByteSection)
        writer.mImage.push_back(0);
    unitfile_ForPages(unitfile_Root(VIF_ROOT_BYTE_CHAIN),
                      [&](vifRef, uint32_t *words, uint32_t used) {
                          writer.mImage.insert(writer.mImage.end(), words, words + used);
                          if (used % 2 != 0)
                              writer.mImage.push_back(0);
                      });
    if (writer.mFailed)
        return false;
    if (gUnitFileLayout.mPaged) {
        uint32_t units = unitfile_Units();
        writer.mRelocations.resize(std::max<size_t>(units + 1, writer.mRelocations.size()));
        uint32_t counted = 0;
        for (uint32_t u = 1; u <= units; u++) {
            const std::vector<uint32_t> &list =
                u < units ? writer.mRelocations[u] : std::vector<uint32_t>();
            // A list is its own length, the positions and a closing zero: three positions give a
            // length word of 5. One more, empty list follows that of the last unit and is left out
            // of the count in word 0.
            writer.mImage.push_back(static_cast<uint32_t>(list.size()) + 2);
            writer.mImage.insert(writer.mImage.end(), list.begin(), list.end());
            writer.mImage.push_back(0);
            if (u < units)
                counted += static_cast<uint32_t>(list.size()) + 2;
        }
        writer.mImage[0] = n + counted + 3;
    }
    // Little-endian words: the image as it is on such a host, else turned word by word.
    if constexpr (std::endian::native != std::endian::little)
        for (uint32_t &word : writer.mImage)
            word = (word >> 24) | ((word >> 8) & 0xff00) | ((word << 8) & 0xff0000) | (word << 24);
    const char *bytes = reinterpret_cast<const char *>(writer.mImage.data());
    size_t size = writer.mImage.size() * 4;
    // Buffered output may fail only at the flush, so both results count. The flush also lets the
    // caller take the file's final size with fstat.
    if (fwrite(bytes, 1, size, inFile) != size || fflush(inFile) != 0) {
        msg_Emit("Error during write operation");
        return false;
    }
    if (outBytes != nullptr)
        outBytes->assign(bytes, size);
    return true;
}

// Takes the current unit from memory to its committed file. The symbol table is cut first because
// vif_PrepareHeader stores its buckets. A file that cannot be begun aborts the session; a failed
// write or commit marks the session failed and returns false.
bool vif_SaveCurrentUnit(const std::string &inUnit, int inKind, vifNode inRoot) {
    symtab_CutAtUnitBoundary();
    vifRef header[kVifHeaderReferences];
    vif_PrepareHeader(inRoot, static_cast<uint32_t>(time(nullptr)), header);
    vifRef record = vif_CurrentUnit();
    int32_t source[3] = {static_cast<int32_t>(vif_Word(record, VIF_UNIT_SOURCE_LINE)),
                         static_cast<int32_t>(vif_Word(record, VIF_UNIT_SOURCE_OFFSET)),
                         static_cast<int32_t>(vif_Word(record, VIF_UNIT_SOURCE_COLUMN))};
    T_UnitWrite write;
    FILE *file = lib_BeginUnitFile(inUnit, inKind, write);
    if (file == nullptr) {
        gSession.mFailed = true;
        session_Abort(1);
    }
    std::string bytes;
    struct stat written = {};
    // A unit left unwritten fails the command, though its analysis found no error.
    if (!vif_WriteUnitFile(file, source, header, &bytes) || fstat(fileno(file), &written) != 0) {
        lib_AbandonUnitFile(write);
        gSession.mFailed = true;
        return false;
    }
    std::string path = write.mFile.mTarget;
    if (!lib_CommitUnitFile(write)) {
        gSession.mFailed = true;
        return false;
    }
    // A later design unit of the command that uses the unit loads these bytes.
    vif_KeepWrittenUnit(path, written, std::move(bytes));
    return true;
}

// Takes the address of the faulty word, not its value, and prints the word as signed. Both the
// save walk and the load walk call it and then set their own failure flag, so reporting does not
// stop them.
void vif_SchemaErrorCallback(vifRef inWord) {
    gSession.mFailed = true;
    msg_PrintSeverity(SEVERITY_FAILURE, "Schema Error: the node tag <%ld> is invalid",
                      static_cast<long>(static_cast<int32_t>(vif_Word(inWord, 0))));
}

namespace {

// The reader's view of a body being loaded: where each stored unit's body lies now.
struct T_UnitFileReader {
    // Indexed by unit number: entry 0 is the body being loaded, the others its dependencies in
    // stored order. mSizes runs parallel and counts words.
    std::vector<vifRef> mBases;
    std::vector<uint32_t> mSizes;
    bool mPaged = false;
    bool mFailed = false;
};

// A stored reference turned back into an address; a reference outside its unit's body fails.
uint32_t unitfile_Load(T_UnitFileReader &ioReader, uint32_t inStored) {
    if (inStored == 0)
        return 0;
    // In the compact form 0x02000010 means unit 2, position 16, and gives that unit's base plus 64
    // bytes. In the paged form the whole word is a position in the body itself, unless it is
    // tagged.
    uint32_t unit = ioReader.mPaged ? 0 : inStored >> 24;
    uint32_t position = ioReader.mPaged ? inStored : inStored & kVifCompactLimit;
    // A tagged word refers to another unit, which it does not name; it stays as it is until the
    // relocation lists are applied.
    if (ioReader.mPaged && (inStored & kVifPagedTag) != 0)
        return inStored;
    if (unit >= ioReader.mBases.size() || position >= ioReader.mSizes[unit]) {
        ioReader.mFailed = true;
        return 0;
    }
    return ioReader.mBases[unit] + position * 4;
}

// Mirrors the save walk, converting in place. The kind word is left alone and storage classes
// above VIF_STORE_PLAIN are references. Free runs are stepped over without conversion.
void unitfile_LoadNodes(T_UnitFileReader &ioReader, vifRef inData, uint32_t inCount) {
    uint32_t *words = vif_Words(inData);
    for (uint32_t at = 0; at < inCount;) {
        uint32_t word = words[at];
        auto marker = static_cast<int32_t>(word);
        if (word >= kVifFirstKind && word <= kVifLastKind) {
            int size = vif_NodeWords(static_cast<int>(word));
            for (int w = 1; w < size && at + w < inCount; w++)
                if (kVifKindStorage[word][w] > VIF_STORE_PLAIN)
                    words[at + w] = unitfile_Load(ioReader, words[at + w]);
            at += size;
        } else if (word == 0) {
            at++;
        } else if (marker < 0) {
            // A free run of -marker words, which must end inside the section.
            uint32_t skip = 0u - word;
            if (skip > inCount - at) {
                ioReader.mFailed = true;
                return;
            }
            at += skip;
        } else {
            vif_SchemaErrorCallback(inData + at * 4);
            ioReader.mFailed = true;
            at++;
        }
    }
}

// A reference that names a node: null, or a word of one of the bodies the reader loaded from
// (a stored reference the loader could not place stays as stored and names none) holding a
// node kind.
bool unitfile_IsNode(const T_UnitFileReader &inReader, vifRef inRef) {
    if (inRef == 0)
        return true;
    bool placed = false;
    // The comparison with the base comes first so that the unsigned subtraction cannot wrap; the
    // remainder test rejects addresses between two words.
    for (size_t u = 0; u < inReader.mBases.size() && !placed; u++)
        placed = inRef >= inReader.mBases[u] && (inRef - inReader.mBases[u]) % 4 == 0 &&
                 (inRef - inReader.mBases[u]) / 4 < inReader.mSizes[u];
    if (!placed)
        return false;
    uint32_t kind = vif_Word(inRef, 0);
    return kind >= kVifFirstKind && kind <= kVifLastKind;
}

// Tests the slots stored as nodes, leaving other reference classes alone. It needs converted
// words, so it runs after the relocation lists have been applied, and it can then follow a slot
// into a dependency's body too.
bool unitfile_NodesNameNodes(const T_UnitFileReader &inReader, const uint32_t *inWords,
                             uint32_t inCount) {
    for (uint32_t at = 0; at < inCount;) {
        uint32_t word = inWords[at];
        auto marker = static_cast<int32_t>(word);
        if (word < kVifFirstKind || word > kVifLastKind) {
            uint32_t skip = marker < 0 ? 0u - word : 1;
            if (skip > inCount - at)
                return false;
            at += skip;
            continue;
        }
        int size = vif_NodeWords(static_cast<int>(word));
        for (int w = 1; w < size && at + w < inCount; w++)
            if (kVifKindStorage[word][w] == VIF_STORE_NODE &&
                !unitfile_IsNode(inReader, inWords[at + w]))
                return false;
        at += size;
    }
    return true;
}

// The names of a stored dependency list, read from the body before it is converted.
std::vector<std::string> unitfile_Names(const std::vector<uint32_t> &inBody, uint32_t inList,
                                        const std::string &inBytes, bool inPaged) {
    std::vector<std::string> names;
    auto position = [&](uint32_t stored) { return inPaged ? stored : stored & kVifCompactLimit; };
    uint32_t list = position(inList);
    // The list starts at word 1, as vif_PrepareHeader builds it, and ends at a null word, an empty
    // name or a position outside the data. Conversion would turn these positions into addresses,
    // hence the reading beforehand.
    for (uint32_t at = list + 1; at < inBody.size() && inBody[at] != 0; at++) {
        uint32_t text = position(inBody[at]);
        size_t offset = (kVifFileHeaderWords + size_t(text)) * 4;
        if (offset >= inBytes.size())
            break;
        // The text is read straight from the file's bytes: position 40 lies at byte (22 + 40) * 4
        // = 248. A string without a closing zero ends at the one std::string keeps behind its
        // data.
        std::string name(inBytes.c_str() + offset);
        if (name.empty())
            break;
        names.push_back(name);
    }
    return names;
}

} // namespace

namespace {

// A unit file's image split into its header words, its body and its dependency names.
struct T_UnitFileImage {
    uint32_t mBodyWords = 0;
    uint32_t mRelocations = 0;
    bool mPaged = false;
    uint32_t mHeader[kVifHeaderReferences] = {};
    std::vector<uint32_t> mBody;
    std::vector<std::string> mUnits;
    std::vector<std::string> mLibraries;
};

// Checks the sizes before it fills outImage, so a false result leaves it untouched. Bytes beyond
// the last whole word are ignored.
bool unitfile_ReadImage(const std::string &inBytes, T_UnitFileImage &outImage) {
    size_t words = inBytes.size() / 4;
    uint32_t n = words >= kVifFileHeaderWords ? unitfile_GetWord(inBytes, 19) : 0;
    // A body holds at least the headers of its four sections.
    if (words < kVifFileHeaderWords || n < UNITFILE_SECTIONS * kUnitFileSectionHeader ||
        unitfile_GetWord(inBytes, 20) != n || unitfile_GetWord(inBytes, 21) != n ||
        words < kVifFileHeaderWords + size_t(n) || unitfile_GetWord(inBytes, 0) < n + 3)
        return false;
    outImage.mBodyWords = n;
    outImage.mRelocations = unitfile_GetWord(inBytes, 0) - n - 3;
    // A paged unit without dependencies has no counted relocation words. If its body is short it
    // is read as compact, which gives the same result, since its own positions have zero in the
    // unit bits.
    outImage.mPaged = outImage.mRelocations != 0 || n > kVifCompactLimit;
    outImage.mBody.resize(n);
    for (uint32_t w = 0; w < n; w++)
        outImage.mBody[w] = unitfile_GetWord(inBytes, kVifFileHeaderWords + w);
    for (int h = 0; h < kVifHeaderReferences; h++)
        outImage.mHeader[h] = unitfile_GetWord(inBytes, 6 + h);
    outImage.mUnits = unitfile_Names(outImage.mBody, outImage.mHeader[VIF_HEADER_UNIT_NAMES],
                                     inBytes, outImage.mPaged);
    outImage.mLibraries = unitfile_Names(outImage.mBody, outImage.mHeader[VIF_HEADER_LIBRARY_NAMES],
                                         inBytes, outImage.mPaged);
    return true;
}

} // namespace

// Reads the time and the dependencies out of the stored words without adding a unit to the store.
// On a damaged image it returns false and leaves both outputs as they were.
bool vif_ReadImageDependencies(const std::string &inBytes, uint32_t &outTime,
                               std::vector<std::pair<std::string, std::string>> &outDependencies) {
    T_UnitFileImage image;
    if (!unitfile_ReadImage(inBytes, image))
        return false;
    uint32_t time = image.mHeader[VIF_HEADER_TIME];
    uint32_t position = image.mPaged ? time : time & kVifCompactLimit;
    // The time word must lie in this unit's own body; otherwise the time is given as 0.
    outTime = position < image.mBodyWords && (image.mPaged || time >> 24 == 0)
                  ? image.mBody[position]
                  : 0;
    outDependencies.clear();
    for (size_t d = 0; d < image.mUnits.size(); d++)
        outDependencies.emplace_back(d < image.mLibraries.size() ? image.mLibraries[d] : "",
                                     image.mUnits[d]);
    return true;
}

// Adds a unit to the store from its file bytes and returns its index, or -1. Dependencies must be
// loaded already, and they are looked up before the unit is added, so a missing one leaves the
// store as it was.
int32_t vif_LoadUnitImage(const std::string &inBytes, const std::string &inLibrary,
                          const std::string &inUnit) {
    T_UnitFileImage image;
    if (!unitfile_ReadImage(inBytes, image)) {
        if (lib_ReportsMessage(VIF_IO_ERROR))
            session_PrintError("Unit file of %s.%s is damaged", inLibrary.c_str(), inUnit.c_str());
        return -1;
    }
    size_t words = inBytes.size() / 4;
    uint32_t n = image.mBodyWords;
    uint32_t relocations = image.mRelocations;
    T_UnitFileReader reader;
    reader.mPaged = image.mPaged;
    const std::vector<uint32_t> &body = image.mBody;
    const uint32_t *header = image.mHeader;
    const std::vector<std::string> &units = image.mUnits;
    const std::vector<std::string> &libraries = image.mLibraries;
    // Slot 0 is the unit itself, whose address is known only once it has been added. Pushing it
    // first makes dependency d unit d + 1, the number the stored references use.
    reader.mBases.push_back(0);
    reader.mSizes.push_back(n);
    for (size_t d = 0; d < units.size(); d++) {
        // A stored "WORK" names the library the unit was analysed in.
        std::string library = lib_ResolveWorkName(d < libraries.size() ? libraries[d] : "");
        vifRef base = 0;
        for (size_t u = 1; u < gVifStore.mUnits.size() && base == 0; u++)
            if (gVifStore.mUnitNames[u] == units[d] && gVifStore.mLibraryNames[u] == library)
                base = gVifStore.mUnits[u];
        if (base == 0) {
            if (lib_ReportsMessage(VIF_UNIT_NOT_FOUND))
                session_PrintError("Unit %s.%s needed by %s.%s is not loaded", library.c_str(),
                                   units[d].c_str(), inLibrary.c_str(), inUnit.c_str());
            return -1;
        }
        reader.mBases.push_back(vif_UnitBody(base));
        reader.mSizes.push_back(vif_Word(base, VIF_UNIT_N1));
    }
    int32_t index = vif_AddLoadedUnit(n, inLibrary, inUnit);
    vifRef record = gVifStore.mUnits[index];
    vifRef data = vif_UnitBody(record);
    reader.mBases[0] = data;
    memcpy(vif_Words(data), body.data(), size_t(n) * 4);
    uint32_t *at = vif_Words(data);
    uint32_t section = 0;
    for (int s = UNITFILE_A; s < UNITFILE_SECTIONS; s++) {
        // The count is the fifth header word; if the header does not fit in the body, the test on
        // first below fails the load. The byte section is checked for length but not converted.
        uint32_t count = section + 4 < n ? at[section + 4] : 0;
        uint32_t first = section + kUnitFileSectionHeader;
        // Compared apart, so that a count near the top of its range cannot wrap past the body.
        if (first > n || count > n - first) {
            reader.mFailed = true;
            break;
        }
        if (s == UNITFILE_A)
            for (uint32_t w = first; w < first + count; w++)
                at[w] = unitfile_Load(reader, at[w]);
        else if (s == UNITFILE_B)
            unitfile_LoadNodes(reader, data + first * 4, count);
        else if (s == UNITFILE_C)
            for (uint32_t w = first; w < first + count; w++)
                if ((w - first) % 3 != 0)
                    at[w] = unitfile_Load(reader, at[w]);
        section = first + count;
    }
    if (reader.mPaged) {
        size_t list = kVifFileHeaderWords + size_t(n);
        for (size_t u = 1; u < reader.mBases.size() && list < words; u++) {
            uint32_t length = unitfile_GetWord(inBytes, list);
            // The length counts itself and the closing zero, so a length of 5 gives positions at p
            // = 1 to 3.
            for (uint32_t p = 1; p + 1 < length && list + p < words; p++) {
                uint32_t position = unitfile_GetWord(inBytes, list + p);
                // The word named by the list still holds tag and position. Without the tag it is a
                // position in unit u, checked against that body's size before it becomes an
                // address; a bad list position takes n as a harmless filler.
                uint32_t stored = position < n ? at[position] & ~kVifPagedTag : n;
                if (position >= n || stored >= reader.mSizes[u]) {
                    reader.mFailed = true;
                    break;
                }
                at[position] = reader.mBases[u] + stored * 4;
            }
            // A zero length still moves on by one word.
            list += length == 0 ? 1 : length;
        }
    }
    // Every node slot must now name a node, whichever unit holds it.
    bool badNode = false;
    if (!reader.mFailed) {
        // The node data starts behind two section headers and the records, and the word before it
        // is its count: 10 record words give start 20 and count at 19. The section loop has
        // checked both when the reader has not failed.
        uint32_t nodes = kUnitFileSectionHeader + at[4] + kUnitFileSectionHeader;
        badNode = !unitfile_NodesNameNodes(reader, at + nodes, at[nodes - 1]);
    }
    vif_Word(record, VIF_UNIT_N1) = n;
    vif_Word(record, VIF_UNIT_N2) = n;
    vif_Word(record, VIF_UNIT_N3) = n;
    vif_Word(record, VIF_UNIT_RELOCATIONS) = relocations;
    vif_Word(record, VIF_UNIT_SOURCE_LINE) = unitfile_GetWord(inBytes, 3);
    vif_Word(record, VIF_UNIT_SOURCE_OFFSET) = unitfile_GetWord(inBytes, 4);
    vif_Word(record, VIF_UNIT_SOURCE_COLUMN) = unitfile_GetWord(inBytes, 5);
    // The record field for each header reference, in the order of vif_PrepareHeader; -1 marks one
    // that is not kept.
    const int fields[kVifHeaderReferences] = {VIF_UNIT_ROOT,        -1,
                                              VIF_UNIT_SOURCE_NAME, VIF_UNIT_TIME,
                                              VIF_UNIT_SECOND_TIME, VIF_UNIT_BUCKETS_A,
                                              VIF_UNIT_BUCKETS_B,   -1,
                                              VIF_UNIT_NAME_LIST,   VIF_UNIT_LIBRARY_LIST,
                                              VIF_UNIT_FLAG_BYTES,  VIF_UNIT_SOURCE_TEXT};
    for (int h = 0; h < kVifHeaderReferences; h++)
        if (fields[h] >= 0)
            vif_Word(record, fields[h]) = unitfile_Load(reader, header[h]);
    // The root is tested apart, as it comes from the file header and not from a node slot. A null
    // root passes.
    badNode =
        badNode || (!reader.mFailed && !unitfile_IsNode(reader, vif_Word(record, VIF_UNIT_ROOT)));
    // The first record word receives the address of the page header in front of the loaded body.
    // It is set after the conversion, which would otherwise take this address for a stored
    // reference.
    if (n > kUnitFileSectionHeader)
        at[kUnitFileSectionHeader] = data - kVifPageHeaderWords * 4;
    // A body beyond compact positions makes every unit that uses it paged.
    if (n > kVifCompactLimit)
        vif_Word(vif_CurrentUnit(), VIF_UNIT_PAGED) = 1;
    if (reader.mFailed || badNode) {
        if (lib_ReportsMessage(badNode ? VIF_INVALID_NODE_TYPE : VIF_ILLEGAL_VOLATILE_REFERENCE))
            session_PrintError("Unit file of %s.%s holds a reference outside its units",
                               inLibrary.c_str(), inUnit.c_str());
        return -1;
    }
    return index;
}
