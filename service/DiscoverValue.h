#pragma once
// The state of prompt composition shared by the screens: the kept history, the sampler,
// style and colour lists, and the settings of the next generation (DiscoverValue::Value),
// which also builds the request payload.

#include "compose/catalogue/Catalogue.h"
#include "compose/catalogue/Datas.h"
#include "platform/foundation/InfoDictionary.h"
#include "platform/graphics/Artwork.h"
#include "platform/graphics/Picture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qm {

class StableDiffusion;

// Appended to short prompts; the service paints better with it.
inline constexpr std::string_view PROMPT_SUFFIX =
    " highly detailed, digital painting, trending on artstation, concept art, smooth, sharp focus, backlit, rim "
    "light, illustration, 5, 8 k";
inline constexpr std::string_view NEGATIVE_PROMPT =
    "cropped, out of frame, watermark, bad artist, blur, blurry, text, b&w, bad art, poorly drawn, blurry, "
    "disfigured, deformed, extra limbs, ugly hands, extra fingers";

// Prompts up to this many user-perceived characters get PROMPT_SUFFIX.
inline constexpr size_t SHORT_PROMPT_MAX = 29;

inline constexpr std::string_view PROMPT_CHANGE_NOTIFICATION = "discover.prompt.change";

class DiscoverValue {
public:
    class Value;

    struct HistoryItem {
        Picture image; // the output picture
        std::shared_ptr<Value> value;
    };
    // Ordered by id; ids are start times, so this is also oldest first for ids of equal length.
    using HistoryMap = std::map<std::string, HistoryItem>;

    // The history map with a hook that runs after every change, however it is made.
    class HistoryInfo {
    public:
        using Hook = std::function<void(const HistoryMap&)>;

        HistoryInfo() = default;
        HistoryInfo(HistoryMap map, Hook hook) : map_(std::move(map)), hook_(std::move(hook)) {}

        const HistoryMap& map() const { return map_; }
        const HistoryItem* find(const std::string& id) const;
        size_t size() const { return map_.size(); }
        bool empty() const { return map_.empty(); }
        auto begin() const { return map_.begin(); }
        auto end() const { return map_.end(); }

        // Each runs the hook afterwards, also when nothing was there to remove.
        void assign(HistoryMap map);
        void insert(const std::string& id, HistoryItem item);
        void remove(const std::string& id);

        void setHook(Hook hook) { hook_ = std::move(hook); }

    private:
        void changed();
        HistoryMap map_;
        Hook hook_;
    };

    struct StyleItem {
        std::optional<Picture> image; // the artwork named like the entry, when there is one
        std::string name;
    };

    // Loads nothing itself: the history comes in, already read. Style and colour pictures
    // come from `artwork`.
    DiscoverValue(const Catalogue& catalogue, HistoryMap history, HistoryInfo::Hook hook,
                  Artwork& artwork = Artwork::shared());
    DiscoverValue(const DiscoverValue&) = delete;
    DiscoverValue& operator=(const DiscoverValue&) = delete;

    HistoryInfo historyInfo;
    std::shared_ptr<Datas<std::string>> samplings;
    std::shared_ptr<Datas<StyleItem>> styles;
    std::shared_ptr<Datas<StyleItem>> colors;
    std::shared_ptr<Value> value;

    // The artwork picture named `name` (read lazily); none when the artwork has no such
    // picture or the name could reach outside its folder.
    static std::optional<Picture> stylePicture(Artwork& artwork, const std::string& name);
};

// The parameters of one generation. Reference semantics: screens share one instance.
class DiscoverValue::Value {
public:
    enum class Variant { quick, text, picture };
    // (picture or none, status): see StableDiffusion::GenerationCompletion.
    using Completion = std::function<void(std::optional<Picture>, int)>;

    static constexpr double kSizeEntries[] = {256, 320, 384, 448, 512};
    static constexpr int kDefaultSizeIndex = 4;

    Value(); // with a freshly drawn seed
    explicit Value(int64_t seed); // a known seed, as read back from the history
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    std::optional<Picture> imageInput;
    const std::string& prompt() const { return prompt_; }
    // Stores the text, then posts "discover.prompt.change".
    void setPrompt(std::string prompt);
    double imageStrength = 0.5;
    int64_t promptStrength = 7;
    int64_t step = 35;
    int64_t seedNumber;
    std::string sampling = "k_lms";
    std::pair<std::shared_ptr<Datas<double>>, std::shared_ptr<Datas<double>>> imageSize;
    bool isQuick = true;
    bool isSeedAuto = true;

    Variant variant() const;
    // The prompt as sent: short prompts get PROMPT_SUFFIX.
    static std::string sentPrompt(std::string_view prompt);
    // The payload of the current variant at calendar time `now`; `quickSeed` is the fresh
    // seed the quick variant sends instead of seedNumber.
    InfoDictionary payload(double now, int64_t quickSeed) const;

    // Builds the payload, starts one request on `client` (the shared one by default) and
    // answers the payload with the user's own prompt. The completion runs later on the main
    // queue, at most once.
    InfoDictionary generate(Completion completion);
    InfoDictionary generate(StableDiffusion& client, Completion completion);

    // (imageInput, the settings as an info dictionary).
    std::pair<std::optional<Picture>, InfoDictionary> info() const;
    // Writes an info dictionary back; a missing key or one of another kind falls back
    // key by key. Answers `picture`, which becomes imageInput.
    std::optional<Picture> apply(const InfoDictionary& info, std::optional<Picture> picture);

    int64_t selectedWidth() const;
    int64_t selectedHeight() const;

private:
    std::string prompt_;
};

} // namespace qm
