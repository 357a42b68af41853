/*
 * Holds the composition state that the screens share: the history wrapper, which calls its hook
 * after each change, and the sampler, style and colour lists read from the catalogue. Value holds
 * the next generation's settings. generate() turns them into a payload for the current variant,
 * sends it through StableDiffusion, and hands back a copy carrying the user's own prompt for the
 * history. info() and apply() turn the settings into an InfoDictionary and back, so a history
 * entry can restore them.
 */
#include "service/DiscoverValue.h"

#include "platform/foundation/Graphemes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Random.h"
#include "service/StableDiffusion.h"
#include "service/WallTime.h"

#include <cmath>
#include <vector>

namespace qm {
namespace {

// Every call builds a fresh list, so width and height each get their own list and their own
// selection.
std::shared_ptr<Datas<double>> makeSizeList()
{
    std::vector<double> entries(std::begin(DiscoverValue::Value::kSizeEntries),
                                std::end(DiscoverValue::Value::kSizeEntries));
    return Datas<double>::create(std::move(entries), DiscoverValue::Value::kDefaultSizeIndex);
}

// The list's entry at `index` as a whole number (entries are whole already).
int64_t wholeEntry(const Datas<double>& list, int index)
{
    // at() checks the index, so an index outside the list throws instead of reading past it.
    return static_cast<int64_t>(std::trunc(list.trueDatas.at(static_cast<size_t>(index))));
}

// Answers the first index within tolerance. With the size entries, 384 gives index 2, while 400
// gives none.
std::optional<int> firstEntryNear(const Datas<double>& list, double target, double tolerance)
{
    for (size_t i = 0; i < list.trueDatas.size(); ++i)
        if (std::fabs(list.trueDatas[i] - target) < tolerance)
            return static_cast<int>(i);
    return std::nullopt;
}

// Items keep catalogue order. A name without artwork stays in the list with no image, and the
// selection starts at the first item.
std::shared_ptr<Datas<DiscoverValue::StyleItem>> makeStyleList(const std::vector<std::string>& names,
                                                                Artwork& artwork)
{
    std::vector<DiscoverValue::StyleItem> items;
    items.reserve(names.size());
    for (const auto& name : names)
        items.push_back({DiscoverValue::stylePicture(artwork, name), name});
    return Datas<DiscoverValue::StyleItem>::create(std::move(items), 0);
}

} // namespace

// --- HistoryInfo ---

const DiscoverValue::HistoryItem* DiscoverValue::HistoryInfo::find(const std::string& id) const
{
    auto it = map_.find(id);
    // The pointer stays valid until that id is removed or the map is reassigned.
    return it == map_.end() ? nullptr : &it->second;
}

void DiscoverValue::HistoryInfo::assign(HistoryMap map)
{
    map_ = std::move(map);
    changed();
}

void DiscoverValue::HistoryInfo::insert(const std::string& id, HistoryItem item)
{
    map_.insert_or_assign(id, std::move(item));
    changed();
}

void DiscoverValue::HistoryInfo::remove(const std::string& id)
{
    map_.erase(id);
    changed();
}

void DiscoverValue::HistoryInfo::changed()
{
    // The hook receives the whole map, not just the change; with no hook set, changes go
    // unreported.
    if (hook_)
        hook_(map_);
}

// --- DiscoverValue ---

DiscoverValue::DiscoverValue(const Catalogue& catalogue, HistoryMap history, HistoryInfo::Hook hook,
                             Artwork& artwork)
    : historyInfo(std::move(history), std::move(hook)),
      samplings(Datas<std::string>::create(catalogue.list(catalogue_key::samplings), 0)),
      styles(makeStyleList(catalogue.list(catalogue_key::styles), artwork)),
      colors(makeStyleList(catalogue.list(catalogue_key::colors), artwork)),
      value(std::make_shared<Value>())
{
}

std::optional<Picture> DiscoverValue::stylePicture(Artwork& artwork, const std::string& name)
{
    Picture picture = artwork.named(name);
    // An empty picture counts as no artwork.
    if (picture.isEmpty())
        return std::nullopt;
    return picture;
}

// --- Value ---

DiscoverValue::Value::Value() : Value(drawSeed()) {}

DiscoverValue::Value::Value(int64_t seed) : seedNumber(seed), imageSize(makeSizeList(), makeSizeList()) {}

void DiscoverValue::Value::setPrompt(std::string prompt)
{
    prompt_ = std::move(prompt);
    // The notice is posted after the text is stored, so observers already read the new prompt.
    NotificationCenter::defaultCenter().post(PROMPT_CHANGE_NOTIFICATION);
}

DiscoverValue::Value::Variant DiscoverValue::Value::variant() const
{
    // A quick generation wins even when an input picture is set.
    if (isQuick)
        return Variant::quick;
    return imageInput ? Variant::picture : Variant::text;
}

std::string DiscoverValue::Value::sentPrompt(std::string_view prompt)
{
    std::string out(prompt);
    // Counting graphemes rather than bytes means a 29-character prompt gets the suffix and a
    // 30-character one does not, whatever its encoding.
    if (graphemeCount(prompt) <= SHORT_PROMPT_MAX)
        out += PROMPT_SUFFIX;
    return out;
}

int64_t DiscoverValue::Value::selectedWidth() const { return wholeEntry(*imageSize.first, imageSize.first->indexSelect); }
int64_t DiscoverValue::Value::selectedHeight() const
{
    return wholeEntry(*imageSize.second, imageSize.second->indexSelect);
}

InfoDictionary DiscoverValue::Value::payload(double now, int64_t quickSeed) const
{
    const Variant kind = variant();
    InfoDictionary p;
    p.setString("prompt", sentPrompt(prompt_));
    p.setString("negative_prompt", std::string(NEGATIVE_PROMPT));
    // Quick ignores the user's settings and always sends the default size entry, 512×512. Picture
    // sends no width or height. Text sends the selected size.
    switch (kind) {
    case Variant::quick:
        p.setReal("strength", 0.9);
        p.setReal("scale", 7.5);
        p.setInt("num_inference_steps", 30);
        p.setInt("seed", quickSeed);
        p.setInt("width", wholeEntry(*imageSize.first, imageSize.first->defaultIndex));
        p.setInt("height", wholeEntry(*imageSize.second, imageSize.second->defaultIndex));
        p.setString("scheduler", "euler_a");
        break;
    case Variant::text:
        p.setInt("scale", promptStrength);
        p.setInt("num_inference_steps", step);
        p.setInt("seed", seedNumber);
        p.setInt("width", selectedWidth());
        p.setInt("height", selectedHeight());
        p.setString("scheduler", sampling);
        break;
    case Variant::picture:
        p.setReal("strength", imageStrength);
        p.setInt("scale", promptStrength);
        p.setInt("num_inference_steps", step);
        p.setInt("seed", seedNumber);
        p.setString("scheduler", sampling);
        break;
    }
    // The issue and expiry times bracket `now` with a 90-second window.
    p.setReal("iat", now - 30);
    p.setReal("exp", now + 60);
    return p;
}

InfoDictionary DiscoverValue::Value::generate(Completion completion)
{
    return generate(StableDiffusion::shared(), std::move(completion));
}

InfoDictionary DiscoverValue::Value::generate(StableDiffusion& client, Completion completion)
{
    // The fresh seed is drawn on every call but only the quick variant sends it.
    InfoDictionary sent = payload(secondsSince1970(), drawSeed());
    // The copy is taken before `sent` is moved into the client. It carries the unsuffixed prompt,
    // as shown to the user.
    InfoDictionary answer = sent;
    answer.setString("prompt", prompt_);
    // variant() answers picture only when imageInput is set, so the dereference has a picture.
    if (variant() == Variant::picture)
        client.imageToImage(*imageInput, std::move(sent), std::move(completion));
    else
        client.textToImage(std::move(sent), std::move(completion));
    return answer;
}

std::pair<std::optional<Picture>, InfoDictionary> DiscoverValue::Value::info() const
{
    InfoDictionary d;
    d.setString("prompt", prompt_);
    // Every setting is recorded whatever the variant, including strength and size.
    d.setReal("strength", imageStrength);
    d.setInt("scale", promptStrength);
    d.setInt("num_inference_steps", step);
    d.setInt("seed", seedNumber);
    d.setString("scheduler", sampling);
    d.setInt("width", selectedWidth());
    d.setInt("height", selectedHeight());
    return {imageInput, std::move(d)};
}

std::optional<Picture> DiscoverValue::Value::apply(const InfoDictionary& info, std::optional<Picture> picture)
{
    setPrompt(info.string("prompt").value_or(""));
    // Fallbacks differ from a new Value's defaults: 20 steps instead of 35. A missing seed draws a
    // new one.
    promptStrength = info.integer("scale").value_or(7);
    step = info.integer("num_inference_steps").value_or(20);
    if (auto seed = info.integer("seed"))
        seedNumber = *seed;
    else
        seedNumber = drawSeed();
    sampling = info.string("scheduler").value_or("k_lms");

    auto width = info.integer("width");
    auto height = info.integer("height");
    // The size changes only when both numbers match entries. 512×300 leaves both selections as
    // they were, and the height is searched only after the width matched.
    if (width && height) {
        auto w = firstEntryNear(*imageSize.first, static_cast<double>(*width), 0.1);
        auto h = w ? firstEntryNear(*imageSize.second, static_cast<double>(*height), 0.1) : std::nullopt;
        if (w && h) {
            imageSize.first->indexSelect = *w;
            imageSize.second->indexSelect = *h;
        }
    }
    // A quick generation's 0.9 is a real like any other and is taken over.
    if (auto strength = info.real("strength"))
        imageStrength = *strength;
    imageInput = picture;
    return picture;
}

} // namespace qm
