#pragma once
// Which addresses the HTTP client may talk to: https:// anywhere, plain http:// only on
// this machine's loopback, so nothing leaves the machine unencrypted.

#include "platform/foundation/Result.h"

#include <string>
#include <string_view>

namespace qm {

// localhost, 127.0.0.0/8 and ::1 (with or without brackets). Case-insensitive.
bool isLoopbackHost(std::string_view host);

struct CheckedUrl {
    std::string scheme; // lower case
    std::string host;   // as libcurl parsed it (IPv6 in brackets)
    bool loopback = false;
};

// Parses the URL and applies the rule above. Errors carry HttpErrorKind codes.
Result<CheckedUrl> checkRequestUrl(std::string_view url);

} // namespace qm
