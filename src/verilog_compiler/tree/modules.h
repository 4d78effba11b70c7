// The design structure: the root, libraries, design units (modules, macromodules, connect
// modules, user-defined primitives and their tables), ports, module and gate instantiations
// with their connection lists, and the grouping nodes the parser splits into them.
#pragma once

#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/tree/leaves.h"
#include "verilog_compiler/tree/object.h"

class V2K_Lib;

class V2K_Root : public V2K_List<V2K_ROOT> {
public:
    // The first child library whose name equals the name ignoring case, or null; a child that
    // is not a library is reported.
    V2K_Lib *findLibrary(const char *inName) const;
    // A new library of that name appended to the root; message 302 without a name, 303 when the
    // name exists (both information), and null.
    V2K_Lib *createLibrary(const char *inName);
    // Builds every library into its unit libraries.
    void build(VERILOG_GenerationContext &ioContext) override;
};

// The lines between the protected and endprotected directives (interned texts; the array is
// owned).
class V2K_Protected : public V2K_Node {
public:
    explicit V2K_Protected(V2K_PtrArray *inLines) : mLines(inLines) {}
    ~V2K_Protected() override { delete mLines; }
    int kind() const override { return V2K_PROTECTED; }
    size_t childCount() const override { return 0; }
    V2K_Object *child(size_t) const override { return nullptr; }
    void setChild(V2K_Object *, size_t) override { V2K_ReportInternal(this); }
    const V2K_PtrArray *lines() const { return mLines; }

private:
    V2K_PtrArray *mLines;
};

// The items a library keeps beside its design units; it owns them.
class V2K_SideList {
public:
    V2K_SideList() = default;
    ~V2K_SideList();
    V2K_SideList(const V2K_SideList &) = delete;
    V2K_SideList &operator=(const V2K_SideList &) = delete;

    size_t count() const { return mItems != nullptr ? mItems->count() : 0; }
    V2K_Object *at(size_t inIndex) const {
        return inIndex < count() ? static_cast<V2K_Object *>(mItems->at(inIndex)) : nullptr;
    }
    // Does not make the library the item's parent.
    void add(V2K_Object *inItem, size_t inCapacity);
    // Deletes the old item and puts the new one in its place; false when the old one is absent.
    bool replace(V2K_Object *inOld, V2K_Object *inNew);

private:
    V2K_PtrArray *mItems = nullptr;
};

// A library: its children are design units; it owns its name, its scope (not a child) and the
// side lists of natures, disciplines, connect rules and protected blocks.
class V2K_Lib : public V2K_ScopeNode {
public:
    // A new library table of kind SK_LIBRARY with the name made through the session's factory.
    explicit V2K_Lib(const char *inName);
    // Takes the scope node over.
    V2K_Lib(const char *inName, V2K_Scope *inScope);
    ~V2K_Lib() override;

    int kind() const override { return V2K_LIB; }
    bool isList() const override { return true; }
    V2K_Scope *getScope() const override { return mScope; }
    const char *getName() const;
    // Libraries added on demand by the library search.
    virtual bool isOnDemand() const { return false; }
    // Clears the units index sections of its sources and builds every design unit.
    void build(VERILOG_GenerationContext &ioContext) override;
    // The design file the library was analysed from as the compiler was given it, or null.
    const char *sourceFile() const { return mSourceFile.text(); }
    void setSourceFile(const char *inPath) { mSourceFile = V2K_InternedString(inPath); }
    // The declaration node of the name's binding in the library table, or null.
    V2K_Object *findInOwnScope(const char *inName) const;

    // Files an item by kind: protected blocks, natures, disciplines and connect rules go to
    // their side lists, everything else to the children.
    void addItem(V2K_Object *inItem);
    const V2K_SideList &natures() const { return mNatures; }
    const V2K_SideList &disciplines() const { return mDisciplines; }
    const V2K_SideList &connectRules() const { return mConnectRules; }
    const V2K_SideList &protectedBlocks() const { return mProtectedBlocks; }
    // Searches the disciplines, natures and connect rules for the old item; 1 when replaced.
    int replaceInSideLists(V2K_Object *inOld, V2K_Object *inNew);
    // Moves every design unit of the libraries in the list here and deletes the emptied
    // libraries.
    void absorbLibraries(const V2K_PtrArray &inLibraries);
    // Resolves duplicate units, checks natures, disciplines and connect rules, then every unit
    // not checked before.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // Marks the units that pass as checked.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;

protected:
    int scopeIndex() const override { return -1; }

private:
    // The unit to move into this library: the unit itself, or, when a library of the root
    // knows its name, a copy named beside it (the instantiations of the unit re-bound to the
    // copy, the unit and its name deleted).
    V2K_Object *takeOver(V2K_Object *inUnit);

    V2K_Object *mName;
    V2K_Scope *mScope;
    V2K_InternedString mSourceFile;
    V2K_SideList mNatures;
    V2K_SideList mDisciplines;
    V2K_SideList mConnectRules;
    V2K_SideList mProtectedBlocks;
};

class V2K_LibFactory : public V2K_Lib {
public:
    using V2K_Lib::V2K_Lib;
    bool isOnDemand() const override { return true; }
};

// True for an input, output or inout declaration.
bool V2K_IsPortDeclaration(const V2K_Object *inObject);

// 1 for a module, macromodule, connect module or primitive.
bool V2K_IsDesignUnit(const V2K_Object *inObject);

// Modules, macromodules, connect modules and primitives.
class V2K_DesignUnit : public V2K_ScopeNode {
public:
    V2K_Binding *getNameBinding() const override { return getOperandBinding(); }
    const char *getName() const;
    V2K_Object *getPortDefList() const;
    V2K_Object *getPortList() const;
    // The default net type in force where the unit was declared.
    int getUnitWord() const { return mDefaultNetType; }
    void setUnitWord(int inNetType) { mDefaultNetType = inNetType; }
    virtual V2K_Object *getParameters() const { return nullptr; }
    virtual V2K_Object *getItems() const { return nullptr; }
    // Renames the unit's binding to the name formatted with the printf format; 0 without a
    // format.
    int renameUnit(const char *inFormat);
    // Renames every port's binding the same way; false when a new name is taken by a binding
    // that is not a port.
    int renamePorts(const char *inFormat);

protected:
    using V2K_ScopeNode::V2K_ScopeNode;
    virtual size_t portIndex() const = 0;
    // The port child when it is of the kind.
    V2K_Object *portsOfKind(int inKind) const;
    int scopeIndex() const override { return 5; }

private:
    int mDefaultNetType = 0;
};

// Children: name id, parameter declarations, ports, attributes, items, scope.
class V2K_Module : public V2K_DesignUnit {
public:
    // Delay modes of the module flags.
    enum { DELAY_DISTRIBUTED = 0, DELAY_PATH = 1, DELAY_UNIT = 2, DELAY_ZERO = 3 };
    static constexpr uint8_t kCelldefine = 1u << 0;
    static constexpr uint8_t kRemoveNetNames = 1u << 4;
    static constexpr uint8_t kRemoveGateNames = 1u << 5;
    static constexpr uint8_t kNoAccelerate = 1u << 6;

    V2K_Module(V2K_Object *inName, V2K_Object *inParameters, V2K_Object *inPorts,
               V2K_Object *inAttributes, V2K_Object *inItems, V2K_Object *inScope);
    ~V2K_Module() override;

    int kind() const override { return V2K_MODULE; }
    V2K_Object *getParameters() const override { return child(1); }
    V2K_Object *getItems() const override { return child(4); }
    V2K_Object *getAttributes() const override { return child(3); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 3); }
    // The sized flag: setSize sets it.
    uint32_t setSize(uint32_t) override;
    bool hasSize() const override { return (mModuleFlags & kSized) != 0; }

    uint8_t moduleFlags() const { return mModuleFlags; }
    void setModuleFlag(uint8_t inFlag, bool inOn);
    // The delay mode, negative when none was given.
    int delayMode() const;
    void setDelayMode(int inMode);
    // The timescale text, or null.
    const char *timescale() const { return mTimescale; }
    void setTimescale(const char *inText);
    // The module's cases of the code generator's passes.
    void build(VERILOG_GenerationContext &ioContext) override;
    void assignNames(VERILOG_GenerationContext &ioContext) override;
    void declare(VERILOG_GenerationContext &ioContext) override;
    void emitConstructor(VERILOG_GenerationContext &ioContext) override;
    void emitDestructor(VERILOG_GenerationContext &ioContext) override;
    void emitNameSwitches(VERILOG_GenerationContext &ioContext) override;
    void emitProcess(VERILOG_GenerationContext &ioContext) override;
    void emitElaborate(VERILOG_GenerationContext &ioContext) override;
    void emitFinalize(VERILOG_GenerationContext &ioContext) override;
    void emitInitialize(VERILOG_GenerationContext &ioContext) override;
    void extractDispatchers(VERILOG_GenerationContext &ioContext) override;
    void declareAms(VERILOG_GenerationContext &ioContext) override;
    void emitAmsLink(VERILOG_GenerationContext &ioContext) override;
    void emitAmsBim(VERILOG_GenerationContext &ioContext) override;
    // The header, then the items; port declarations against the port list.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;

protected:
    size_t portIndex() const override { return 2; }

private:
    static constexpr uint8_t kSized = 1u << 7;
    static constexpr int kDelayShift = 1;

    char *mTimescale = nullptr;
    // Delay mode pattern 4 (read as -4): none.
    uint8_t mModuleFlags = 4u << kDelayShift;
};

class V2K_Macromodule : public V2K_Module {
public:
    using V2K_Module::V2K_Module;
    int kind() const override { return V2K_MACROMODULE; }
    void declare(VERILOG_GenerationContext &ioContext) override;
};

class V2K_ConnectModule : public V2K_Module {
public:
    V2K_ConnectModule(V2K_Object *inName, V2K_Object *inParameters, V2K_Object *inPorts,
                      V2K_Object *inItems, V2K_Object *inScope)
        : V2K_Module(inName, inParameters, inPorts, nullptr, inItems, inScope) {}
    int kind() const override { return V2K_CONNECT_MODULE; }
    // Two ports, one input and one output at most of each, then the module's checks.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
};

// Children: name id, ports, attributes, declarations, table, scope.
class V2K_PrimitiveDecl : public V2K_DesignUnit {
public:
    V2K_PrimitiveDecl(V2K_Object *inName, V2K_Object *inPorts, V2K_Object *inAttributes,
                      V2K_Object *inDeclarations, V2K_Object *inTable, V2K_Object *inScope);
    int kind() const override { return V2K_PRIMITIVE_DECL; }
    V2K_Object *getAttributes() const override { return child(2); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 2); }
    V2K_Object *getDeclarations() const { return child(3); }
    V2K_Object *getTable() const { return child(4); }
    // The primitive's cases of the code generator's passes; the build writes its class with
    // declarePrimitive, which also sorts its table into combinational, level and edge rows.
    void build(VERILOG_GenerationContext &ioContext) override;
    void assignNames(VERILOG_GenerationContext &ioContext) override;
    void declarePrimitive(VERILOG_GenerationContext &ioContext);
    void emitConstructor(VERILOG_GenerationContext &ioContext) override;
    void emitDestructor(VERILOG_GenerationContext &ioContext) override;
    void emitElaborate(VERILOG_GenerationContext &ioContext) override;
    void emitProcess(VERILOG_GenerationContext &ioContext) override;
    void emitInitialize(VERILOG_GenerationContext &ioContext) override;
    void emitNameSwitches(VERILOG_GenerationContext &ioContext) override;
    // The kinds of rows its table holds (kTable... bits), as declarePrimitive found them.
    static constexpr int kTableCombinational = 1;
    static constexpr int kTableLevel = 2;
    static constexpr int kTableEdge = 4;
    int tableKind() const { return mTableKind; }
    // Ports by name and without selects, then every child in the primitive's own table.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // One output port (a second one is warned), then every child.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;

protected:
    size_t portIndex() const override { return 1; }

private:
    int mTableKind = 0;
};

// Children: initial statement (or empty), entries.
class V2K_Table : public V2K_Members<2> {
public:
    V2K_Table(V2K_Object *inInitial, V2K_Object *inEntries) { setMembers({inInitial, inEntries}); }
    int kind() const override { return V2K_TABLE; }
    V2K_Object *getInitial() const { return child(0); }
    V2K_Object *getEntries() const { return child(1); }
    // The symbols of each row against the primitive's inputs, and the initial value.
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;
    // Edges where the table does not take them are warned.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
};

// Children: input symbols, output symbol.
class V2K_CombinationalEntry : public V2K_Members<2> {
public:
    V2K_CombinationalEntry(V2K_Object *inInputs, V2K_Object *inOutput) {
        setMembers({inInputs, inOutput});
    }
    int kind() const override { return V2K_COMBINATIONAL_ENTRY; }
};

// Children: input symbols, current state, next state.
class V2K_SequentialEntry : public V2K_Members<3> {
public:
    V2K_SequentialEntry(V2K_Object *inInputs, V2K_Object *inCurrent, V2K_Object *inNext) {
        setMembers({inInputs, inCurrent, inNext});
    }
    int kind() const override { return V2K_SEQUENTIAL_ENTRY; }
};

// Every name of the port's expression must be declared and have a direction (0, 20).
int V2K_CheckPortOperands(V2K_Object *inPort, V2K_Object *inExpression);

// Ports of a design unit's header.
template <size_t N> class V2K_PortBase : public V2K_Members<N> {
public:
    // The connected expression.
    V2K_Object *getExpression() const { return this->child(N - 1); }
    int checkOperands(V2K_SymbolTable *, int) override {
        return V2K_CheckPortOperands(this, getExpression());
    }
};

// Child: the port expression (or a port declaration).
class V2K_Port : public V2K_PortBase<1> {
public:
    explicit V2K_Port(V2K_Object *inExpression) { setMembers({inExpression}); }
    int kind() const override { return V2K_PORT; }
};

// Children: name id, expression.
class V2K_NamedPort : public V2K_PortBase<2> {
public:
    V2K_NamedPort(V2K_Object *inName, V2K_Object *inExpression) {
        setMembers({inName, inExpression});
    }
    int kind() const override { return V2K_NAMED_PORT; }
};

using V2K_PortList = V2K_List<V2K_PORT_LIST>;
using V2K_PortDefList = V2K_List<V2K_PORT_DEF_LIST>;
using V2K_SymEdgeList = V2K_List<V2K_SYM_EDGE_LIST>;

class V2K_ModuleItemList : public V2K_List<V2K_MODULE_ITEM_LIST> {
public:
    V2K_ModuleItemList() : V2K_List(4095) {}
    // The item list's cases of the code generator's passes: each visits the items it names.
    void declare(VERILOG_GenerationContext &ioContext) override;
    void emitConstructor(VERILOG_GenerationContext &ioContext) override;
    void emitAmsConstructor(VERILOG_GenerationContext &ioContext) override;
    void emitProcess(VERILOG_GenerationContext &ioContext) override;
    void emitElaborate(VERILOG_GenerationContext &ioContext) override;
    void emitFinalize(VERILOG_GenerationContext &ioContext) override;
    void emitInitialize(VERILOG_GenerationContext &ioContext) override;
    void extractDispatchers(VERILOG_GenerationContext &ioContext) override;
    void declareAms(VERILOG_GenerationContext &ioContext) override;
    void emitAmsLink(VERILOG_GenerationContext &ioContext) override;
    void emitAmsBim(VERILOG_GenerationContext &ioContext) override;
    void writeDependencies(VERILOG_GenerationContext &ioContext) override;
    void assignNames(VERILOG_GenerationContext &ioContext) override;
};

// Module and gate instantiations: five children and the binding of the instance's name, on
// whose reference list the instantiation is while it holds it.
class V2K_InstantiationBase : public V2K_Members<5> {
public:
    ~V2K_InstantiationBase() override;
    // The name of the instantiated module or gate.
    virtual const char *getTypeName() const = 0;
    V2K_Object *getAttributes() const override { return child(1); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 1); }
    V2K_Binding *getInstanceBinding() const { return mInstanceBinding; }
    void setInstanceBinding(V2K_Binding *inBinding);
    const char *getInstanceName() const;
    V2K_Object *getRange() const { return child(2); }
    V2K_Object *getConnections() const { return child(3); }
    // A binding about to be destroyed is forgotten without telling it.
    virtual void forgetBinding(V2K_Binding *inBinding);
    // The instance name becomes an instance, and undeclared names of the connections implicit
    // nets (undeclared identifiers when the default net type is none).
    int check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) override;

protected:
    explicit V2K_InstantiationBase(V2K_Binding *inInstanceBinding);

    V2K_Binding *mInstanceBinding = nullptr;
};

// Children: delay or drive strength, attributes, instance range, port connections, parameter
// value assignments.
class V2K_Instantiation : public V2K_InstantiationBase {
public:
    // Unbound, from the module name: filed in the session's registry of instantiations.
    V2K_Instantiation(const char *inModuleName, V2K_Object *inParameters,
                      V2K_Object *inDelayOrStrength, V2K_Object *inAttributes,
                      V2K_Binding *inInstanceBinding, V2K_Object *inRange,
                      V2K_Object *inConnections);
    // Bound to the module's binding.
    V2K_Instantiation(V2K_Binding *inModule, V2K_Object *inParameters,
                      V2K_Object *inDelayOrStrength, V2K_Object *inAttributes,
                      V2K_Binding *inInstanceBinding, V2K_Object *inRange,
                      V2K_Object *inConnections);
    ~V2K_Instantiation() override;

    int kind() const override { return V2K_INSTANTIATION; }
    const char *getTypeName() const override;
    // The name the instantiation is filed under while unbound.
    const char *getModuleNameText() const { return mModuleName.text(); }
    V2K_Binding *getModuleBinding() const { return mModuleBinding; }
    // The instantiated module's name and a newline escape, into the dependency literal.
    void writeDependencies(VERILOG_GenerationContext &ioContext) override;
    // The instance's cases of the code generator's passes.
    void declare(VERILOG_GenerationContext &ioContext) override;
    void emitConstructor(VERILOG_GenerationContext &ioContext) override;
    void emitElaborate(VERILOG_GenerationContext &ioContext) override;
    void emitInitialize(VERILOG_GenerationContext &ioContext) override;
    void emitFinalize(VERILOG_GenerationContext &ioContext) override;
    void emitAmsLink(VERILOG_GenerationContext &ioContext) override;
    void emitAmsBim(VERILOG_GenerationContext &ioContext) override;
    // The declaration of the module binding, or null.
    V2K_Object *getModule() const;
    V2K_Object *getParameterAssignments() const { return child(4); }
    // Leaves the old module binding's references and joins the new one's.
    void setModuleBinding(V2K_Binding *inBinding);
    // Unbound again under the name, filed in the registry, with the names of its named
    // parameter assignments and port connections unbound.
    void makeBlackBox(const char *inModuleName);
    // Binds to the design unit (null makes a black box) and matches the parameter assignments
    // and port connections to it; reports with the switch on. False when an error was reported
    // or the instantiation became a black box because of a null unit or surplus parameters.
    bool bindTo(V2K_Object *inUnit, bool inReport);
    void forgetBinding(V2K_Binding *inBinding) override;
    // Binds to the unit of the name in the instantiation's own library, which a module instance
    // must name (49), and checks the connections.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;

private:
    void enterContext();

    V2K_InternedString mModuleName;
    V2K_Binding *mModuleBinding = nullptr;
};

// Children: delay, attributes, instance range, terminal connections, drive strength.
class V2K_GateInstantiation : public V2K_InstantiationBase {
public:
    V2K_GateInstantiation(int inGateCode, V2K_Object *inAttributes, V2K_Object *inStrength,
                          V2K_Object *inDelay, V2K_Binding *inInstanceBinding, V2K_Object *inRange,
                          V2K_Object *inConnections);
    int kind() const override { return V2K_GATE_INSTANTIATION; }
    // The gate word ("and" .. "pulldown"), null for another code.
    const char *getTypeName() const override;
    int gateCode() const { return mGateCode; }
    V2K_Object *getGateDelay() const { return child(0); }
    V2K_Object *getGateStrength() const { return child(4); }
    // The output and inout terminals of the gate are assignable.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
    // The gate object and its initialiser in the module's class.
    void declare(VERILOG_GenerationContext &ioContext) override;
    void emitConstructor(VERILOG_GenerationContext &ioContext) override;
    // Binds the gate object to its terminals, then its strength and delays.
    void emitElaborate(VERILOG_GenerationContext &ioContext) override;

private:
    int mGateCode;
};

// The word of a gate keyword code, or null.
const char *V2K_GateWord(int inCode);

// The lists of connections and parameter assignments of an instantiation, read by position.
class V2K_ConnectionList : public V2K_ArrayNode {
public:
    bool isList() const override { return true; }
    // The instantiation checks its connections itself.
    int check(V2K_SymbolTable *, int, int) override { return 1; }
    int checkOperands(V2K_SymbolTable *, int) override { return 1; }
    // The expression or value of item i.
    virtual V2K_Object *getActual(size_t inIndex) const;
    // The name id of a named item when it is bound; the formal port of a positional port.
    virtual V2K_Object *getBoundNameId(size_t inIndex) const;
    // The name text of a named item.
    virtual const char *getFormalName(size_t) const { return nullptr; }
    virtual V2K_Object *getAttributesAt(size_t) const { return nullptr; }
    // The formal port the connection addresses in the instantiated module.
    virtual V2K_Object *getFormalPort(size_t) const { return nullptr; }
    // Child 0 of a named item.
    virtual V2K_Object *getNameIdAt(size_t) const { return nullptr; }

protected:
    V2K_ConnectionList() = default;
    // Item i, or null beyond the count.
    V2K_Node *item(size_t inIndex) const;
    // The module of the nearest enclosing instantiation, or null.
    V2K_Object *instantiatedModule() const;
};

class V2K_PosPortConnList : public V2K_ConnectionList {
public:
    int kind() const override { return V2K_POS_PORT_CONN_LIST; }
    V2K_Object *getActual(size_t inIndex) const override;
    V2K_Object *getBoundNameId(size_t inIndex) const override { return getFormalPort(inIndex); }
    V2K_Object *getAttributesAt(size_t inIndex) const override;
    // The i-th declared port item, or the expression of the i-th port.
    V2K_Object *getFormalPort(size_t inIndex) const override;
};

class V2K_NamedPortConnList : public V2K_ConnectionList {
public:
    int kind() const override { return V2K_NAMED_PORT_CONN_LIST; }
    const char *getFormalName(size_t inIndex) const override;
    V2K_Object *getAttributesAt(size_t inIndex) const override;
    // The declared port item or port of that name.
    V2K_Object *getFormalPort(size_t inIndex) const override;
    V2K_Object *getNameIdAt(size_t inIndex) const override;
};

class V2K_PosParamAssignList : public V2K_ConnectionList {
public:
    int kind() const override { return V2K_POS_PARAM_ASSIGN_LIST; }
    V2K_Object *getActual(size_t inIndex) const override;
    V2K_Object *getBoundNameId(size_t) const override { return nullptr; }
};

class V2K_NamedParamAssignList : public V2K_ConnectionList {
public:
    int kind() const override { return V2K_NAMED_PARAM_ASSIGN_LIST; }
    const char *getFormalName(size_t inIndex) const override;
    V2K_Object *getNameIdAt(size_t inIndex) const override;
};

// Children: parameter name id, value, attributes.
class V2K_NamedParamAssign : public V2K_Members<3> {
public:
    V2K_NamedParamAssign(V2K_Object *inName, V2K_Object *inValue, V2K_Object *inAttributes) {
        setMembers({inName, inValue, inAttributes});
    }
    int kind() const override { return V2K_NAMED_PARAM_ASSIGN; }
    V2K_Object *getValue() const { return child(1); }
    V2K_Object *getAttributes() const override { return child(2); }
};

// Children: value, attributes.
class V2K_PosParamAssign : public V2K_Members<2> {
public:
    V2K_PosParamAssign(V2K_Object *inValue, V2K_Object *inAttributes) {
        setMembers({inValue, inAttributes});
    }
    int kind() const override { return V2K_POS_PARAM_ASSIGN; }
    V2K_Object *getValue() const { return child(0); }
    V2K_Object *getAttributes() const override { return child(1); }
};

// Children: port name id, expression, attributes.
class V2K_NamedPortConn : public V2K_Members<3> {
public:
    V2K_NamedPortConn(V2K_Object *inName, V2K_Object *inExpression, V2K_Object *inAttributes) {
        setMembers({inName, inExpression, inAttributes});
    }
    int kind() const override { return V2K_NAMED_PORT_CONN; }
    V2K_Object *getExpression() const { return child(1); }
    const char *getPortName() const { return V2K_NameOf(child(0)); }
    V2K_Object *getAttributes() const override { return child(2); }
};

// Children: expression, attributes.
class V2K_PosPortConn : public V2K_Members<2> {
public:
    V2K_PosPortConn(V2K_Object *inExpression, V2K_Object *inAttributes) {
        setMembers({inExpression, inAttributes});
    }
    int kind() const override { return V2K_POS_PORT_CONN; }
    V2K_Object *getExpression() const { return child(0); }
    const char *getPortName() const { return nullptr; }
    V2K_Object *getAttributes() const override { return child(1); }
};

// "assign" with its assignments, before the parser splits it. Children: assignment or
// V2K_ASSIGN_LIST, drive strength, delay, attributes.
class V2K_ContAssignInt : public V2K_Members<4> {
public:
    V2K_ContAssignInt(V2K_Object *inStrength, V2K_Object *inDelay, V2K_Object *inAssignments) {
        setMembers({inAssignments, inStrength, inDelay});
    }
    int kind() const override { return V2K_CONT_ASSIGN_INT; }
    V2K_Object *getAttributes() const override { return child(3); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 3); }
    int check(V2K_SymbolTable *, int, int) override { return 0; }
    int checkOperands(V2K_SymbolTable *, int) override { return 0; }
    void write(V2K_TextSink &, int) override {}
    V2K_Object *clone(V2K_CopyMap *) const override { return nullptr; }
};

// A gate or module instantiation with its instances, before the parser splits it. Members:
// type keyword, delay, attributes, instances, drive strength.
class V2K_InternalInstantiation : public V2K_Members<5> {
public:
    V2K_Object *getAttributes() const override { return child(2); }
    void setAttributes(V2K_Object *inAttributes) override { replaceChild(inAttributes, 2); }
    size_t getInstanceCount() const;
    // The i-th instance (the single one for any i).
    V2K_Object *getInstance(size_t inIndex) const;
    // The keyword code of member 0, V2K_KW_NO_GATE when absent.
    int getKeywordCode() const;
    void write(V2K_TextSink &, int) override {}
    V2K_Object *clone(V2K_CopyMap *) const override { return nullptr; }
    int check(V2K_SymbolTable *, int, int) override { return 1; }
    int checkOperands(V2K_SymbolTable *, int) override { return 1; }

protected:
    V2K_InternalInstantiation(std::initializer_list<V2K_Object *> inMembers) {
        setMembers(inMembers);
    }
};

class V2K_GateInstantiationInt : public V2K_InternalInstantiation {
public:
    V2K_GateInstantiationInt(V2K_Object *inKeyword, V2K_Object *inAttributes, V2K_Object *inDelay,
                             V2K_Object *inInstances, V2K_Object *inStrength)
        : V2K_InternalInstantiation({inKeyword, inDelay, inAttributes, inInstances, inStrength}) {}
    int kind() const override { return V2K_GATE_INSTANTIATION_INT; }
};

class V2K_InstantiationInt : public V2K_InternalInstantiation {
public:
    V2K_InstantiationInt(const char *inModuleName, V2K_Object *inParameters,
                         V2K_Object *inAttributes, V2K_Object *inInstances, V2K_Object *inStrength)
        : V2K_InternalInstantiation({nullptr, inParameters, inAttributes, inInstances, inStrength}),
          mModuleName(inModuleName) {}
    int kind() const override { return V2K_INSTANTIATION_INT; }
    const char *getModuleName() const { return mModuleName.text(); }

private:
    V2K_InternedString mModuleName;
};

// One instance of a grouping instantiation. Members: connections, range; the instance's name
// binding is a use while held.
class V2K_InstanceInt : public V2K_Members<2> {
public:
    V2K_InstanceInt(V2K_Binding *inBinding, V2K_Object *inRange, V2K_Object *inConnections);
    ~V2K_InstanceInt() override;
    int kind() const override { return V2K_INSTANCE_INT; }
    // The instance's name is declared; then the connections are checked.
    int checkOperands(V2K_SymbolTable *inTable, int inRegion) override;
    V2K_Binding *getBinding() const { return mBinding; }
    // The binding is going away.
    void forgetBinding() { mBinding = nullptr; }

private:
    V2K_Binding *mBinding = nullptr;
};

using V2K_InstanceListInt = V2K_List<V2K_INSTANCE_LIST_INT>;
