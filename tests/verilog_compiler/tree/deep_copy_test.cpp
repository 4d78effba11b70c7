// Deep copies of subtrees: new tables and bindings for what the copy declares, the same
// bindings for what it only uses, "_copy" names for units copied alone.
#include <gtest/gtest.h>

#include <string>

#include "support/captured.h"
#include "tree_fixture.h"

namespace {

// Library work: module m with "wire [3:0] w;", a hierarchical name m.w, and "initial begin : blk
// reg r; r = w; end"; module top with "m u1 ();".
class DeepCopy : public TreeTest {
protected:
    // Builds the library by hand, in the order the links demand: a table before the bindings
    // declared in it, a binding before the identifiers that name it, and a node before
    // setDeclaration can point its binding back at it. Several tests compare against the member
    // pointers kept here, to tell an original from its copy.
    void SetUp() override {
        TreeTest::SetUp();
        mLibrary = mSession->root()->createLibrary("work");
        V2K_SymbolTable *library = mLibrary->getSymbolTable();
        mModuleTable = library->createChild(SK_MODULE);
        mModuleName = library->declare(BC_MODULE, "m", 0);
        mWire = mModuleTable->declare(BC_OBJECT, "w", 0);
        V2K_ArrayNode *wireItems = factory().createIdList();
        wireItems->append(factory().createId(mWire));
        mWireDeclaration =
            factory().createDecl(V2K_TYPE_WIRE, nullptr, nullptr, 0, factory().createRange(3, 0),
                                 nullptr, nullptr, wireItems);
        mWire->setDeclaration(mWireDeclaration);

        // The parts run from the outside in, so part 0 is m and part 1 is w. Entering the finished
        // binding in the module's table is what lets the dotted name be copied along with that
        // table.
        V2K_PtrArray parts(2);
        parts.append(factory().createId(mModuleName));
        parts.append(factory().createId(mWire));
        mPath = mModuleTable->makeHierarchicalBinding(&parts);
        mModuleTable->insertEntry(mPath);

        mBlockTable = mModuleTable->createChild(SK_NAMED_BLOCK);
        // The block's name belongs to the module's table, while r belongs to the block's own. It
        // is declared as BC_UNRESOLVED here, yet the copy is later looked up as BC_NAMED_BLOCK, so
        // its class is settled after this line.
        mBlockName = mModuleTable->declare(BC_UNRESOLVED, "blk", 0);
        mRegister = mBlockTable->declare(BC_OBJECT, "r", 0);
        V2K_ArrayNode *registerItems = factory().createIdList();
        registerItems->append(factory().createId(mRegister));
        V2K_ArrayNode *declarations = factory().createDeclList();
        declarations->append(factory().createDecl(V2K_TYPE_REG, nullptr, nullptr, 0, nullptr,
                                                  nullptr, nullptr, registerItems));
        V2K_ArrayNode *statements = factory().createStmtList();
        statements->append(
            factory().createAssign(factory().createId(mRegister), factory().createId(mPath)));
        mBlock = factory().createSeqBlock(factory().createId(mBlockName), nullptr, declarations,
                                          statements, factory().createScope(mBlockTable));

        // The order of the items is fixed: the wire declaration is child 0 and the initial
        // statement child 1. wireOf and blockOf reach for them by these positions.
        V2K_ArrayNode *items = factory().createModuleItemList();
        items->append(mWireDeclaration);
        items->append(factory().createInitial(mBlock));
        mModule = factory().createModule(factory().createId(mModuleName), nullptr, nullptr, nullptr,
                                         items, factory().createScope(mModuleTable));
        mModule->setTimescale("1ns/1ps");
        mModule->setModuleFlag(V2K_Module::kCelldefine, true);
        mModuleName->setDeclaration(mModule);
        mLibrary->append(mModule);

        // top gives the library a reference from one unit to another. Its instantiation is built
        // from the binding of m, so a copy of the whole library has to lead it to the copied m.
        // Being appended second, top is child 1 of the library.
        V2K_SymbolTable *topTable = library->createChild(SK_MODULE);
        V2K_Binding *topName = library->declare(BC_MODULE, "top", 0);
        mInstance = topTable->declare(BC_INSTANCE, "u1", 0);
        V2K_ArrayNode *topItems = factory().createModuleItemList();
        topItems->append(factory().createInstantiation(mModuleName, nullptr, nullptr, nullptr,
                                                       mInstance, nullptr, nullptr));
        mTop = factory().createModule(factory().createId(topName), nullptr, nullptr, nullptr,
                                      topItems, factory().createScope(topTable));
        topName->setDeclaration(mTop);
        mLibrary->append(mTop);
    }

    static V2K_Node *node(V2K_Object *inObject) { return static_cast<V2K_Node *>(inObject); }
    // The copy's wire declaration, block and the block's assignment.
    static V2K_Decl *wireOf(V2K_Module *inModule) {
        return static_cast<V2K_Decl *>(node(inModule->getItems())->child(0));
    }
    static V2K_SeqBlock *blockOf(V2K_Module *inModule) {
        // Item 1 is the initial statement, and its child 0 is the block it runs.
        return static_cast<V2K_SeqBlock *>(node(node(inModule->getItems())->child(1))->child(0));
    }
    static V2K_Node *assignmentOf(V2K_Module *inModule) {
        // The block has one statement, the assignment; its child 0 is the target r and its child 1
        // the dotted name m.w.
        return node(node(blockOf(inModule)->getStatements())->child(0));
    }

    V2K_Lib *mLibrary = nullptr;
    V2K_SymbolTable *mModuleTable = nullptr;
    V2K_SymbolTable *mBlockTable = nullptr;
    V2K_Binding *mModuleName = nullptr;
    V2K_Binding *mWire = nullptr;
    V2K_Binding *mPath = nullptr;
    V2K_Binding *mBlockName = nullptr;
    V2K_Binding *mRegister = nullptr;
    V2K_Binding *mInstance = nullptr;
    V2K_Decl *mWireDeclaration = nullptr;
    V2K_SeqBlock *mBlock = nullptr;
    V2K_Module *mModule = nullptr;
    V2K_Module *mTop = nullptr;
};

// The copy is made twice while the first one still exists, so the second must find "m_copy1" taken
// and go on to "m_copy2". Both names are declared in the library's table beside m, whose own
// binding must go on pointing at the original module.
TEST_F(DeepCopy, AModuleCopiedAloneIsNamedBesideItWithTablesOfItsOwn) {
    auto *first = static_cast<V2K_Module *>(mModule->deepCopy());
    auto *second = static_cast<V2K_Module *>(mModule->deepCopy());
    ASSERT_NE(first, nullptr);
    V2K_SymbolTable *library = mLibrary->getSymbolTable();
    EXPECT_STREQ(first->getName(), "m_copy1");
    EXPECT_STREQ(second->getName(), "m_copy2");
    EXPECT_EQ(library->findLocal(BC_MODULE, "m_copy1"), first->getNameBinding());
    EXPECT_EQ(first->getNameBinding()->getDeclaration(), first);
    EXPECT_EQ(mModuleName->getDeclaration(), mModule);
    // toText returns a string that the caller owns and must release with V2K_Free.
    char *text = first->getNameBinding()->toText();
    EXPECT_STREQ(text, "m_copy1 /* ORIG_NAME m */");
    V2K_Free(text);
    // The module carries its timescale and flags.
    EXPECT_STREQ(first->timescale(), "1ns/1ps");
    // The text is equal but the pointer is not: each module has its own string, so deleting one of
    // them leaves the other's timescale intact.
    EXPECT_NE(first->timescale(), mModule->timescale());
    EXPECT_TRUE((first->moduleFlags() & V2K_Module::kCelldefine) != 0);
    EXPECT_TRUE(first->hasSize());

    // New tables: the module's under the library's, the block's under the module's copy.
    V2K_SymbolTable *table = first->getSymbolTable();
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table, mModuleTable);
    EXPECT_EQ(table->getParent(), library);
    V2K_SeqBlock *block = blockOf(first);
    EXPECT_NE(block->getSymbolTable(), mBlockTable);
    EXPECT_EQ(block->getSymbolTable()->getParent(), table);
    // The declarations name the copies of their bindings, and the copies point back.
    V2K_Binding *wire = V2K_BindingOf(node(wireOf(first)->getItems())->child(0));
    EXPECT_NE(wire, mWire);
    EXPECT_EQ(wire, table->findLocal(BC_OBJECT, "w"));
    EXPECT_EQ(wire->getDeclaration(), wireOf(first));
    // The original wire keeps its original declaration, because the copied table supplied a new
    // binding for the copied declaration to claim. A declaration copied without its table behaves
    // otherwise, as a later test shows.
    EXPECT_EQ(mWire->getDeclaration(), mWireDeclaration);
    V2K_Binding *target = V2K_BindingOf(assignmentOf(first)->child(0));
    EXPECT_EQ(target, block->getSymbolTable()->findLocal(BC_OBJECT, "r"));
    // The block's name is a copy in the module's copy, declared by the copied block.
    EXPECT_EQ(block->getNameBinding(), table->findLocal(BC_NAMED_BLOCK, "blk"));
    EXPECT_EQ(block->getNameBinding()->getDeclaration(), block);
    // The dotted name is copied with the table, its parts bound to the copies.
    V2K_Binding *path = V2K_BindingOf(assignmentOf(first)->child(1));
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->isHierarchical());
    EXPECT_NE(path, mPath);
    // Part 1 is w. Comparing it in both paths shows that the copied path was bound to the copied
    // wire and that the original path was not changed on the way.
    EXPECT_EQ(V2K_BindingOf(static_cast<V2K_HierarchicalBinding *>(path)->part(1)), wire);
    EXPECT_EQ(V2K_BindingOf(static_cast<V2K_HierarchicalBinding *>(mPath)->part(1)), mWire);
    delete second;
    delete first;
}

// Here the table that holds the unit names is copied too, so a copied m cannot clash with the
// original and keeps its plain name. Neither the new table nor the old one may gain an "m_copy1".
TEST_F(DeepCopy, ALibraryCopyHasNewTablesForEveryScopeAndNoCopyNames) {
    auto *copy = static_cast<V2K_Lib *>(mLibrary->deepCopy());
    ASSERT_NE(copy, nullptr);
    V2K_SymbolTable *table = copy->getSymbolTable();
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table, mLibrary->getSymbolTable());
    // The library's table is the top of its chain, so its copy has no parent; the tables of units
    // and blocks are then checked down from it.
    EXPECT_EQ(table->getParent(), nullptr);
    EXPECT_STREQ(copy->getName(), "work");
    EXPECT_EQ(table->findLocal(BC_MODULE, "m_copy1"), nullptr);
    EXPECT_EQ(mLibrary->getSymbolTable()->findLocal(BC_MODULE, "m_copy1"), nullptr);
    ASSERT_EQ(copy->childCount(), 2u);
    auto *module = static_cast<V2K_Module *>(copy->child(0));
    auto *top = static_cast<V2K_Module *>(copy->child(1));
    EXPECT_STREQ(module->getName(), "m");
    EXPECT_EQ(module->getNameBinding(), table->findLocal(BC_MODULE, "m"));
    EXPECT_EQ(module->getNameBinding()->getDeclaration(), module);
    // The units' tables hang under the library's copy, the block's under its module's.
    EXPECT_EQ(module->getSymbolTable()->getParent(), table);
    EXPECT_EQ(top->getSymbolTable()->getParent(), table);
    EXPECT_EQ(blockOf(module)->getSymbolTable()->getParent(), module->getSymbolTable());
    // The instantiation in the copied top names the copied module and its copied instance name.
    auto *instantiation = static_cast<V2K_Instantiation *>(node(top->getItems())->child(0));
    // The reference between units must stay inside the copy. Had the instantiation kept the old
    // binding, the copied top would still instantiate the module of the original library.
    EXPECT_EQ(instantiation->getModuleBinding(), module->getNameBinding());
    EXPECT_EQ(instantiation->getModule(), module);
    EXPECT_EQ(instantiation->getInstanceBinding(), top->getSymbolTable()->findLocal(0, "u1"));
    EXPECT_EQ(instantiation->getInstanceBinding()->getDeclaration(), instantiation);
    delete copy;
}

TEST_F(DeepCopy, NamesDeclaredOutsideTheCopyKeepTheirBindings) {
    // "w + 1" copied alone: w is bound as before.
    V2K_Object *sum = factory().createAdd(factory().createId(mWire),
                                          factory().createValue(new V2K_IntegerValue(1)), nullptr);
    V2K_Object *copy = sum->deepCopy();
    EXPECT_EQ(V2K_BindingOf(node(copy)->child(0)), mWire);
    // The size is that of the wider operand: the integer 1 has 32 bits, while w has 4.
    EXPECT_EQ(copy->getSize(), 32u);
    delete copy;
    delete sum;
    // A declaration copied alone becomes the declaration of its items' bindings.
    V2K_Object *declaration = mWireDeclaration->deepCopy();
    EXPECT_EQ(mWire->getDeclaration(), declaration);
    delete declaration;
}

// Copies are not complete in each position. The tests pin the exceptions by child number, so a
// change in the order of a node's children has to be followed here.
TEST_F(DeepCopy, WhatACopyLeavesOut) {
    V2K_NodeFactory &f = factory();
    V2K_Object *reserved = f.createId("reserved");
    // The reserved node is the fourth argument and becomes child 3; the copy must have null in
    // that place.
    V2K_If *branch = f.createIf(f.createId("c"), nullptr, nullptr, reserved, nullptr);
    auto *branchCopy = static_cast<V2K_If *>(branch->deepCopy());
    EXPECT_EQ(branchCopy->child(3), nullptr);
    delete branchCopy;
    delete branch;

    V2K_Object *attributes = f.createAttrInstance(f.createAttrSpecList());
    V2K_SysFunctionCall *function =
        f.createSysFunctionCall(f.createName("$random"), nullptr, attributes);
    V2K_Object *functionCopy = function->deepCopy();
    EXPECT_EQ(node(functionCopy)->child(2), nullptr);
    delete functionCopy;
    delete function;
    V2K_SysTaskCall *task = f.createSysTaskCall(f.createName("$display"), nullptr, nullptr);
    // The attributes are put into child 3 after the task call is built. Unlike those of the system
    // function above, which sit in child 2 and are dropped, these have to survive the copy.
    task->replaceChild(f.createAttrInstance(f.createAttrSpecList()), 3);
    V2K_Object *taskCopy = task->deepCopy();
    ASSERT_NE(taskCopy->getAttributes(), nullptr);
    EXPECT_EQ(taskCopy->getAttributes()->kind(), V2K_ATTR_INSTANCE);
    delete taskCopy;
    delete task;

    // One excluded value: two nodes of equal value.
    V2K_ExcludeRange *excluded = f.createExcludeRange(f.createValue(new V2K_IntegerValue(5)));
    // The two ends of the range need separate nodes although one value was given, since a walk
    // over the children would otherwise meet the same node twice.
    ASSERT_NE(excluded->child(0), excluded->child(1));
    EXPECT_STREQ(static_cast<V2K_Value *>(excluded->child(1))->value()->text(), "5");
    delete excluded;
}

// The session's default mark is on while both identifiers are created and off while they are
// copied. The two settings must differ, or a copied mark could not be told from one taken anew
// from the session.
TEST_F(DeepCopy, BoundIdentifiersTakeTheSessionsMarkUnboundOnesKeepTheirs) {
    mSession->setDefaultMark(true);
    V2K_Object *bound = factory().createId(mWire);
    V2K_Object *unbound = factory().createId("loose");
    mSession->setDefaultMark(false);
    V2K_Object *boundCopy = bound->deepCopy();
    V2K_Object *unboundCopy = unbound->deepCopy();
    EXPECT_FALSE(boundCopy->isMarked());
    EXPECT_TRUE(unboundCopy->isMarked());
    EXPECT_STREQ(V2K_NameOf(unboundCopy), "loose");
    for (V2K_Object *object : {bound, unbound, boundCopy, unboundCopy})
        delete object;
}

TEST_F(DeepCopy, AListOfInstancesHasNoCopy) {
    V2K_ArrayNode *instances = factory().createInstanceListInt();
    instances->setFileAndLine("top.v", 9);
    V2K_Object *copy = nullptr;
    // The lambda lets the copy run while both output streams are captured. The failure is reported
    // on standard output, and the caller is left with a null pointer.
    auto [out, err] = captured([&] { copy = instances->deepCopy(); });
    EXPECT_EQ(copy, nullptr);
    EXPECT_NE(out.find("Internal tool error!!!"), std::string::npos) << out;
    delete instances;
}

// The two libraries each hold a module m. The receiving one keeps its own, and the newcomer has to
// come in under another name without losing the instantiations that refer to it.
TEST_F(DeepCopy, ALibraryTakesOverAUnitWhoseNameIsTakenAsACopy) {
    // A found library holds another sub and a user that instantiates it.
    V2K_Lib *found = factory().createLibraryOnDemand("dummy_0");
    V2K_SymbolTable *foundTable = found->getSymbolTable();
    V2K_Binding *sub = foundTable->declare(BC_MODULE, "m", 0);
    V2K_Module *unit = factory().createModule(
        factory().createId(sub), nullptr, nullptr, nullptr, factory().createModuleItemList(),
        factory().createScope(foundTable->createChild(SK_MODULE)));
    sub->setDeclaration(unit);
    found->append(unit);
    V2K_Binding *user = foundTable->declare(BC_MODULE, "user", 0);
    V2K_ArrayNode *userItems = factory().createModuleItemList();
    // This instantiation names the found library's m through its binding. The pointer is kept
    // because the test later asks the same node which module it instantiates.
    auto *instantiation =
        factory().createInstantiation(sub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    userItems->append(instantiation);
    V2K_Module *userUnit =
        factory().createModule(factory().createId(user), nullptr, nullptr, nullptr, userItems,
                               factory().createScope(foundTable->createChild(SK_MODULE)));
    user->setDeclaration(userUnit);
    found->append(userUnit);

    V2K_PtrArray libraries(1);
    libraries.append(found);
    mLibrary->absorbLibraries(libraries);
    // The library began with m and top. The renamed copy of the found m follows as child 2 and
    // user as child 3, in the order in which the found library held them.
    ASSERT_EQ(mLibrary->childCount(), 4u);
    EXPECT_EQ(mLibrary->child(0), mModule);
    auto *copy = static_cast<V2K_Module *>(mLibrary->child(2));
    EXPECT_STREQ(copy->getName(), "m_copy1");
    EXPECT_EQ(mLibrary->findInOwnScope("m_copy1"), copy);
    EXPECT_EQ(mLibrary->findInOwnScope("m"), mModule);
    EXPECT_EQ(copy->getSymbolTable()->getParent(), mLibrary->getSymbolTable());
    // The unit that was not known moves as it is; its instantiation names the copy.
    EXPECT_EQ(mLibrary->child(3), userUnit);
    // The user unit was moved, not copied, so this is the very node built above. Its module and
    // its type name must both have been led to "m_copy1"; otherwise it would now appear to
    // instantiate the receiving library's own m.
    EXPECT_EQ(instantiation->getModule(), copy);
    EXPECT_STREQ(instantiation->getTypeName(), "m_copy1");
}

} // namespace
