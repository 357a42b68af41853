/*
 * A Picture is a handle to a shared, const Impl holding point size, scale, pixel dimensions,
 * source path, format and the Cairo surface. fromSurface, draw, decode and decodeFile create the
 * surface at once. fromFile reads only the header and marks the Impl lazy, so the first bitmap()
 * decodes the file under a once_flag and checks that it still matches the header. Input is bounded
 * by kMaxFileBytes, and outputs are written to a temporary file that is then renamed over the
 * target.
 */
#include "platform/graphics/Picture.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// Files larger than this are not pictures we accept (the largest allowed picture as a
// PNG of noise stays well below it).
constexpr std::uintmax_t kMaxFileBytes = 512ull * 1024 * 1024;

// Reads in 64 KiB chunks and stops at `limit` bytes, without reporting whether more remain. After
// a short read, ferror separates a read error from end of file.
Result<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path, std::uintmax_t limit)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return Error{"cannot open " + path.string()};
    std::vector<std::uint8_t> out;
    std::uint8_t buf[65536];
    for (;;) {
        // With limit 100000 and one full chunk read, want is min(65536, 34464) = 34464.
        std::size_t want = std::min<std::uintmax_t>(sizeof buf, limit - out.size());
        if (want == 0)
            break;
        std::size_t n = std::fread(buf, 1, want, f);
        out.insert(out.end(), buf, buf + n);
        if (n < want)
            break;
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return Error{"cannot read " + path.string()};
    return out;
}

// Writes path.tmp and then renames it over `path`, so the target is either its old file or the
// whole new one. On any failure the temporary file is removed and the target is left alone.
Status writeBytesAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return Error{"cannot write " + path.string()};
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fflush and fclose are evaluated before `ok`, so the file is always closed even after a
    // failed write.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return Error{"cannot write " + path.string()};
    }
    return success();
}

// NaN, infinity, zero and negative scales all become 1.
double validScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

} // namespace

// Shared by every copy of a picture and by Weak. After construction, only `surface` changes, and
// only once, inside the lazy decode.
struct Picture::Impl {
    Size size;
    double scale = 1;
    int pixelWidth = 0, pixelHeight = 0;
    std::optional<std::filesystem::path> source;
    ImageFormat format = ImageFormat::unknown;

    // Either set at creation, or filled once by the lazy decode.
    mutable cairo_surface_t* surface = nullptr;
    bool lazy = false;
    mutable std::once_flag decodeOnce;
    // Set with release after the decode, so isDecoded's acquire load also sees the stored surface
    // pointer.
    mutable std::atomic<bool> decodeFinished{false};

    ~Impl()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }

    // Concurrent callers wait in call_once until one decode finishes. A failed decode returns
    // normally, so the once_flag is spent and the null surface is never retried.
    cairo_surface_t* pixels() const
    {
        if (lazy)
            std::call_once(decodeOnce, [this] {
                decodeFromSource();
                decodeFinished.store(true, std::memory_order_release);
            });
        return surface;
    }

    void decodeFromSource() const
    {
        auto bytes = readBytes(*source, kMaxFileBytes);
        if (!bytes)
            return;
        auto decoded = decodeImage(*bytes);
        if (!decoded)
            return;
        // `decoded` keeps ownership until the release below, so the early return frees the
        // rejected surface.
        cairo_surface_t* s = decoded->get();
        // A file replaced under us by a different picture is treated as corrupt.
        if (cairo_image_surface_get_width(s) != pixelWidth || cairo_image_surface_get_height(s) != pixelHeight)
            return;
        surface = decoded->release();
    }
};

Picture::Picture() : impl_(std::make_shared<Impl>()) {}

Picture::Picture(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

// At scale 2, 10.5 points gives ceil(21 - 1e-6) = 21 pixels. The cap keeps the int conversion in
// range.
int Picture::pixelsFor(double points, double scale)
{
    if (!std::isfinite(points) || points <= 0)
        return 0;
    double px = points * validScale(scale);
    if (px > 1e9)
        return 1000000000;
    // 341.33 x 1 -> 342, but 100.0000000001 (float noise from a division) -> 100.
    return int(std::ceil(px - 1e-6));
}

Picture Picture::fromSurface(cairo_surface_t* surface, double scale, std::optional<Size> size)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return Picture();
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    if (w <= 0 || h <= 0)
        return Picture();
    scale = validScale(scale);
    auto impl = std::make_shared<Impl>();
    impl->scale = scale;
    // A caller's size is kept only if it rounds up to exactly this surface. With w = 342 at scale
    // 1, a size of 341.33 passes, but 340 keeps 342 / 1.
    impl->size = {w / scale, h / scale};
    if (size && pixelsFor(size->width, scale) == w && pixelsFor(size->height, scale) == h)
        impl->size = *size;
    impl->pixelWidth = w;
    impl->pixelHeight = h;
    // Pending drawing must reach the surface's memory before it is shared or copied.
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        // An ARGB32 surface is shared by adding a reference, not copied. Any other image format is
        // painted into a new ARGB32 surface.
        impl->surface = cairo_surface_reference(surface);
    } else {
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(copy);
        if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8) {
            // A mask becomes black with its coverage as alpha.
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_mask_surface(cr, surface, 0, 0);
        } else {
            cairo_set_source_surface(cr, surface, 0, 0);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(copy);
        impl->surface = copy;
    }
    return Picture(std::move(impl));
}

Picture Picture::draw(Size size, double scale, const std::function<void(cairo_t*)>& draw)
{
    scale = validScale(scale);
    int w = pixelsFor(size.width, scale), h = pixelsFor(size.height, scale);
    if (!pictureDimensionsAllowed(w, h))
        return Picture();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports allocation failure through an error-status surface rather than null.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return Picture();
    }
    cairo_t* cr = cairo_create(s);
    // Scaling before `draw` runs puts user space in points. A null `draw` leaves the picture fully
    // transparent.
    cairo_scale(cr, scale, scale);
    if (draw)
        draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    auto impl = std::make_shared<Impl>();
    impl->size = size;
    impl->scale = scale;
    impl->pixelWidth = w;
    impl->pixelHeight = h;
    impl->surface = s;
    return Picture(std::move(impl));
}

Result<Picture> Picture::decode(std::span<const std::uint8_t> bytes, double scale)
{
    auto decoded = decodeImage(bytes);
    if (!decoded)
        return decoded.error();
    Picture p = fromSurface(decoded->get(), scale);
    // Casting away const is safe here because fromSurface always returns an Impl made just for
    // this picture and not yet shared.
    auto impl = std::const_pointer_cast<Impl>(p.impl_);
    impl->format = sniffImageFormat(bytes);
    return p;
}

Result<Picture> Picture::fromFile(const std::filesystem::path& path, double scale)
{
    // One open serves the size and every window: a history loads a thousand of these at
    // start-up, and only the header is needed now. Non-blocking, so a FIFO put in a
    // picture's place cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Error{"cannot open " + path.string()};
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer{fd};
    // Refuses directories, devices and FIFOs before anything is read.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Error{"cannot open " + path.string()};
    const auto fileSize = static_cast<std::uintmax_t>(info.st_size);
    if (fileSize > kMaxFileBytes)
        return Error{"not a picture: file too large"};
    // Headers normally sit in the first few kilobytes; JPEGs with big metadata blocks
    // need more, so widen the window until the header is complete.
    Result<ImageHeader> header = Error{"not a picture"};
    std::vector<std::uint8_t> bytes;
    // The window grows 4 KiB, 32 KiB, 256 KiB, 2 MiB and so on, each capped at the file size. A 10
    // KB JPEG needing more than 4 KiB is read whole at the second step, and the loop ends because
    // the window covers the file.
    for (std::uintmax_t window = 4 * 1024;; window *= 8) {
        const std::size_t want = static_cast<std::size_t>(std::min(window, fileSize));
        // Bytes already read are kept, and pread fetches only the new tail at its own offset.
        std::size_t have = bytes.size();
        bytes.resize(want);
        while (have < want) {
            const ssize_t n = ::pread(fd, bytes.data() + have, want - have, static_cast<off_t>(have));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Error{"cannot read " + path.string()};
            if (n == 0)
                break; // shrunk while we read: what is there decides
            have += static_cast<std::size_t>(n);
        }
        bytes.resize(have);
        header = readImageHeader(bytes);
        if (header || header.error().code != kNeedMoreData || have < want || window >= fileSize)
            break;
    }
    // Only the message is passed on, so callers never see kNeedMoreData from a file that has
    // ended.
    if (!header)
        return Error{header.error().message};
    scale = validScale(scale);
    auto impl = std::make_shared<Impl>();
    impl->scale = scale;
    // The header's dimensions already have the orientation applied, as decodeImage's output does.
    // That is why the lazy decode can compare the two.
    impl->pixelWidth = header->width;
    impl->pixelHeight = header->height;
    impl->size = {header->width / scale, header->height / scale};
    impl->source = path;
    impl->format = header->format;
    impl->lazy = true;
    return Picture(std::move(impl));
}

Result<Picture> Picture::decodeFile(const std::filesystem::path& path, double scale)
{
    std::error_code ec;
    auto fileSize = std::filesystem::file_size(path, ec);
    if (ec)
        return Error{"cannot open " + path.string()};
    // Checking the size first avoids reading a file that will be refused anyway.
    if (fileSize > kMaxFileBytes)
        return Error{"not a picture: file too large"};
    auto bytes = readBytes(path, kMaxFileBytes);
    if (!bytes)
        return bytes.error();
    auto p = decode(*bytes, scale);
    if (p)
        std::const_pointer_cast<Impl>(p->impl_)->source = path;
    return p;
}

// True for the default picture and for every failed fromSurface or draw.
bool Picture::isEmpty() const { return impl_->pixelWidth == 0 || impl_->pixelHeight == 0; }
Size Picture::size() const { return impl_->size; }
double Picture::scale() const { return impl_->scale; }
int Picture::pixelWidth() const { return impl_->pixelWidth; }
int Picture::pixelHeight() const { return impl_->pixelHeight; }
cairo_surface_t* Picture::bitmap() const { return impl_->pixels(); }
const std::optional<std::filesystem::path>& Picture::sourcePath() const { return impl_->source; }
ImageFormat Picture::sourceFormat() const { return impl_->format; }

std::optional<Picture> Picture::Weak::lock() const
{
    if (auto impl = impl_.lock())
        return Picture(std::move(impl));
    return std::nullopt;
}

bool Picture::isDecoded() const
{
    if (!impl_->lazy)
        return true;
    // A decode in progress counts as not yet decoded.
    return impl_->decodeFinished.load(std::memory_order_acquire) && impl_->surface != nullptr;
}

// Cairo ARGB32 stores each pixel as a native 32-bit word with alpha in the top byte. Channels are
// un-premultiplied with rounding: alpha 128 and stored 64 give (16320 + 64) / 128 = 128.
Rgba8 Picture::pixel(int x, int y) const
{
    cairo_surface_t* s = bitmap();
    if (!s || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight())
        return {};
    const unsigned char* data = cairo_image_surface_get_data(s);
    // The row offset uses the stride, which may exceed width * 4, computed as ptrdiff_t so large
    // rows do not overflow int.
    std::uint32_t v = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s))[x];
    std::uint32_t a = v >> 24;
    if (a == 0)
        return {};
    auto un = [a](std::uint32_t c) { return std::uint8_t(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
    return {un(v >> 16 & 0xFF), un(v >> 8 & 0xFF), un(v & 0xFF), std::uint8_t(a)};
}

void Picture::drawIn(cairo_t* cr, const Rect& rect, cairo_filter_t filter) const
{
    cairo_surface_t* s = bitmap();
    if (!s || rect.isEmpty())
        return;
    cairo_save(cr);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_translate(cr, rect.x(), rect.y());
    // Pixels map to points by the scale; the point size may end inside the last pixel.
    cairo_scale(cr, rect.width() / (size().width * scale()), rect.height() / (size().height * scale()));
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    // Padding repeats the edge pixels, so filtering near the border does not blend toward
    // transparency. The clip above removes whatever extends past `rect`.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

Result<std::vector<std::uint8_t>> Picture::jpegData(int quality) const { return encodeJPEG(bitmap(), quality); }

// The whole encoding finishes before the file is touched, so a failed encode leaves any existing
// file as it was.
Status Picture::writeJPEG(const std::filesystem::path& path, int quality) const
{
    auto bytes = jpegData(quality);
    if (!bytes)
        return bytes.error();
    return writeBytesAtomically(path, *bytes);
}

Result<std::vector<std::uint8_t>> Picture::pngData() const { return encodePNG(bitmap()); }

Status Picture::writePNG(const std::filesystem::path& path) const
{
    auto bytes = pngData();
    if (!bytes)
        return bytes.error();
    return writeBytesAtomically(path, *bytes);
}

} // namespace qm
