// libFuzzer entry: a discovery answer's body (the byte after the first chooses between a
// failed exchange and an answer) becomes a host. Whatever becomes a host must be a usable
// address as written, also with a request path after it: no byte of it may be cut off or
// read differently on the way to the HTTP client.

#include "platform/net/UrlPolicy.h"
#include "service/StableDiffusion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    qm::HttpResponse response;
    if (data[0] & 1)
        response.error = qm::httpError(qm::HttpErrorKind::Transport, "no connection");
    response.status = 200;
    response.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string host = qm::StableDiffusion::hostFromAnswer(response);
    if (host == "https://")
        return 0; // not known: discovery asks again
    if (response.error)
        std::abort(); // a failed exchange never gives a host
    // Stored unchanged when it mentions "http", otherwise behind "https://".
    const std::string& body = response.body;
    if (body.find("http") != std::string::npos ? host != body : host != "https://" + body)
        std::abort();
    if (host.find('\0') != std::string::npos)
        std::abort();
    for (const char* path : {"", "/txt2img", "/remove_object"}) {
        auto checked = qm::checkRequestUrl(host + path);
        if (!checked || checked->host.empty())
            std::abort();
    }
    return 0;
}
