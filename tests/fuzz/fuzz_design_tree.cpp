// Fuzz target: a design tree as the Hierarchy Navigator hands it over, loaded into the kit's
// blocks and walked as the tools walk it: every instance and net with their names and marks,
// every block's nets and pins, and the block scan.
#include <cstdint>

#include "design_tree.h"
#include "environment_settings.h"
#include "tree_records.h"
#include "tree_walks.h"

namespace {

size_t sLength = 0;

void look(const char *inText) {
    sLength += inText[0] != '\0' ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    static bool prepared = [] {
        LoadEnvironmentSettings(nullptr);
        return true;
    }();
    (void)prepared;
    std::string reason;
    LoadDesignTreeImage(inData, inSize, reason);
    if (DesignTreeLoaded()) {
        gInstancePath.clear();
        ForEachInstance([](T_TreeHandle inInstance) {
            look(Get_TIA(inInstance, 0));
            look(Get_TIA(inInstance, 250));
            look(InstanceName(inInstance));
            return 0;
        });
        ForEachNet([](T_TreeHandle inNet) {
            look(Get_TNA(inNet, 0));
            look(Get_TNA(inNet, 250));
            return 0;
        });
        ForEachDescriptor([](T_TreeHandle inDescriptor) {
            look(Get_TDA(inDescriptor, 0));
            ForEachBlockNet(inDescriptor, [](T_TreeHandle inNet) {
                ForEachNetLocalPin(inNet, [](T_TreeHandle inPin) {
                    look(Get_TPA(inPin, 0));
                    return 0;
                });
                return 0;
            });
            return 0;
        });
        SetupBlockScan();
        ForEachBlock([](T_TreeHandle) { return 0; });
        gInstancePath.clear();
    }
    FreeDesignTree();
    return 0;
}
