#pragma once
// The commands of quillmere-cli over the shared model, settings and service client, run
// on the main loop. Each answers the process exit code.

#include "cli/Arguments.h"

#include <iosfwd>

namespace qm::cli {

enum ExitCode {
    kDone = 0,
    kUsage = 2,
    kRefused = 3,     // the service refused the content (403)
    kNoPicture = 4,   // no connection, or no picture came back
    kServiceError = 5,
    kFileError = 6,   // a local file (or history record) could not be read or written
};

int run(const Arguments& arguments, std::ostream& out, std::ostream& err);

} // namespace qm::cli
