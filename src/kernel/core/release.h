// The kernel's release, as the banner, the environment and the load report show it.
#pragma once

#include <cstdint>

constexpr int32_t kReleaseMajor = 5;
constexpr int32_t kReleaseMinor = 5;
constexpr int32_t kReleaseRevision = 0;
constexpr const char *kReleaseSuffix = "";

// The date the kernel was built, as "Jun 29 2005".
const char *release_GetBuildDate();
