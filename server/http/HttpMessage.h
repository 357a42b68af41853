#pragma once
// One HTTP/1.1 request as the service's connection layer parsed it, and the answer a
// handler gives back. Header names compare case-insensitively.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::server {

bool equalsIgnoringCase(std::string_view a, std::string_view b);

struct HttpRequest {
    std::string method;
    std::string target;   // as sent: path and query
    std::string path;     // target without the query
    int minorVersion = 1; // HTTP/1.x
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;     // de-chunked
    bool fromLoopback = false; // the peer's address is this machine's loopback

    // The first header of that name; empty when there is none.
    std::string_view header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    // Extra words for the request's log line (never secrets); empty for none.
    std::string logNote;
    // The connection ends after this answer.
    bool close = false;

    static HttpResponse error(int status, std::string_view message);
};

std::string_view reasonPhrase(int status);

} // namespace qm::server
