/*
 * Converts picture settings to picture metadata and back. Settings are an info dictionary plus
 * negative prompt, service, record id and input name. Metadata holds named fields of our own plus
 * a parameters text in another tool's format. The table `kFields` drives both directions, so field
 * names, info keys and write order stay aligned. Reading prefers our fields and falls back to
 * parsing the parameters text. The history, saved-picture and generated-picture writers each fill
 * a `PictureSettings` and go through `pictureMetadata`.
 */
#include "library/store/PictureSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qm {
namespace {

// Accepts only a complete integer: "12px" and "7.0" give none because parsing stops before the
// end. A leading '+' or space also gives none.
std::optional<int64_t> wholeNumber(std::string_view s)
{
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

// An out-of-range value fails in `from_chars`. "inf" and "nan" parse but are refused by the
// finiteness check.
std::optional<double> realNumber(std::string_view s)
{
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string text(const InfoValue& v)
{
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* i = std::get_if<int64_t>(&v))
        return std::to_string(*i);
    // Filled with the 17-digit form, which is returned only when no shorter precision reads back
    // equal (for example NaN, which equals nothing).
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(v));
    // Shortest text that reads back the same.
    for (int precision = 1; precision <= 17; ++precision) {
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, std::get<double>(v));
        if (std::strtod(shorter, nullptr) == std::get<double>(v))
            return shorter;
    }
    return buffer;
}

// A number keeps its kind: whole when it reads whole, else real.
void setNumber(InfoDictionary& info, const std::string& key, std::string_view s)
{
    // "20" is stored as the integer 20 and "7.5" as the real 7.5. Text that is neither, such as
    // "abc", leaves the key absent.
    if (auto whole = wholeNumber(s))
        info.setInt(key, *whole);
    else if (auto real = realNumber(s))
        info.setReal(key, *real);
}

// Our field names beside the info dictionary's keys, in the order Value::info() has them.
enum class Kind { text, number, real };
struct FieldName {
    const char* field;
    const char* key;
    Kind kind;
};
// Only "steps" and "sampler" differ from their info keys. Reading and writing both walk this
// order.
constexpr FieldName kFields[] = {
    {"prompt", "prompt", Kind::text},   {"strength", "strength", Kind::real},
    {"scale", "scale", Kind::number},   {"steps", "num_inference_steps", Kind::number},
    {"seed", "seed", Kind::number},     {"sampler", "scheduler", Kind::text},
    {"width", "width", Kind::number},   {"height", "height", Kind::number},
};

std::optional<PictureSettings> fromOurFields(const PictureMetadata& m)
{
    // The prompt field marks metadata as ours. Without it, the parameters text is tried instead.
    if (!m.field("prompt"))
        return std::nullopt;
    PictureSettings s;
    for (const auto& f : kFields) {
        auto value = m.field(f.field);
        if (!value)
            continue;
        if (f.kind == Kind::text)
            s.info.setString(f.key, *value);
        else if (f.kind == Kind::number)
            setNumber(s.info, f.key, *value);
        else if (auto real = realNumber(*value)) // "1" is a strength too
            s.info.setReal(f.key, *real);
    }
    // Absent fields become empty strings, which `pictureMetadata` omits again when writing.
    s.negativePrompt = m.field("negativePrompt").value_or("");
    s.service = m.field("service").value_or("");
    s.recordId = m.field("recordId").value_or("");
    s.inputImage = m.field("inputImage").value_or("");
    return s;
}

std::optional<PictureSettings> fromParameters(std::string_view parameters)
{
    auto p = parseParameters(parameters);
    if (!p)
        return std::nullopt;
    PictureSettings s;
    s.fromOtherTool = true;
    s.info.setString("prompt", p->prompt);
    s.negativePrompt = p->negativePrompt;
    if (auto v = p->setting("Denoising strength"))
        if (auto real = realNumber(*v))
            s.info.setReal("strength", *real);
    if (auto v = p->setting("CFG scale")) {
        // Other tools write reals ("7.0"); the scale is whole here.
        if (auto real = realNumber(*v))
            s.info.setInt("scale", std::llround(*real));
    }
    if (auto v = p->setting("Steps"))
        setNumber(s.info, "num_inference_steps", *v);
    if (auto v = p->setting("Seed"))
        setNumber(s.info, "seed", *v);
    if (auto v = p->setting("Sampler"))
        s.info.setString("scheduler", *v);
    // Splits at the first 'x': "512x768" gives 512 and 768. If either side does not parse, as in
    // "512x", neither width nor height is set.
    if (auto v = p->setting("Size")) {
        auto x = v->find('x');
        auto w = x == std::string::npos ? std::nullopt : wholeNumber(std::string_view(*v).substr(0, x));
        auto h = x == std::string::npos ? std::nullopt : wholeNumber(std::string_view(*v).substr(x + 1));
        if (w && h) {
            s.info.setInt("width", *w);
            s.info.setInt("height", *h);
        }
    }
    s.service = p->setting("Model").value_or("");
    return s;
}

} // namespace

// Writes our fields in table order, then the non-empty extras, then a parameters text for other
// tools.
PictureMetadata pictureMetadata(const PictureSettings& s)
{
    PictureMetadata m;
    for (const auto& f : kFields)
        if (const InfoValue* v = s.info.find(f.key))
            m.fields.emplace_back(f.field, text(*v));
    auto add = [&](const char* name, const std::string& value) {
        if (!value.empty())
            m.fields.emplace_back(name, value);
    };
    add("negativePrompt", s.negativePrompt);
    add("service", s.service);
    add("recordId", s.recordId);
    add("inputImage", s.inputImage);

    ParametersText p;
    p.prompt = s.info.string("prompt").value_or("");
    p.negativePrompt = s.negativePrompt;
    auto setting = [&](const char* name, const char* key) {
        if (const InfoValue* v = s.info.find(key))
            p.settings.emplace_back(name, text(*v));
    };
    setting("Steps", "num_inference_steps");
    setting("Sampler", "scheduler");
    setting("CFG scale", "scale");
    setting("Seed", "seed");
    // Size is written only when both width and height are present.
    if (s.info.find("width") && s.info.find("height"))
        p.settings.emplace_back("Size", text(*s.info.find("width")) + "x" + text(*s.info.find("height")));
    // Other tools read a denoising strength as "made from a picture".
    if (!s.inputImage.empty())
        setting("Denoising strength", "strength");
    if (!s.service.empty())
        p.settings.emplace_back("Model", s.service);
    // A settings with only a prompt yields no parameters text. Our fields alone then carry it.
    if (!p.settings.empty())
        m.parameters = formatParameters(p);
    return m;
}

// Our fields win when both forms are present.
std::optional<PictureSettings> pictureSettings(const PictureMetadata& metadata)
{
    if (auto ours = fromOurFields(metadata))
        return ours;
    if (!metadata.parameters.empty())
        return fromParameters(metadata.parameters);
    return std::nullopt;
}

// The record id and input name let a history record be rebuilt from its output file.
PictureMetadata historyPictureMetadata(const std::string& recordId, const DiscoverValue::Value& value,
                                       const std::string& inputImage)
{
    PictureSettings s;
    s.info = value.info().second;
    s.negativePrompt = std::string(NEGATIVE_PROMPT);
    s.recordId = recordId;
    s.inputImage = inputImage;
    return pictureMetadata(s);
}

PictureMetadata savedPictureMetadata(const DiscoverValue::Value& value, bool stripMetadata)
{
    // Stripping gives empty metadata: no fields and no parameters text.
    if (stripMetadata)
        return {};
    PictureSettings s;
    s.info = value.info().second;
    s.negativePrompt = std::string(NEGATIVE_PROMPT);
    return pictureMetadata(s);
}

// Every request key except the negative prompt is copied. Only keys named in `kFields` or the
// parameter settings reach the metadata.
PictureMetadata generatedPictureMetadata(const InfoDictionary& request)
{
    PictureSettings s;
    for (const auto& [key, value] : request) {
        if (key == "negative_prompt")
            s.negativePrompt = request.string(key).value_or("");
        else
            s.info.set(key, value);
    }
    return pictureMetadata(s);
}

std::optional<PictureSettings> pictureSettings(std::span<const std::uint8_t> pictureBytes)
{
    return pictureSettings(readPictureMetadata(pictureBytes));
}

} // namespace qm
