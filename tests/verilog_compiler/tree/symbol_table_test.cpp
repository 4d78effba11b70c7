// Symbol tables: where searches and declarations start, the order of bindings of one name,
// copies of names and the life of nested tables.
#include <gtest/gtest.h>

#include "tree_fixture.h"

namespace {

// A library table with a module under it and a named block in the module.
class SymbolTables : public TreeTest {
protected:
    // The base class makes the session first, and the tables are deleted before it, so they live
    // wholly inside its lifetime.
    void SetUp() override {
        TreeTest::SetUp();
        mLibrary = new V2K_SymbolTable(SK_LIBRARY);
        mModule = mLibrary->createChild(SK_MODULE);
        mBlock = mModule->createChild(SK_NAMED_BLOCK);
    }
    // Tables are deleted from the innermost outwards. A test that deletes one of them itself must
    // set the member to null, because deleting null does nothing while a stale pointer would be
    // deleted twice here.
    void TearDown() override {
        delete mBlock;
        delete mModule;
        delete mLibrary;
        TreeTest::TearDown();
    }

    V2K_SymbolTable *mLibrary = nullptr;
    V2K_SymbolTable *mModule = nullptr;
    V2K_SymbolTable *mBlock = nullptr;
};

TEST_F(SymbolTables, TheBindingEnteredFirstIsFoundFirst) {
    // addBinding accepts a name that is already filed, so the three bindings stand side by side
    // under "a".
    V2K_Binding *first = mModule->addBinding(BC_UNRESOLVED, "a", 0);
    V2K_Binding *second = mModule->addBinding(BC_OBJECT, "a", 0);
    V2K_Binding *third = mModule->addBinding(BC_PORT, "a", 1);
    // The class asked for does not filter these two searches: the first entry is BC_UNRESOLVED and
    // still answers a search for BC_OBJECT.
    EXPECT_EQ(mModule->findLocal(BC_OBJECT, "a"), first);
    EXPECT_EQ(mModule->lookupAny(BC_OBJECT, "a"), first);
    // lookup passes over the unclassified one, in map order behind the first.
    V2K_Binding *classified = mModule->lookup(BC_OBJECT, "a");
    EXPECT_TRUE(classified == second || classified == third);
    EXPECT_NE(dynamic_cast<V2K_IndexedBinding *>(third), nullptr);
    // The index starts at -1 even though the last argument of addBinding was 1 for this binding.
    EXPECT_EQ(static_cast<V2K_IndexedBinding *>(third)->index(), -1);
    EXPECT_EQ(third->scopeTable(), mModule);
    // Removal takes the binding out of the table and clears its scope table but does not destroy
    // it, so the test has to delete it at the end.
    mModule->removeBinding(first);
    EXPECT_EQ(first->scopeTable(), nullptr);
    EXPECT_EQ(mModule->findLocal(BC_OBJECT, "a")->bindingClass(), classified->bindingClass());
    delete first;
}

TEST_F(SymbolTables, LookupPassesOverUnclassifiedInnerNamesLookupAnyDoesNot) {
    V2K_Binding *net = mModule->declare(BC_OBJECT, "n", 0);
    V2K_Binding *inner = mBlock->declare(BC_UNRESOLVED, "n", 0);
    EXPECT_EQ(mBlock->lookup(BC_OBJECT, "n"), net);
    EXPECT_EQ(mBlock->lookupAny(BC_OBJECT, "n"), inner);
    // The search limited to the unit accepts the unclassified inner name, as lookupAny does, and
    // so stops in the block before it reaches the net.
    EXPECT_EQ(mBlock->lookupInUnit(BC_OBJECT, "n"), inner);
    EXPECT_EQ(mBlock->lookup(BC_OBJECT, "absent"), nullptr);
}

TEST_F(SymbolTables, TheClassPicksTheTableASearchOrADeclarationStartsAt) {
    V2K_Binding *module = mBlock->declare(BC_MODULE, "top", 0);
    EXPECT_EQ(module->scopeTable(), mLibrary);
    EXPECT_EQ(mBlock->declare(BC_TASK, "t", 0)->scopeTable(), mModule);
    EXPECT_EQ(mBlock->declare(BC_NAMED_PORT, "p", 0)->scopeTable(), mModule);
    EXPECT_EQ(mBlock->declare(BC_NOT_SOUGHT, "s", 0)->scopeTable(), mBlock);
    EXPECT_EQ(mBlock->declare(BC_NATURE, "electrical", 0)->scopeTable(), mLibrary);
    // A class number that declare does not accept gives null instead of a binding.
    EXPECT_EQ(mBlock->declare(25, "bad", 0), nullptr);

    // A module name is found from inside, but never below the unit level.
    EXPECT_EQ(mBlock->lookup(BC_MODULE, "top"), module);
    // The search ends at mModule, the nearest unit of the block, while "top" is filed one level
    // further out in mLibrary.
    EXPECT_EQ(mBlock->lookupInUnit(BC_MODULE, "top"), nullptr);
    EXPECT_EQ(mLibrary->lookupInUnit(BC_OBJECT, "top"), nullptr);
    // The name "s" is filed in mBlock itself, so the null comes from the class: neither
    // BC_NOT_SOUGHT nor a number past BC_UNRESOLVED can be searched for.
    EXPECT_EQ(mBlock->lookupAny(BC_NOT_SOUGHT, "s"), nullptr);
    EXPECT_EQ(mBlock->lookupAny(BC_UNRESOLVED + 1, "s"), nullptr);
    EXPECT_EQ(mBlock->nearestUnit(), mModule);
    // The library has no unit around it and answers with itself.
    EXPECT_EQ(mLibrary->nearestUnit(), mLibrary);
    EXPECT_EQ(mBlock->outermost(), mLibrary);
}

TEST_F(SymbolTables, CopiesOfANameTakeTheFirstFreeCopyName) {
    V2K_Binding *a = mModule->addBinding(BC_OBJECT, "a", 0);
    // With "a_copy1" taken by hand, the count for a copy of "a" has to go on to 2.
    mModule->addBinding(BC_OBJECT, "a_copy1", 0);
    V2K_Binding *copy = mModule->copyEntry(a, nullptr);
    EXPECT_STREQ(copy->name(), "a_copy2");
    EXPECT_EQ(copy->bindingClass(), BC_OBJECT);
    EXPECT_EQ(mModule->findLocal(0, "a_copy2"), copy);
    // A name passed by the caller is used as it stands, with no suffix.
    EXPECT_STREQ(mModule->copyEntry(a, "given")->name(), "given");
}

TEST_F(SymbolTables, HierarchicalNamesCountUpOnlyPastTakenNames) {
    V2K_Binding *first = mModule->makeHierarchicalBinding(nullptr);
    // Making a binding does not file it, so the second call still finds "hier 0" free and returns
    // the same name.
    V2K_Binding *again = mModule->makeHierarchicalBinding(nullptr);
    EXPECT_STREQ(first->name(), "hier 0");
    EXPECT_STREQ(again->name(), "hier 0");
    EXPECT_EQ(first->bindingClass(), BC_UNRESOLVED);
    // Filing makes the name taken and hands the binding to the table, which deletes it later; the
    // two unfiled ones are deleted by the test.
    mModule->insertEntry(first);
    V2K_Binding *next = mModule->makeHierarchicalBinding(nullptr);
    EXPECT_STREQ(next->name(), "hier 1");
    delete again;
    delete next;
}

TEST_F(SymbolTables, ANameChangeRefilesTheBinding) {
    V2K_Binding *port = mModule->addBinding(BC_PORT, "p", 0);
    EXPECT_EQ(port->setName("p_renamed"), 1);
    EXPECT_EQ(mModule->findLocal(0, "p"), nullptr);
    EXPECT_EQ(mModule->findLocal(0, "p_renamed"), port);
    // A binding not filed where it says is left alone.
    V2K_Binding *stray = mModule->addBinding(BC_PORT, "q", 0);
    mModule->removeBinding(stray);
    // The stray now names mModule as its table without being filed there, so setName answers 0 and
    // keeps the old name.
    stray->setScopeTable(mModule);
    EXPECT_EQ(stray->setName("r"), 0);
    EXPECT_STREQ(stray->name(), "q");
    delete stray;
}

TEST_F(SymbolTables, ADestroyedModuleTableLeavesItsBlockTablesUnderTheLibrary) {
    V2K_SymbolTable *second = mModule->createChild(SK_NAMED_BLOCK);
    delete mModule;
    mModule = nullptr;
    EXPECT_EQ(mBlock->getParent(), mLibrary);
    EXPECT_EQ(second->getParent(), mLibrary);
    // The slot the module held stays empty; the block tables that moved up do not take it.
    EXPECT_EQ(mLibrary->childSlot(0), nullptr);
    delete second;
}

TEST_F(SymbolTables, ATableDeletesItsBindingsAndTheyUnbindTheirReferences) {
    V2K_Binding *net = mBlock->declare(BC_OBJECT, "n", 0);
    // The reference outlives the table. Deleting the table clears its link to the binding, yet it
    // can still give its name.
    V2K_Object *use = factory().createReference(net, nullptr);
    delete mBlock;
    mBlock = nullptr;
    EXPECT_EQ(V2K_BindingOf(use), nullptr);
    EXPECT_STREQ(V2K_NameOf(use), "n");
    delete use;
}

} // namespace
