// Design units, their ports and the formal ports that connections address; libraries taking
// over the units of others; natures and disciplines.
#include <gtest/gtest.h>

#include "support/captured.h"
#include "tree_fixture.h"

namespace {

// A library holding "module sub(input a, b; output c)" and a module that instantiates it.
class Modules : public TreeTest {
protected:
    // The order matters: the library's table must exist before the table and name of sub are made
    // in it, and mSubTable must be set before items() declares the ports there.
    void SetUp() override {
        TreeTest::SetUp();
        mLibrary = mSession->root()->createLibrary("work");
        V2K_SymbolTable *libraryTable = mLibrary->getSymbolTable();
        mSubTable = libraryTable->createChild(SK_MODULE);
        mSub = libraryTable->declare(BC_MODULE, "sub", 0);
        // Two declarations hold three ports, a and b in the first and c in the second, so a port's
        // position differs from the index of its declaration.
        V2K_ArrayNode *ports = factory().createPortDefList();
        ports->append(factory().createInputDecl(0, 0, nullptr, nullptr, items({"a", "b"})));
        ports->append(factory().createOutputDecl(0, 0, nullptr, nullptr, items({"c"})));
        mSubModule = factory().createModule(factory().createId(mSub), nullptr, ports, nullptr,
                                            factory().createModuleItemList(),
                                            factory().createScope(mSubTable));
        // This link from the name to the module node is what lets an instantiation made from mSub
        // find the unit. It is set by hand because no parser runs here.
        mSub->setDeclaration(mSubModule);
        mLibrary->append(mSubModule);
    }

    // Declares each name as a port in the table of sub and returns the list of identifiers bound
    // to them, so mSubTable must be set first.
    V2K_ArrayNode *items(std::initializer_list<const char *> inNames) {
        V2K_ArrayNode *list = factory().createIdList();
        for (const char *name : inNames)
            list->append(factory().createId(mSubTable->declare(BC_PORT, name, 1)));
        return list;
    }

    // An instantiation of sub with the connection list.
    V2K_Instantiation *instantiate(V2K_ArrayNode *inConnections) {
        // The connection list becomes part of the instantiation, so the tests delete the
        // instantiation and not the list.
        return factory().createInstantiation(mSub, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             inConnections);
    }

    V2K_Lib *mLibrary = nullptr;
    // Scope of sub, a child of the library's table; the ports are declared here.
    V2K_SymbolTable *mSubTable = nullptr;
    // The name sub in the library's table. Instantiations refer to this binding and reach the
    // module through its declaration.
    V2K_Binding *mSub = nullptr;
    // The tree node of sub, appended to mLibrary as its first child.
    V2K_Module *mSubModule = nullptr;
};

TEST_F(Modules, APositionalConnectionAddressesTheDeclaredPortAtItsPosition) {
    auto *connections = static_cast<V2K_ConnectionList *>(factory().createPosPortConnList());
    for (const char *actual : {"x", "y", "z"})
        connections->append(factory().createPosPortConn(id(actual), nullptr));
    V2K_Instantiation *instantiation = instantiate(connections);
    // Instantiation leads to binding, binding to declaration: this is the module that
    // getFormalPort() below reads its ports from.
    EXPECT_EQ(instantiation->getModule(), mSubModule);
    // Declared items are counted across declarations: the third is c.
    EXPECT_STREQ(V2K_NameOf(connections->getFormalPort(2)), "c");
    EXPECT_STREQ(V2K_NameOf(connections->getFormalPort(0)), "a");
    // A position past the last port gives null, and so does getActual() past the last connection;
    // neither is an error.
    EXPECT_EQ(connections->getFormalPort(3), nullptr);
    EXPECT_STREQ(V2K_NameOf(connections->getActual(1)), "y");
    EXPECT_EQ(connections->getActual(3), nullptr);
    // A positional connection has no written port name, so a caller has to go through
    // getFormalPort() instead.
    EXPECT_EQ(connections->getFormalName(0), nullptr);
    delete instantiation;
}

TEST_F(Modules, ANamedConnectionAddressesThePortOfItsName) {
    auto *connections = static_cast<V2K_ConnectionList *>(factory().createNamedPortConnList());
    // The first identifier is the port of sub and the second the net connected to it.
    connections->append(factory().createNamedPortConn(id("c"), id("out"), nullptr));
    connections->append(factory().createNamedPortConn(id("nope"), id("q"), nullptr));
    V2K_Instantiation *instantiation = instantiate(connections);
    EXPECT_STREQ(connections->getFormalName(0), "c");
    V2K_Object *formal = connections->getFormalPort(0);
    ASSERT_NE(formal, nullptr);
    // The identifier in the connection is unbound, so the port is found by comparing names with
    // the unit's ports, and the result is the declared port itself.
    EXPECT_EQ(V2K_BindingOf(formal), mSubTable->findLocal(BC_PORT, "c"));
    // A name that the unit lacks gives no port, but the written name stays readable through
    // getNameIdAt().
    EXPECT_EQ(connections->getFormalPort(1), nullptr);
    EXPECT_STREQ(V2K_NameOf(connections->getActual(0)), "out");
    EXPECT_STREQ(V2K_NameOf(connections->getNameIdAt(1)), "nope");
    // An unbound name id is no bound name.
    EXPECT_EQ(connections->getBoundNameId(0), nullptr);
    delete instantiation;
}

TEST_F(Modules, ConnectionsOutsideAnInstantiationAddressNoPort) {
    auto *connections = static_cast<V2K_ConnectionList *>(factory().createPosPortConnList());
    connections->append(factory().createPosPortConn(id("x"), nullptr));
    // Without an instantiation around the list there is no unit to take ports from, so even a
    // valid position gives null.
    EXPECT_EQ(connections->getFormalPort(0), nullptr);
    auto *parameters = static_cast<V2K_ConnectionList *>(factory().createPosParamAssignList());
    parameters->append(factory().createPosParamAssign(id("p"), nullptr));
    // A parameter list may hold a bare expression next to wrapped assignments; getActual() returns
    // the expression in both cases.
    parameters->append(id("bare"));
    EXPECT_STREQ(V2K_NameOf(parameters->getActual(0)), "p");
    EXPECT_STREQ(V2K_NameOf(parameters->getActual(1)), "bare");
    // These lists were not handed to an instantiation, so each is deleted directly.
    delete connections;
    delete parameters;
}

TEST_F(Modules, RenamingAUnitAndItsPorts) {
    // A null format is refused with 0 and the name stays as it is.
    EXPECT_EQ(mSubModule->renameUnit(nullptr), 0);
    EXPECT_EQ(mSubModule->renameUnit("%s_1"), 1);
    EXPECT_STREQ(mSubModule->getName(), "sub_1");
    // The rename must reach the library's lookup as well as the node: the new name is found and
    // the old one is gone.
    EXPECT_EQ(mLibrary->findInOwnScope("sub_1"), mSubModule);
    EXPECT_EQ(mLibrary->findInOwnScope("sub"), nullptr);
    // A format's other conversions are text, never arguments.
    EXPECT_EQ(mSubModule->renameUnit("%d%%%s"), 1);
    EXPECT_STREQ(mSubModule->getName(), "%d%sub_1");

    EXPECT_EQ(mSubModule->renamePorts("p_%s"), 1);
    EXPECT_NE(mSubTable->findLocal(0, "p_a"), nullptr);
    EXPECT_NE(mSubTable->findLocal(0, "p_c"), nullptr);
    EXPECT_EQ(mSubTable->findLocal(0, "a"), nullptr);
    // A new name taken by a name that is not a port stops the renaming.
    mSubTable->declare(BC_OBJECT, "q_p_a", 0);
    EXPECT_EQ(mSubModule->renamePorts("q_%s"), 0);
}

TEST_F(Modules, ReleasingAUnitDetachesItsTableFromTheLibrarys) {
    V2K_SymbolTable *libraryTable = mLibrary->getSymbolTable();
    V2K_SymbolTable *block = mSubTable->createChild(SK_NAMED_BLOCK);
    EXPECT_EQ(V2K_ReleaseDesign(mSubModule), 1);
    // Releasing the module also takes it out of the library's child list, so no entry is left
    // pointing at it.
    EXPECT_EQ(mLibrary->childCount(), 0u);
    // The slots are compared by address and nothing is read through mSubTable, which matters once
    // the unit has been released.
    for (size_t i = 0; i < libraryTable->childSlotCount(); i++)
        EXPECT_NE(libraryTable->childSlot(i), mSubTable);
    // The unit's own tables went with it, not to the library.
    for (size_t i = 0; i < libraryTable->childSlotCount(); i++)
        EXPECT_NE(libraryTable->childSlot(i), block);
    // The nested table is still this test's to delete after the release.
    delete block;
}

TEST_F(Modules, ALibraryTakesOverTheUnitsOfOthers) {
    auto *found = factory().createLibraryOnDemand("dummy_0");
    V2K_SymbolTable *foundTable = found->getSymbolTable();
    // The same shape as the fixture's: a table for the unit below the library's, a name with a
    // declaration, and the module in the child list.
    V2K_SymbolTable *cellTable = foundTable->createChild(SK_MODULE);
    V2K_Binding *cell = foundTable->declare(BC_MODULE, "cell", 0);
    V2K_Module *unit =
        factory().createModule(factory().createId(cell), nullptr, nullptr, nullptr,
                               factory().createModuleItemList(), factory().createScope(cellTable));
    cell->setDeclaration(unit);
    found->append(unit);
    V2K_PtrArray libraries(1);
    libraries.append(found);
    // Four links have to move together: the child list, the module's parent, the name in the
    // library's table, and the parent of the unit's own table. If one were left behind it would
    // still refer to the library that was emptied.
    mLibrary->absorbLibraries(libraries);
    // The fixture's own sub and the cell taken over.
    EXPECT_EQ(mLibrary->childCount(), 2u);
    EXPECT_EQ(unit->getParent(), mLibrary);
    EXPECT_EQ(mLibrary->findInOwnScope("cell"), unit);
    EXPECT_EQ(cellTable->getParent(), mLibrary->getSymbolTable());
}

TEST_F(Modules, GroupingInstantiationsCountTheirInstances) {
    V2K_ArrayNode *instances = factory().createInstanceListInt();
    instances->append(factory().createInstanceInt(nullptr, nullptr, nullptr));
    instances->append(factory().createInstanceInt(nullptr, nullptr, nullptr));
    V2K_InternalInstantiation *gates = factory().createGateInstantiationInt(
        factory().createKeyword(V2K_KW_AND), nullptr, nullptr, instances, nullptr);
    EXPECT_EQ(gates->getInstanceCount(), 2u);
    EXPECT_EQ(gates->getInstance(1), instances->child(1));
    // With an instance list the index is bounded by the list, and past its end the answer is null.
    EXPECT_EQ(gates->getInstance(2), nullptr);
    EXPECT_EQ(gates->getKeywordCode(), V2K_KW_AND);
    V2K_InternalInstantiation *module = factory().createInstantiationInt(
        "sub", nullptr, nullptr, factory().createInstanceInt(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(module->getInstanceCount(), 1u);
    // With a single instance in place of a list, the node at child 3 is returned whatever the
    // index, so callers must go by getInstanceCount() and not wait for a null.
    EXPECT_EQ(module->getInstance(5), module->child(3));
    EXPECT_EQ(module->getKeywordCode(), V2K_KW_NO_GATE);
    // This node kind does not support cloning and answers null, so a caller that copies a tree
    // must be ready for that.
    EXPECT_EQ(module->clone(nullptr), nullptr);
    delete gates;
    delete module;
    V2K_GateInstantiation *gate = factory().createGateInstantiation(
        V2K_KW_PULLDOWN, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(gate->getTypeName(), "pulldown");
    delete gate;
    // Codes outside the gate keywords have no word; the one just below V2K_KW_AND tests the lower
    // edge.
    EXPECT_EQ(V2K_GateWord(V2K_KW_AND - 1), nullptr);
}

TEST_F(Modules, NaturesFindAttributesOfTheirParents) {
    V2K_SymbolTable *table = mLibrary->getSymbolTable();
    V2K_Binding *base = table->declare(BC_NATURE, "base", 0);
    V2K_Nature *parent = factory().createNature(factory().createId(base), nullptr);
    // The child refers to its parent by name, so this declaration is needed for the lookup to get
    // from the name to the parent's attributes.
    base->setDeclaration(parent);
    EXPECT_EQ(parent->addAttribute("abstol", id("tolerance")), 1);
    V2K_Object *duplicate = id("again");
    // The refused value is not taken over, which is why the test deletes it after the call. The
    // accepted one before it belongs to the nature.
    auto [out, err] = captured([&] { EXPECT_EQ(parent->addAttribute("abstol", duplicate), 0); });
    EXPECT_NE(err.find("Attribute 'abstol' redeclared in nature declaration."), std::string::npos)
        << err;
    delete duplicate;
    V2K_Nature *child = factory().createNature(id("derived"), factory().createId(base));
    EXPECT_EQ(child->addAttribute("units", id("V")), 1);
    // The child has no abstol of its own, so the search goes on in the parent and returns the
    // value given there.
    EXPECT_STREQ(V2K_NameOf(child->findAttribute("abstol")), "tolerance");
    EXPECT_EQ(child->findOwnAttribute("abstol"), nullptr);
    // Inherited attributes are not counted: units is the child's single entry, and index 1 is
    // already past the end.
    EXPECT_EQ(child->getAttributeCount(), 1u);
    EXPECT_STREQ(child->getAttributeName(0), "units");
    EXPECT_EQ(child->getAttributeValue(1), nullptr);
    EXPECT_EQ(child->getParentAccess(), V2K_KW_NONE);
    delete child;
    delete parent;

    V2K_Binding *potential = table->declare(BC_NATURE, "voltage", 0);
    V2K_Discipline *discipline = factory().createDiscipline(
        id("electrical"), factory().createId(potential), nullptr, V2K_KW_NONE, nullptr);
    // No domain was given, and the discipline answers with continuous in place of V2K_KW_NONE.
    EXPECT_EQ(discipline->getDomain(), V2K_KW_CONTINUOUS);
    EXPECT_STREQ(discipline->getPotentialName(), "voltage");
    EXPECT_EQ(discipline->getFlowName(), nullptr);
    V2K_Binding *access = table->declare(BC_ACCESS_FUNCTION, "V", 0);
    discipline->potentialAttributes().add("access", factory().createId(access));
    // The access function is the name held by the potential's "access" attribute, so it becomes
    // known through the add above. The flow side has no such attribute and gives null.
    EXPECT_EQ(discipline->getPotentialAccess(), access);
    EXPECT_EQ(discipline->getFlowAccess(), nullptr);
    delete discipline;
}

} // namespace
