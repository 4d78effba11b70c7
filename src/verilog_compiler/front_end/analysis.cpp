// The analysis of one run: the design arguments are read (library options, include
// directories, macros, design files), the design files are parsed into the work library, the
// libraries given with "-y" and "-v" are searched for the modules still missing, and the
// semantic checks run.
#include <cstring>
#include <string>

#include "korva/services.h"
#include "platform/paths.h"
#include "verilog_compiler/front_end/index_files.h"
#include "verilog_compiler/front_end/library_search.h"
#include "verilog_compiler/front_end/parse.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/front_end/token_listing.h"
#include "verilog_compiler/tree/instance_binding.h"
#include "verilog_compiler/tree/tree.h"

namespace {

bool analysis_Is(const char *inArgument, const char *inOption) {
    return V2K_StrICmp(inArgument, inOption) == 0;
}

// An argument that starts with '+' and holds the keyword.
bool analysis_IsPlusOption(const char *inArgument, const char *inKeyword) {
    // The keyword may stand anywhere in the argument and in any letter case.
    return inArgument[0] == '+' && strcasestr(inArgument, inKeyword) != nullptr;
}

// Calls inTake with each non-empty '+'-separated word after the first '+' that follows the
// keyword in the argument.
template <class F>
void analysis_PlusWords(const char *inArgument, const char *inKeyword, F inTake) {
    // The keyword must be present, which analysis_IsPlusOption has established for the callers
    // here. "+libext+.v+.vh" gives ".v" and then ".vh"; an argument with no '+' after the keyword
    // gives nothing.
    const char *keyword = strcasestr(inArgument, inKeyword);
    const char *list = strchr(keyword + strlen(inKeyword), '+');
    while (list != nullptr) {
        const char *word = list + 1;
        list = strchr(word, '+');
        std::string text = list != nullptr ? std::string(word, list) : std::string(word);
        if (!text.empty())
            inTake(text.c_str());
    }
}

} // namespace

// Runs in two phases told apart by V2K_LIBRARY_FILES. With the flag clear, analyseFiles parses the
// design files and checks them at once; with it set, the library contexts are searched. A failure
// in the first phase ends the run before any library is searched.
int V2K_Session::analyse(int inCount, const char *const *inArguments) {
    reset();
    mLibraryFlags &= ~static_cast<uint32_t>(V2K_LIBRARY_FILES);
    V2K_Lib *designLibrary = nullptr;
    int result = analyseFiles(inCount, inArguments, true, &designLibrary);
    if (result != 1)
        return result;
    // While this is set, analyseFiles leaves out the semantic checks and queueDesignArguments
    // keeps the index section of the design.
    mLibraryFlags |= V2K_LIBRARY_FILES;
    if (!resolveLibraries(designLibrary))
        result = 0;
    mLibraryFlags &= ~static_cast<uint32_t>(V2K_LIBRARY_FILES);
    return result;
}

// Sorts the arguments into session state and a list of files, without parsing anything. The file
// list, the pending checks and the current file start afresh on each call, so pointers to the
// earlier lists do not survive it. Returns 0 at the first design file that cannot be opened, with
// the options before it already applied.
int V2K_Session::queueDesignArguments(int inCount, const char *const *inArguments,
                                      const char **outWork) {
    delete mSourceList;
    mSourceList = new V2K_PtrArray(2);
    delete mPendingChecks;
    mPendingChecks = new V2K_HashSet(V2K_IdentityEqual, V2K_IdentityHash, 1);
    mCurrentFile = 0;
    *outWork = nullptr;

    // Made on the first library option, so a command line without one creates no context.
    V2K_Library *context = nullptr;
    auto searchContext = [&context] {
        if (context == nullptr)
            context = new V2K_Library();
        return context;
    };
    for (int i = 0; i < inCount; i++) {
        const char *argument = inArguments[i];
        bool hasValue = i + 1 < inCount;
        // A "-work" at the very end has no name after it and is ignored.
        if (analysis_Is(argument, "-work")) {
            if (hasValue)
                *outWork = inArguments[++i];
        } else if (analysis_Is(argument, "-y")) {
            searchContext()->addEntry(
                new V2K_LibraryDirectory(hasValue ? inArguments[++i] : argument));
        } else if (analysis_Is(argument, "-v")) {
            searchContext()->addEntry(new V2K_LibraryFile(hasValue ? inArguments[++i] : argument));
        } else if (analysis_IsPlusOption(argument, "libext")) {
            analysis_PlusWords(argument, "libext", [&](const char *inExtension) {
                searchContext()->addExtension(inExtension);
            });
        } else if (analysis_IsPlusOption(argument, "incdir")) {
            analysis_PlusWords(argument, "incdir", [this](const char *inDirectory) {
                addIncludeDirectory(inDirectory);
            });
        } else if (strcasestr(argument, "+define+") != nullptr) {
            defineCommandLineMacros(argument + strlen("+define+"));
        } else if (analysis_Is(argument, "+librescan")) {
            mLibraryFlags |= V2K_LIBRARY_RESCAN;
        } else if (analysis_Is(argument, "-optimal_multid_convert")) {
            mOptionFlags |= V2K_OPTION_OPTIMAL_MULTID;
        } else if (argument[0] != '+' && argument[0] != '-') {
            // Opened only to find out now whether it can be read; what is queued is its index in
            // the file name table.
            FILE *file = fopen(argument, "r");
            if (file == nullptr) {
                mMessages->report(V2K_SEVERITY_ERROR, V2K_MSG_FILE_MISSING, nullptr, 0, argument);
                // The context has not been handed to the session yet, so this early return has to
                // free it.
                delete context;
                return 0;
            }
            fclose(file);
            mSourceList->append(
                reinterpret_cast<void *>(static_cast<intptr_t>(mFileNames->add(argument))));
        }
    }
    // Extensions alone name no place to search: a context without a directory or file is dropped.
    if (context != nullptr && context->entryCount() > 0)
        addLibraryContext(context);
    else
        delete context;
    mFilesLeft = static_cast<int32_t>(mSourceList->count());

    // Each design file of the list gets a fresh section for the files it includes: the
    // kernel looks it up by the file's absolute path. A section that lists nothing is left as
    // it is, and the index file untouched.
    const char *index = VERILOG_DependencyIndexPath();
    // An empty index path means that no index is kept, and the loop does not run at all.
    for (size_t i = 0; *index != '\0' && i < mSourceList->count(); i++) {
        auto file = static_cast<int32_t>(reinterpret_cast<intptr_t>(mSourceList->at(i)));
        std::string path;
        // Only whether anything is listed matters, not the text, so a tiny buffer is enough.
        char listed[4];
        if (!platform_MakeAbsolute(mFileNames->name(file), path))
            continue;
        // The first design file names the section under which noteLibraryFile later records
        // library files. Files queued during the library phase must not take its place.
        if (i == 0 && (mLibraryFlags & V2K_LIBRARY_FILES) == 0)
            mLibraryIndexSection = V2K_InternedString(path.c_str());
        if (SERVICE_GetPrivateProfileString(path.c_str(), nullptr, "", listed, sizeof listed,
                                            index) > 0)
            SERVICE_WritePrivateProfileSection(path.c_str(), "", index);
    }
    return 1;
}

// Queues the arguments, makes the library that receives the units, parses, and checks unless
// library files are being read. Without arguments it succeeds and leaves the caller's library
// null, so a result of 1 does not promise a library.
int V2K_Session::analyseFiles(int inCount, const char *const *inArguments, bool inReplaceLibrary,
                              V2K_Lib **outLibrary) {
    if (outLibrary != nullptr)
        *outLibrary = nullptr;
    if (inCount == 0)
        return 1;
    const char *work = nullptr;
    if (!queueDesignArguments(inCount, inArguments, &work))
        return 0;
    // Has to come before the parse, since it also sets mCurrentLibrary, which is cleared again
    // once parsing is over.
    V2K_Lib *library = makeDesignLibrary(work, inReplaceLibrary);
    // The units index lists the library's units under the design file it was given.
    if (mSourceList->count() > 0)
        library->setSourceFile(
            mFileNames->name(static_cast<int32_t>(reinterpret_cast<intptr_t>(mSourceList->at(0)))));
    if (outLibrary != nullptr)
        *outLibrary = library;

    // With no design file there is nothing to parse: options alone analyse nothing.
    int result = mFilesLeft > 0 ? V2K_ParseFile(*this) : 1;
    if (result != 1)
        mMessages->print("... parsing checks failed\n");
    mCurrentLibrary = nullptr;
    if (result == 1 && (mLibraryFlags & V2K_LIBRARY_FILES) == 0) {
        result = runChecks(library);
        if (result != 1)
            mMessages->print("... semantic checks failed\n");
    }
    return result;
}

// Takes the same arguments as an analysis but stops at the token listing: no library is made, and
// a name given with "-work" has no effect. No arguments, or options without a design file, count
// as success.
int V2K_Session::preprocess(int inCount, const char *const *inArguments, FILE *outStream) {
    reset();
    const char *work = nullptr;
    if (inCount == 0)
        return 1;
    if (!queueDesignArguments(inCount, inArguments, &work))
        return 0;
    return mFilesLeft > 0 ? V2K_WriteTokens(*this, outStream) : 1;
}

// Either a named library that belongs to the root or a numbered one for passing use; both become
// the current library.
V2K_Lib *V2K_Session::makeDesignLibrary(const char *inWork, bool inReplaceLibrary) {
    V2K_Lib *library = nullptr;
    if (inReplaceLibrary) {
        const char *name = inWork != nullptr ? inWork : "work";
        library = mFactory->createLibrary(name);
        // A library of that name from before is replaced rather than joined by a second one, so
        // the name stays unique under the root.
        if (V2K_Lib *old = mRoot->findLibrary(name))
            old->replaceWith(library);
        else
            mRoot->append(library);
    } else {
        // The counter keeps these names apart: dummy_0, dummy_1 and so on. Such a library is not
        // attached to the root here.
        char name[32];
        snprintf(name, sizeof name, "%s_%d", "dummy", mFoundLibraries++);
        library = mFactory->createLibrary(name);
    }
    mCurrentLibrary = library;
    return library;
}

int V2K_Session::runChecks(V2K_Lib *inLibrary, const V2K_PtrArray *inLibraries,
                           V2K_Lib *inPreferred) {
    // The subprograms' names first, then the structure pass, the binding of instances and the
    // operand pass; the first pass that fails ends the checks.
    return runPendingChecks() && inLibrary->check(nullptr, 0, 0) &&
                   V2K_BindInstantiation(inLibrary, nullptr, inLibraries, inPreferred) &&
                   inLibrary->checkOperands(nullptr, 0)
               ? 1
               : 0;
}

// Searches the contexts in order. A failure is remembered but does not stop the loop, so one run
// reports what is missing from the later contexts too.
int V2K_Session::resolveLibraries(V2K_Lib *inDesignLibrary) {
    int result = 1;
    for (size_t i = 0; i < mLibraryContexts->count(); i++) {
        auto *context = static_cast<V2K_Library *>(mLibraryContexts->at(i));
        // The first context without entries ends the search, not just its own turn.
        if (context->entryCount() == 0)
            break;
        // The session's current context is switched for the length of resolve and put back
        // afterwards, so a caller that was itself working in a context finds its own again.
        int32_t saved = mCurrentLibraryContext;
        mCurrentLibraryContext = static_cast<int32_t>(i);
        if (!context->resolve(*this, inDesignLibrary))
            result = 0;
        mCurrentLibraryContext = saved;
    }
    return result;
}

// Adds the file's absolute path as a key in the design's section of the index. Does nothing
// without an index path, before a design file has named the section, or when the path cannot be
// made absolute.
void V2K_Session::noteLibraryFile(const char *inPath) {
    const char *index = VERILOG_DependencyIndexPath();
    std::string path;
    if (*index != '\0' && !mLibraryIndexSection.isNull() && platform_MakeAbsolute(inPath, path))
        SERVICE_WritePrivateProfileString(mLibraryIndexSection.text(), path.c_str(), "yes", index);
}

// A new, empty root takes the old one's place at once. The current library is cleared because it
// may have belonged to the deleted tree.
void V2K_Session::releaseRoot() {
    delete mRoot;
    mRoot = mFactory->createRoot();
    mCurrentLibrary = nullptr;
}

// Releases either the session's whole root, which is replaced by an empty one, or a single unit,
// which is unlinked and deleted. The caller's pointer is dead in both cases.
int V2K_ReleaseDesign(V2K_Object *inDesign) {
    V2K_Session *session = V2K_GetSession();
    if (session != nullptr && inDesign == session->root()) {
        session->releaseRoot();
        return 1;
    }
    // The unit's inner tables leave the library's table before the unit goes.
    V2K_Scope *scope = inDesign->getScope();
    if (V2K_SymbolTable *table = scope != nullptr ? scope->getSymbolTable() : nullptr)
        table->setParent(nullptr);
    // The parent lets go first, or its list would keep a pointer to the deleted unit. The cast
    // relies on a unit's parent being an array node.
    if (auto *parent = static_cast<V2K_ArrayNode *>(inDesign->getParent()))
        parent->detach(inDesign);
    delete inDesign;
    return 1;
}
