/*
 * Parses one HTTP/1.x request incrementally. feed() takes a view of the bytes at hand, consumes
 * what belongs to this request and advances the view, leaving any pipelined bytes in place. The
 * head is gathered in head_ and parsed whole. Then the framing it chose drives the body states: a
 * sized body, or chunk size, data, line end and trailers. Each step reports needMore, headersDone,
 * complete or failed. failed and done stick: feed keeps answering them until reset() starts the
 * next request. takeRequest() moves the parsed request out but leaves state_ as it is.
 */
#include "server/http/RequestParser.h"

#include <algorithm>

namespace qm::server {
namespace {

bool isTokenChar(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool isToken(std::string_view s)
{
    // An empty string is never a token.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isTokenChar(static_cast<unsigned char>(c)); });
}

// Visible characters, space, tab and bytes beyond ASCII; never controls.
bool isFieldValue(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char ch) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass, so non-ASCII values are kept; only DEL and controls other than
        // tab are refused.
        return c == '\t' || (c >= 0x20 && c != 0x7f);
    });
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// True when the comma-separated list holds `token`, case-insensitively.
bool listHas(std::string_view list, std::string_view token)
{
    // Example: "keep-alive, Close" holds "close", because each item is trimmed and compared
    // without regard to case.
    while (!list.empty()) {
        size_t comma = list.find(',');
        if (equalsIgnoringCase(trimmed(list.substr(0, comma)), token))
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

// Clearing keepAlive_ makes every failure end the connection after its answer, since the rest of
// the stream can no longer be framed.
RequestParser::Step RequestParser::fail(int status, std::string message)
{
    state_ = State::failed;
    errorStatus_ = status;
    errorMessage_ = std::move(message);
    keepAlive_ = false;
    return Step::failed;
}

// fromLoopback_ is carried into the emptied request, so it survives every request taken from the
// same parser.
HttpRequest RequestParser::takeRequest()
{
    HttpRequest r = std::move(request_);
    request_ = {};
    request_.fromLoopback = fromLoopback_;
    return r;
}

// Every per-request field returns to its start value; only fromLoopback_ and the limits carry over
// to the next request.
void RequestParser::reset()
{
    state_ = State::head;
    request_ = {};
    request_.fromLoopback = fromLoopback_;
    head_.clear();
    scanned_ = 0;
    started_ = false;
    errorStatus_ = 0;
    errorMessage_.clear();
    keepAlive_ = true;
    expectsContinue_ = false;
    chunked_ = false;
    contentLength_ = 0;
    chunkLeft_ = 0;
    line_.clear();
    trailerBytes_ = 0;
}

// The head state goes to feedHead; every body state goes to feedBody.
RequestParser::Step RequestParser::feed(std::string_view& input)
{
    switch (state_) {
    case State::failed:
        return Step::failed;
    case State::done:
        return Step::complete;
    case State::head:
        return feedHead(input);
    default:
        return feedBody(input);
    }
}

RequestParser::Step RequestParser::feedHead(std::string_view& input)
{
    // Blank lines before a request are allowed and skipped.
    if (head_.empty())
        while (!input.empty() && (input.front() == '\r' || input.front() == '\n'))
            input.remove_prefix(1);
    if (input.empty())
        return Step::needMore;
    // Set only once a non-blank byte arrives, so blank lines alone never count as a started
    // request.
    started_ = true;

    const size_t before = head_.size();
    // head_ is held to maxHeaderBytes + 1 bytes, one past the limit, which is enough to detect the
    // overflow. Example: a limit of 8192 with 8000 bytes held leaves room for 193. The min keeps
    // the subtraction from wrapping.
    const size_t room = limits_.maxHeaderBytes + 1 - std::min(before, limits_.maxHeaderBytes + 1);
    head_.append(input.substr(0, room));
    // The head ends at an empty line: "\n\n" or "\n\r\n".
    size_t end = std::string::npos;
    // Scanning resumes at the last newline seen in earlier calls, so a terminator split across
    // reads is still found and earlier bytes are not scanned again.
    for (size_t i = scanned_; i < head_.size(); ++i) {
        if (head_[i] != '\n')
            continue;
        if (i + 1 < head_.size() && head_[i + 1] == '\n') {
            end = i + 2;
            break;
        }
        if (i + 2 < head_.size() && head_[i + 1] == '\r' && head_[i + 2] == '\n') {
            end = i + 3;
            break;
        }
        // A newline this close to the end might start "\n\r\n", so the decision waits for more
        // bytes.
        if (i + 2 >= head_.size()) // too few bytes yet to tell
            break;
    }
    if (end == std::string::npos) {
        // Only the bytes appended in this call are consumed; anything beyond `room` stays in
        // `input` unread.
        input.remove_prefix(head_.size() - before);
        // Keep the last newline in reach: it may start the terminator.
        size_t lastNewline = head_.rfind('\n');
        scanned_ = lastNewline == std::string::npos ? head_.size() : lastNewline;
        // No newline yet means the bytes are all request line, hence 414 rather than 431.
        if (lastNewline == std::string::npos && head_.size() > limits_.maxRequestLine)
            return fail(414, "request line too long");
        if (head_.size() > limits_.maxHeaderBytes)
            return fail(431, "request header fields too large");
        return Step::needMore;
    }
    // Consumes only up to the terminator. Example: 10 bytes held before and the end at 25 consume
    // 15, and the body or next request stays in `input`.
    input.remove_prefix(end - before);
    // Drops the appended bytes past the terminator, which were not consumed.
    head_.resize(end);
    return parseHead();
}

RequestParser::Step RequestParser::parseHead()
{
    std::string_view text(head_);
    std::vector<std::string_view> lines;
    // Splits on LF and removes one CR before it. head_ ends with the empty line, so the loop stops
    // there and `lines` never holds an empty line.
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            break;
        // A CR anywhere but right before an LF is refused.
        if (line.find('\r') != std::string_view::npos)
            return fail(400, "stray carriage return");
        lines.push_back(line);
    }
    if (lines.empty())
        return fail(400, "no request line");

    // METHOD SP target SP HTTP/1.x
    std::string_view requestLine = lines.front();
    if (requestLine.size() > limits_.maxRequestLine)
        return fail(414, "request line too long");
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    std::string_view method = requestLine.substr(0, sp1);
    std::string_view target =
        sp1 == std::string_view::npos ? std::string_view() : requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    // Kept even when refused below, so the log line can name what came.
    request_.method.assign(method);
    request_.target.assign(target);
    request_.path.assign(target.substr(0, target.find('?')));
    // The request line needs exactly two spaces: one or three or more fail here.
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos)
        return fail(400, "malformed request line");
    std::string_view version = requestLine.substr(sp2 + 1);
    if (!isToken(method) || method.size() > 32)
        return fail(400, "malformed method");
    if (target.empty() || target.front() != '/' ||
        !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return fail(400, "malformed target");
    // The version must read HTTP/d.d. "HTTP/1.1" gives minor version 1, while "HTTP/2.0" passes
    // this check and is refused with 505 below.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9')
        return fail(400, "malformed version");
    if (version[5] != '1')
        return fail(505, "only HTTP/1.x is spoken here");
    request_.minorVersion = version[7] - '0';
    // HTTP/1.0 closes by default and 1.1 keeps alive; a Connection header may change that below.
    keepAlive_ = request_.minorVersion >= 1;

    // The request line is among `lines`, hence the minus one.
    if (lines.size() - 1 > limits_.maxHeaderCount)
        return fail(431, "too many header fields");
    int lengthHeaders = 0, encodingHeaders = 0;
    std::string_view lengthValue, encodingValue;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Safe to read front(): no entry of `lines` is empty.
        if (line.front() == ' ' || line.front() == '\t')
            return fail(400, "folded header line");
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return fail(400, "malformed header field");
        std::string_view name = line.substr(0, colon);
        std::string_view value = trimmed(line.substr(colon + 1));
        if (!isFieldValue(value))
            return fail(400, "control character in a header field");
        // Framing headers are counted and their last value kept; the decision waits until every
        // header has been read.
        if (equalsIgnoringCase(name, "Content-Length")) {
            ++lengthHeaders;
            lengthValue = value;
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            ++encodingHeaders;
            encodingValue = value;
        } else if (equalsIgnoringCase(name, "Connection")) {
            if (listHas(value, "close"))
                keepAlive_ = false;
            else if (listHas(value, "keep-alive"))
                keepAlive_ = true;
        } else if (equalsIgnoringCase(name, "Expect")) {
            if (!equalsIgnoringCase(value, "100-continue"))
                return fail(417, "unsupported expectation");
            // Accepted from HTTP/1.0 but only honoured from 1.1 on.
            expectsContinue_ = request_.minorVersion >= 1;
        }
        // All fields are stored, framing ones included, in arrival order.
        request_.headers.emplace_back(std::string(name), std::string(value));
    }

    // Framing: exactly one way to find the body's end, or the request is refused.
    if (encodingHeaders > 0) {
        if (lengthHeaders > 0)
            return fail(400, "both Content-Length and Transfer-Encoding");
        if (encodingHeaders > 1 || !equalsIgnoringCase(encodingValue, "chunked"))
            return fail(501, "only the chunked transfer coding is understood");
        if (request_.minorVersion == 0)
            return fail(400, "Transfer-Encoding in an HTTP/1.0 request");
        chunked_ = true;
    } else if (lengthHeaders > 0) {
        if (lengthHeaders > 1)
            return fail(400, "repeated Content-Length");
        // Eighteen digits stay below 10^18, so stoull cannot overflow; leading zeros are allowed.
        if (lengthValue.empty() || lengthValue.size() > 18 ||
            !std::all_of(lengthValue.begin(), lengthValue.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail(400, "malformed Content-Length");
        contentLength_ = std::stoull(std::string(lengthValue));
        if (contentLength_ > limits_.maxBodyBytes)
            return fail(413, "request too large");
    }
    if (!hasBody())
        expectsContinue_ = false;
    // The request holds its own copies of the head fields, so the raw head's memory is freed
    // before the body is read.
    head_.clear();
    head_.shrink_to_fit();
    if (chunked_) {
        state_ = State::chunkSize;
    } else if (contentLength_ > 0) {
        // The exact length is reserved once, since it is already known to be within maxBodyBytes.
        request_.body.reserve(size_t(contentLength_));
        state_ = State::sizedBody;
    } else {
        state_ = State::done;
    }
    return Step::headersDone;
}

// Gathers a line in `line` over several calls and answers true once its LF arrives, with one
// trailing CR removed. The length check runs before appending, so `line` never exceeds `limit`. A
// CR counts toward the limit; the LF does not.
bool RequestParser::takeLine(std::string_view& input, std::string& line, bool& tooLong, size_t limit)
{
    size_t nl = input.find('\n');
    std::string_view piece = input.substr(0, nl);
    if (line.size() + piece.size() > limit) {
        tooLong = true;
        return false;
    }
    line.append(piece);
    if (nl == std::string_view::npos) {
        input = {};
        return false;
    }
    input.remove_prefix(nl + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

RequestParser::Step RequestParser::feedBody(std::string_view& input)
{
    constexpr size_t kMaxChunkLine = 1024;
    while (true) {
        switch (state_) {
        case State::sizedBody: {
            // The bytes still missing; the sized body never takes more than this, so pipelined
            // bytes stay in `input`.
            size_t want = size_t(contentLength_ - request_.body.size());
            size_t take = std::min(want, input.size());
            request_.body.append(input.substr(0, take));
            input.remove_prefix(take);
            if (request_.body.size() < contentLength_)
                return Step::needMore;
            state_ = State::done;
            return Step::complete;
        }
        case State::chunkSize: {
            bool tooLong = false;
            if (!takeLine(input, line_, tooLong, kMaxChunkLine))
                return tooLong ? fail(400, "chunk size line too long") : Step::needMore;
            // Chunk extensions after ';' are ignored.
            std::string_view size = std::string_view(line_).substr(0, line_.find(';'));
            size = trimmed(size);
            uint64_t n = 0;
            // At most 15 hex digits keep n below 2^60, so the accumulation cannot overflow.
            if (size.empty() || size.size() > 15)
                return fail(400, "malformed chunk size");
            for (char c : size) {
                int d = (c >= '0' && c <= '9') ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
                if (d < 0)
                    return fail(400, "malformed chunk size");
                n = n * 16 + uint64_t(d);
            }
            line_.clear();
            if (n == 0) {
                state_ = State::trailers;
                break;
            }
            // Written as a subtraction so a huge n cannot wrap the sum. Example: a limit of 1000
            // with 900 held refuses a chunk of 200.
            if (n > limits_.maxBodyBytes - request_.body.size())
                return fail(413, "request too large");
            chunkLeft_ = n;
            state_ = State::chunkData;
            break;
        }
        case State::chunkData: {
            size_t take = size_t(std::min<uint64_t>(chunkLeft_, input.size()));
            request_.body.append(input.substr(0, take));
            input.remove_prefix(take);
            chunkLeft_ -= take;
            if (chunkLeft_ > 0)
                return Step::needMore;
            state_ = State::chunkDataEnd;
            break;
        }
        case State::chunkDataEnd: {
            bool tooLong = false;
            // Only a bare line end may follow chunk data. With a limit of 2, "X\r\n" passes the
            // length check as "X\r" and then fails as non-empty, while longer garbage fails as too
            // long.
            if (!takeLine(input, line_, tooLong, 2))
                return tooLong ? fail(400, "chunk data longer than its size") : Step::needMore;
            if (!line_.empty())
                return fail(400, "chunk data longer than its size");
            state_ = State::chunkSize;
            break;
        }
        case State::trailers: {
            bool tooLong = false;
            size_t before = input.size();
            bool whole = takeLine(input, line_, tooLong, limits_.maxHeaderBytes);
            // Counts consumed bytes, line ends included, over all trailer lines, so many short
            // trailers are bounded as well as one long one.
            trailerBytes_ += before - input.size();
            if (tooLong || trailerBytes_ > limits_.maxHeaderBytes)
                return fail(431, "trailer fields too large");
            if (!whole)
                return Step::needMore;
            // An empty line ends the trailers and the request.
            bool last = line_.empty();
            line_.clear();
            if (last) {
                state_ = State::done;
                return Step::complete;
            }
            break; // trailer fields are read and dropped
        }
        case State::done:
            return Step::complete;
        case State::failed:
            return Step::failed;
        // Not reached through feed(), which sends the head state to feedHead.
        case State::head:
            return Step::needMore;
        }
    }
}

} // namespace qm::server
