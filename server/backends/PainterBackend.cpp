/*
 * Serves every backend call in-process: generation through the procedural painter, and the tools
 * through local picture operations. Each tool first decodes its uploads with decoded(), which
 * turns a decoder failure into a 400 answer naming the field. None of these calls reads the
 * cancellation flag, so each runs to its end once started. The status page always reports itself
 * reachable with one model.
 */
#include "server/backends/PainterBackend.h"

#include "server/Codec.h"

namespace qm::server {
namespace {

// Uploads that pass the header check but not the decoder are the client's fault.
Outcome<RgbImage> decoded(const Upload& upload, const char* name)
{
    // The header was bounded before this call; the decoder's error text reaches the client after
    // the quoted field name, as in "img": followed by the reason.
    auto image = decodePicture(upload.bytes);
    if (!image)
        return BackendFailure{400, std::string("\"") + name + "\": " + image.error().message, {}};
    return std::move(*image);
}

} // namespace

// Painting needs no upload, so nothing here can fail.
Outcome<Painted> PainterBackend::textToImage(const Generation& request, const std::atomic<bool>&)
{
    return Painted{paint(request.paint), {}};
}

Outcome<Painted> PainterBackend::imageToImage(const Upload& input, const Generation& request,
                                              const std::atomic<bool>&)
{
    auto in = decoded(input, "img");
    if (auto* bad = std::get_if<BackendFailure>(&in))
        return *bad;
    // Strength 0 skips painting: the answer is the input at the requested size.
    RgbImage painting =
        request.strength > 0.0 ? paint(request.paint) : RgbImage(request.paint.width, request.paint.height);
    return Painted{blendInto(std::get<RgbImage>(in), painting, request.strength), {}};
}

Outcome<Painted> PainterBackend::enhance(const Upload& picture, double factor, const std::atomic<bool>&)
{
    auto in = decoded(picture, "img");
    if (auto* bad = std::get_if<BackendFailure>(&in))
        return *bad;
    return Painted{upscale(std::get<RgbImage>(in), factor), {}};
}

Outcome<Painted> PainterBackend::restoreFace(const Upload& picture, const std::atomic<bool>&)
{
    auto in = decoded(picture, "img");
    if (auto* bad = std::get_if<BackendFailure>(&in))
        return *bad;
    return Painted{faces_.restore(std::get<RgbImage>(in)), {}};
}

Outcome<Painted> PainterBackend::removeObject(const Upload& picture, const Upload& mask, const std::atomic<bool>&)
{
    // The picture is decoded before the mask, so when both are bad the answer names "img".
    auto in = decoded(picture, "img");
    if (auto* bad = std::get_if<BackendFailure>(&in))
        return *bad;
    auto m = decoded(mask, "mask");
    if (auto* bad = std::get_if<BackendFailure>(&m))
        return *bad;
    // Qualified because the member of the same name hides the free function inside this class.
    return Painted{qm::server::removeObject(std::get<RgbImage>(in), std::get<RgbImage>(m)), {}};
}

nlohmann::json PainterBackend::status(const std::atomic<bool>&)
{
    return {{"kind", "painter"}, {"reachable", true}, {"models", nlohmann::json::array({"procedural painter"})}};
}

} // namespace qm::server
