// The session's life cycle and its tables.
#include "verilog_compiler/front_end/session.h"

#include <algorithm>
#include <new>
#include <vector>

#include "verilog_compiler/front_end/library_search.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Keeps the program-wide pointer to the current session and fills, searches and frees the tables
// that hang from it. The constructor installs the allocator, publishes the session, makes the
// tables and ends in reset, which later analyses can call again to start afresh. Macros, keywords
// and system tasks outlive a reset, while library contexts, pending checks, file names and include
// state are replaced or dropped. Parsed subprograms and instantiations are entered in
// identity-keyed tables that hold bare pointers, so they have to be taken out before they die. The
// destructor undoes all this in an order that lets dying tree objects still reach the session.
V2K_Session *sSession = nullptr;

// One row gives the same width and kinds to a whole list of names. The list must end in a null
// pointer, since addStandardSystemTasks has no count and walks until it meets one.
struct T_SystemTaskGroup {
    int32_t mWidth;
    bool mSigned;
    bool mTask;
    bool mFunction;
    const char *const *mNames;
};

// clang-format off
const char *const kTasks[] = {
    "$display", "$displayb", "$displayh", "$displayo", "$monitor", "$monitorb", "$monitorh",
    "$monitoro", "$monitoron", "$monitoroff", "$strobe", "$strobeb", "$strobeh", "$strobeo",
    "$write", "$writeb", "$writeh", "$writeo", "$fclose", "$fdisplay", "$fdisplayb",
    "$fdisplayh", "$fdisplayo", "$fmonitor", "$fmonitorb", "$fmonitorh", "$fmonitoro",
    "$fstrobe", "$fstrobeb", "$fstrobeh", "$fstrobeo", "$fwrite", "$fwriteb", "$fwriteh",
    "$fwriteo", "$swrite", "$swriteb", "$swriteh", "$swriteo", "$fflush", "$readmemb",
    "$readmemh", "$sdf_annotate", "$printtimescale", "$timeformat", "$finish", "$stop",
    // The PLA tasks.
    "$async$and$array", "$sync$and$array", "$async$and$plane", "$sync$and$plane",
    "$async$nand$array", "$sync$nand$array", "$async$nand$plane", "$sync$nand$plane",
    "$async$or$array", "$sync$or$array", "$async$or$plane", "$sync$or$plane",
    "$async$nor$array", "$sync$nor$array", "$async$nor$plane", "$sync$nor$plane",
    // The queue tasks and the timing checks.
    "$q_initialize", "$q_add", "$q_remove", "$q_full", "$q_exam",
    "$hold", "$period", "$setup", "$skew", "$nochange", "$recovery", "$setuphold", "$width",
    nullptr};
const char *const kSigned32[] = {
    "$fopen", "$fgetc", "$ungetc", "$fscanf", "$sscanf", "$fread", "$ftell", "$fseek",
    "$rewind", "$ferror", "$rtoi", "$random", "$dist_uniform", "$dist_normal",
    "$dist_exponential", "$dist_poisson", "$dist_chi_square", "$dist_t", "$dist_erlang",
    "$test$plusargs", "$value$plusargs", nullptr};
const char *const kUnsigned32[] = {"$fgets", "$driver_count", nullptr};
const char *const kTaskOrFunction32[] = {"$sformat", nullptr};
const char *const kSigned64[] = {
    "$time", "$realtime", "$itor", "$bitstoreal", "$abstime", "$temperature", "$vt", nullptr};
const char *const kUnsigned64[] = {"$stime", "$realtobits", nullptr};
const char *const kSignedAsArgument[] = {"$signed", nullptr};
const char *const kUnsignedAsArgument[] = {
    "$unsigned", "$bound_step", "$discontinuity", nullptr};
const char *const kDriverState[] = {"$driver_state", nullptr};
const char *const kDriverStrength[] = {"$driver_strength", nullptr};
// clang-format on

const T_SystemTaskGroup kSystemTasks[] = {
    {0, false, true, false, kTasks},
    {32, true, false, true, kSigned32},
    {32, false, false, true, kUnsigned32},
    {32, true, true, true, kTaskOrFunction32},
    {64, true, false, true, kSigned64},
    {64, false, false, true, kUnsigned64},
    {V2K_SystemTaskInfo::kArgumentWidth, true, false, true, kSignedAsArgument},
    {V2K_SystemTaskInfo::kArgumentWidth, false, false, true, kUnsignedAsArgument},
    {1, false, false, true, kDriverState},
    {6, false, false, true, kDriverStrength},
};

// Both ends belong to the range: 73 and 120 are entered as functions, 72 and 121 are not.
// kNoAmsFunction (132) must stay outside it, or findAmsFunction could not tell a miss from a hit.
constexpr int kFirstAmsFunction = 73;
constexpr int kLastAmsFunction = 120;
constexpr int kFirstLanguageLevel = 1;

// Frees the definitions but leaves the entries pointing at them, so the map has to be deleted or
// refilled before anyone searches it again. The keys are interned texts and are not freed here.
void session_FreeMacros(V2K_NameValueMap *ioMacros) {
    V2K_HashSetIterator iterator(*ioMacros);
    void *definition = nullptr;
    for (; iterator.current(nullptr, &definition); iterator.advance())
        delete static_cast<V2K_MacroDefinition *>(definition);
}

} // namespace

// Null before a session is constructed and after the current one ends. A session constructed later
// takes the place of an earlier one.
V2K_Session *V2K_GetSession() {
    return sSession;
}

// Callers must be ready for null: besides the time without a session, it is returned during the
// later part of the session's destructor, when the catalogue is already gone.
V2K_MessageCatalogue *V2K_GetMessages() {
    return sSession != nullptr ? sSession->messages() : nullptr;
}

// The array holds plain pointers, so the copies made by append are released one by one before it.
V2K_ArgumentList::~V2K_ArgumentList() {
    for (size_t i = 0; i < mWords->count(); i++)
        V2K_Free(mWords->at(i));
    delete mWords;
}

void V2K_ArgumentList::append(const char *inWord) {
    mWords->append(V2K_StrDup(inWord));
}

// Exchanges the arrays without copying a word. Pointers got earlier from at or words stay valid
// but now belong to the other list.
void V2K_ArgumentList::swap(V2K_ArgumentList &ioOther) {
    V2K_PtrArray *words = mWords;
    mWords = ioOther.mWords;
    ioOther.mWords = words;
}

V2K_Session::V2K_Session(FILE *inStream1, FILE *inStream2, V2K_NodeFactory *inFactory,
                         bool inInstallAllocator)
    : mFactory(inFactory), mOwnsFactory(inFactory == nullptr) {
    // The default factory has to exist before the allocator is installed, because the allocator is
    // obtained from it. The non-throwing form of new lets a failure go to V2K_OutOfMemory instead
    // of raising an exception.
    if (mOwnsFactory) {
        mFactory = new (std::nothrow) V2K_NodeFactory();
        if (mFactory == nullptr)
            V2K_OutOfMemory();
    }
    // Everything the session makes from here on comes from the installed allocator.
    if (inInstallAllocator)
        V2K_SetAllocator(mFactory->createAllocator());
    mMessages = new V2K_MessageCatalogue(inStream1, inStream2);
    // Published before the tables are filled and the root is made, so that code run by those steps
    // can already find the session and its catalogue.
    sSession = this;
    mMacros = new V2K_NameValueMap();
    mCurrentLibraryContext = -1;
    mLibraryContexts = new V2K_PtrArray(2);
    mSystemTasks = new V2K_NameValueMap();
    addStandardSystemTasks();
    // Level 1 shifted by 3 gives 8, from which languageLevel reads 1 again; the three option bits
    // below start off.
    mOptionFlags = kFirstLanguageLevel << V2K_OPTION_LEVEL_SHIFT;
    mKeywords = new V2K_NameValueMap();
    mAmsFunctions = new V2K_NameValueMap();
    mTreeFlags = V2K_TREE_CONSTRUCTED;
    // Has to come last: reset walks mLibraryContexts without a null test and adds the default mark
    // to the tree flags set just above, which makes them 3.
    reset();
}

V2K_Session::~V2K_Session() {
    // The tree goes first, while the catalogue, the library contexts and the session are still
    // there for what its destructors report and unregister.
    delete mRoot;
    mRoot = nullptr;
    mCurrentLibrary = nullptr;
    delete mFileNames;
    delete mMessages;
    mMessages = nullptr;
    // The pointer may belong to a session constructed after this one, which must then stay
    // current.
    if (sSession == this)
        sSession = nullptr;
    delete mSourceList;
    session_FreeMacros(mMacros);
    delete mMacros;
    delete mPendingChecks;
    // Needs the array still alive, as it deletes each context through it.
    destroyLibraryContexts();
    delete mLibraryContexts;
    {
        V2K_HashSetIterator iterator(*mSystemTasks);
        const void *name = nullptr;
        void *info = nullptr;
        for (; iterator.current(&name, &info); iterator.advance()) {
            // These names are copies made by addSystemTask, unlike the interned keys of the macro
            // and keyword maps, so they are freed together with their values.
            V2K_Free(const_cast<void *>(name));
            delete static_cast<V2K_SystemTaskInfo *>(info);
        }
    }
    delete mSystemTasks;
    freeIncludeDirectories();
    freeIncludeStack();
    delete mKeywords;
    delete mAmsFunctions;
    // Sets remain here for instantiations that were not unregistered. The map does not own the
    // instantiations, so just the sets are deleted.
    if (mInstantiations != nullptr) {
        V2K_HashSetIterator iterator(*mInstantiations);
        void *set = nullptr;
        for (; iterator.current(nullptr, &set); iterator.advance())
            delete static_cast<V2K_HashSet *>(set);
        delete mInstantiations;
    }
    if (mOwnsFactory)
        delete mFactory;
    // Last: every block of the session's allocator is released with it.
    V2K_SetAllocator(nullptr);
}

// Takes ownership of the new catalogue. It must not be the current one, which is deleted before
// the pointer is stored; pointers got earlier from messages or V2K_GetMessages are stale
// afterwards.
void V2K_Session::replaceMessages(V2K_MessageCatalogue *inCatalogue) {
    delete mMessages;
    mMessages = inCatalogue != nullptr ? inCatalogue : new V2K_MessageCatalogue(nullptr, nullptr);
}

// The contexts belong to the session and die here. The index goes back to -1 so that
// currentLibraryContext gives null until another context is added.
void V2K_Session::destroyLibraryContexts() {
    for (size_t i = 0; i < mLibraryContexts->count(); i++)
        delete static_cast<V2K_Library *>(mLibraryContexts->at(i));
    mLibraryContexts->clear();
    mCurrentLibraryContext = -1;
}

// Deletes the array alone, since its elements are interned texts. The null pointer makes
// addIncludeDirectory start a new one.
void V2K_Session::freeIncludeDirectories() {
    delete mIncludeDirectories;
    mIncludeDirectories = nullptr;
}

void V2K_Session::reset() {
    destroyLibraryContexts();
    if (mMacros == nullptr)
        mMacros = new V2K_NameValueMap();
    // Drops the registrations, not the declarations, which the set does not own.
    delete mPendingChecks;
    mPendingChecks = new V2K_HashSet(V2K_IdentityEqual, V2K_IdentityHash, 1);
    delete mFileNames;
    // File indexes handed out by the old table mean nothing in the new one, hence mCurrentFile is
    // also set back to 0 below.
    mFileNames = new V2K_FileNameTable();
    mTreeFlags |= V2K_TREE_DEFAULT_MARK;
    // An existing design tree is kept, so successive analyses can add to the same root;
    // releaseRoot is the call that replaces it.
    if (mRoot == nullptr)
        mRoot = mFactory->createRoot();
    delete mSourceList;
    mSourceList = nullptr;
    mFilesLeft = 0;
    freeIncludeStack();
    mCurrentFile = 0;
    mDesignPath = V2K_InternedString();
    mLibraryIndexSection = V2K_InternedString();
    mLibraryFlags &= ~V2K_LIBRARY_RESET_MASK;
    freeIncludeDirectories();
    // The language level and the AMS bit are left alone. With level 1 and AMS mode on, for
    // instance, the flags are 8 + 4 = 12 both before and after.
    mOptionFlags &= ~(V2K_OPTION_VERILOG95 | V2K_OPTION_OPTIMAL_MULTID);
}

// Owns inDefinition from the call on: it is either stored or deleted, so the caller must not touch
// it afterwards.
void V2K_Session::defineMacro(const char *inName, V2K_MacroDefinition *inDefinition) {
    const char *name = V2K_InternedString(inName).text();
    V2K_HashEntry *entry = mMacros->find(name);
    if (entry == nullptr) {
        mMacros->insertUnique(name, inDefinition);
        return;
    }
    auto *old = static_cast<V2K_MacroDefinition *>(entry->mValue);
    // The first command-line definition wins even over a second one from the command line:
    // "A=1+A=2" leaves A with the body 1.
    if (old != nullptr && (old->mFlags & V2K_MacroDefinition::kCommandLine) != 0) {
        delete inDefinition;
        return;
    }
    entry->mValue = inDefinition;
    delete old;
}

// Works on a private copy because it cuts the text in place. "A+B=3" is cut at the "+" into "A", a
// macro with a null body, and "B=3", whose name is cut to "B" after the body "3" has been taken.
void V2K_Session::defineCommandLineMacros(const char *inText) {
    char *text = V2K_StrDup(inText);
    for (char *entry = text; *entry != '\0';) {
        char *end = entry;
        while (*end != '\0' && *end != '+')
            end++;
        // Has to be noted before the next line overwrites the "+", after which the end of the text
        // and the end of an entry look the same.
        bool last = *end == '\0';
        *end = '\0';
        // An empty entry ends the whole scan: "A++B" defines A and stops before B.
        if (*entry == '\0')
            break;
        char *equal = const_cast<char *>(V2K_StrChr(entry, '='));
        auto *definition = new V2K_MacroDefinition();
        definition->mFlags = V2K_MacroDefinition::kCommandLine;
        if (equal != nullptr)
            definition->mBody = V2K_InternedString(equal + 1);
        // The name ends at the first blank, control character of white space, or "=".
        size_t length = 0;
        while (entry[length] != '\0' && V2K_StrChr("\b\t\n\v\f\r =", entry[length]) == nullptr)
            length++;
        entry[length] = '\0';
        defineMacro(entry, definition);
        if (last)
            break;
        entry = end + 1;
    }
    V2K_Free(text);
}

void V2K_Session::undefineMacro(const char *inName) {
    void *definition = nullptr;
    if (mMacros->removeKey(inName, nullptr, &definition))
        delete static_cast<V2K_MacroDefinition *>(definition);
}

V2K_MacroDefinition *V2K_Session::findMacro(const char *inName) const {
    return static_cast<V2K_MacroDefinition *>(mMacros->lookup(inName));
}

void V2K_Session::addStandardSystemTasks() {
    for (const T_SystemTaskGroup &group : kSystemTasks)
        for (const char *const *name = group.mNames; *name != nullptr; name++)
            addSystemTask(*name, group.mWidth, group.mSigned, group.mTask, group.mFunction);
}

// A name that is already known gets the new info under its old key. The name is copied just for a
// new entry, so the destructor frees each key once.
void V2K_Session::addSystemTask(const char *inName, int32_t inWidth, bool inSigned, bool inTask,
                                bool inFunction) {
    auto *info = new V2K_SystemTaskInfo();
    info->mWidth = inWidth;
    info->mFlags = (inSigned ? V2K_SystemTaskInfo::kSigned : 0) |
                   (inTask ? V2K_SystemTaskInfo::kTask : 0) |
                   (inFunction ? V2K_SystemTaskInfo::kFunction : 0);
    void *old = nullptr;
    if (V2K_HashEntry *entry = mSystemTasks->find(inName)) {
        old = entry->mValue;
        entry->mValue = info;
    } else {
        mSystemTasks->insertUnique(V2K_StrDup(inName), info);
    }
    // Done after the entry points to the new info, so the table never refers to a deleted one; for
    // a new name this deletes null.
    delete static_cast<V2K_SystemTaskInfo *>(old);
}

const V2K_SystemTaskInfo *V2K_Session::findSystemTask(const char *inName) const {
    return static_cast<const V2K_SystemTaskInfo *>(mSystemTasks->lookup(inName));
}

// The token code itself is stored in the value pointer, so there is nothing to free when an entry
// is replaced or the map deleted.
void V2K_Session::addKeyword(const char *inText, int inTokenCode) {
    const char *text = V2K_InternedString(inText).text();
    mKeywords->replace(text, const_cast<void *>(V2K_NumberKey(static_cast<uintptr_t>(inTokenCode))),
                       nullptr);
}

// Uses find rather than lookup because a code of 0 is stored as a null value; the entry, not the
// value, shows that the keyword exists. On a miss outTokenCode is left unchanged.
int V2K_Session::findKeyword(const char *inText, int *outTokenCode) const {
    V2K_HashEntry *entry = mKeywords->find(inText);
    if (entry == nullptr)
        return 0;
    if (outTokenCode != nullptr)
        *outTokenCode = static_cast<int>(reinterpret_cast<uintptr_t>(entry->mValue));
    return 1;
}

// The keyword is entered whatever the function code is. A code outside the range ends the call
// there and leaves any function entry of that name as it was.
void V2K_Session::addAmsFunction(const char *inText, int inTokenCode, int inFunctionCode) {
    addKeyword(inText, inTokenCode);
    if (inFunctionCode < kFirstAmsFunction || inFunctionCode > kLastAmsFunction)
        return;
    const char *text = V2K_InternedString(inText).text();
    mAmsFunctions->replace(
        text, const_cast<void *>(V2K_NumberKey(static_cast<uintptr_t>(inFunctionCode))), nullptr);
}

int V2K_Session::findAmsFunction(const char *inName) const {
    V2K_HashEntry *entry = mAmsFunctions->find(inName);
    return entry != nullptr ? static_cast<int>(reinterpret_cast<uintptr_t>(entry->mValue))
                            : kNoAmsFunction;
}

void V2K_Session::addIncludeDirectory(const char *inDirectory) {
    if (mIncludeDirectories == nullptr)
        mIncludeDirectories = new V2K_PtrArray(2);
    mIncludeDirectories->append(const_cast<char *>(V2K_InternedString(inDirectory).text()));
}

// Pass subprogram declarations only: runPendingChecks casts every element to V2K_SubprogramDecl
// without a test.
void V2K_Session::addPendingCheck(V2K_Object *inDeclaration) {
    mPendingChecks->insertUnique(inDeclaration);
}

// A declaration destroyed while still pending has to be removed first, or runPendingChecks would
// follow a dangling pointer.
void V2K_Session::removePendingCheck(V2K_Object *inDeclaration) {
    mPendingChecks->removeKey(inDeclaration, nullptr);
}

// Copies the set into a vector first, because its order comes from identity hashes and not from
// the source. The set is not emptied here, and an empty one gives 1.
int V2K_Session::runPendingChecks() {
    std::vector<V2K_SubprogramDecl *> subprograms;
    V2K_HashSetIterator iterator(*mPendingChecks);
    const void *declaration = nullptr;
    for (; iterator.current(&declaration); iterator.advance())
        subprograms.push_back(static_cast<V2K_SubprogramDecl *>(const_cast<void *>(declaration)));
    // In source order, so that of two subprograms of one name the later one is reported.
    std::sort(subprograms.begin(), subprograms.end(),
              [](const V2K_SubprogramDecl *inA, const V2K_SubprogramDecl *inB) {
                  return inA->fileIndex() != inB->fileIndex() ? inA->fileIndex() < inB->fileIndex()
                                                              : inA->line() < inB->line();
              });
    int result = 1;
    // Goes on after a failure, so that every clash is met in one run.
    for (V2K_SubprogramDecl *subprogram : subprograms)
        if (!subprogram->declare())
            result = 0;
    return result;
}

// The registry maps a module name to a set of instantiations, both made on first need. An
// instantiation without a module name is left out.
void V2K_Session::registerInstantiation(V2K_Instantiation *inInstantiation) {
    // The module name is interned, so that its text is the registry's key.
    const char *module = inInstantiation->getModuleNameText();
    if (module == nullptr)
        return;
    if (mInstantiations == nullptr)
        mInstantiations = new V2K_HashMap(V2K_IdentityEqual, V2K_IdentityHash, 1);
    V2K_HashSet *set = nullptr;
    if (V2K_HashEntry *entry = mInstantiations->find(module)) {
        set = static_cast<V2K_HashSet *>(entry->mValue);
    } else {
        set = new V2K_HashSet(V2K_IdentityEqual, V2K_IdentityHash, 1);
        mInstantiations->insertUnique(module, set);
    }
    set->insertUnique(inInstantiation);
}

void V2K_Session::unregisterInstantiation(V2K_Instantiation *inInstantiation) {
    // Comes before the registry's early returns, since a library context can hold a reference even
    // when no registry was ever made.
    for (size_t i = 0; i < mLibraryContexts->count(); i++)
        if (static_cast<V2K_Library *>(mLibraryContexts->at(i))->removeReference(inInstantiation))
            break;
    if (mInstantiations == nullptr)
        return;
    // Must still be the name used at registration; under another name the old set would not be
    // found and would keep the pointer.
    const char *module = inInstantiation->getModuleNameText();
    V2K_HashEntry *entry = module != nullptr ? mInstantiations->find(module) : nullptr;
    if (entry == nullptr)
        return;
    auto *set = static_cast<V2K_HashSet *>(entry->mValue);
    set->removeKey(inInstantiation, nullptr);
    // Empty sets are not kept, so instantiationsOf gives null for a module whose last
    // instantiation has gone. A set obtained from it earlier is dead from here on.
    if (set->count() == 0) {
        mInstantiations->remove(entry);
        delete set;
    }
}

// Keys are compared by address, which works because both this name and the registered ones are
// interned.
const V2K_HashSet *V2K_Session::instantiationsOf(V2K_InternedString inModule) const {
    if (mInstantiations == nullptr)
        return nullptr;
    V2K_HashEntry *entry = mInstantiations->find(inModule.text());
    return entry != nullptr ? static_cast<const V2K_HashSet *>(entry->mValue) : nullptr;
}

V2K_Library *V2K_Session::currentLibraryContext() const {
    if (mCurrentLibraryContext < 0 ||
        static_cast<size_t>(mCurrentLibraryContext) >= mLibraryContexts->count())
        return nullptr;
    return static_cast<V2K_Library *>(
        mLibraryContexts->at(static_cast<size_t>(mCurrentLibraryContext)));
}

// The session owns the context from here on. The result of append is taken as the new count, so
// the first context gets index 1 - 1 = 0. Null deselects the current context but keeps the list.
void V2K_Session::addLibraryContext(V2K_Library *inContext) {
    mCurrentLibraryContext =
        inContext != nullptr ? static_cast<int32_t>(mLibraryContexts->append(inContext) - 1) : -1;
}

void V2K_Session::setLibraryFlags(uint32_t inFlags, bool inSet) {
    if (inSet)
        mLibraryFlags |= inFlags;
    else
        mLibraryFlags &= ~inFlags;
}

void V2K_Session::setVerilog95(bool inOn) {
    if (inOn)
        mOptionFlags |= V2K_OPTION_VERILOG95;
    else
        mOptionFlags &= ~static_cast<uint32_t>(V2K_OPTION_VERILOG95);
}

// Unlike the Verilog-95 option, this one survives a reset.
void V2K_Session::setAmsMode(bool inAms) {
    if (inAms)
        mOptionFlags |= V2K_OPTION_AMS;
    else
        mOptionFlags &= ~static_cast<uint32_t>(V2K_OPTION_AMS);
}

// Gives back the old mark so that a caller can change it for a while and restore it. From tree
// flags 3, passing false leaves 1 and returns true.
bool V2K_Session::setDefaultMark(bool inMark) {
    bool old = defaultMark();
    if (inMark)
        mTreeFlags |= V2K_TREE_DEFAULT_MARK;
    else
        mTreeFlags &= static_cast<uint8_t>(~V2K_TREE_DEFAULT_MARK);
    return old;
}
