#pragma once
// The kinds of failure an HTTP exchange reports; carried in Error::code.

#include "platform/foundation/Result.h"

#include <string>

namespace qm {

enum class HttpErrorKind {
    InvalidUrl = 1,  // not a URL libcurl can use (empty, no host, unknown scheme)
    InsecureUrl,     // plain http:// to a host that is not loopback; nothing was sent
    InvalidRequest,  // a header that would break the request (line breaks, NUL, no name)
    Transport,       // resolve, connect, TLS, or the connection broke
    Timeout,         // connect or whole-exchange time-out
    TooLarge,        // the answer body passed its cap; the transfer was aborted
    Cancelled,       // HttpTask::cancel()
};

inline Error httpError(HttpErrorKind kind, std::string message)
{
    return Error{std::move(message), static_cast<int>(kind)};
}

inline bool isHttpError(const Error& error, HttpErrorKind kind) { return error.code == static_cast<int>(kind); }

} // namespace qm
