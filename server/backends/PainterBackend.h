/*
 * Declares the painter backend, which needs only the face cascade path. It builds one FaceRestorer
 * from that path at construction, and restoreFace uses it, while generation, enhancement and
 * object removal call free functions.
 */
#pragma once
// The zero-setup backend: the procedural painter for generation and OpenCV for the tools.

#include "server/ImageOps.h"
#include "server/backends/Backend.h"

namespace qm::server {

class PainterBackend final : public Backend {
public:
    explicit PainterBackend(const std::string& faceCascade) : faces_(faceCascade) {}

    std::string kind() const override { return "painter"; }
    Outcome<Painted> textToImage(const Generation& request, const std::atomic<bool>& cancelled) override;
    Outcome<Painted> imageToImage(const Upload& input, const Generation& request,
                                  const std::atomic<bool>& cancelled) override;
    Outcome<Painted> enhance(const Upload& picture, double factor, const std::atomic<bool>& cancelled) override;
    Outcome<Painted> restoreFace(const Upload& picture, const std::atomic<bool>& cancelled) override;
    Outcome<Painted> removeObject(const Upload& picture, const Upload& mask,
                                  const std::atomic<bool>& cancelled) override;
    nlohmann::json status(const std::atomic<bool>& cancelled) override;

private:
    // Built once per backend and reused by every restoreFace call.
    FaceRestorer faces_;
};

} // namespace qm::server
