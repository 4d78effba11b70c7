// Library search contexts: the "-y" directories and "-v" files of one argument list, the
// "+libext+" extensions, and the instantiations made while the context was current, which the
// search tries to bind to modules found in the libraries.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "verilog_compiler/front_end/arrays.h"
#include "verilog_compiler/front_end/hash_tables.h"
#include "verilog_compiler/front_end/strings.h"

class V2K_Instantiation;
class V2K_Lib;
class V2K_Library;
class V2K_Object;
class V2K_Session;

// What one search of a library source hands back: the library node made for the files it read
// (null when it read none) and the number of design units kept in it.
struct V2K_LibraryFind {
    V2K_Lib *mFound = nullptr;
    int mKept = 0;
};

class V2K_LibrarySource : public V2K_Allocated {
public:
    enum Kind {
        DIRECTORY,
        FILE,
        LIBRARY,
    };

    explicit V2K_LibrarySource(const char *inName) : mName(inName) {}
    virtual ~V2K_LibrarySource() = default;
    V2K_LibrarySource(const V2K_LibrarySource &) = delete;
    V2K_LibrarySource &operator=(const V2K_LibrarySource &) = delete;

    virtual Kind kind() const = 0;
    const char *name() const { return mName.text(); }
    // Reads the files of this source that define modules the context's unbound instantiations
    // name, keeps the units they need and binds them; 0 when that failed. inFoundSoFar holds
    // the libraries earlier searches of the context made.
    virtual int search(V2K_Session &ioSession, V2K_Library &ioContext,
                       const V2K_PtrArray &inFoundSoFar, V2K_Lib *inDesignLibrary,
                       V2K_LibraryFind &outFind) = 0;

private:
    V2K_InternedString mName;
};

// "-y": a directory of files named after the modules they hold.
class V2K_LibraryDirectory : public V2K_LibrarySource {
public:
    using V2K_LibrarySource::V2K_LibrarySource;
    Kind kind() const override { return DIRECTORY; }
    int search(V2K_Session &ioSession, V2K_Library &ioContext, const V2K_PtrArray &inFoundSoFar,
               V2K_Lib *inDesignLibrary, V2K_LibraryFind &outFind) override;

private:
    // The directory's file names not yet taken; a file is read at most once per run.
    std::set<std::string> mEntries;
};

// "-v": a file of modules.
class V2K_LibraryFile : public V2K_LibrarySource {
public:
    using V2K_LibrarySource::V2K_LibrarySource;
    Kind kind() const override { return FILE; }
    int search(V2K_Session &ioSession, V2K_Library &ioContext, const V2K_PtrArray &inFoundSoFar,
               V2K_Lib *inDesignLibrary, V2K_LibraryFind &outFind) override;
};

// "lib=" of a "`uselib" directive: a library by name.
class V2K_LibraryName : public V2K_LibrarySource {
public:
    using V2K_LibrarySource::V2K_LibrarySource;
    Kind kind() const override { return LIBRARY; }
    // Libraries by name are bound by the kernel: nothing to read here.
    int search(V2K_Session &, V2K_Library &, const V2K_PtrArray &, V2K_Lib *,
               V2K_LibraryFind &) override {
        return 1;
    }
};

class V2K_Library : public V2K_Allocated {
public:
    V2K_Library() = default;
    ~V2K_Library();
    V2K_Library(const V2K_Library &) = delete;
    V2K_Library &operator=(const V2K_Library &) = delete;

    // Takes the source over.
    void addEntry(V2K_LibrarySource *inSource) { mEntries.append(inSource); }
    size_t entryCount() const { return mEntries.count(); }
    V2K_LibrarySource *entry(size_t inIndex) const {
        return static_cast<V2K_LibrarySource *>(mEntries.at(inIndex));
    }
    void addExtension(const char *inExtension);
    // The extensions as interned texts, or null before the first.
    const V2K_PtrArray *extensions() const { return mExtensions; }

    void addReference(V2K_Object *inInstantiation);
    // 1 when the instantiation was referenced here; an emptied set clears the changed mark.
    int removeReference(V2K_Object *inInstantiation);
    const V2K_HashSet &references() const { return mReferences; }
    bool changed() const { return mChanged; }
    void clearChanged() { mChanged = false; }
    // The referenced instantiations that are still unbound.
    std::vector<V2K_Instantiation *> unboundInstantiations() const;

    // Searches the entries for the modules the references need, again while a search kept
    // units that need more, and moves what was found into a new "uselib_work" library; the
    // result of the last search.
    int resolve(V2K_Session &ioSession, V2K_Lib *inDesignLibrary);

private:
    V2K_PtrArray mEntries{2};
    V2K_PtrArray *mExtensions = nullptr;
    V2K_HashSet mReferences{V2K_IdentityEqual, V2K_IdentityHash, 1};
    bool mChanged = false;
};

// Keeps the units of the found library that the needed module names reach (and those their
// instantiations need in turn) unless the design library or an earlier found library defines
// them, releases the others, and checks and binds what is left. outKept receives the number of
// units kept; 0 when a check failed.
int V2K_KeepNeededDesigns(V2K_Library &ioContext, std::vector<std::string> inNeeded,
                          V2K_Lib *inFound, V2K_Session &ioSession,
                          const V2K_PtrArray &inFoundSoFar, V2K_Lib *inDesignLibrary, int &outKept);

// Binds each unbound instantiation to the module of its name in the found library, the libraries
// of the root or the earlier found libraries; 0 when a binding failed.
int V2K_BindFoundModules(const std::vector<V2K_Instantiation *> &inUnbound, V2K_Lib *inFound,
                         V2K_Session &ioSession, const V2K_PtrArray &inFoundSoFar);
