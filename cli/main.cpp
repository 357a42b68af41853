/*
 * Entry point for the command-line tool. A lone -h or --help prints the usage text. Arguments that
 * fail to parse print the error plus usage and exit with kUsage. Any other arguments go to run.
 */
#include "cli/Commands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        std::cout << qm::cli::kUsageText;
        return qm::cli::kDone;
    }
    auto parsed = qm::cli::parseArguments(args);
    if (!parsed) {
        std::cerr << "quillmere-cli: " << parsed.error().message << "\n" << qm::cli::kUsageText;
        return qm::cli::kUsage;
    }
    return qm::cli::run(*parsed, std::cout, std::cerr);
}
