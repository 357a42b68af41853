/*
 * Turns the words of the command line into an Arguments value, or an Error whose text is meant for
 * the user. parseArguments picks a parser by the first word. The generate, tool and history
 * parsers walk the remaining words, fill fields through QM_TAKE, and check the rules that join
 * options only after the walk. Numeric options go through wholeNumber, realNumber and sizeEntry,
 * which name the option and its allowed range when they reject a value.
 */
#include "cli/Arguments.h"

#include "service/DiscoverValue.h"
#include "service/TextCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qm::cli {

const char* const kUsageText =
    "usage: quillmere-cli generate PROMPT -o OUT [--quick] [--steps N] [--scale N] [--seed N]\n"
    "                     [--sampler NAME] [--width N --height N] [--input FILE [--strength F]] [--keep]\n"
    "       quillmere-cli upscale IN -o OUT\n"
    "       quillmere-cli fix-face IN -o OUT\n"
    "       quillmere-cli remove-object IN --mask MASK -o OUT\n"
    "       quillmere-cli history list [--json] [--search QUERY] | show ID [--json] | export DIR | delete ID\n"
    "                         | rebuild\n"
    "       quillmere-cli info FILE [--json]\n"
    "       quillmere-cli status\n";

namespace {

using Args = std::vector<std::string>;

// from_chars must use up the whole text, and both limits are inclusive. "12x" stops at the x and
// fails, an empty text fails, and "--steps 0" fails because the minimum is 1.
Result<int64_t> wholeNumber(const std::string& option, const std::string& text, int64_t min, int64_t max)
{
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return Error{option + " wants a whole number from " + std::to_string(min) + " to " + std::to_string(max)};
    return value;
}

// Writes the shortest text that reads back to the same double, so 0 gives "0" and 1 gives "1"; "?"
// only if the buffer is too small.
std::string formatNumber(double v)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// Same whole-text rule as wholeNumber, but it also rejects inf and nan, which from_chars can
// parse.
Result<double> realNumber(const std::string& option, const std::string& text, double min, double max)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < min || value > max)
        return Error{option + " wants a number from " + formatNumber(min) + " to " + formatNumber(max)};
    return value;
}

// A text that is not a number, or a number outside kSizeEntries, both give the "must be one of"
// message instead of wholeNumber's range message. The match is made on the value as a double.
Result<int64_t> sizeEntry(const std::string& option, const std::string& text)
{
    auto value = wholeNumber(option, text, 0, 100000);
    const auto& entries = DiscoverValue::Value::kSizeEntries;
    if (!value || std::find(std::begin(entries), std::end(entries), double(*value)) == std::end(entries))
        return Error{option + " must be one of 256, 320, 384, 448, 512"};
    return *value;
}

// Walks the words after the command, taking options that have values.
class Reader {
public:
    // Keeps a reference to args, so it must not outlive them. Parsers start at 1 to skip the
    // command word.
    Reader(const Args& args, size_t start) : args_(args), i_(start) {}
    bool done() const { return i_ >= args_.size(); }
    const std::string& next() { return args_[i_++]; }
    // Takes the next word whatever it is, so "-o --quick" makes "--quick" the output path.
    Result<std::string> value(const std::string& option)
    {
        if (done())
            return Error{option + " needs a value"};
        return next();
    }

private:
    const Args& args_;
    size_t i_;
};

// Evaluates expr once. On error it returns that error from the enclosing parser; otherwise it
// assigns the value, which also fills optional fields. The do/while(0) makes it a single statement
// inside if/else chains.
#define QM_TAKE(target, expr)                                                                                       \
    do {                                                                                                            \
        auto taken_ = (expr);                                                                                       \
        if (!taken_)                                                                                                \
            return taken_.error();                                                                                  \
        target = *taken_;                                                                                           \
    } while (0)

Result<Arguments> parseGenerate(const Args& args)
{
    Arguments a;
    a.command = Command::generate;
    bool havePrompt = false;
    Reader r(args, 1);
    while (!r.done()) {
        const std::string word = r.next();
        std::string text;
        if (word == "-o") {
            QM_TAKE(a.output, r.value(word));
        } else if (word == "--quick") {
            a.quick = true;
        } else if (word == "--keep") {
            a.keep = true;
        } else if (word == "--steps") {
            QM_TAKE(text, r.value(word));
            QM_TAKE(a.steps, wholeNumber(word, text, 1, 500));
        } else if (word == "--scale") {
            QM_TAKE(text, r.value(word));
            QM_TAKE(a.scale, wholeNumber(word, text, 0, 100));
        } else if (word == "--seed") {
            QM_TAKE(text, r.value(word));
            // The seed may be anything from 0 to 4294967295, the full unsigned 32-bit range.
            QM_TAKE(a.seed, wholeNumber(word, text, 0, 4294967295LL));
        } else if (word == "--sampler") {
            QM_TAKE(a.sampler, r.value(word));
            // Reader accepts an empty word as a value, so an empty sampler name is rejected here.
            if (a.sampler->empty())
                return Error{"--sampler needs a name"};
        } else if (word == "--width") {
            QM_TAKE(text, r.value(word));
            QM_TAKE(a.width, sizeEntry(word, text));
        } else if (word == "--height") {
            QM_TAKE(text, r.value(word));
            QM_TAKE(a.height, sizeEntry(word, text));
        } else if (word == "--input") {
            QM_TAKE(a.input, r.value(word));
        } else if (word == "--strength") {
            QM_TAKE(text, r.value(word));
            QM_TAKE(a.strength, realNumber(word, text, 0, 1));
        } else if (word.starts_with("-") && word.size() > 1) {
            return Error{"unknown option " + word};
        } else if (!havePrompt) {
            a.prompt = word;
            havePrompt = true;
        } else {
            return Error{"one prompt only; quote it"};
        }
    }
    if (!havePrompt)
        return Error{"generate needs a PROMPT"};
    // The service reads JSON, which carries only UTF-8 text.
    if (!isValidUtf8(a.prompt))
        return Error{"the prompt is not valid UTF-8 text"};
    if (a.sampler && !isValidUtf8(*a.sampler))
        return Error{"the sampler name is not valid UTF-8 text"};
    if (a.output.empty())
        return Error{"generate needs -o OUT"};
    // Width and height are accepted both together or not at all.
    if (a.width.has_value() != a.height.has_value())
        return Error{"--width and --height go together"};
    if (a.strength && a.input.empty())
        return Error{"--strength needs --input"};
    // Checking width is enough to cover height here, because the rule above already ties the two
    // together. -o and --keep are still allowed with --quick.
    if (a.quick && (a.steps || a.scale || a.seed || a.sampler || a.width || a.strength || !a.input.empty()))
        return Error{"--quick uses fixed settings and takes no other"};
    return a;
}

// Shared by upscale, fix-face and remove-object. --mask is known only to remove-object and counts
// as an unknown option for the others. args[0] names the command in the messages.
Result<Arguments> parseTool(const Args& args, Command command)
{
    Arguments a;
    a.command = command;
    Reader r(args, 1);
    while (!r.done()) {
        const std::string word = r.next();
        if (word == "-o") {
            QM_TAKE(a.output, r.value(word));
        } else if (word == "--mask" && command == Command::removeObject) {
            QM_TAKE(a.mask, r.value(word));
        } else if (word.starts_with("-") && word.size() > 1) {
            return Error{"unknown option " + word};
        } else if (a.input.empty()) {
            a.input = word;
        } else {
            return Error{"one input picture only"};
        }
    }
    if (a.input.empty())
        return Error{args[0] + " needs an input picture"};
    if (a.output.empty())
        return Error{args[0] + " needs -o OUT"};
    if (command == Command::removeObject && a.mask.empty())
        return Error{"remove-object needs --mask MASK"};
    return a;
}

// Reads options from anywhere after the subcommand, but each is valid only for some subcommands.
// Any other word starting with a dash is an error, and the remaining words are kept as arguments.
// For example, "history show 12.5 --json" gives historyShow with id "12.5" and json set.
Result<Arguments> parseHistory(const Args& args)
{
    if (args.size() < 2)
        return Error{"history needs list, show, export, delete or rebuild"};
    Arguments a;
    const std::string& sub = args[1];
    std::vector<std::string> words;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--json" && (sub == "list" || sub == "show")) {
            a.json = true;
        } else if (args[i] == "--search" && sub == "list") {
            // The ++i uses up the query word, so a query that starts with a dash is still taken as
            // the query.
            if (++i == args.size())
                return Error{"--search needs a QUERY"};
            if (!isValidUtf8(args[i]))
                return Error{"the search query is not valid UTF-8 text"};
            a.search = args[i];
        }
        else if (args[i].starts_with("-") && args[i].size() > 1)
            return Error{"unknown option " + args[i]};
        else
            words.push_back(args[i]);
    }
    // list and rebuild set the command here; otherwise the default of generate would remain.
    if (sub == "list" || sub == "rebuild") {
        a.command = sub == "list" ? Command::historyList : Command::historyRebuild;
        if (!words.empty())
            return Error{"history " + sub + " takes no arguments"};
        return a;
    }
    // An unknown subcommand with one word reaches the final else. With zero or several words it
    // gets this count message instead.
    if (words.size() != 1)
        return Error{"history " + sub + " needs exactly one argument"};
    if (sub == "show") {
        a.command = Command::historyShow;
        a.id = words[0];
    } else if (sub == "delete") {
        a.command = Command::historyDelete;
        a.id = words[0];
    } else if (sub == "export") {
        a.command = Command::historyExport;
        a.folder = words[0];
    } else {
        return Error{"unknown history command " + sub};
    }
    return a;
}

} // namespace

// args starts at the command word, so an empty list means no command was given.
Result<Arguments> parseArguments(const std::vector<std::string>& args)
{
    if (args.empty())
        return Error{"no command"};
    const std::string& command = args[0];
    if (command == "generate")
        return parseGenerate(args);
    if (command == "upscale")
        return parseTool(args, Command::upscale);
    if (command == "fix-face")
        return parseTool(args, Command::fixFace);
    if (command == "remove-object")
        return parseTool(args, Command::removeObject);
    if (command == "history")
        return parseHistory(args);
    if (command == "info") {
        Arguments a;
        a.command = Command::info;
        // info accepts --json anywhere and exactly one FILE.
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--json")
                a.json = true;
            else if (args[i].starts_with("-") && args[i].size() > 1)
                return Error{"unknown option " + args[i]};
            else if (a.input.empty())
                a.input = args[i];
            else
                return Error{"info takes one FILE"};
        }
        if (a.input.empty())
            return Error{"info needs a FILE"};
        return a;
    }
    if (command == "status") {
        // status accepts no extra words at all.
        if (args.size() != 1)
            return Error{"status takes no arguments"};
        Arguments a;
        a.command = Command::status;
        return a;
    }
    return Error{"unknown command " + command};
}

} // namespace qm::cli
