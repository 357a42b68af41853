#pragma once
// The command line of quillmere-cli, parsed and checked before anything runs.

#include "platform/foundation/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::cli {

enum class Command {
    generate,
    upscale,
    fixFace,
    removeObject,
    historyList,
    historyShow,
    historyExport,
    historyDelete,
    historyRebuild,
    status,
    info,
};

struct Arguments {
    Command command = Command::generate;
    std::string prompt;
    std::string input;  // IN, or --input FILE; info's FILE
    std::string output; // -o OUT
    std::string mask;
    std::string id;     // history show/delete
    std::string folder; // history export
    std::optional<std::string> search; // history list --search QUERY
    bool json = false;
    bool quick = false;
    bool keep = false;
    std::optional<int64_t> steps, scale, seed, width, height;
    std::optional<std::string> sampler;
    std::optional<double> strength;
};

// Error text for the user; the caller exits with the usage code.
Result<Arguments> parseArguments(const std::vector<std::string>& args);

extern const char* const kUsageText;

} // namespace qm::cli
