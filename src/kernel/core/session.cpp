/*
 * Holds the loaded session's record and decides whether a file and everything it depends on are
 * unchanged since a given time, walking the dependency file's sections depth first and stopping at
 * the first newer or missing file.
 */
#include "kernel/core/session.h"

#include <string>
#include <vector>

#include "kernel/core/file.h"
#include "platform/profile.h"

T_Session gSession;
int32_t gLoadCounter = 0;

bool dep_NotNewer(const char *inPath, time_t inTime) {
    int32_t modified = file_GetModificationTime(inPath);
    // A negative time means none could be had, which counts as changed; an equal time counts as
    // unchanged.
    return modified >= 0 && modified <= inTime;
}

namespace {

// The files the dependency file lists in the path's section.
std::vector<std::string> readDependencies(const char *inDependencyFile, const char *inPath) {
    std::vector<std::string> dependencies;
    T_IniEntries entries;
    // Only the entry keys are used, as paths; an unreadable section means no dependencies.
    if (platform_ReadProfileSection(inPath, inDependencyFile, entries))
        for (const auto &entry : entries)
            dependencies.push_back(entry.first);
    return dependencies;
}

// The files already followed: sections that name each other in a cycle are read once.
bool checkUnchanged(const char *inDependencyFile, const std::string &inPath, time_t inTime,
                    std::vector<std::string> &ioVisited) {
    if (!dep_NotNewer(inPath.c_str(), inTime))
        return false;
    for (const std::string &visited : ioVisited)
        if (visited == inPath)
            return true;
    // Recorded before descending, so a cycle A, B, A ends at the second A.
    ioVisited.push_back(inPath);
    for (const std::string &dependency : readDependencies(inDependencyFile, inPath.c_str()))
        if (!checkUnchanged(inDependencyFile, dependency, inTime, ioVisited))
            return false;
    return true;
}

} // namespace

int16_t dep_CheckUnchanged(const char *inDependencyFile, const char *inPath, time_t inTime) {
    std::vector<std::string> visited;
    return checkUnchanged(inDependencyFile, inPath, inTime, visited);
}
