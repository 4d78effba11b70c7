// The process environment: assignments the libraries receive, and listings to their readers.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The value a listing shows for the variable: "********" when its name suggests a secret (it
// contains TOKEN, SECRET, PASSW or CREDENTIAL, or ends in KEY, in any case), else the value.
std::string platform_ShownEnvironmentValue(const std::string &inName, const std::string &inValue);

// Sets NAME=value in the process environment from the assignment text; false for a text
// without a name. The environment keeps its own copy: nothing of the caller's stays in it.
bool platform_SetEnvironmentAssignment(const char *inAssignment);

// Every variable of the environment as its name and shown value, names in byte order.
std::vector<std::pair<std::string, std::string>> platform_ListEnvironment();

// The listing as its lines: a heading, one line per variable with the "=" signs in one column,
// and an empty line.
std::vector<std::string> platform_EnvironmentListing();
