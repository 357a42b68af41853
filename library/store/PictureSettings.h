#pragma once
// The generation settings a picture file carries, in the model's terms: the info
// dictionary of Value::info() / apply, plus the history record the picture belongs to.
// Maps them to the embedded metadata and back (ours first, else another tool's text).

#include "platform/foundation/InfoDictionary.h"
#include "platform/graphics/PictureMetadata.h"
#include "service/DiscoverValue.h"

#include <optional>
#include <span>
#include <string>

namespace qm {

struct PictureSettings {
    InfoDictionary info;        // "prompt", "strength", "scale", "num_inference_steps", "seed", "scheduler", "width", "height"
    std::string negativePrompt;
    std::string service;        // the service or model, when known
    std::string recordId;       // the history record this picture is the output of
    std::string inputImage;     // that record's input file name, when it had an input
    bool fromOtherTool = false; // read from another tool's "parameters" text
};

PictureMetadata pictureMetadata(const PictureSettings& settings);
// None when the metadata holds no settings we can read.
std::optional<PictureSettings> pictureSettings(const PictureMetadata& metadata);
// What a history output picture carries: `value`'s settings, the negative prompt every
// request sends, its record id and input file name (empty: none).
PictureMetadata historyPictureMetadata(const std::string& recordId, const DiscoverValue::Value& value,
                                       const std::string& inputImage);
// What a saved or shared copy carries; nothing when the `strip_metadata` setting is on.
PictureMetadata savedPictureMetadata(const DiscoverValue::Value& value, bool stripMetadata);
// What the picture a request answered carries: the request's settings (its
// "negative_prompt" member as the negative prompt).
PictureMetadata generatedPictureMetadata(const InfoDictionary& request);

// The settings a picture file's bytes carry.
std::optional<PictureSettings> pictureSettings(std::span<const std::uint8_t> pictureBytes);

} // namespace qm
