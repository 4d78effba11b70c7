// The front end's one session: the tables that the lexer, the parser, the tree classes and the
// checks share for a run (macros, keywords, system tasks, source files, include directories,
// library search contexts, the design tree's root) and the message catalogue through which
// all of them report. Any part of the front end reaches it through V2K_GetSession.
#pragma once

#include <cstdint>
#include <cstdio>

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/hash_tables.h"
#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/strings.h"

class V2K_Instantiation;
class V2K_Lib;
class V2K_Library;
class V2K_NodeFactory;
class V2K_Object;
class V2K_Root;

// Option flags of the session.
enum : uint32_t {
    V2K_OPTION_VERILOG95 = 1u << 0,
    V2K_OPTION_OPTIMAL_MULTID = 1u << 1,
    V2K_OPTION_AMS = 1u << 2,
    // Bits 3 to 5: the language level, which selects the lexer's keyword set.
    V2K_OPTION_LEVEL_SHIFT = 3,
    V2K_OPTION_LEVEL_MASK = 7u << V2K_OPTION_LEVEL_SHIFT,
};

// Library flags: "+librescan", the state of reading library files, and the bits that the
// lexer's vector-net and strength directives set.
enum : uint32_t {
    V2K_LIBRARY_RESCAN = 1u << 0,
    V2K_LIBRARY_FILES = 1u << 1,
    V2K_LIBRARY_EXPAND_VECTORNETS = 1u << 2,
    V2K_LIBRARY_AUTOEXPAND_VECTORNETS = 1u << 3,
    V2K_LIBRARY_DEFAULT_RSWITCH_STRENGTH = 1u << 4,
    V2K_LIBRARY_DEFAULT_SWITCH_STRENGTH = 1u << 5,
    V2K_LIBRARY_DEFAULT_TRIREG_STRENGTH = 1u << 6,
    // The bits a reset clears.
    V2K_LIBRARY_RESET_MASK = 0x7Fu,
};

// Tree flags: bit 1 is the mark every new tree object takes.
enum : uint8_t {
    V2K_TREE_CONSTRUCTED = 1u << 0,
    V2K_TREE_DEFAULT_MARK = 1u << 1,
};

// A macro of the preprocessor.
struct V2K_MacroDefinition : V2K_Allocated {
    static constexpr uint32_t kCommandLine = 1u << 0;

    V2K_MacroDefinition() = default;
    ~V2K_MacroDefinition() { delete mFormals; }
    V2K_MacroDefinition(const V2K_MacroDefinition &) = delete;
    V2K_MacroDefinition &operator=(const V2K_MacroDefinition &) = delete;

    // Null for a macro without body.
    V2K_InternedString mBody;
    // The formal arguments' names (owned list), or null for a macro without arguments.
    V2K_PtrArray *mFormals = nullptr;
    uint32_t mFlags = 0;
};

// What sizing knows of a system task or function.
struct V2K_SystemTaskInfo : V2K_Allocated {
    static constexpr uint32_t kSigned = 1u << 0;
    static constexpr uint32_t kTask = 1u << 1;
    static constexpr uint32_t kFunction = 1u << 2;
    // The width of the argument, for the functions that take it.
    static constexpr int32_t kArgumentWidth = -1;

    // 0 none, kArgumentWidth, else bits.
    int32_t mWidth = 0;
    uint32_t mFlags = 0;
};

// A list of words owned by the list.
class V2K_ArgumentList : public V2K_Allocated {
public:
    V2K_ArgumentList() = default;
    ~V2K_ArgumentList();
    V2K_ArgumentList(const V2K_ArgumentList &) = delete;
    V2K_ArgumentList &operator=(const V2K_ArgumentList &) = delete;

    // Appends a copy.
    void append(const char *inWord);
    int count() const { return static_cast<int>(mWords->count()); }
    const char *const *words() const {
        return reinterpret_cast<const char *const *>(mWords->elements());
    }
    const char *at(int inIndex) const {
        return static_cast<const char *>(mWords->at(static_cast<size_t>(inIndex)));
    }
    void swap(V2K_ArgumentList &ioOther);

private:
    V2K_PtrArray *mWords = new V2K_PtrArray(10);
};

class V2K_Session {
public:
    // The catalogue writes to the two streams (either may be null). A null factory means the
    // default one, which the session owns. With inInstallAllocator the factory's allocator
    // becomes the program-wide one until the session ends; the session then is the one
    // creation of that run, since its end releases every block of the allocator.
    V2K_Session(FILE *inStream1, FILE *inStream2, V2K_NodeFactory *inFactory,
                bool inInstallAllocator);
    ~V2K_Session();
    V2K_Session(const V2K_Session &) = delete;
    V2K_Session &operator=(const V2K_Session &) = delete;

    // Destroys the catalogue and takes the new one (null: a new catalogue without streams).
    void replaceMessages(V2K_MessageCatalogue *inCatalogue);
    V2K_MessageCatalogue *messages() const { return mMessages; }
    V2K_NodeFactory *factory() const { return mFactory; }

    // Starts an analysis afresh; macros survive.
    void reset();

    // Macros: a macro defined on the command line is never redefined by a source.
    void defineMacro(const char *inName, V2K_MacroDefinition *inDefinition);
    // The text after "+define+": entries cut at "+", each NAME or NAME=BODY.
    void defineCommandLineMacros(const char *inText);
    void undefineMacro(const char *inName);
    V2K_MacroDefinition *findMacro(const char *inName) const;

    void addSystemTask(const char *inName, int32_t inWidth, bool inSigned, bool inTask,
                       bool inFunction);
    const V2K_SystemTaskInfo *findSystemTask(const char *inName) const;

    void addKeyword(const char *inText, int inTokenCode);
    // 1 with the token code when the text is a keyword, else 0.
    int findKeyword(const char *inText, int *outTokenCode) const;
    // The keyword, and the Verilog-AMS function code when it lies in 73 to 120.
    void addAmsFunction(const char *inText, int inTokenCode, int inFunctionCode);
    // The function code, or kNoAmsFunction.
    int findAmsFunction(const char *inName) const;
    static constexpr int kNoAmsFunction = 132;

    void addIncludeDirectory(const char *inDirectory);
    // The include directories as interned texts, or null before the first.
    const V2K_PtrArray *includeDirectories() const { return mIncludeDirectories; }
    // The installation's include directory, searched after the "+incdir+" ones (none: empty).
    void setSystemIncludeDirectory(const char *inDirectory);

    // The file supply of the lexer. The first design file of the source list that is a
    // readable regular file becomes current: its name and its open stream, or null when none
    // is left. A queued file that cannot be read is reported and passed over.
    const char *firstSourceFile(FILE **outStream);
    // Called at the end of each input file. After an included file: the including file is
    // current again at the line of its include directive, and no stream is given. Otherwise
    // the next design file, at line 1; with none left, null and the end flag.
    const char *nextSourceFile(bool *outEnd, int32_t *outLine, FILE **outStream);
    // The include directive's file, searched as written, in each include directory and in the
    // installation's include directory: it becomes the current file, is recorded in the
    // dependency index, and its open stream is given. Null after an error reported at the
    // directive's line (not found, nested too deeply, already open).
    FILE *openInclude(const char *inName, int32_t inLine);
    // Open includes, innermost last.
    int32_t includeDepth() const { return mIncludeStack != nullptr ? mIncludeStack->size() : 0; }
    // The name a "`line" directive gives: messages name it from now on.
    void setCurrentFile(const char *inName);
    const char *currentFileName() const;
    // A catalogue report at the current file.
    int reportAtCurrentFile(int inSeverity, int inNumber, int32_t inLine,
                            const char *inArgument = nullptr);

    // Cleared by every error that the parse, the lexer or the preprocessor reports.
    // A design unit declared again in its library replaces the earlier one (on from the
    // session's creation); off, the library check reports it.
    bool replaceDuplicates() const { return mReplaceDuplicates; }
    void setReplaceDuplicates(bool inOn) { mReplaceDuplicates = inOn; }
    bool parseOk() const { return mParseOk; }
    void setParseOk(bool inOk) { mParseOk = inOk; }

    // Task and function declarations whose checks run at the end of an analysis.
    void addPendingCheck(V2K_Object *inDeclaration);
    void removePendingCheck(V2K_Object *inDeclaration);
    // The semantic passes on a library: the subprograms' names, the structure checks, the
    // binding of instantiations (to units of the listed libraries or the preferred one, when
    // given) and the operand checks; 1 when all passed.
    int runChecks(V2K_Lib *inLibrary, const V2K_PtrArray *inLibraries = nullptr,
                  V2K_Lib *inPreferred = nullptr);
    // Declares the name of every subprogram parsed; 1 only when none was declared before.
    int runPendingChecks();

    // The registry of unbound instantiations by the module name they were made with.
    void registerInstantiation(V2K_Instantiation *inInstantiation);
    // Also takes the node out of the first library context that references it.
    void unregisterInstantiation(V2K_Instantiation *inInstantiation);
    // The instantiations of a module, or null.
    const V2K_HashSet *instantiationsOf(V2K_InternedString inModule) const;

    // Checks the front-end arguments: 1, or 0 after "-help" or a bad command file. The lists
    // the caller asks for receive the design and the tool arguments with command files
    // expanded and unknown options dropped.
    int processCommandLine(int inCount, const char *const *inArguments, V2K_ArgumentList *outDesign,
                           V2K_ArgumentList *outTool);
    static void printUsage(FILE *inStream = stdout);

    // The analysis of the design arguments: parse, library search, checks. 1 when it worked.
    int analyse(int inCount, const char *const *inArguments);
    int analyseFiles(int inCount, const char *const *inArguments, bool inReplaceLibrary,
                     V2K_Lib **outLibrary);
    // The step shared by the analysis and the preprocessing: the options of the list are
    // taken and its design files queued, each with a fresh section in the dependency index. 0 when
    // a design file does not exist; outWork receives the "-work" value.
    int queueDesignArguments(int inCount, const char *const *inArguments, const char **outWork);
    // Reads the design arguments as the analysis does and writes the token texts of the design
    // files to the stream, without parsing (the program's "-E"). 1 when no error was reported.
    int preprocess(int inCount, const char *const *inArguments, FILE *outStream);
    int resolveLibraries(V2K_Lib *inDesignLibrary);
    // Enters a library file read for the design in the design's section of the dependency
    // index, so that the kernel rebuilds when the file changes.
    void noteLibraryFile(const char *inPath);
    // 1 when the path is a readable regular file; prints the analysis notice with inPrint and
    // complains about a bad file with inComplain.
    int checkSourceFile(const char *inPath, bool inPrint, bool inComplain);

    V2K_Root *root() const { return mRoot; }
    // Destroys the design tree and starts a new empty root.
    void releaseRoot();
    V2K_Lib *currentLibrary() const { return mCurrentLibrary; }
    V2K_FileNameTable *fileNames() const { return mFileNames; }
    // The design files still to be read, as file-name indexes.
    const V2K_PtrArray *sourceList() const { return mSourceList; }
    int32_t filesLeft() const { return mFilesLeft; }
    int32_t currentFile() const { return mCurrentFile; }
    // The library search context that new instantiations join, or null.
    V2K_Library *currentLibraryContext() const;
    // Appends a context and makes it the current one; null makes none current.
    void addLibraryContext(V2K_Library *inContext);
    const V2K_PtrArray &libraryContexts() const { return *mLibraryContexts; }

    void setAmsMode(bool inAms);
    // The writer prints Verilog-95: attributes as comments, no "automatic", no "signed".
    void setVerilog95(bool inOn);
    bool isAmsMode() const { return (mOptionFlags & V2K_OPTION_AMS) != 0; }
    uint32_t optionFlags() const { return mOptionFlags; }
    int languageLevel() const {
        return static_cast<int>((mOptionFlags & V2K_OPTION_LEVEL_MASK) >> V2K_OPTION_LEVEL_SHIFT);
    }
    uint32_t libraryFlags() const { return mLibraryFlags; }
    void setLibraryFlags(uint32_t inFlags, bool inSet);
    uint8_t treeFlags() const { return mTreeFlags; }
    bool defaultMark() const { return (mTreeFlags & V2K_TREE_DEFAULT_MARK) != 0; }
    // The previous default mark.
    bool setDefaultMark(bool inMark);
    int defaultNetType() const { return mDefaultNetType; }
    void setDefaultNetType(int inNetType) { mDefaultNetType = inNetType; }

private:
    void addStandardSystemTasks();
    void destroyLibraryContexts();
    void freeIncludeDirectories();
    enum SplitResult {
        SPLIT_OK,
        // A bad command file: the rest is still split.
        SPLIT_FAILED,
        // "-help": nothing more is split.
        SPLIT_STOPPED,
    };
    // Splits arguments into the two lists, expanding command files.
    SplitResult splitArguments(int inCount, const char *const *inArguments,
                               V2K_ArgumentList &ioDesign, V2K_ArgumentList &ioTool, int inDepth);
    SplitResult expandCommandFile(const char *inPath, V2K_ArgumentList &ioDesign,
                                  V2K_ArgumentList &ioTool, int inDepth);
    V2K_Lib *makeDesignLibrary(const char *inWork, bool inReplaceLibrary);
    // The next queued design file that opens as a readable regular file, made current.
    const char *takeSourceFile(FILE **outStream);
    // The file opened, or null after the complaint; prints the analysis notice with inPrint.
    FILE *openSourceFile(const char *inPath, bool inPrint, bool inComplain);
    void freeIncludeStack();

    V2K_NameValueMap *mMacros = nullptr;
    V2K_NodeFactory *mFactory;
    bool mOwnsFactory;
    V2K_HashSet *mPendingChecks = nullptr;
    V2K_FileNameTable *mFileNames = nullptr;
    V2K_MessageCatalogue *mMessages = nullptr;
    V2K_Root *mRoot = nullptr;
    V2K_Lib *mCurrentLibrary = nullptr;
    V2K_PtrArray *mSourceList = nullptr;
    int32_t mFilesLeft = 0;
    int32_t mCurrentFile = 0;
    // The absolute path of the design file being read: its section of the dependency index
    // receives every file it includes, whatever "`line" names the current file.
    V2K_InternedString mDesignPath;
    // The absolute path of the analysis's first design file: its section lists the library
    // files the analysis read.
    V2K_InternedString mLibraryIndexSection;
    // Open includes (session_IncludeFrame), innermost on top.
    V2K_Stack *mIncludeStack = nullptr;
    V2K_InternedString mSystemIncludeDirectory;
    bool mParseOk = true;
    bool mReplaceDuplicates = true;
    V2K_NameValueMap *mSystemTasks = nullptr;
    V2K_NameValueMap *mKeywords = nullptr;
    V2K_NameValueMap *mAmsFunctions = nullptr;
    int32_t mCurrentLibraryContext = -1;
    // Every table is made after the allocator is installed and freed before it goes.
    V2K_PtrArray *mLibraryContexts = nullptr;
    uint32_t mLibraryFlags = 0;
    int mDefaultNetType = 0;
    V2K_PtrArray *mIncludeDirectories = nullptr;
    uint32_t mOptionFlags = 0;
    uint8_t mTreeFlags = 0;
    V2K_HashMap *mInstantiations = nullptr;
    // Counts the libraries made for found library files ("dummy_0", "dummy_1", ...).
    int32_t mFoundLibraries = 0;
};

V2K_Session *V2K_GetSession();
V2K_MessageCatalogue *V2K_GetMessages();

// Detaches a design unit from its parent and destroys it; the session's root is replaced by a
// new empty root. 1.
int V2K_ReleaseDesign(V2K_Object *inDesign);
