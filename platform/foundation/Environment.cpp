/*
 * Builds EnvLookup functions: one reads the live process environment, the other answers from a
 * fixed map, and both treat an empty value as unset.
 */
#include "platform/foundation/Environment.h"

#include <cstdlib>

namespace qm {

EnvLookup processEnvironment()
{
    // getenv runs at each call, so changes to the environment made after this lookup is built are
    // seen.
    return [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (!v || !*v)
            return std::nullopt;
        return std::string(v);
    };
}

EnvLookup environmentFrom(std::map<std::string, std::string> variables)
{
    return [vars = std::move(variables)](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end() || it->second.empty())
            return std::nullopt;
        return it->second;
    };
}

} // namespace qm
