// Signals, their language views, drivers and hierarchical names.
#include <string>

#include "harness.h"
#include "kernel/solver/op.h"

namespace {

using harness::logValue;
using harness::SignalObject;

class Signals : public harness::LogicCircuit {};

// Two objects, one per language, register under one name and share one index. The language given
// to a lookup then decides which of the two objects comes back.
TEST_F(Signals, ASecondLanguageBecomesASecondView) {
    SignalObject vhdl(logValue(Z3AV_LOGIC_0));
    SignalObject verilog(harness::strengthValue(2, -7, -7));
    const T_Z3AVSigIndex index = vhdl.instantiate("TOP.CK", LANG_VHDL);
    ASSERT_EQ(index, 0);
    // A language can claim a name once. The second attempt gives -1 and, as the counters below
    // show, is not counted.
    EXPECT_EQ(vhdl.instantiate("TOP.CK", LANG_VHDL), -1);
    EXPECT_EQ(verilog.instantiate("TOP.CK", LANG_VERILOG), index);
    EXPECT_EQ(verilog.instantiate("TOP.CK", LANG_VERILOG), -1);
    EXPECT_EQ(signal(index)->mLanguages, LANG_VHDL | LANG_VERILOG);
    EXPECT_EQ(gLogicCounters.mVhdlSignals, 1);
    EXPECT_EQ(gLogicCounters.mVerilogSignals, 1);

    T_Z3AVHandle handle = nullptr;
    EXPECT_EQ(Z3AV_GetSignalHandle("TOP.CK", &handle, LANG_VERILOG), 1);
    // The handle is the address of the object that was registered, not of the kernel's signal
    // record.
    EXPECT_EQ(handle, &verilog);
    EXPECT_EQ(Z3AV_GetSignalHandle("TOP.CK", &handle, LANG_VHDL), 1);
    EXPECT_EQ(handle, &vhdl);
    EXPECT_EQ(Z3AV_GetHandleByName(4, "TOP.CK"), &vhdl);
    EXPECT_EQ(Z3AV_GetHandleByName(1, "TOP.CK"), nullptr);
    EXPECT_EQ(Z3AV_GetSignalHandle("top.ck", &handle, LANG_VHDL), 0); // names keep their case

    SignalObject pure(logValue(Z3AV_LOGIC_1));
    pure.instantiate("TOP.D", LANG_VERILOG);
    // TOP.D has no VHDL view, so the lookup fails instead of falling back to the Verilog object.
    EXPECT_EQ(Z3AV_GetSignalHandle("TOP.D", &handle, LANG_VHDL), 0);
    // With a null result pointer the call works as a plain test for existence.
    EXPECT_EQ(Z3AV_GetSignalHandle("TOP.D", nullptr, LANG_VERILOG), 1);
}

TEST_F(Signals, TheStoredValueStartsFromTheObject) {
    SignalObject object(harness::intValue(17));
    // The kernel takes both the type and the number from the object when the signal is
    // instantiated.
    const T_Z3AVSigIndex index = object.instantiate("N", LANG_VHDL);
    EXPECT_EQ(signal(index)->mValue.mZ3AVType, Z3AV_INT);
    EXPECT_EQ(signal(index)->mValue._Z3AV_INT, 17);

    // Without a value hook the value is an empty text, and so is the signal's text.
    const T_Z3AVSigIndex bare =
        Z3AV_InstantiateSignal("BARE", nullptr, nullptr, nullptr, nullptr, nullptr, -1, 1, 2);
    EXPECT_EQ(signal(bare)->mValue.mZ3AVType, Z3AV_STR);
    // The comparison is with the whole flag word, so no other flag may be set on a fresh signal.
    EXPECT_EQ(signal(bare)->mFlags, kSignalInternal);
    EXPECT_EQ(logic_ReadSignalText(bare), '\0');

    // Its driver takes the unset value of that kind.
    T_LogicDriver *intDriver = driver(Z3AV_InstantiateDriver(index, LANG_VHDL));
    ASSERT_NE(intDriver, nullptr);
    EXPECT_EQ(intDriver->mValue.mZ3AVType, Z3AV_INT);
    // An unset integer is INT32_MIN and not the signal's present 17, so the driver does not start
    // from the signal's value.
    EXPECT_EQ(intDriver->mValue._Z3AV_INT, INT32_MIN);
    T_LogicDriver *textDriver = driver(Z3AV_InstantiateDriver(bare, LANG_VERILOG));
    // The unset text is a real empty string and not null. The assertion ends the test before the
    // comparison below if that fails.
    ASSERT_NE(textDriver->mValue._Z3AV_STR, nullptr);
    EXPECT_STREQ(textDriver->mValue._Z3AV_STR, "");
}

TEST_F(Signals, TheOperatingPointKeepsWhatCompiledCodeAssignedItself) {
    // A register's value lives in its object: compiled code assigns it without telling the
    // kernel's stored copy, so the operating point must hand back the value the object holds.
    SignalObject reg(logValue(Z3AV_LOGIC_X));
    const T_Z3AVSigIndex index = reg.instantiate("TOP.R", LANG_VERILOG);
    // Only the object changes here; the value stored at instantiation was X. If the operating
    // point wrote that copy back, both checks below would find X instead of 1.
    reg.mValue = logValue(Z3AV_LOGIC_1);
    op_StoreSolution();
    EXPECT_EQ(reg.mValue._Z3AV_LOG, Z3AV_LOGIC_1);
    EXPECT_EQ(signal(index)->mSnapshot._Z3AV_LOG, Z3AV_LOGIC_1);
}

TEST_F(Signals, AVhdlDriverMarksTheWholePortChainDriven) {
    SignalObject top(logValue(1));
    SignalObject middle(logValue(1));
    SignalObject port(logValue(1));
    const T_Z3AVSigIndex a = top.instantiate("A", LANG_VHDL);
    // The last argument links a port to the signal one level up, so the chain runs from c to b to
    // a.
    const T_Z3AVSigIndex b = middle.instantiate("U1.A", LANG_VHDL, false, a);
    const T_Z3AVSigIndex c = port.instantiate("U1.U2.A", LANG_VHDL, false, b);
    ASSERT_NE(Z3AV_InstantiateDriver(c, LANG_VHDL), nullptr);
    for (T_Z3AVSigIndex index : {a, b, c})
        EXPECT_EQ(signal(index)->mFlags & kSignalDriven, kSignalDriven) << index;
    // Three signals are marked, yet only one driver is counted.
    EXPECT_EQ(gLogicCounters.mDrivers, 1);

    // An interface-driven signal marks only itself.
    SignalObject other(logValue(1));
    SignalObject otherPort(logValue(1));
    const T_Z3AVSigIndex d = other.instantiate("D", LANG_VHDL);
    const T_Z3AVSigIndex e = otherPort.instantiate("U1.D", LANG_VHDL, false, d);
    // The flag has to be set before the driver is made, because that call is what marks the chain.
    signal(e)->mFlags |= kSignalInterfaceDriven;
    Z3AV_InstantiateDriver(e, LANG_VHDL);
    EXPECT_EQ(signal(d)->mFlags & kSignalDriven, 0u);
    EXPECT_EQ(signal(e)->mFlags & kSignalDriven, kSignalDriven);

    // A link to a signal that does not exist yet is no link.
    SignalObject stray(logValue(1));
    // Index 99 is not in use, so the link is stored as -1. An upper signal must therefore be
    // instantiated before the ports that link to it.
    EXPECT_EQ(signal(stray.instantiate("S", LANG_VHDL, false, 99))->mLink, -1);
}

TEST_F(Signals, RefusalsReport) {
    EXPECT_EQ(Z3AV_InstantiateDriver(-1, LANG_VHDL), nullptr);
    // No signal exists in this test, so 5 is as invalid as -1.
    EXPECT_EQ(Z3AV_InstantiateDriver(5, LANG_VHDL), nullptr);
    EXPECT_EQ(Z3AV_InstantiateSignal(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0,
                                     LANG_VHDL),
              -1);
    KORVA_CloseReportFile();
    // Only the two driver calls leave a line; the signal without a name is refused silently.
    EXPECT_EQ(report(), "ERROR: unable to instantiate a logic driver for uninstantiated signal\n"
                        "ERROR: unable to instantiate a logic driver for uninstantiated signal\n");
}

// A full name is the prefix, the hierarchy character and the formatted local name. An empty or
// null prefix adds no separator, so CK stays CK.
TEST_F(Signals, HierarchicalNames) {
    EXPECT_STREQ(Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, "TOP.U1", "%s[%d]", "BUS", 3),
                 "TOP.U1.BUS[3]");
    EXPECT_STREQ(Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, "", "%s", "CK"), "CK");
    EXPECT_STREQ(Z3AV_HashNamedEntity(Z3AV_GENERATE_STM, nullptr, "G%d", 2), "G2");
    const char *entity = Z3AV_HashNamedEntity(Z3AV_ENTITY_DECL, "TOP.U1", nullptr);
    EXPECT_STREQ(entity, "TOP.U1");
    // Entities and modules share one table: the same text comes back.
    EXPECT_EQ(Z3AV_HashNamedEntity(Z3AV_MODULE_DECL, "TOP.U1", nullptr), entity);
    // A signal needs a local name, so a null format gives null, whereas an entity is named by its
    // prefix alone.
    EXPECT_EQ(Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, "TOP", nullptr), nullptr);
    static const char kFormat[] = "%d";
    // For a kind it does not know, the call returns the format pointer itself. The named array
    // gives the test one address to compare with.
    EXPECT_EQ(Z3AV_HashNamedEntity(9, "TOP", kFormat, 1), kFormat);

    // An interned signal name is not yet a signal.
    SignalObject object(logValue(1));
    const char *name = Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, "TOP", "%s", "Q");
    // Index 0 shows that interning the name used up no signal index.
    EXPECT_EQ(object.instantiate(name, LANG_VERILOG), 0);

    gCircuit.mOptions.mHierChar = '/';
    // The hierarchy character is read at each call and joins only prefix and local name; the
    // underscore in the format is kept.
    EXPECT_STREQ(Z3AV_HashNamedEntity(Z3AV_QUANTITY_DECL, "TOP", "V_%s", "OUT"), "TOP/V_OUT");
}

TEST_F(Signals, LocalNamesUpTo8094Characters) {
    const std::string longest(8094, 'N');
    const char *name = Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, nullptr, "%s", longest.c_str());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), longest);
    // The added N makes 8095 characters. Such a name is refused with null and not cut short.
    EXPECT_EQ(Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, nullptr, "%sN", longest.c_str()), nullptr);
}

TEST_F(Signals, ProcessesNeedASignalAndCode) {
    SignalObject object(logValue(1));
    const T_Z3AVSigIndex index = object.instantiate("P", LANG_VHDL);
    EXPECT_EQ(Z3AV_InstantiateProcess(index, &object, nullptr), 0);
    EXPECT_EQ(Z3AV_InstantiateProcess(index, nullptr, harness::hook(SignalObject::GetValue)), 0);
    EXPECT_EQ(Z3AV_InstantiateProcess(-1, &object, harness::hook(SignalObject::GetValue)), 0);
    // None of the three refusals above may count as a process.
    EXPECT_EQ(gLogicCounters.mProcesses, 0);
    EXPECT_EQ(Z3AV_ProcessCount(LANG_VHDL), 1);
    EXPECT_EQ(Z3AV_ProcessCount(3), 1);
    EXPECT_EQ(gLogicCounters.mVhdlProcesses, 1);
    KORVA_CloseReportFile();
    // Only the invalid signal index is reported. A missing hook or object gives 0 without a
    // message.
    EXPECT_EQ(report(), "ERROR: unable to instantiate process (uninstantiated signal)\n");
}

} // namespace
