/*
 * Reads a JPEG's frame size and EXIF orientation by stepping over marker segments one length field
 * at a time. scanJpegHeader hands the body of each complete APP1 segment to exifOrientation and
 * stops at the first start-of-frame. Running out of bytes is reported with kNeedMoreData, unlike
 * malformed data, so a caller can retry with a longer prefix.
 */
#include "platform/graphics/JpegMarkers.h"

#include "platform/graphics/ImageCodec.h"

#include <cstring>

namespace qm {

namespace {

// Byte-order-aware reads inside the TIFF block that follows "Exif\0\0". All offsets are relative
// to the TIFF header's start.
struct TiffReader {
    std::span<const std::uint8_t> d;
    bool little = true;

    // Written as n <= size - off rather than off + n <= size, so a huge offset taken from the file
    // cannot wrap around.
    bool has(std::size_t off, std::size_t n) const { return off <= d.size() && n <= d.size() - off; }
    std::uint16_t u16(std::size_t off) const
    {
        // The bytes 2A 00 read as 42 in little-endian ("II") and 00 2A read as 42 in big-endian
        // ("MM").
        return little ? std::uint16_t(d[off] | d[off + 1] << 8) : std::uint16_t(d[off] << 8 | d[off + 1]);
    }
    std::uint32_t u32(std::size_t off) const
    {
        return little ? std::uint32_t(d[off]) | std::uint32_t(d[off + 1]) << 8 | std::uint32_t(d[off + 2]) << 16 |
                            std::uint32_t(d[off + 3]) << 24
                      : std::uint32_t(d[off]) << 24 | std::uint32_t(d[off + 1]) << 16 | std::uint32_t(d[off + 2]) << 8 |
                            std::uint32_t(d[off + 3]);
    }
};

bool isStartOfFrame(std::uint8_t m)
{
    // SOF0…SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

} // namespace

// Follows only the first IFD and looks for tag 0x0112. Any structural problem gives 1 rather than
// an error, so bad metadata never rejects the picture.
int exifOrientation(std::span<const std::uint8_t> p)
{
    static const std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (p.size() < 6 || std::memcmp(p.data(), kExif, 6) != 0)
        return 1;
    TiffReader t{p.subspan(6)};
    if (!t.has(0, 8))
        return 1;
    if (t.d[0] == 'I' && t.d[1] == 'I')
        t.little = true;
    else if (t.d[0] == 'M' && t.d[1] == 'M')
        t.little = false;
    else
        return 1;
    if (t.u16(2) != 42)
        return 1;
    // The first IFD's offset counts from the TIFF header. It is checked before its two-byte entry
    // count is read.
    std::size_t ifd = t.u32(4);
    if (!t.has(ifd, 2))
        return 1;
    std::size_t count = t.u16(ifd);
    for (std::size_t i = 0; i < count; ++i) {
        // Each IFD entry is 12 bytes after the 2-byte count: with the IFD at 8, entry 1 sits at 8
        // + 2 + 12 = 22.
        std::size_t e = ifd + 2 + i * 12;
        if (!t.has(e, 12))
            return 1;
        if (t.u16(e) != 0x0112)
            continue;
        // SHORT, one value, stored in the first two bytes of the value field.
        if (t.u16(e + 2) != 3 || t.u32(e + 4) != 1)
            return 1;
        int v = t.u16(e + 8);
        // Values outside 1…8 fall back to 1, so callers can index a table of the eight
        // orientations without checking.
        return v >= 1 && v <= 8 ? v : 1;
    }
    return 1;
}

Result<JpegFrameInfo> scanJpegHeader(std::span<const std::uint8_t> d)
{
    if (d.size() < 2)
        return Error{"not a picture: truncated JPEG", kNeedMoreData};
    if (d[0] != 0xFF || d[1] != 0xD8)
        return Error{"not a picture: not a JPEG"};
    JpegFrameInfo info;
    bool haveFrame = false;
    std::size_t pos = 2;
    for (;;) {
        // Markers may be preceded by any number of 0xFF fill bytes.
        while (pos < d.size() && d[pos] != 0xFF)
            ++pos; // tolerate stray bytes the way decoders do
        while (pos < d.size() && d[pos] == 0xFF)
            ++pos;
        if (pos >= d.size())
            return Error{"not a picture: truncated JPEG", kNeedMoreData};
        std::uint8_t m = d[pos++];
        // TEM (01) and RST0…RST7 carry no length field, so the next marker follows immediately.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7))
            continue; // standalone markers
        if (m == 0xD9)
            return Error{"not a picture: JPEG without a frame"};
        if (m == 0xDA) {
            if (!haveFrame)
                return Error{"not a picture: JPEG scan before frame header"};
            return info;
        }
        if (d.size() - pos < 2)
            return Error{"not a picture: truncated JPEG", kNeedMoreData};
        // The big-endian length counts its own two bytes: FF E1 00 10 means a 14-byte body. That
        // is also why a length below 2 is malformed.
        std::size_t len = std::size_t(d[pos]) << 8 | d[pos + 1];
        if (len < 2)
            return Error{"not a picture: bad JPEG segment"};
        std::size_t body = pos + 2, bodyLen = len - 2;
        // A segment may be cut off by the end of the input. Only a complete segment is parsed; an
        // incomplete one moves pos past the end and is reported as truncated below.
        bool complete = d.size() - body >= bodyLen;
        if (isStartOfFrame(m)) {
            if (!complete || bodyLen < 5)
                return complete ? Result<JpegFrameInfo>(Error{"not a picture: bad JPEG frame"})
                                : Result<JpegFrameInfo>(Error{"not a picture: truncated JPEG", kNeedMoreData});
            // The frame body begins with one precision byte, then height and width as big-endian
            // 16-bit values. That is why five bytes are required.
            info.height = d[body + 1] << 8 | d[body + 2];
            info.width = d[body + 3] << 8 | d[body + 4];
            if (info.width == 0 || info.height == 0)
                return Error{"not a picture: empty JPEG frame"};
            haveFrame = true;
            // The frame header is all we need once the orientation has been seen
            // (EXIF always comes before it in practice).
            return info;
        }
        // Once an APP1 has yielded an orientation other than 1, later APP1 segments are not
        // parsed.
        if (m == 0xE1 && complete && info.orientation == 1)
            info.orientation = exifOrientation(d.subspan(body, bodyLen));
        pos = body + bodyLen;
        if (pos > d.size())
            return Error{"not a picture: truncated JPEG", kNeedMoreData};
    }
}

} // namespace qm
