/*
 * Test helpers that talk to the service at byte level. RawSocket connects to loopback, sends raw
 * bytes and splits what comes back into HTTP/1.1 responses by Content-Length; its buffer_ outlives
 * each call, so bytes past one response stay for the next on a kept-alive connection.
 * ServiceProcess spawns the service binary on port 0 with fixed keys and a filtered environment,
 * learns its port from the first line of standard output, and stops and reaps it when destroyed.
 * The remaining functions build PNG and GIF headers declaring chosen sizes and multipart bodies
 * with a fixed boundary.
 */
#include "RawHttp.h"

#include "ServiceFixture.h"

#include <zlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Declared here so the ServiceProcess constructor can copy this process's environment.
extern char** environ;

namespace qm::server::test {

RawSocket::RawSocket(int port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect leaves fd_ at -1, which the destructor checks.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawSocket::~RawSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// ::send may take only part of the bytes, so it loops until all are out; MSG_NOSIGNAL turns a
// closed peer into an error return instead of SIGPIPE.
bool RawSocket::send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

bool RawSocket::readable(double seconds)
{
    pollfd p{fd_, POLLIN, 0};
    // Seconds become whole milliseconds, so 0.0004 s is a non-blocking check.
    return ::poll(&p, 1, int(seconds * 1000)) > 0;
}

// A time-out returns false but leaves the socket usable; only end of stream or an error sets
// closed_, and it stays set.
bool RawSocket::fill(double seconds)
{
    if (closed_ || !readable(seconds))
        return false;
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    buffer_.append(chunk, size_t(n));
    return true;
}

// Data arriving meanwhile is kept in buffer_ and ignored.
bool RawSocket::closedWithin(double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!closed_) {
        double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        // fill fails either by time-out, giving false, or by the peer closing, which ends the loop
        // with true; clamping left to 0 makes the last wait non-blocking.
        if (!fill(std::max(0.0, left)) && !closed_)
            return false;
    }
    return true;
}

// Returns nullopt on time-out, on a status line not starting "HTTP/1.1 ", or when the peer closes
// before the body is complete.
std::optional<RawSocket::Response> RawSocket::readResponse(double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto left = [&] { return std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count(); };
    while (true) {
        size_t headEnd = buffer_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            Response r;
            std::istringstream head(buffer_.substr(0, headEnd));
            std::string line;
            std::getline(head, line);
            if (line.rfind("HTTP/1.1 ", 0) != 0)
                return std::nullopt;
            // Offset 9 skips "HTTP/1.1 "; atoi stops at the space, so "200 OK" gives 200.
            r.status = std::atoi(line.c_str() + 9);
            while (std::getline(head, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                size_t colon = line.find(':');
                if (colon == std::string::npos)
                    continue;
                std::string name = line.substr(0, colon);
                // Names are lower-cased so lookups need not match the server's case; a repeated
                // header keeps its last value.
                for (char& c : name)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                r.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
            }
            if (r.status == 100) { // an interim answer: the real one follows
                // Dropping the interim head lets the next pass parse the final response from the
                // same buffer.
                buffer_.erase(0, headEnd + 4);
                continue;
            }
            // Without Content-Length the body is taken as empty.
            size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
            while (buffer_.size() < headEnd + 4 + length)
                if (left() <= 0 || !fill(left()))
                    return std::nullopt;
            r.body = buffer_.substr(headEnd + 4, length);
            // Only this response's bytes are removed; anything after stays for the next call.
            buffer_.erase(0, headEnd + 4 + length);
            return r;
        }
        if (left() <= 0 || !fill(left()))
            return std::nullopt;
    }
}

namespace {

// Most significant byte first, e.g. 13 gives bytes 00 00 00 0D.
std::string be32(uint32_t v)
{
    std::string out;
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(char((v >> s) & 0xff));
    return out;
}

} // namespace

std::string pngHeaderDeclaring(uint32_t width, uint32_t height)
{
    // The chunk's 13 data bytes are the two 4-byte sizes plus 5 fixed bytes.
    std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    // The CRC covers the chunk type and data but not the length, as PNG requires.
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size())));
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc) + std::string(64, '\0');
}

// Sizes are written low byte first, once in the header and again in the image descriptor.
std::string gifDeclaring(uint16_t width, uint16_t height)
{
    std::string gif = "GIF89a";
    gif += char(width & 0xff);
    gif += char(width >> 8);
    gif += char(height & 0xff);
    gif += char(height >> 8);
    gif += std::string("\x00\x00\x00", 3); // no colour table
    gif += std::string("\x2c\x00\x00\x00\x00", 5);
    gif += char(width & 0xff);
    gif += char(width >> 8);
    gif += char(height & 0xff);
    gif += char(height >> 8);
    gif += std::string("\x00\x02\x02\x4c\x01\x00\x3b", 7);
    return gif;
}

// Each part holds name, filename and content; at() throws std::out_of_range if fewer than three. A
// non-empty filename adds a JPEG content type.
std::string formBody(const std::vector<std::vector<std::string>>& parts)
{
    std::string body;
    for (const auto& p : parts) {
        body += "--qmBoundary\r\nContent-Disposition: form-data; name=\"" + p.at(0) + "\"";
        if (!p.at(1).empty())
            body += "; filename=\"" + p.at(1) + "\"\r\nContent-Type: image/jpeg";
        body += "\r\n\r\n" + p.at(2) + "\r\n";
    }
    return body + "--qmBoundary--\r\n";
}

std::filesystem::path ServiceProcess::binary()
{
    const char* dir = std::getenv("QUILLMERE_BINARY_DIR");
    return dir ? std::filesystem::path(dir) / "server" / "quillmere-service" : std::filesystem::path();
}

// Returns early with pid_ unset when the binary is missing.
ServiceProcess::ServiceProcess(const std::map<std::string, std::string>& environment)
{
    if (binary().empty() || !std::filesystem::exists(binary()))
        return;
    char logTemplate[] = "/tmp/quillmere-service-log-XXXXXX";
    int logFd = ::mkstemp(logTemplate);
    logFile_ = logTemplate;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;

    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        size_t eq = entry.find('=');
        // Variables starting QUILLMERE_SERVICE_ are left out, so only the caller's map sets the
        // service's own settings.
        if (eq != std::string::npos && entry.rfind("QUILLMERE_SERVICE_", 0) != 0)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["QUILLMERE_GENERATION_KEY"] = kGenerationKey;
    env["QUILLMERE_TOOL_KEY"] = kToolKey;
    // Applied last, so the caller may override even the keys.
    for (const auto& [k, v] : environment)
        env[k] = v;
    std::vector<std::string> entries;
    for (const auto& [k, v] : env)
        entries.push_back(k + "=" + v);
    // envp points into entries, which must outlive posix_spawn.
    std::vector<char*> envp;
    for (auto& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string path = binary().string();
    std::string portArg = "--port", zero = "0";
    char* argv[] = {path.data(), portArg.data(), zero.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the new descriptor, so the child keeps stdout and stderr while
    // other pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    if (::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(logFd);
    // The one "listening on http://127.0.0.1:PORT" line, within a bound.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // Closing the write end earlier makes read return 0 if the child exits first; each wait is
    // capped at 30 s.
    while (pid_ > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 30000) > 0) {
        char c[256];
        ssize_t n = ::read(out[0], c, sizeof c);
        if (n <= 0)
            break;
        line.append(c, size_t(n));
    }
    ::close(out[0]);
    size_t colon = line.rfind(':');
    // port_ is only assigned when the line has the expected prefix; the number after the last
    // colon is the port.
    if (line.rfind("listening on http://", 0) == 0 && colon != std::string::npos)
        port_ = std::atoi(line.c_str() + colon + 1);
}

// SIGTERM is followed by a blocking waitpid, so no zombie is left.
ServiceProcess::~ServiceProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!logFile_.empty())
        std::filesystem::remove(logFile_);
}

// VmHWM is the peak resident size in kB, e.g. "VmHWM: 2048 kB" gives 2097152; an ended process or
// missing line gives 0.
uint64_t ServiceProcess::peakResidentBytes() const
{
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// The log file receives the child's stderr.
std::string ServiceProcess::log() const
{
    std::ifstream in(logFile_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace qm::server::test
