/*
 * Reads a JSON vocabulary that maps short phrases to scene terms (subject motifs, times, weather,
 * finishes and framings) and matches prompts against it. VocabularyReader checks the whole
 * document and fails at the first fault, with a message naming the section and entry. It fills the
 * phrase map and the word count of the longest phrase. Vocabulary::read folds a prompt into words
 * and takes the longest known phrase at each position to build a PromptReading. shared() loads the
 * resource file once. If that fails it logs a warning and keeps an empty vocabulary, for which
 * read returns an empty reading.
 */
#include "server/painter/Vocabulary.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace qm::server::painter {
namespace {

using json = nlohmann::json;

// Bytes from 0x80 up count as word bytes, so a multibyte UTF-8 character stays inside its word.
// Only ASCII capitals are folded.
bool isWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c); }

// The prompt as folded words, at most kMaxPromptWords of them.
std::vector<std::string> wordsOf(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    // The extra pass past the end reads a space, which flushes the last word. Words past
    // kMaxPromptWords are dropped.
    for (size_t i = 0; i <= text.size() && words.size() < kMaxPromptWords; ++i) {
        unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (isWordByte(c)) {
            word.push_back(fold(c));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    return words;
}

} // namespace

// Builds a vocabulary from its JSON, refusing the whole file at the first fault.
class VocabularyReader {
public:
    // The size is checked before parsing. Parsing without exceptions turns bad JSON into a
    // discarded value. Missing sections are allowed. Present ones are checked in the set's sorted
    // order, so a fault in "framings" is reported before one in "weather".
    Result<Vocabulary> read(std::string_view text)
    {
        if (text.size() > kMaxVocabularyBytes)
            return Error{"the vocabulary is larger than " + std::to_string(kMaxVocabularyBytes / 1024) + " KiB"};
        json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            return Error{"the vocabulary is not a JSON object"};
        static const std::set<std::string> sections{"subjects", "times", "weather", "styles", "framings"};
        for (const auto& [key, value] : doc.items())
            if (!sections.count(key))
                return Error{"unknown section \"" + key + "\""};
        for (const auto& section : sections) {
            auto it = doc.find(section);
            if (it == doc.end())
                continue;
            if (!it->is_array())
                return Error{"\"" + section + "\" must be a list"};
            if (it->size() > kMaxVocabularyEntries)
                return Error{"\"" + section + "\" has more than " + std::to_string(kMaxVocabularyEntries) + " entries"};
            for (size_t i = 0; i < it->size(); ++i)
                if (auto bad = entry(section, (*it)[i]))
                    return Error{section + "[" + std::to_string(i) + "]: " + *bad};
        }
        // The vocabulary is moved out, so each reader serves one read.
        return std::move(vocabulary_);
    }

private:
    using Category = Vocabulary::Term::Category;

    // The entry's fault, if any.
    std::optional<std::string> entry(const std::string& section, const json& e)
    {
        if (!e.is_object())
            return "must be an object";
        static const std::map<std::string, std::pair<std::string, Category>> heads{
            {"subjects", {"motif", Category::Subject}}, {"times", {"time", Category::Time}},
            {"weather", {"weather", Category::Weather}}, {"styles", {"style", Category::Finish}},
            {"framings", {"framing", Category::Framing}}};
        // The section always comes from the fixed set, so at() always finds it.
        const auto& [headKey, category] = heads.at(section);
        std::set<std::string> allowed{headKey, "words"};
        if (category == Category::Subject)
            allowed.insert({"plurals", "size", "setting"});
        for (const auto& [key, value] : e.items())
            if (!allowed.count(key))
                return "unknown key \"" + key + "\"";

        auto head = e.find(headKey);
        if (head == e.end() || !head->is_string())
            return "\"" + headKey + "\" must be text";
        Vocabulary::Term term;
        term.category = category;
        auto value = valueNamed(category, head->get<std::string>());
        if (!value)
            return "unknown " + headKey + " \"" + head->get<std::string>() + "\"";
        term.value = *value;

        if (category == Category::Subject) {
            Motif motif = Motif(term.value);
            // The default size depends on the motif's kind, unless "size" is given between 0.02
            // and 1.2.
            term.size = defaultSize(kindOf(motif));
            if (auto it = e.find("size"); it != e.end()) {
                if (!it->is_number() || it->get<double>() < 0.02 || it->get<double>() > 1.2)
                    return std::string("\"size\" must be a number from 0.02 to 1.2");
                term.size = float(it->get<double>());
            }
            if (auto it = e.find("setting"); it != e.end()) {
                std::optional<Motif> setting = it->is_string() ? motifNamed(it->get<std::string>()) : std::nullopt;
                if (!setting || kindOf(*setting) != MotifKind::Terrain)
                    return std::string("\"setting\" must name a ground or water motif");
                term.setting = setting;
            }
        }
        // The map stores a copy of the term as it stands at each call. So "words" phrases map to
        // the singular term, and the plurals, added after plural is set, map to the plural one.
        if (auto bad = phrases(e, "words", term, true))
            return bad;
        if (category == Category::Subject) {
            term.plural = true;
            if (auto bad = phrases(e, "plurals", term, false))
                return bad;
        }
        return std::nullopt;
    }

    // The name of Finish::None is refused so that no phrase maps to None, which read() treats as
    // "no finish yet".
    static std::optional<uint8_t> valueNamed(Category category, const std::string& name)
    {
        std::optional<uint8_t> v;
        auto take = [&](auto named) {
            if (named)
                v = uint8_t(*named);
        };
        switch (category) {
        case Category::Subject: take(motifNamed(name)); break;
        case Category::Time: take(timeNamed(name)); break;
        case Category::Weather: take(weatherNamed(name)); break;
        case Category::Finish:
            if (name != nameOf(Finish::None))
                take(finishNamed(name));
            break;
        case Category::Framing: take(framingNamed(name)); break;
        }
        return v;
    }

    static float defaultSize(MotifKind kind)
    {
        switch (kind) {
        case MotifKind::Scenery: return 0.4f;
        case MotifKind::Vehicle: return 0.18f;
        case MotifKind::Plant: return 0.45f;
        case MotifKind::Creature: return 0.25f;
        case MotifKind::Cosmic: return 0.35f;
        default: return 0.3f;
        }
    }

    // Phrases must be unique across all sections, because they share one map. longestPhrase_
    // bounds how many words read() tries at once.
    std::optional<std::string> phrases(const json& e, const char* key, const Vocabulary::Term& term, bool required)
    {
        auto it = e.find(key);
        if (it == e.end())
            return required ? std::optional<std::string>(std::string("\"") + key + "\" is missing") : std::nullopt;
        if (!it->is_array() || it->size() > kMaxWordsPerEntry)
            return std::string("\"") + key + "\" must be a list of at most " + std::to_string(kMaxWordsPerEntry) + " phrases";
        for (const auto& p : *it) {
            if (!p.is_string())
                return std::string("\"") + key + "\" must hold text";
            auto phrase = normalised(p.get<std::string>());
            if (!phrase)
                return "\"" + p.get<std::string>() + "\" is not one to three lower-case words";
            if (!vocabulary_.phrases_.emplace(phrase->first, term).second)
                return "\"" + phrase->first + "\" appears twice";
            vocabulary_.longestPhrase_ = std::max(vocabulary_.longestPhrase_, phrase->second);
        }
        return std::nullopt;
    }

    // The phrase with hyphens as spaces and its word count, or nothing when it is not
    // made of lower-case letters and digits.
    static std::optional<std::pair<std::string, int>> normalised(const std::string& text)
    {
        if (text.empty() || text.size() > kMaxPhraseChars)
            return std::nullopt;
        std::string out;
        int count = 0;
        bool inWord = false;
        for (char c : text) {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                if (!inWord)
                    ++count;
                inWord = true;
                out.push_back(c);
            } else if (c == ' ' || c == '-') {
                if (!inWord)
                    return std::nullopt; // leading or doubled separator
                inWord = false;
                out.push_back(' ');
            } else {
                return std::nullopt;
            }
        }
        if (!inWord || count > kMaxPhraseWords)
            return std::nullopt;
        return std::pair{out, count};
    }

    Vocabulary vocabulary_;
};

bool PromptReading::hasWeather() const
{
    return std::any_of(weather.begin(), weather.end(), [](bool b) { return b; });
}

Result<Vocabulary> Vocabulary::parse(std::string_view json)
{
    return VocabularyReader().read(json);
}

// Reads at most one byte over the limit. An oversized file then fails parse's size check without
// being read in full.
Result<Vocabulary> Vocabulary::load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error{"cannot read " + file.string()};
    std::string text(kMaxVocabularyBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    auto parsed = parse(text);
    if (!parsed)
        return Error{file.string() + ": " + parsed.error().message};
    return parsed;
}

std::filesystem::path Vocabulary::resourcePath()
{
    return Paths().resourceDir() / "painter-vocabulary.json";
}

Vocabulary Vocabulary::loadOrEmpty(const std::filesystem::path& file)
{
    auto loaded = load(file);
    if (loaded)
        return std::move(*loaded);
    logWarning("painter vocabulary: " + loaded.error().message + "; painting abstract compositions only");
    return Vocabulary();
}

const Vocabulary& Vocabulary::shared()
{
    // A function-local static, built once on first use.
    static const Vocabulary vocabulary = loadOrEmpty(resourcePath());
    return vocabulary;
}

// At each position it tries the longest possible phrase first, down to one word, and an unmatched
// word is skipped. For example, with "sea" and "sea lion" known, "a sea lion" skips "a" and then
// matches "sea lion" as two words.
PromptReading Vocabulary::read(std::string_view prompt) const
{
    PromptReading reading;
    if (phrases_.empty())
        return reading;
    auto words = wordsOf(prompt);
    std::string key;
    for (size_t i = 0; i < words.size();) {
        const Term* found = nullptr;
        size_t used = 1;
        for (size_t n = std::min(size_t(longestPhrase_), words.size() - i); n >= 1 && !found; --n) {
            key = words[i];
            for (size_t k = 1; k < n; ++k)
                key.append(" ").append(words[i + k]);
            if (auto it = phrases_.find(key); it != phrases_.end()) {
                found = &it->second;
                used = n;
            }
        }
        i += used;
        if (!found)
            continue;
        switch (found->category) {
        // The first mention of a motif keeps its size and setting, and later mentions can only
        // make it plural. At most kMaxMentions distinct motifs are kept.
        case Term::Category::Subject: {
            Motif motif = Motif(found->value);
            auto same = std::find_if(reading.subjects.begin(), reading.subjects.end(),
                                     [&](const SubjectMention& m) { return m.motif == motif; });
            if (same != reading.subjects.end())
                same->plural = same->plural || found->plural;
            else if (reading.subjects.size() < kMaxMentions)
                reading.subjects.push_back({motif, found->plural, found->size, found->setting});
            break;
        }
        // The first time and the first finish win, every weather adds up, and the last framing
        // wins.
        case Term::Category::Time:
            if (!reading.time)
                reading.time = TimeOfDay(found->value);
            break;
        case Term::Category::Weather: reading.weather[found->value] = true; break;
        case Term::Category::Finish:
            if (reading.finish == Finish::None)
                reading.finish = Finish(found->value);
            break;
        case Term::Category::Framing: reading.framing = Framing(found->value); break;
        }
    }
    return reading;
}

// The distinct motifs reachable by any phrase, in sorted order.
std::vector<Motif> Vocabulary::motifsNamed() const
{
    std::set<Motif> motifs;
    for (const auto& [phrase, term] : phrases_)
        if (term.category == Term::Category::Subject)
            motifs.insert(Motif(term.value));
    return {motifs.begin(), motifs.end()};
}

} // namespace qm::server::painter
