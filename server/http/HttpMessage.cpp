/*
 * Gives parsed requests their case-insensitive header lookup, and builds the JSON error bodies and
 * status-line reason phrases that the connection layer writes.
 */
#include "server/http/HttpMessage.h"

#include <nlohmann/json.hpp>

namespace qm::server {

// Compares byte by byte and folds only ASCII A–Z to lower case, so "Content-Length" equals
// "content-length". Other bytes must match exactly. Strings of different sizes are unequal without
// scanning.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Scans the headers in arrival order, so a repeated header yields its first value. The view points
// into this request's own storage and is valid only while the request lives.
std::string_view HttpRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name))
            return value;
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const
{
    for (const auto& entry : headers)
        if (equalsIgnoringCase(entry.first, name))
            return true;
    return false;
}

// The body is {"error": message}. The replace handler turns invalid UTF-8 into replacement
// characters instead of throwing.
HttpResponse HttpResponse::error(int status, std::string_view message)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json";
    // Messages are ours, but dump() escapes whatever they hold.
    r.body = nlohmann::json{{"error", std::string(message)}}.dump(-1, ' ', false,
                                                                   nlohmann::json::error_handler_t::replace);
    return r;
}

// Supplies the phrase for the status line built in queueAnswer. Any code not listed gets
// "Unknown".
std::string_view reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 417: return "Expectation Failed";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

} // namespace qm::server
