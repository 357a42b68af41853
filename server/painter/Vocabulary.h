#pragma once
// The words the painter understands: subject words (with plurals and synonyms) mapped to
// motifs, and the words for times of day, weather, finishing styles and framing. Read
// from resources/painter-vocabulary.json, checked in full before it is used.

#include "platform/foundation/Result.h"
#include "server/painter/Motif.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::server::painter {

// Bounds on the vocabulary file; anything beyond them makes the whole file invalid.
inline constexpr size_t kMaxVocabularyBytes = 256 * 1024;
inline constexpr size_t kMaxVocabularyEntries = 512;
inline constexpr size_t kMaxWordsPerEntry = 64;
inline constexpr size_t kMaxPhraseChars = 32;
inline constexpr int kMaxPhraseWords = 3;
// Only the start of a prompt is read; real prompts are far shorter.
inline constexpr size_t kMaxPromptWords = 4096;
// Subjects kept from one prompt (the layout uses the first few).
inline constexpr size_t kMaxMentions = 8;

struct SubjectMention {
    Motif motif;
    bool plural = false;       // named in the plural: drawn as a group
    float size = 0;            // nominal height as a share of the picture's height
    std::optional<Motif> setting; // the terrain it brings when the prompt names none
};

// What the painter read in one prompt.
struct PromptReading {
    std::vector<SubjectMention> subjects; // distinct motifs in prompt order
    std::optional<TimeOfDay> time;        // the first one named
    std::array<bool, kWeatherCount> weather{};
    Finish finish = Finish::None;         // the first one named
    Framing framing = Framing::Scene;

    bool has(Weather w) const { return weather[size_t(w)]; }
    bool hasWeather() const;
    // Subjects, a time or weather make a scene; otherwise the abstract compositions.
    bool paintsScene() const { return !subjects.empty() || time || hasWeather(); }
};

class Vocabulary {
public:
    // Knows no words: every prompt falls back to the compositions.
    Vocabulary() = default;

    // {"subjects": [{"motif", "words", "plurals"?, "size"?, "setting"?}], "times": [{"time",
    // "words"}], "weather": [{"weather", "words"}], "styles": [{"style", "words"}],
    // "framings": [{"framing", "words"}]}. Phrases are one to three lower-case words of
    // letters and digits (a hyphen counts as a space); a phrase may appear only once.
    static Result<Vocabulary> parse(std::string_view json);
    static Result<Vocabulary> load(const std::filesystem::path& file);

    // The vocabulary in `file`, or (with a log line saying why) the empty one.
    static Vocabulary loadOrEmpty(const std::filesystem::path& file);
    // painter-vocabulary.json among the resources, loaded on first use.
    static const Vocabulary& shared();
    static std::filesystem::path resourcePath();

    PromptReading read(std::string_view prompt) const;

    bool empty() const { return phrases_.empty(); }
    // Every motif some phrase calls for.
    std::vector<Motif> motifsNamed() const;

private:
    struct Term {
        enum class Category : uint8_t { Subject, Time, Weather, Finish, Framing };
        Category category = Category::Subject;
        uint8_t value = 0;
        bool plural = false;
        float size = 0;
        std::optional<Motif> setting;
    };
    std::unordered_map<std::string, Term> phrases_;
    int longestPhrase_ = 1;

    friend class VocabularyReader;
};

} // namespace qm::server::painter
