// Bindings: the one record of a declared name. Every identifier that uses the name points to it;
// it holds the name, the table it is filed in, its class and type, the declaration node and the
// objects that refer to it. Destroying a binding leaves no object pointing at it.
#pragma once

#include <cstdint>

#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/tree/object.h"

class V2K_HashSet;
class V2K_PtrArray;
class V2K_SymbolTable;
class V2K_TextSink;

// True when the name must be written as an escaped identifier: a keyword, a first character
// that is not a letter or "_", or a later character among the operator and punctuation marks.
bool V2K_NeedsEscape(const char *inName);

class V2K_Binding;

// The binding an identifier stands for: its own, or the last part's of a dotted name; null while
// unbound.
V2K_Binding *V2K_TargetBinding(const V2K_Object *inId);

// Moves the user from the reference list of the binding it holds to that of the new one (which
// may be null) and holds the new one.
void V2K_Rebind(V2K_Binding *&ioHeld, V2K_Binding *inNew, V2K_Object *inUser);

// Where a net has been assigned from so far (neither: V2K_Binding's initial state 2).
enum V2K_AssignmentState : int { V2K_ASSIGNED_DIGITAL = 0, V2K_ASSIGNED_ANALOG = 1 };

class V2K_Binding : public V2K_Allocated {
public:
    // The flag word.
    static constexpr uint32_t kMarks = 3u << 0;
    static constexpr uint32_t kSigned = 1u << 2;
    static constexpr int kTypeShift = 3;
    static constexpr uint32_t kTypeMask = 0x3Fu << kTypeShift;
    static constexpr int kDirectionShift = 9;
    static constexpr uint32_t kDirectionMask = 7u << kDirectionShift;
    static constexpr int kReferenceModeShift = 12;
    static constexpr uint32_t kReferenceModeMask = 7u << kReferenceModeShift;
    // While set, references are not recorded.
    static constexpr uint32_t kReferencesOff = 4u << kReferenceModeShift;
    static constexpr int kClassShift = 15;
    static constexpr uint32_t kClassMask = 0x3Fu << kClassShift;
    static constexpr uint32_t kEscaped = 1u << 21;
    static constexpr uint32_t kGround = 1u << 22;
    static constexpr uint32_t kImplicit = 1u << 23;
    static constexpr int kAssignmentShift = 26;
    static constexpr uint32_t kAssignmentMask = 3u << kAssignmentShift;

    // Reference modes.
    enum { REFS_ONE = 0, REFS_ARRAY = 1, REFS_SET = 2, REFS_NONE = 3 };
    // An array of references turns into a set at this many entries.
    static constexpr size_t kArrayLimit = 10;

    V2K_Binding(const char *inName, int inClass);
    virtual ~V2K_Binding();
    V2K_Binding(const V2K_Binding &) = delete;
    V2K_Binding &operator=(const V2K_Binding &) = delete;

    // A new binding of the same variant, name, class, type, direction, signedness and marks;
    // with a map, its link goes to the map's copy of the link (else the link itself).
    virtual V2K_Binding *clone(V2K_CopyMap *ioMap) const;
    virtual bool isHierarchical() const { return false; }
    virtual const char *name() const { return mName.text(); }
    // The name as written in Verilog text.
    virtual void write(V2K_TextSink &ioSink) const;
    virtual void setDeclaration(V2K_Object *inDeclaration) { mDeclaration = inDeclaration; }
    // A hierarchical name whose last part is bound.
    virtual bool isPathBound() const { return false; }
    virtual V2K_Object *getDeclaration() const { return mDeclaration; }
    // The declaration's range, or the function's range.
    virtual V2K_Object *getRange() const;
    // The dimensions of an array of discipline nets (Verilog-AMS mode only).
    virtual V2K_Object *getDimensions() const;
    // Files the binding under the new name in its table; 0 when it is not found there.
    virtual int setName(const char *inName);

    // The code generator's operations on the names it gives.
    virtual void assignNames(VERILOG_GenerationContext &ioContext);
    virtual void writeAffixedName(VERILOG_GenerationContext &ioContext, const char *inPrefix,
                                  const char *inSuffix);
    virtual void emitExpression(VERILOG_GenerationContext &ioContext);
    virtual void emitElaborate(VERILOG_GenerationContext &ioContext);
    virtual void extractDispatchers(VERILOG_GenerationContext &ioContext);
    virtual void writeReference(VERILOG_GenerationContext &ioContext);
    virtual void setGeneratedName(const char *inName) { mGeneratedName = inName; }
    // The generated name, or the name as written when there is none.
    virtual const char *getGeneratedName() const;

    // The objects that use the binding.
    void addReference(V2K_Object *inObject);
    void removeReference(V2K_Object *inObject);
    // Appends every referring object to the list.
    void collectReferences(V2K_PtrArray &ioList) const;
    int referenceMode() const { return static_cast<int>((mFlags & kReferenceModeMask) >> 12); }

    // The written form in a new string that the caller frees.
    char *toText() const;

    V2K_SymbolTable *scopeTable() const { return mScopeTable; }
    void setScopeTable(V2K_SymbolTable *inTable) { mScopeTable = inTable; }
    uint32_t flags() const { return mFlags; }
    int bindingClass() const { return field(kClassMask, kClassShift); }
    void setBindingClass(int inClass) { setField(kClassMask, kClassShift, inClass); }
    int typeCode() const { return field(kTypeMask, kTypeShift); }
    void setTypeCode(int inType) { setField(kTypeMask, kTypeShift, inType); }
    int direction() const { return field(kDirectionMask, kDirectionShift); }
    void setDirection(int inDirection) { setField(kDirectionMask, kDirectionShift, inDirection); }
    int assignmentState() const { return field(kAssignmentMask, kAssignmentShift); }
    void setAssignmentState(int inState) { setField(kAssignmentMask, kAssignmentShift, inState); }
    int marks() const { return field(kMarks, 0); }
    void setMarks(int inMarks) { setField(kMarks, 0, inMarks); }
    bool isSigned() const { return (mFlags & kSigned) != 0; }
    void setSigned(bool inFlag) { setFlag(kSigned, inFlag); }
    bool isGround() const { return (mFlags & kGround) != 0; }
    void setGround(bool inFlag) { setFlag(kGround, inFlag); }
    bool isImplicit() const { return (mFlags & kImplicit) != 0; }
    void setImplicit(bool inFlag) { setFlag(kImplicit, inFlag); }
    bool needsEscape() const { return (mFlags & kEscaped) != 0; }
    // Stops or resumes the recording of references.
    void setReferencesOff(bool inOff) { setFlag(kReferencesOff, inOff); }
    // The binding of a net's discipline, which copies carry along.
    V2K_Binding *link() const { return mLink; }
    void setLink(V2K_Binding *inLink) { mLink = inLink; }
    // A map owned by the binding, or null.
    V2K_HashMap *map() const { return mMap; }
    void setMap(V2K_HashMap *inMap);

protected:
    // Files the binding again under the new text of the name field (its own name for a copy);
    // 0 when it is not found under the old one in its table.
    int rename(V2K_InternedString &ioName, const char *inName);
    // Copies the flags a clone keeps, and the link through the map.
    void copyInto(V2K_Binding &ioCopy, V2K_CopyMap *ioMap) const;
    int field(uint32_t inMask, int inShift) const {
        return static_cast<int>((mFlags & inMask) >> inShift);
    }
    void setField(uint32_t inMask, int inShift, int inValue) {
        mFlags = (mFlags & ~inMask) | ((static_cast<uint32_t>(inValue) << inShift) & inMask);
    }
    void setFlag(uint32_t inBit, bool inOn) { mFlags = inOn ? mFlags | inBit : mFlags & ~inBit; }
    void setReferenceMode(int inMode) { setField(kReferenceModeMask, 12, inMode); }

    V2K_InternedString mName;
    V2K_SymbolTable *mScopeTable = nullptr;
    uint32_t mFlags;
    V2K_Object *mDeclaration = nullptr;
    // One object, a V2K_PtrArray or a V2K_HashSet, by the reference mode.
    void *mReferences = nullptr;
    V2K_Binding *mLink = nullptr;
    V2K_HashMap *mMap = nullptr;
    const char *mGeneratedName = nullptr;
};

// A name with its position in its declaration's item list, for the ports and the items of
// arrays of discipline nets.
class V2K_IndexedBinding : public V2K_Binding {
public:
    using V2K_Binding::V2K_Binding;

    V2K_Binding *clone(V2K_CopyMap *ioMap) const override;
    V2K_Object *getDimensions() const override;
    int32_t index() const { return mIndex; }
    void setIndex(int32_t inIndex) { mIndex = inIndex; }

private:
    int32_t mIndex = -1;
};

// A dotted name (top.u1.sig): the binding owns the identifiers of its parts and stands for the
// last part's declaration.
class V2K_HierarchicalBinding : public V2K_Binding {
public:
    // Takes the identifiers over (the list is only read).
    V2K_HierarchicalBinding(const char *inName, const V2K_PtrArray *inParts);
    ~V2K_HierarchicalBinding() override;

    V2K_Binding *clone(V2K_CopyMap *ioMap) const override;
    bool isHierarchical() const override { return true; }
    void write(V2K_TextSink &ioSink) const override;
    void setDeclaration(V2K_Object *inDeclaration) override;
    bool isPathBound() const override;
    V2K_Object *getDeclaration() const override;
    V2K_Object *getRange() const override;
    V2K_Object *getDimensions() const override;

    size_t partCount() const { return mParts.count(); }
    V2K_Object *part(size_t inIndex) const { return static_cast<V2K_Object *>(mParts.at(inIndex)); }
    // Where the name is used.
    int32_t useFileIndex() const { return mUseFileIndex; }
    int32_t useLine() const { return mUseLine; }
    void setUseLocation(int32_t inFileIndex, int32_t inLine) {
        mUseFileIndex = inFileIndex;
        mUseLine = inLine;
    }

private:
    // The last part's binding, or null.
    V2K_Binding *lastBinding() const;

    V2K_PtrArray mParts{1};
    int32_t mUseFileIndex = 0;
    int32_t mUseLine = 0;
};

// A copy of a binding under a new name; its own name is the one it answers, the source's name
// stays for the "ORIG_NAME" comment.
class V2K_CopyBinding : public V2K_Binding {
public:
    V2K_CopyBinding(const V2K_Binding &inSource, const char *inName);

    V2K_Binding *clone(V2K_CopyMap *ioMap) const override;
    const char *name() const override { return mOwnName.text(); }
    const char *sourceName() const { return mName.text(); }
    void write(V2K_TextSink &ioSink) const override;
    int setName(const char *inName) override;

private:
    V2K_InternedString mOwnName;
};
