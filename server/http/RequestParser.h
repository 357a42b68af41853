#pragma once
// Incremental HTTP/1.1 request parser for untrusted input: bounded request line, header
// section and body, chunked or sized bodies, and no guessing where framing is unclear
// (both Content-Length and Transfer-Encoding, repeated lengths, folded lines: refused).
// One request at a time; bytes after it stay with the caller for the next one.

#include "server/http/HttpMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::server {

struct ParserLimits {
    size_t maxRequestLine = 16 * 1024;
    // Request line, headers and the blank line together; a signed prompt of 500
    // emoji sequences is about 17 KiB of token.
    size_t maxHeaderBytes = 64 * 1024;
    size_t maxHeaderCount = 100;
    size_t maxBodyBytes = 32 * 1024 * 1024;
};

class RequestParser {
public:
    enum class Step {
        needMore,    // all input taken; send more
        headersDone, // the head is parsed; feed again for the body
        complete,    // one whole request; input holds what follows it
        failed,      // errorStatus() says how to answer; the connection must close
    };

    explicit RequestParser(ParserLimits limits = {}) : limits_(limits) {}

    // Takes bytes from the front of `input` and says where the request stands.
    Step feed(std::string_view& input);

    const HttpRequest& request() const { return request_; }
    HttpRequest takeRequest();
    // Ready for the next request on the same connection.
    void reset();
    // Marks this and every later request of the connection.
    void setFromLoopback(bool loopback)
    {
        fromLoopback_ = loopback;
        request_.fromLoopback = loopback;
    }

    // True once the first byte of a request has arrived (blank lines before it aside).
    bool started() const { return started_; }
    bool headersParsed() const { return state_ != State::head; }
    int errorStatus() const { return errorStatus_; }
    const std::string& errorMessage() const { return errorMessage_; }

    bool keepAlive() const { return keepAlive_; }
    bool expectsContinue() const { return expectsContinue_; }
    bool chunked() const { return chunked_; }
    // The announced Content-Length (0 when chunked or without a body).
    uint64_t contentLength() const { return contentLength_; }
    bool hasBody() const { return chunked_ || contentLength_ > 0; }

private:
    enum class State { head, sizedBody, chunkSize, chunkData, chunkDataEnd, trailers, done, failed };

    Step fail(int status, std::string message);
    Step feedHead(std::string_view& input);
    Step parseHead();
    Step feedBody(std::string_view& input);
    // Takes one line (without its line end) for the chunked states; false: need more.
    bool takeLine(std::string_view& input, std::string& line, bool& tooLong, size_t limit);

    ParserLimits limits_;
    State state_ = State::head;
    HttpRequest request_;
    std::string head_;
    size_t scanned_ = 0;
    bool started_ = false;
    int errorStatus_ = 0;
    std::string errorMessage_;
    bool keepAlive_ = true;
    bool expectsContinue_ = false;
    bool chunked_ = false;
    uint64_t contentLength_ = 0;
    uint64_t chunkLeft_ = 0;
    std::string line_;
    size_t trailerBytes_ = 0;
    bool fromLoopback_ = false;
};

} // namespace qm::server
