#pragma once
// Generation settings carried inside picture files: our XMP packet (our own namespace,
// attributes of one rdf:Description) and the one-line "parameters" text other tools
// write, as a JPEG comment and a PNG iTXt chunk. Reading is bounded and tolerant: a
// packet that is too large or malformed is ignored, the picture itself is never at stake.

#include "platform/foundation/Result.h"
#include "platform/graphics/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class Picture;

inline constexpr std::string_view kSettingsNamespace = "https://quillmere.app/ns/settings/1.0/";
inline constexpr std::string_view kSettingsPrefix = "qms";
// Larger packets or texts are not read (a JPEG segment holds 64 KiB anyway).
inline constexpr std::size_t kMaxMetadataBytes = 256 * 1024;

struct PictureMetadata {
    using Field = std::pair<std::string, std::string>;

    std::vector<Field> fields; // our namespace's properties, in writing order
    std::string parameters;    // the other tools' one-line settings text; empty: none

    bool empty() const { return fields.empty() && parameters.empty(); }
    std::optional<std::string> field(std::string_view name) const;
    friend bool operator==(const PictureMetadata&, const PictureMetadata&) = default;
};

// The XMP packet holding `fields`, and its reading: none when the packet is malformed,
// too large or does not declare our namespace.
std::string xmpPacket(const std::vector<PictureMetadata::Field>& fields);
std::optional<std::vector<PictureMetadata::Field>> parseXmpPacket(std::string_view packet);

// The "parameters" text: prompt lines, an optional "Negative prompt: " line, and a last
// line of "Key: value" pairs separated by ", " (a value with a comma is quoted).
struct ParametersText {
    std::string prompt;
    std::string negativePrompt;
    std::vector<std::pair<std::string, std::string>> settings;
    std::optional<std::string> setting(std::string_view key) const;
};
std::string formatParameters(const ParametersText& text);
// None when the text has no settings line.
std::optional<ParametersText> parseParameters(std::string_view text);

// The encoded JPEG or PNG `picture` with `metadata` added (after the JFIF header, after
// IHDR). Empty metadata answers the bytes unchanged. Fails for other formats or a
// structure it cannot follow.
Result<std::vector<std::uint8_t>> embedMetadata(std::span<const std::uint8_t> picture, const PictureMetadata& metadata);

// `picture` encoded as JPEG (at `quality`) or PNG with `metadata` embedded, and written
// to a file atomically; the folder must exist.
Result<std::vector<std::uint8_t>> encodePicture(const Picture& picture, ImageFormat format,
                                                const PictureMetadata& metadata, int quality = 100);
Status writePicture(const Picture& picture, const std::filesystem::path& path, ImageFormat format,
                    const PictureMetadata& metadata, int quality = 100);

// What a JPEG or PNG carries (our XMP's fields, the "parameters" text); empty for other
// formats, damaged files and oversized or malformed packets.
PictureMetadata readPictureMetadata(std::span<const std::uint8_t> picture);

} // namespace qm
