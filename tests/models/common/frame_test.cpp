// The plug-in frame shared by every device model: binding from levels.ini, releases and
// version texts, the operations each plug-in offers, the two card readers and the pools.
#include <gtest/gtest.h>

#include <regex>

#include "models/plugin_driver.h"

namespace {

using driver::Params;
using driver::Plugin;

// One expected row of the level table: a device letter and a level as a netlist would select them,
// the library they must lead to, and the kind name that library reports about itself.
struct Deliverable {
    const char *mLetter;
    const char *mLevel;
    // A bare file name; the test puts the kernel's library directory and a slash in front of it
    // before comparing.
    const char *mFile;
    // The text that opens the plug-in's version string. It is pasted unescaped into a regular
    // expression, so a name with parentheses, dots or other pattern characters would have to be
    // escaped first.
    const char *mKindName;
};

// Several rows may share a library, because levels can be aliases: PU and PULSE both give
// dm_vpulse.so, PWL and PL both give dm_vpwl.so. The kind name follows the library's own report
// and not the level, so OPAMP has a library of its own but the same kind name as VCVS.
const Deliverable kDeliverables[] = {
    {"R", "default", "dm_resistor.so", "RESISTOR"},
    {"V", "default", "dm_vdc.so", "DC Voltage Source"},
    {"V", "DC", "dm_vdc.so", "DC Voltage Source"},
    {"V", "ZMODULE", "dm_vzmodule.so", "Z Module Voltage Source"},
    {"I", "default", "dm_idc.so", "DC Current Source"},
    {"I", "DC", "dm_idc.so", "DC Current Source"},
    {"C", "default", "dm_capacitor.so", "CAPACITOR"},
    {"L", "default", "dm_inductor.so", "INDUCTOR"},
    {"V", "PU", "dm_vpulse.so", "Pulse Voltage Source"},
    {"V", "PULSE", "dm_vpulse.so", "Pulse Voltage Source"},
    {"V", "SIN", "dm_vsin.so", "Sinusoidal Voltage Source"},
    {"V", "EXP", "dm_vexp.so", "Exponential Voltage Source"},
    {"V", "PWL", "dm_vpwl.so", "Piece-Wise Linear Voltage Source"},
    {"V", "PL", "dm_vpwl.so", "Piece-Wise Linear Voltage Source"},
    {"I", "PU", "dm_ipulse.so", "Pulse Current Source"},
    {"I", "PULSE", "dm_ipulse.so", "Pulse Current Source"},
    {"I", "SIN", "dm_isin.so", "Sinusoidal Current Source"},
    {"I", "EXP", "dm_iexp.so", "Exponential Current Source"},
    {"I", "PWL", "dm_ipwl.so", "Piece-Wise Linear Current Source"},
    {"I", "PL", "dm_ipwl.so", "Piece-Wise Linear Current Source"},
    {"D", "default", "dm_diode.so", "DIODE"},
    {"D", "1", "dm_diode.so", "DIODE"},
    {"D", "2", "dm_diode_fn.so", "DIODE Fowler-Nordeihm"},
    {"M", "default", "dm_level1.so", "LEVEL1"},
    {"M", "1", "dm_level1.so", "LEVEL1"},
    {"M", "2", "dm_level2.so", "LEVEL2"},
    {"M", "3", "dm_level3.so", "LEVEL3"},
    {"Q", "default", "dm_bjt.so", "BJT"},
    {"Q", "1", "dm_bjt.so", "BJT"},
    {"Q", "BJTST", "dm_bjtst.so", "BJTST"},
    {"J", "default", "dm_jfet.so", "JFET"},
    {"E", "default", "dm_vcvs.so", "Voltage Controlled Voltage Source"},
    {"E", "VCVS", "dm_vcvs.so", "Voltage Controlled Voltage Source"},
    {"E", "OPAMP", "dm_opamp.so", "Voltage Controlled Voltage Source"},
    {"G", "VCCS", "dm_vccs.so", "Voltage Controlled Current Source"},
    {"H", "CCVS", "dm_ccvs.so", "Current Controlled Voltage Source"},
    {"F", "CCCS", "dm_cccs.so", "Current Controlled Current Source"},
};

// Checks each row twice over: first the path that the level lookup yields, then the library
// itself, by binding it and asking it for its release. A row whose library does not bind ends the
// test there, so the rows after it are not tried in that run.
TEST(PluginFrame, LevelsMapEveryDeliverableToALibraryOfTheCurrentRelease) {
    for (const Deliverable &deliverable : kDeliverables) {
        SCOPED_TRACE(std::string(deliverable.mLetter) + " " + deliverable.mLevel);
        std::string path = driver::levelLibrary(deliverable.mLetter, deliverable.mLevel);
        EXPECT_EQ(path, std::string(KORVA_GetLibDir()) + "/" + deliverable.mFile);
        auto plugin = Plugin::fromLevels(deliverable.mLetter, deliverable.mLevel);
        ASSERT_NE(plugin, nullptr);
        // An exact comparison of doubles is fine here, since 5.5 has an exact binary
        // representation.
        EXPECT_EQ(plugin->ops().mGetVersion(), 5.5);
        EXPECT_EQ(plugin->ops().mGetRevision(), 0);
        // For the first row the pattern accepts a text such as "RESISTOR (release 5.5.0 of Jan  5
        // 2024)". The day may start with a blank because the compiler's __DATE__ pads single
        // digits that way. The whole string has to match, so trailing text fails too.
        std::regex version(std::string(deliverable.mKindName) +
                           R"( \(release 5\.5\.0 of [A-Z][a-z]{2} [ 0-3][0-9] [0-9]{4}\))");
        EXPECT_TRUE(std::regex_match(plugin->ops().mGetVersionString(), version))
            << plugin->ops().mGetVersionString();
    }
}

// What each plug-in offers beyond the mandatory operations matters: the kernel skips what is
// absent, and the stimulus dialogs look for the waveform exchange.
TEST(PluginFrame, PluginsOfferExactlyTheirOptionalOperations) {
    // Expected presence and absence of operations, held as byte offsets into the operations table
    // so that one loop can check members of different function types. An operation in neither list
    // goes unchecked: the resistor's row, for one, says nothing of mGetBreakTime.
    struct Offer {
        const char *mLetter;
        const char *mLevel;
        std::vector<size_t> mPresent;
        std::vector<size_t> mAbsent;
    };
    using Ops = T_DeviceModelOperations;
    // Diodes and transistors offer every operation of a device with charges, noise and reports.
    const std::vector<size_t> kSemiconductor = {offsetof(Ops, mInitModel),
                                                offsetof(Ops, mDumpModel),
                                                offsetof(Ops, mInitInstance),
                                                offsetof(Ops, mAssignTemporalParameters),
                                                offsetof(Ops, mShiftTemporalParameters),
                                                offsetof(Ops, mCurrent),
                                                offsetof(Ops, mCurrentAC),
                                                offsetof(Ops, mLoadForAC),
                                                offsetof(Ops, mComputeNoise),
                                                offsetof(Ops, mOutputOpInfo)};
    // The rows written out here are those with a pattern of their own; the controlled and the
    // waveform sources are appended by the two loops below, before the single loop that checks
    // them all.
    std::vector<Offer> offers = {
        {"R",
         "default",
         {offsetof(Ops, mInitModel), offsetof(Ops, mDumpModel), offsetof(Ops, mInitInstance),
          offsetof(Ops, mAssignTemporalParameters), offsetof(Ops, mShiftTemporalParameters),
          offsetof(Ops, mCurrent), offsetof(Ops, mCurrentAC), offsetof(Ops, mLoadForAC),
          offsetof(Ops, mComputeNoise), offsetof(Ops, mOutputOpInfo),
          offsetof(Ops, mGetInternalVariableIndex), offsetof(Ops, mGetInternalVariableValue)},
         {}},
        {"V",
         "DC",
         {offsetof(Ops, mInitInstance), offsetof(Ops, mSMLink), offsetof(Ops, mCurrentAC),
          offsetof(Ops, mLoadForAC), offsetof(Ops, mSourceDataGet), offsetof(Ops, mSourceDataSet)},
         {offsetof(Ops, mInitModel), offsetof(Ops, mDumpModel), offsetof(Ops, mCurrent),
          offsetof(Ops, mComputeNoise), offsetof(Ops, mOutputOpInfo),
          offsetof(Ops, mGetInternalVariableIndex), offsetof(Ops, mGetInternalVariableValue),
          offsetof(Ops, mGetBreakTime), offsetof(Ops, mAssignTemporalParameters),
          offsetof(Ops, mShiftTemporalParameters)}},
        {"I",
         "DC",
         {offsetof(Ops, mInitInstance), offsetof(Ops, mCurrentAC), offsetof(Ops, mLoadForAC),
          offsetof(Ops, mSourceDataGet), offsetof(Ops, mSourceDataSet)},
         {offsetof(Ops, mSMLink), offsetof(Ops, mGetBreakTime), offsetof(Ops, mInitModel),
          offsetof(Ops, mGetInternalVariableIndex)}},
        {"D", "default", kSemiconductor, {}},
        {"D", "2", kSemiconductor, {}},
        {"M", "1", kSemiconductor, {}},
        {"M", "2", kSemiconductor, {}},
        {"M", "3", kSemiconductor, {}},
        {"Q", "default", kSemiconductor, {}},
        {"Q", "BJTST", kSemiconductor, {}},
        {"J", "default", kSemiconductor, {}},
        {"V",
         "ZMODULE",
         {offsetof(Ops, mInitInstance), offsetof(Ops, mSMLink)},
         {offsetof(Ops, mSourceDataGet), offsetof(Ops, mSourceDataSet),
          offsetof(Ops, mGetBreakTime), offsetof(Ops, mInitModel)}},
        {"C",
         "default",
         {offsetof(Ops, mInitModel), offsetof(Ops, mDumpModel), offsetof(Ops, mInitInstance),
          offsetof(Ops, mAssignTemporalParameters), offsetof(Ops, mShiftTemporalParameters),
          offsetof(Ops, mCurrent), offsetof(Ops, mCurrentAC), offsetof(Ops, mLoadForAC),
          offsetof(Ops, mOutputOpInfo)},
         {offsetof(Ops, mComputeNoise)}},
        {"L",
         "default",
         {offsetof(Ops, mInitModel), offsetof(Ops, mDumpModel), offsetof(Ops, mInitInstance),
          offsetof(Ops, mAssignTemporalParameters), offsetof(Ops, mShiftTemporalParameters),
          offsetof(Ops, mCurrent), offsetof(Ops, mCurrentAC), offsetof(Ops, mLoadForAC),
          offsetof(Ops, mOutputOpInfo)},
         {offsetof(Ops, mComputeNoise)}},
    };
    // The controlled sources: E and G forward their formula's history; no waveform operations.
    for (const char *level : {"VCVS", "VCCS", "CCVS", "CCCS", "OPAMP"}) {
        std::string key = level;
        // VCCS, CCVS and CCCS pick G, H and F; the two that remain, VCVS and OPAMP, both fall
        // through to E.
        const char *letter = key == "VCCS" ? "G" : key == "CCVS" ? "H" : key == "CCCS" ? "F" : "E";
        Offer offer{letter,
                    level,
                    {offsetof(Ops, mInitInstance), offsetof(Ops, mSMLink),
                     offsetof(Ops, mCurrentAC), offsetof(Ops, mLoadForAC)},
                    {offsetof(Ops, mInitModel), offsetof(Ops, mGetBreakTime),
                     offsetof(Ops, mSourceDataGet), offsetof(Ops, mSourceDataSet),
                     offsetof(Ops, mComputeNoise), offsetof(Ops, mCurrent)}};
        // The level decides this and not the letter: OPAMP shares the letter E with VCVS, yet must
        // leave the history operations out.
        bool formula = key == "VCVS" || key == "VCCS";
        // A reference into the offer's own lists, so the offsets have to be pushed before the
        // offer is copied into the table.
        std::vector<size_t> &temporal = formula ? offer.mPresent : offer.mAbsent;
        temporal.push_back(offsetof(Ops, mAssignTemporalParameters));
        temporal.push_back(offsetof(Ops, mShiftTemporalParameters));
        offers.push_back(offer);
    }
    // The waveform sources: their break proposals and the exchange; the history operations
    // only where the waveform keeps state between loads; no matrix cells of a current source.
    for (const char *level : {"PULSE", "SIN", "EXP", "PWL"}) {
        // Of the four waveforms only PWL is expected to carry history operations, for the voltage
        // and the current source alike.
        bool history = std::string(level) == "PWL";
        for (const char *letter : {"V", "I"}) {
            Offer offer{letter,
                        level,
                        {offsetof(Ops, mInitInstance), offsetof(Ops, mCurrentAC),
                         offsetof(Ops, mLoadForAC), offsetof(Ops, mGetBreakTime),
                         offsetof(Ops, mSourceDataGet), offsetof(Ops, mSourceDataSet)},
                        {offsetof(Ops, mInitModel), offsetof(Ops, mDumpModel),
                         offsetof(Ops, mCurrent), offsetof(Ops, mComputeNoise),
                         offsetof(Ops, mOutputOpInfo), offsetof(Ops, mGetInternalVariableIndex),
                         offsetof(Ops, mGetInternalVariableValue)}};
            std::vector<size_t> &temporal = history ? offer.mPresent : offer.mAbsent;
            temporal.push_back(offsetof(Ops, mAssignTemporalParameters));
            temporal.push_back(offsetof(Ops, mShiftTemporalParameters));
            std::vector<size_t> &link = letter[0] == 'V' ? offer.mPresent : offer.mAbsent;
            link.push_back(offsetof(Ops, mSMLink));
            offers.push_back(offer);
        }
    }
    for (const Offer &offer : offers) {
        SCOPED_TRACE(std::string(offer.mLetter) + " " + offer.mLevel);
        auto plugin = Plugin::fromLevels(offer.mLetter, offer.mLevel);
        ASSERT_NE(plugin, nullptr);
        // Reads the table entry at a byte offset as a plain pointer, which is enough to compare it
        // with null. This relies on function pointers having the size and null representation of
        // void *, and the result must not be called.
        auto operation = [&](size_t inOffset) {
            return *reinterpret_cast<void *const *>(reinterpret_cast<const char *>(&plugin->ops()) +
                                                    inOffset);
        };
        for (size_t offset : offer.mPresent)
            EXPECT_NE(operation(offset), nullptr) << "operation at " << offset;
        for (size_t offset : offer.mAbsent)
            EXPECT_EQ(operation(offset), nullptr) << "operation at " << offset;
    }
}

// Two libraries that must not bind, each for a different reason, and the exact messages they leave
// behind.
TEST(PluginFrame, BindingRefusesAnotherReleaseAndMissingOperations) {
    // Declared ahead of the two binds, whose messages it is to hold.
    driver::Report report;
    EXPECT_EQ(Plugin::bind("R", "RMOD", "default", KORVA_TEST_OLD_RELEASE), nullptr);
    EXPECT_EQ(Plugin::bind("R", "RMOD", "default", KORVA_TEST_HALF_PLUGIN), nullptr);
    std::string old = KORVA_TEST_OLD_RELEASE;
    std::string half = KORVA_TEST_HALF_PLUGIN;
    // The old library exports nothing but its version function, yet one message is expected for it
    // and none about missing functions: the release is compared first, and a mismatch ends the
    // binding.
    std::string expected =
        "ERROR: unable to load RMOD R model level default release 5.4 != 5.5 (consistency check "
        "failed for dll '" +
        old + "')\n";
    // The order of these names is the order in which the messages must appear, as the texts are
    // compared whole. GetVersion, GetRevision and LoadModel are not among them because the half
    // plug-in defines those three.
    for (const char *missing :
         {"FreeModel", "GetInternalVariableIndex", "AllocInstance", "CreateInstance",
          "FreeInstance", "SMLink", "Bim", "GetInternalVariableValue"})
        expected += "ERROR: unable to load RMOD R model (mandatory function 'R_" +
                    std::string(missing) + "' not found in dll '" + half + "')\n";
    // After one line for each missing function a closing line refuses the level as a whole, so the
    // search goes through all the names and does not stop at the first gap.
    expected += "ERROR: unable to load RMOD R model level default (mandatory functions missing "
                "in dll '" +
                half + "')\n";
    EXPECT_EQ(report.text(), expected);
}

// Gives each test a fresh report, constructed before the test body runs, so messages from binding,
// loading and freeing can all be compared at the end.
class CardReaders : public testing::Test {
protected:
    driver::Report mReport;
};

// The resistance of a default-valued resistor is its model's R, so the instance shows what
// the table reader stored.
double modelResistance(const Plugin &inPlugin, T_DeviceModel *inModel) {
    const T_DeviceModelOperations &ops = inPlugin.ops();
    // The instance is not freed here, so callers free the model only after they have the value,
    // and must not expect the instance to outlive the plug-in's pools.
    T_DeviceInstance *instance = driver::allocInstance(inPlugin, inModel, "R1");
    auto *nodes = reinterpret_cast<T_TwoNodeInstance *>(instance);
    // The nodes are filled in before CreateInstance is called, the same order the device fixtures
    // keep.
    nodes->mNode1 = 1;
    nodes->mNode2 = 2;
    // A null parameter array stands for a device line without values, which leaves the model as
    // the only source of the resistance; the multiplicity of 1 does not scale it.
    EXPECT_EQ(ops.mCreateInstance(instance, nullptr, nullptr, 1.0), 1);
    // 300.15 K is 27 degrees Celsius, the default TNOM, so no temperature correction should shift
    // the value away from the card's.
    ops.mInitInstance(instance, 300.15);
    return ops.mGetInternalVariableValue(instance, ops.mGetInternalVariableIndex(inModel, "R"),
                                         ANALYSIS_OP);
}

TEST_F(CardReaders, TableReaderStoresSynonymsInOneSlotAndWarnsAboutTheRest) {
    auto plugin = Plugin::fromLevels("R", "default");
    ASSERT_NE(plugin, nullptr);
    Params card;
    // Each entry exercises one path of the reader: a consumed LEVEL that must pass silently, two
    // synonyms for one slot, an unknown name, a known name with a word where a number belongs, and
    // an empty entry that draws no message.
    card.add(PARAM_CONSUMED, "LEVEL", "1", 1.0)
        .named("R", 100.0, "100")
        .named("RES", 220.0, "220")
        .named("FOO", 1.0, "1")
        .add(PARAM_NAME, "TNOM", "WARM")
        .add(PARAM_EMPTY, nullptr, "");
    T_DeviceModel *model = plugin->ops().mLoadModel("RMOD", 0, "default", card.array());
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->mName, "RMOD");
    EXPECT_STREQ(model->mLevel, "default");
    // R stores 100 first and RES then overwrites the same slot with 220; a reader with separate
    // slots, or one that kept the first value, would show 100.
    EXPECT_DOUBLE_EQ(modelResistance(*plugin, model), 220.0);
    // The warnings come in card order. An unknown number is called unsupported and a value of the
    // wrong type unexpected, and this reader prints name and value in both cases.
    EXPECT_EQ(mReport.text(), "WARNING: .MODEL RMOD unsupported parameter 'FOO=1' ignored\n"
                              "WARNING: .MODEL RMOD unexpected parameter 'TNOM=WARM' ignored\n");
    plugin->ops().mFreeModel(model);
}

// The reader of models without parameters words one warning differently from the table reader: a
// number is reported by name alone, 'FOO' and not 'FOO=1', while a text still appears with its
// value and its quotes.
TEST_F(CardReaders, ParameterlessReaderNamesUnsupportedValuesByTheirName) {
    auto plugin = Plugin::fromLevels("V", "DC");
    ASSERT_NE(plugin, nullptr);
    Params card;
    card.add(PARAM_CONSUMED, "LEVEL", "1", 1.0)
        .named("FOO", 1.0, "1")
        .add(PARAM_TEXT, "BAR", "\"x\"");
    T_DeviceModel *model = plugin->ops().mLoadModel("VMOD", 0, "DC", card.array());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(mReport.text(), "WARNING: .MODEL VMOD unsupported parameter 'FOO' ignored\n"
                              "WARNING: .MODEL VMOD unexpected parameter 'BAR=\"x\"' ignored\n");
    plugin->ops().mFreeModel(model);
    // A model may also be loaded without any parameter array, in which case the reader must still
    // return a record.
    T_DeviceModel *bare = plugin->ops().mLoadModel("VNULL", 0, "DC", nullptr);
    EXPECT_NE(bare, nullptr);
    plugin->ops().mFreeModel(bare);
}

// Records live until the last model goes; a load after that starts new pools and still knows
// its parameter names.
TEST_F(CardReaders, PoolsGoWithTheLastModelAndComeBackWithTheNext) {
    auto plugin = Plugin::fromLevels("R", "default");
    ASSERT_NE(plugin, nullptr);
    const T_DeviceModelOperations &ops = plugin->ops();
    Params card;
    card.named("R", 47.0, "47");
    T_DeviceModel *first = ops.mLoadModel("A", 0, "default", card.array());
    // A second model keeps the pools in use while the first one is freed.
    T_DeviceModel *second = ops.mLoadModel("B", 0, "default", card.array());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Allocated from the first model on purpose, so that its memory can be tried after that model
    // has gone.
    T_DeviceInstance *instance = ops.mAllocInstance(first, 0);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mKind, DEVICE_R);
    ops.mFreeModel(first);
    // Freeing null must do nothing. If it counted as the release of a model, the pools would go
    // here while the second model is still in use, and the next two lines would touch freed
    // memory.
    ops.mFreeModel(nullptr);
    instance->mFlags = INSTANCE_INTERNAL; // still the plug-in's memory
    EXPECT_EQ(second->mName[0], 'B');
    // The last model takes the pools with it, the instance included, so neither may be used below
    // this line.
    ops.mFreeModel(second);
    T_DeviceModel *third = ops.mLoadModel("C", 0, "default", card.array());
    ASSERT_NE(third, nullptr);
    // The value 47 shows that the name R is still recognised after the pools were rebuilt; a lost
    // parameter table would also leave an unsupported-parameter warning in the report checked
    // below.
    EXPECT_DOUBLE_EQ(modelResistance(*plugin, third), 47.0);
    ops.mFreeModel(third);
    EXPECT_EQ(mReport.text(), "");
}

} // namespace
