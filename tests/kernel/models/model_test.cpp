/*
 * Feeds .MODEL and .MCMOD lines to the netlist parser and checks the model table that results,
 * from binding a plug-in library to choosing a model for an instance. Cards go in through read,
 * and lookups by find return entries of gCircuit.mModels, so the tests share that global table and
 * rely on the fixture to rebuild it. A lookup with an instance name may also create lot and dev
 * copies of a dispersed card. The order of cards, seed and lookups therefore affects the outcome,
 * above all in Monte Carlo mode.
 */
#include "kernel/core/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/paramvalue.h"
#include "kernel/devices/families.h"
#include "kernel/netlist/parse.h"
#include "kernel/solver/random.h"
#include "model_fixture.h"

namespace {

// A text shorter than the start compares unequal, so no length check is needed.
bool startsWith(const std::string &inText, const std::string &inStart) {
    return inText.compare(0, inStart.size(), inStart) == 0;
}

class ModelEntries : public ModelTest {
protected:
    // Reads a pattern-file line; the output of both channels.
    static std::string read(const char *inLine, int16_t inAccepted = 1) {
        // Starts at -1, which is neither of the results the tests expect, so a value left unset
        // cannot pass.
        int16_t accepted = -1;
        auto [out, err] =
            captured([&] { accepted = netlist_ParseEntry(nullptr, nullptr, nullptr, inLine); });
        EXPECT_EQ(accepted, inAccepted) << inLine << "\n" << err << out;
        // The error channel comes first, so tests can check that the text starts with an error
        // even when the other channel has output too.
        return err + out;
    }

    // Without an instance and a geometry this asks for the card itself. An instance name can yield
    // a dev model instead, and the width and length choose among bins.
    static T_DeviceModelEntry *find(int32_t inKind, const char *inName,
                                    const char *inInstance = nullptr, double inWidth = kNoGeometry,
                                    double inLength = kNoGeometry) {
        return model_Find(&gCircuit.mModels, inKind, nullptr, inName, inInstance, inWidth,
                          inLength);
    }

    static double value(const T_DeviceModelEntry *inEntry, const char *inName) {
        // Parameter names are interned, so the loop compares pointers. A plain string passed
        // straight to it would never match.
        const char *name = KORVA_HashModelParamName(inName);
        for (int32_t i = 0; i < inEntry->mParams->mCount; i++)
            if (inEntry->mParams->mItems[i]->mName == name)
                return inEntry->mParams->mItems[i]->mValue;
        // The failure is recorded but the test goes on, so a 0.0 from here cannot pass for a real
        // zero.
        ADD_FAILURE() << inName << " not in " << inEntry->mName;
        return 0.0;
    }
};

TEST_F(ModelEntries, CardsBindTheirLibraryByLetterAndLevel) {
    read(".MODEL RA R RSH=50");
    read(".MODEL RB R LEVEL=2 RSH=100");
    T_DeviceModelEntry *first = find(DEVICE_R, "RA");
    T_DeviceModelEntry *second = find(DEVICE_R, "RB");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->mLevel, "default");
    EXPECT_STREQ(second->mLevel, "2");
    // A missing level and LEVEL=2 lead to the same library record here, which counts one use per
    // model.
    EXPECT_EQ(first->mLibrary, second->mLibrary);
    EXPECT_EQ(first->mLibrary->mUseCount, 2);
    EXPECT_EQ(first->mModel->mEntry, first);
    EXPECT_STREQ(first->mModel->mName, "RA");
    EXPECT_EQ(liveModels(installed("lib/test_models.so")), 2);
    // The consumed level stays on the card for the plug-ins to skip.
    EXPECT_EQ(second->mParams->mItems[0]->mKind, static_cast<uint32_t>(PARAM_CONSUMED));

    // Only models marked as in use receive a new temperature. The first is marked and gets 300.15,
    // while the second keeps 0.
    gCircuit.mModels.mEntries[first->mPosition]->mFlags |= MODEL_IN_USE;
    circuit_SetTemperature(300.15);
    // Mirrors the start of the plug-in's model record. The casts below depend on mKelvin following
    // the header directly, so both layouts must change together.
    struct Recorded {
        T_MosModelHead mMos;
        double mKelvin;
    };
    EXPECT_DOUBLE_EQ(reinterpret_cast<Recorded *>(first->mModel)->mKelvin, 300.15);
    EXPECT_DOUBLE_EQ(reinterpret_cast<Recorded *>(second->mModel)->mKelvin, 0.0);

    // Freeing the tables releases both models and with them the library, and leaves first and
    // second dangling. TearDown frees the tables again, so the call has to bear being repeated.
    circuit_FreeTables();
    EXPECT_FALSE(isLoaded(installed("lib/test_models.so")));
}

TEST_F(ModelEntries, ACardAnswersTheNameOfItsModel) {
    void *result = nullptr;
    captured([&] { result = netlist_ParseEntryResult(nullptr, nullptr, nullptr, ".MODEL RA R"); });
    EXPECT_STREQ(static_cast<const char *>(result), "RA");
    // An element line is no model card, so the result, which still pointed to RA, must be
    // overwritten with null.
    captured([&] { result = netlist_ParseEntryResult(nullptr, nullptr, nullptr, "R1 A B 1"); });
    EXPECT_EQ(result, nullptr);
}

TEST_F(ModelEntries, NamesAreUniquePerLetter) {
    read(".MODEL X1 R RSH=1");
    EXPECT_TRUE(startsWith(read(".MODEL X1 R RSH=2", 0),
                           "ERROR: duplicate model name 'X1' already used by an other model\n"
                           "ERROR: loading R model 'X1'\n"));
    // The device letter is part of the key, so a capacitor model may share the name X1. The lookup
    // below also shows that the refused card left RSH at 1.
    read(".MODEL X1 C");
    EXPECT_NE(find(DEVICE_C, "X1"), nullptr);
    EXPECT_DOUBLE_EQ(value(find(DEVICE_R, "X1"), "RSH"), 1.0);
}

TEST_F(ModelEntries, RefusedAndUnknownTypes) {
    EXPECT_TRUE(startsWith(read(".MODEL SW1 SW", 0),
                           "ERROR: voltage controlled switch models are not yet supported\n"));
    EXPECT_TRUE(startsWith(read(".MODEL T1 TXL", 0),
                           "ERROR: lossy transmission line models are not yet supported\n"));
    std::string text = read(".MODEL B1 BOGUS", 0);
    EXPECT_TRUE(startsWith(text, "ERROR: B1: unexpected .MODEL directive syntax\n")) << text;
    EXPECT_NE(text.find("Valid syntaxes are:\n"
                        "    .MODEL <name> <type> {<name>=<value>}+\n"
                        "    .MODEL <name> ako: <name> <type> {<name>=<value>}+\n"),
              std::string::npos)
        << text;
}

TEST_F(ModelEntries, AkoCardsCopyWhatTheyLack) {
    read(".MODEL NBASE NMOS WMIN=1u WMAX=9u VTO=0.7");
    read(".MODEL NFAST AKO: NBASE NMOS VTO=0.5");
    // The width of 2u lies within the limits of 1u to 9u that NFAST copied from NBASE. Its own VTO
    // of 0.5 takes precedence over the copied 0.7.
    T_DeviceModelEntry *fast = find(DEVICE_M, "NFAST", nullptr, 2e-6, 1e-6);
    ASSERT_NE(fast, nullptr);
    EXPECT_DOUBLE_EQ(value(fast, "VTO"), 0.5);
    EXPECT_DOUBLE_EQ(value(fast, "WMAX"), 9e-6);
    // The new card must have the type of the card it copies, so a PMOS card cannot build on an
    // NMOS one.
    EXPECT_NE(read(".MODEL PFAST AKO: NBASE PMOS", 0)
                  .find("ERROR: loading M model 'PFAST' (type mismatch with model 'NBASE')"),
              std::string::npos);
}

// Bins of one group are chosen by W and L, with limits matched within 2^-52.
TEST_F(ModelEntries, BinsAreChosenByGeometry) {
    read(".MODEL N1.1 NMOS WMIN=1u WMAX=2u LMIN=0.1u LMAX=10u");
    read(".MODEL N1.2 NMOS WMIN=3u WMAX=5u LMIN=0.1u LMAX=10u");
    T_DeviceModelEntry *small = find(DEVICE_M, "N1.1");
    T_DeviceModelEntry *large = find(DEVICE_M, "N1.2");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(find(DEVICE_M, "N1"), nullptr); // the group name alone selects nothing
    EXPECT_EQ(find(DEVICE_M, "N1", nullptr, 4e-6, 1e-6), large);
    // The tolerance is absolute, about 2.2e-16. A width 2e-16 above the limit still fits, while
    // 1e-15 above it falls into the gap between the two bins.
    EXPECT_EQ(find(DEVICE_M, "N1", nullptr, 2e-6 + 2e-16, 1e-6), small);
    EXPECT_EQ(find(DEVICE_M, "N1", nullptr, 2e-6 + 1e-15, 1e-6), nullptr);
    // A bin named directly is tried first, then the bins after it.
    EXPECT_EQ(find(DEVICE_M, "N1.1", nullptr, 4e-6, 1e-6), large);
    // The search only moves forward, so starting at N1.2 it does not go back to N1.1, although
    // 1.5u would fit there.
    EXPECT_EQ(find(DEVICE_M, "N1.2", nullptr, 1.5e-6, 1e-6), nullptr);

    auto [out, err] =
        captured([] { model_ReportMissing(&gCircuit.mModels, DEVICE_M, nullptr, "N1"); });
    // The message goes to the error channel and the table of bins to the other. Limits are printed
    // with scale letters, so 0.1u appears as 100n.
    EXPECT_EQ(err, "ERROR: No matching '.MODEL N1' statement found in netlist/pattern or "
                   "library...\n");
    EXPECT_EQ(out, "    N1.1  wmin = 1u     wmax = 2u     lmin = 100n   lmax = 10u  \n"
                   "    N1.2  wmin = 3u     wmax = 5u     lmin = 100n   lmax = 10u  \n");
}

TEST_F(ModelEntries, DefaultModelsAreMadeOnce) {
    T_DeviceModelEntry *first = model_GetDefault(DEVICE_R, "R");
    ASSERT_NE(first, nullptr);
    // The same pointer must come back, so the second call finds the entry and does not build
    // another.
    EXPECT_EQ(model_GetDefault(DEVICE_R, "R"), first);
    EXPECT_STREQ(first->mKey, "R DEFAULT");
    EXPECT_STREQ(first->mLevel, "default");
}

// Outside a Monte Carlo run every draw is zero: the lot and dev models equal the card.
TEST_F(ModelEntries, DispersionsOutsideMonteCarloChangeNothing) {
    read(".MODEL RD R RSH=50 LOT/GAUSS=10% DEV=5%");
    T_DeviceModelEntry *card = find(DEVICE_R, "RD");
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->mCardDispersions, nullptr);
    EXPECT_EQ(card->mCardDispersions->mCount, 2);
    // Naming an instance makes the lookup build two more models, first the lot model and then the
    // dev model for R1.
    T_DeviceModelEntry *dev = find(DEVICE_R, "RD", "R1");
    ASSERT_NE(dev, nullptr);
    ASSERT_NE(card->mDerived, nullptr);
    EXPECT_STREQ(card->mDerived->mName, "RD (LOT)");
    EXPECT_STREQ(dev->mName, "RD (LOT) (DEV R1)");
    // The base of a dev model is the card itself, not the lot model between them.
    EXPECT_EQ(dev->mBase, card);
    EXPECT_EQ(paramarray_Equal(card->mParams, card->mDerived->mParams), 1);
    EXPECT_EQ(paramarray_Equal(card->mParams, dev->mParams), 1);
    // The card, its lot model and its dev model each hold one use of the library.
    EXPECT_EQ(card->mLibrary->mUseCount, 3);
}

// Values of RSH after dispersion: the one for the lot and those of the two instances.
struct Draws {
    double mLot;
    double mDev1;
    double mDev2;
};

// One load of a dispersed card in a Monte Carlo run, with the generator seeded.
Draws loadDispersed(uint32_t inSeed) {
    // Seeding comes before the card is parsed and before either lookup, so every draw of this load
    // follows from the seed. Swapping R1 and R2 could change which draws each one gets.
    random_SetSeed(inSeed);
    netlist_ParseEntry(nullptr, nullptr, nullptr, ".MODEL RD R RSH=50 LOT/GAUSS=10% DEV=5%");
    T_DeviceModelEntry *dev1 =
        model_Find(&gCircuit.mModels, DEVICE_R, nullptr, "RD", "R1", kNoGeometry, kNoGeometry);
    T_DeviceModelEntry *dev2 =
        model_Find(&gCircuit.mModels, DEVICE_R, nullptr, "RD", "R2", kNoGeometry, kNoGeometry);
    EXPECT_NE(dev1, nullptr);
    EXPECT_NE(dev2, nullptr);
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value,
    // so this check keeps a failed lookup from being dereferenced.
    if (dev1 == nullptr || dev2 == nullptr)
        return {};
    // RSH is the only parameter on the card and so item 0. The lot value is reached through the
    // dev model's mDerived.
    return {dev1->mDerived->mParams->mItems[0]->mValue, dev1->mParams->mItems[0]->mValue,
            dev2->mParams->mItems[0]->mValue};
}

TEST_F(ModelEntries, MonteCarloLoadsRepeatWithTheSeed) {
    gRunMode = RUNMODE_MONTECARLO;
    Draws first = loadDispersed(1234);
    // The second load needs new tables, since RD would otherwise be refused as a duplicate name.
    circuit_FreeTables();
    ASSERT_EQ(circuit_CreateTables(), 1);
    settings_Reset(1);
    Draws second = loadDispersed(1234);
    EXPECT_DOUBLE_EQ(first.mLot, second.mLot);
    EXPECT_DOUBLE_EQ(first.mDev1, second.mDev1);
    EXPECT_DOUBLE_EQ(first.mDev2, second.mDev2);
    EXPECT_NE(first.mLot, 50.0);
    // The dev draw comes on top of the lot value, so each instance differs from it and from the
    // other.
    EXPECT_NE(first.mDev1, first.mLot);
    EXPECT_NE(first.mDev1, first.mDev2);
}

TEST_F(ModelEntries, RelativeDispersionOfAnAbsentParameterWarnsOnce) {
    gRunMode = RUNMODE_MONTECARLO;
    read(".MODEL RE R RSH=50");
    read(".MCMOD RE TC1 DEV=10%");
    std::string out;
    for (const char *instance : {"R1", "R2"}) {
        T_DeviceModelEntry *dev = nullptr;
        // Output is gathered over both instances, so a warning repeated for R2 would break the
        // exact comparison below.
        out += captured([&] { dev = find(DEVICE_R, "RE", instance); }).first;
        ASSERT_NE(dev, nullptr);
        // The card has no TC1, so it counts as 0, and 10% of 0 stays 0 whatever is drawn.
        EXPECT_DOUBLE_EQ(value(dev, "TC1"), 0.0);
        EXPECT_DOUBLE_EQ(value(dev, "RSH"), 50.0);
    }
    EXPECT_EQ(out, "WARNING: lot/dev relative dispersion 10% of model RE parameter TC1 will "
                   "always be zero\n");
}

TEST_F(ModelEntries, McmodOnAGroupReachesEveryBinAndOnlyNamedInstances) {
    read(".MODEL N2.1 NMOS WMIN=1u WMAX=2u VTO=0.7");
    read(".MODEL N2.2 NMOS WMIN=3u WMAX=5u VTO=0.7");
    read(".MCMOD N2 (M1 MX*) VTO DEV=0.1");
    // M2 matches neither M1 nor MX*, so it gets the plain bin, N2.2 for a width of 4u.
    T_DeviceModelEntry *plain = find(DEVICE_M, "N2", "M2", 4e-6, 1e-6);
    EXPECT_STREQ(plain->mName, "N2.2");
    // M1 at 1.5u falls into N2.1 and MX7 at 4u into N2.2, so both bins are checked as well as the
    // exact name and the pattern.
    for (auto [instance, width] : {std::pair{"M1", 1.5e-6}, std::pair{"MX7", 4e-6}}) {
        T_DeviceModelEntry *dev = find(DEVICE_M, "N2", instance, width, 1e-6);
        ASSERT_NE(dev, nullptr) << instance;
        EXPECT_NE(dev->mDerived, nullptr) << instance;
        EXPECT_NE(std::string(dev->mName).find("(DEV"), std::string::npos) << instance;
    }
    // The line is ignored with a message but still accepted, as the default expectation of read
    // shows. The unknown model below is treated the same way.
    EXPECT_NE(read(".MCMOD N2 (M1) VTO LOT=0.1")
                  .find(".MCMOD N2 (M1) ignored (lot dispersion "
                        "cannot be applied to subset of "
                        "instances)"),
              std::string::npos);
    EXPECT_NE(read(".MCMOD NOPE VTO DEV=0.1")
                  .find("NOPE: unexpected .MCMOD directive syntax "
                        "(unknown model)"),
              std::string::npos);
}

TEST_F(ModelEntries, SortOrdersByKeyAndKeepsLookups) {
    read(".MODEL ZZ R");
    read(".MODEL AA R");
    read(".MODEL MM C");
    model_Sort(&gCircuit.mModels);
    std::vector<std::string> keys;
    for (int32_t i = 0; i < gCircuit.mModels.mCount; i++)
        keys.emplace_back(gCircuit.mModels.mEntries[i]->mKey);
    // The key starts with the device letter, so MM comes first as a capacitor model although AA
    // precedes it by name.
    EXPECT_EQ(keys, (std::vector<std::string>{"C MM", "R AA", "R ZZ"}));
    // Sorting moves entries, so a lookup must still find ZZ at its new place.
    EXPECT_STREQ(find(DEVICE_R, "ZZ")->mName, "ZZ");
    // The pattern ignores case, and the result is the device kind of the matching model, or 0 if
    // none matches.
    EXPECT_EQ(model_FindKindByPattern(&gCircuit.mModels, "m?"), DEVICE_C);
    EXPECT_EQ(model_FindKindByPattern(&gCircuit.mModels, "Q*"), 0);
}

} // namespace
