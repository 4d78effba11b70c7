/*
 * Keeps one process-wide build choice, from which the product name and version are worked out
 * again on each call.
 */
#include "kit_build.h"

namespace {

T_KitBuild sKitBuild = KIT_BUILD_NETLISTER;

} // namespace

void SelectKitBuild(T_KitBuild inBuild) {
    sKitBuild = inBuild;
}

T_KitBuild KitBuild() {
    return sKitBuild;
}

const char *GetKitProductName() {
    return sKitBuild == KIT_BUILD_CROSSPROBE ? "Cohesion ECS" : "Cohesion";
}

const char *GetKitVersion() {
    return sKitBuild == KIT_BUILD_CROSSPROBE ? "4.41" : "4.46";
}
