#pragma once
// Reading environment variables through a replaceable lookup, so the code that resolves
// folders and settings can be tested without touching the process environment.

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace qm {

// Answers the variable's value, or nothing when it is unset. Empty values count as unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
EnvLookup processEnvironment();

// A fixed set of variables (tests).
EnvLookup environmentFrom(std::map<std::string, std::string> variables);

} // namespace qm
