#pragma once
// An immutable picture: Cairo ARGB32 pixels (premultiplied) with a size in points and a
// scale in pixels per point. Copies share the pixels. A picture read with fromFile knows
// its size from the file's header and decodes the pixels on first use.
//
// Pixel size is the point size times the scale, rounded up: a picture 341.33 points high
// at scale 1 has 342 rows, and its last row is only partly inside the picture.

#include "platform/foundation/Result.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/ImageCodec.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qm {

// One pixel as straight (not premultiplied) 8-bit RGBA.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

class Picture {
public:
    // The empty picture: 0 x 0 points, no pixels.
    Picture();

    // Shares `surface` (an image surface; other formats are converted to ARGB32). The
    // caller must not draw into it afterwards: pictures never change. `size` in points
    // defaults to pixels / scale; a given size must round up to the surface's pixels.
    static Picture fromSurface(cairo_surface_t* surface, double scale = 1.0, std::optional<Size> size = {});

    // A new transparent picture of `size` points at `scale`, drawn by `draw` with the
    // context already scaled so that user space is in points. Empty when the size is
    // empty or larger than a picture may be.
    static Picture draw(Size size, double scale, const std::function<void(cairo_t*)>& draw);

    // Decodes JPEG, PNG, WebP or GIF (first frame), recognised by its magic bytes.
    static Result<Picture> decode(std::span<const std::uint8_t> bytes, double scale = 1.0);
    // Reads only the header now; the pixels are decoded on first use. A file that turns
    // out corrupt then gives a picture without pixels (bitmap() is null).
    static Result<Picture> fromFile(const std::filesystem::path& path, double scale = 1.0);
    // Reads and decodes the whole file now.
    static Result<Picture> decodeFile(const std::filesystem::path& path, double scale = 1.0);

    bool isEmpty() const;
    Size size() const;
    double scale() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // The pixels (decoding a file-backed picture now); null for the empty picture or a
    // file that failed to decode. Valid while any copy of this picture lives.
    cairo_surface_t* bitmap() const;
    // True once the pixels exist in memory (always, except for an undecoded file).
    bool isDecoded() const;

    // The file this picture was read from, when it came unchanged from one.
    const std::optional<std::filesystem::path>& sourcePath() const;
    ImageFormat sourceFormat() const;

    // Straight RGBA of pixel (x, y); transparent outside the picture or without pixels.
    Rgba8 pixel(int x, int y) const;

    // Paints the picture stretched into `rect` (points of the context's user space).
    void drawIn(cairo_t* cr, const Rect& rect, cairo_filter_t filter = CAIRO_FILTER_GOOD) const;

    Result<std::vector<std::uint8_t>> jpegData(int quality = 100) const;
    Status writeJPEG(const std::filesystem::path& path, int quality = 100) const;
    Result<std::vector<std::uint8_t>> pngData() const;
    Status writePNG(const std::filesystem::path& path) const;

    // Same shared pixels (not a pixel comparison).
    bool isSameAs(const Picture& other) const { return impl_ == other.impl_; }

    // Pixel count for a size in points at a scale (rounded up, tolerant of float noise).
    static int pixelsFor(double points, double scale);

private:
    struct Impl;
    explicit Picture(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> impl_;

public:
    // Refers to a picture without keeping it alive: for lists that watch pictures
    // owned elsewhere.
    class Weak {
    public:
        explicit Weak(const Picture& picture) : impl_(picture.impl_) {}
        // The picture while any copy of it lives.
        std::optional<Picture> lock() const;

    private:
        std::weak_ptr<const Impl> impl_;
    };
};

} // namespace qm
