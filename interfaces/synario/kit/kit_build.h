// The tools that link the kit differ in a few texts and settings: the netlister's build is the
// default, the cross-probing tool selects its own at start.
#pragma once

enum T_KitBuild { KIT_BUILD_NETLISTER, KIT_BUILD_CROSSPROBE };

void SelectKitBuild(T_KitBuild inBuild);
T_KitBuild KitBuild();

// The environment's product name and version as the build knows them ("Cohesion" "4.46" or
// "Cohesion ECS" "4.41").
const char *GetKitProductName();
const char *GetKitVersion();
