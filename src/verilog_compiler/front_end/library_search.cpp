// Library search contexts: the files of "-y" directories and "-v" files that define the modules
// instantiated but not defined in the design, read, pruned to what is needed, and bound.
#include "verilog_compiler/front_end/library_search.h"

#include <cstdlib>

#include "platform/directories.h"
#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/instance_binding.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Appends the module names of the instantiations under the node.
void search_CollectModuleNames(const V2K_Object *inNode, std::vector<std::string> &ioNames) {
    // The recursion passes children on unchecked, so empty child slots end here.
    if (inNode == nullptr)
        return;
    if (inNode->kind() == V2K_INSTANTIATION) {
        if (const char *name = static_cast<const V2K_Instantiation *>(inNode)->getTypeName())
            ioNames.emplace_back(name);
        // The walk does not go below an instantiation; its siblings are still visited by the
        // caller's loop.
        return;
    }
    // The kind of object has to be tested before the cast, since only nodes have children to walk.
    if (!inNode->isNode())
        return;
    auto *node = static_cast<const V2K_Node *>(inNode);
    for (size_t i = 0; i < node->childCount(); i++)
        search_CollectModuleNames(node->child(i), ioNames);
}

bool search_Defines(const V2K_Lib *inLibrary, const char *inName) {
    // A null library counts as defining nothing, and enclosing scopes are not consulted.
    return inLibrary != nullptr && inLibrary->findInOwnScope(inName) != nullptr;
}

bool search_DefinedBefore(const char *inName, V2K_Lib *inDesignLibrary,
                          const V2K_PtrArray &inFoundSoFar) {
    if (search_Defines(inDesignLibrary, inName))
        return true;
    for (size_t i = 0; i < inFoundSoFar.count(); i++)
        if (search_Defines(static_cast<V2K_Lib *>(inFoundSoFar.at(i)), inName))
            return true;
    return false;
}

// Reads the library files into a library node of their own, keeps the units the unbound
// instantiations need and binds those instantiations: the last step of both searches.
int search_ReadFiles(V2K_Session &ioSession, V2K_Library &ioContext,
                     const std::vector<std::string> &inFiles,
                     const std::vector<V2K_Instantiation *> &inUnbound,
                     const V2K_PtrArray &inFoundSoFar, V2K_Lib *inDesignLibrary,
                     V2K_LibraryFind &outFind) {
    std::vector<std::string> needed;
    for (V2K_Instantiation *instantiation : inUnbound)
        needed.emplace_back(instantiation->getTypeName());
    // The argument array borrows the character data of inFiles, so those strings must stay
    // unchanged until the analysis returns.
    std::vector<const char *> arguments;
    for (const std::string &file : inFiles) {
        arguments.push_back(file.c_str());
        ioSession.noteLibraryFile(file.c_str());
    }
    V2K_Lib *found = nullptr;
    int kept = 0;
    // Pruning runs only after a successful analysis. When either step fails, the new library is
    // deleted here and outFind stays empty, so the caller never sees a pointer to it.
    if (!ioSession.analyseFiles(static_cast<int>(arguments.size()), arguments.data(), false,
                                &found) ||
        !V2K_KeepNeededDesigns(ioContext, needed, found, ioSession, inFoundSoFar, inDesignLibrary,
                               kept)) {
        delete found;
        return 0;
    }
    // The library is handed over before binding starts: if a binding then fails, resolve still
    // receives the library and can dispose of it.
    outFind.mFound = found;
    outFind.mKept = kept;
    // The unbound list is asked for again instead of reusing inUnbound, because reading and
    // pruning the files can change the context's references.
    return V2K_BindFoundModules(ioContext.unboundInstantiations(), found, ioSession, inFoundSoFar);
}

// A library under the root named "uselib_work", or "uselib_work_<n>" with the first n free.
V2K_Lib *search_MakeUselibLibrary(V2K_Root &ioRoot) {
    const char *base = "uselib_work";
    std::string name = base;
    // The plain name is tried first, then "uselib_work_0", "uselib_work_1" and so on, until the
    // root knows no library of that name.
    for (int n = 0; ioRoot.findLibrary(name.c_str()) != nullptr; n++)
        name = std::string(base) + "_" + std::to_string(n);
    return ioRoot.createLibrary(name.c_str());
}

} // namespace

V2K_Library::~V2K_Library() {
    // The context owns its sources, but of the extensions only the array, as the texts in it are
    // interned.
    for (size_t i = 0; i < mEntries.count(); i++)
        delete entry(i);
    delete mExtensions;
}

void V2K_Library::addExtension(const char *inExtension) {
    // The array is made on first use, so a null pointer means that no extension was given; the
    // directory search relies on this to choose its default.
    if (mExtensions == nullptr)
        mExtensions = new V2K_PtrArray(2);
    mExtensions->append(const_cast<char *>(V2K_InternedString(inExtension).text()));
}

void V2K_Library::addReference(V2K_Object *inInstantiation) {
    // The set keeps one entry per object however often it is added, yet the changed mark is set
    // even for a repeated one.
    mReferences.insertUnique(inInstantiation);
    mChanged = true;
}

int V2K_Library::removeReference(V2K_Object *inInstantiation) {
    if (!mReferences.removeKey(inInstantiation, nullptr))
        return 0;
    if (mReferences.count() == 0)
        mChanged = false;
    return 1;
}

std::vector<V2K_Instantiation *> V2K_Library::unboundInstantiations() const {
    std::vector<V2K_Instantiation *> unbound;
    // The iterator registers itself with the table it walks, which is why the const has to be cast
    // away.
    V2K_HashSetIterator iterator(const_cast<V2K_HashSet &>(mReferences));
    const void *key = nullptr;
    for (; iterator.current(&key); iterator.advance()) {
        auto *object = static_cast<V2K_Object *>(const_cast<void *>(key));
        // References are held as plain objects, so the kind must be confirmed before the cast to
        // an instantiation.
        if (object->kind() == V2K_INSTANTIATION &&
            static_cast<V2K_Instantiation *>(object)->getModuleBinding() == nullptr)
            unbound.push_back(static_cast<V2K_Instantiation *>(object));
    }
    return unbound;
}

int V2K_Library::resolve(V2K_Session &ioSession, V2K_Lib *inDesignLibrary) {
    V2K_PtrArray found(entryCount() > 0 ? entryCount() : 1);
    auto searchEntry = [&](size_t inIndex, int &outKept) {
        // The mark is cleared before each search, so that afterwards it speaks for this entry
        // alone.
        mChanged = false;
        V2K_LibraryFind find;
        int result = entry(inIndex)->search(ioSession, *this, found, inDesignLibrary, find);
        // The library is recorded even when the search failed, so the cleanup below also covers
        // one whose binding went wrong.
        if (find.mFound != nullptr)
            found.append(find.mFound);
        outKept = find.mKept;
        return result;
    };
    int result = 1;
    if ((ioSession.libraryFlags() & V2K_LIBRARY_RESCAN) == 0) {
        // Units kept by a pass may instantiate modules that earlier entries hold: pass again
        // while a pass both kept units and made new instantiations.
        bool again = true;
        // Suppose entry 0 defines b, entry 1 defines a, a instantiates b, and the design needs
        // only a. The first pass keeps nothing from entry 0, then keeps a from entry 1 and gains a
        // reference to b. With kept at 1 and changed set, a second pass finds b in entry 0.
        while (again && result == 1) {
            bool changed = false;
            int kept = 0;
            for (size_t i = 0; i < entryCount() && result == 1; i++) {
                int entryKept = 0;
                result = searchEntry(i, entryKept);
                kept += entryKept;
                changed = changed || mChanged;
            }
            again = changed && kept > 0;
        }
    } else {
        // In this mode the restart comes right after the entry that kept units, not at the end of
        // a pass. The changed mark gathers over the entries until then, so an earlier entry's new
        // references count too.
        bool changed = false;
        for (size_t i = 0; i < entryCount(); i++) {
            int kept = 0;
            searchEntry(i, kept);
            changed = changed || mChanged;
            if (kept > 0 && changed) {
                changed = false;
                // The loop's increment wraps this largest value to 0, so the search starts over at
                // the first entry.
                i = static_cast<size_t>(-1);
            }
        }
    }
    // On failure nothing has been moved under the root yet, so the libraries gathered so far are
    // still owned here and are deleted.
    if (result != 1) {
        for (size_t i = 0; i < found.count(); i++)
            delete static_cast<V2K_Lib *>(found.at(i));
        return 0;
    }
    // A new library is made even when the searches found nothing; it then absorbs an empty list.
    V2K_Lib *uselib = search_MakeUselibLibrary(*ioSession.root());
    if (uselib != nullptr)
        uselib->absorbLibraries(found);
    return result;
}

int V2K_LibraryDirectory::search(V2K_Session &ioSession, V2K_Library &ioContext,
                                 const V2K_PtrArray &inFoundSoFar, V2K_Lib *inDesignLibrary,
                                 V2K_LibraryFind &outFind) {
    std::vector<V2K_Instantiation *> unbound = ioContext.unboundInstantiations();
    // With nothing left to bind, the directory is not even listed, and a missing one causes no
    // failure.
    if (unbound.empty())
        return 1;
    // The default goes into the shared context, so later directories use it as well and the
    // message is not repeated.
    if (ioContext.extensions() == nullptr) {
        ioSession.messages()->print("No libext provided, assuming default '.v' extension.\n");
        ioContext.addExtension(".v");
    }
    std::vector<std::string> listing;
    platform_ListDirectory(name(), listing);
    mEntries.insert(listing.begin(), listing.end());
    // A directory that does not exist or holds nothing cannot be a library.
    if (mEntries.empty())
        return 0;

    std::vector<std::string> files;
    const V2K_PtrArray &extensions = *ioContext.extensions();
    // For a module "alu" with extensions ".v" and ".vh", "alu.v" is tried before "alu.vh", and the
    // first file that passes the check ends the search for that instantiation.
    for (V2K_Instantiation *instantiation : unbound) {
        for (size_t e = 0; e < extensions.count(); e++) {
            std::string file = std::string(instantiation->getTypeName()) +
                               static_cast<const char *>(extensions.at(e));
            // Erasing the name claims the file, so a second instantiation of the same module does
            // not queue it twice in this loop.
            if (mEntries.erase(file) == 0)
                continue;
            std::string path = std::string(name()) + "/" + file;
            // A file that fails the check stays erased, and the next extension is tried.
            if (ioSession.checkSourceFile(path.c_str(), false, false)) {
                files.push_back(path);
                break;
            }
        }
    }
    // Finding no matching file is a success, since another entry may still hold the module.
    if (files.empty())
        return 1;
    return search_ReadFiles(ioSession, ioContext, files, unbound, inFoundSoFar, inDesignLibrary,
                            outFind);
}

int V2K_LibraryFile::search(V2K_Session &ioSession, V2K_Library &ioContext,
                            const V2K_PtrArray &inFoundSoFar, V2K_Lib *inDesignLibrary,
                            V2K_LibraryFind &outFind) {
    std::vector<V2K_Instantiation *> unbound = ioContext.unboundInstantiations();
    // A file that fails the check is skipped as a success, unlike an empty or missing directory,
    // which makes its search fail.
    if (unbound.empty() || !ioSession.checkSourceFile(name(), false, false))
        return 1;
    return search_ReadFiles(ioSession, ioContext, {name()}, unbound, inFoundSoFar, inDesignLibrary,
                            outFind);
}

int V2K_KeepNeededDesigns(V2K_Library &, std::vector<std::string> inNeeded, V2K_Lib *inFound,
                          V2K_Session &ioSession, const V2K_PtrArray &inFoundSoFar,
                          V2K_Lib *inDesignLibrary, int &outKept) {
    outKept = 0;
    if (inFound == nullptr || inDesignLibrary == nullptr) {
        V2K_ReportInternal(inFound);
        return 0;
    }
    std::set<const V2K_Object *> kept;
    // inNeeded is a private copy that serves as a work list: names found in a kept unit are
    // appended, and the size is read anew each round. Starting from a, which instantiates b, the
    // list becomes a, b and both are kept.
    for (size_t i = 0; i < inNeeded.size(); i++) {
        const char *name = inNeeded[i].c_str();
        // An earlier definition wins: a unit of the same name in this library is not kept, and its
        // instantiations are not followed.
        if (search_DefinedBefore(name, inDesignLibrary, inFoundSoFar))
            continue;
        V2K_Object *unit = inFound->findInOwnScope(name);
        // A unit already in the set is not expanded again, which ends the loop when modules
        // instantiate each other.
        if (unit == nullptr || !kept.insert(unit).second)
            continue;
        std::vector<std::string> more;
        search_CollectModuleNames(unit, more);
        // The insertion may move the strings, so name must not be used after this point.
        inNeeded.insert(inNeeded.end(), more.begin(), more.end());
    }
    bool debug = getenv("DEBUG") != nullptr;
    // Counting down keeps the indices still to be visited valid if releasing a unit takes it out
    // of the library.
    for (size_t i = inFound->childCount(); i-- > 0;) {
        V2K_Object *unit = inFound->child(i);
        // Children that are not design units stay, whether or not anything needs them.
        if (unit == nullptr || kept.count(unit) > 0 || !V2K_IsDesignUnit(unit))
            continue;
        if (debug)
            ioSession.messages()->print("######### Delete design %s\n",
                                        static_cast<V2K_DesignUnit *>(unit)->getName());
        V2K_ReleaseDesign(unit);
    }
    outKept = static_cast<int>(kept.size());

    ioSession.messages()->print("Performing semantic checks ...\n");
    // The checks come after the release, so unneeded units are not checked.
    return ioSession.runChecks(inFound, &inFoundSoFar, inDesignLibrary);
}

int V2K_BindFoundModules(const std::vector<V2K_Instantiation *> &inUnbound, V2K_Lib *inFound,
                         V2K_Session &ioSession, const V2K_PtrArray &inFoundSoFar) {
    int result = 1;
    for (V2K_Instantiation *instantiation : inUnbound) {
        if (instantiation->getModuleBinding() != nullptr)
            continue;
        const char *name = instantiation->getTypeName();
        V2K_Object *unit = inFound != nullptr ? inFound->findInOwnScope(name) : nullptr;
        V2K_Root *root = ioSession.root();
        // The found library has precedence, then the root's libraries in child order, then the
        // earlier finds. The null test in both loop conditions stops at the first match.
        for (size_t i = 0; unit == nullptr && i < root->childCount(); i++)
            if (root->child(i) != nullptr && root->child(i)->kind() == V2K_LIB)
                unit = static_cast<V2K_Lib *>(root->child(i))->findInOwnScope(name);
        for (size_t i = 0; unit == nullptr && i < inFoundSoFar.count(); i++)
            unit = static_cast<V2K_Lib *>(inFoundSoFar.at(i))->findInOwnScope(name);
        // A missing module is no error here: the instantiation stays unbound, and a later search
        // can pick it up.
        if (unit == nullptr)
            continue;
        // One failed binding makes the whole result 0, but the remaining instantiations are still
        // tried.
        if (!instantiation->bindTo(unit, true))
            result = 0;
        else if (const char *instance = instantiation->getInstanceName())
            ioSession.messages()->report(V2K_SEVERITY_INFO, V2K_MSG_BINDING_INSTANCE,
                                         instantiation->fileName(), instantiation->line(), instance,
                                         instantiation->getTypeName());
    }
    return result;
}
