// libFuzzer entry: the data file parser must turn any bytes into a catalogue or an error,
// never a crash. What it accepts must be exactly what a strict JSON reader reads: one
// object whose members are arrays of texts, the same texts, nothing read past the end.

#include "compose/catalogue/Catalogue.h"
#include "compose/catalogue/FaqList.h"
#include "platform/foundation/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto parsed = qm::Catalogue::parse(bytes);
    if (!parsed.ok())
        return 0;
    auto strict = qm::parseJson(bytes, qm::JsonLimits{qm::Catalogue::MAX_FILE_SIZE, 8});
    if (!strict || !strict->is_object() || strict->size() != parsed->lists().size())
        std::abort();
    for (const auto& [key, list] : parsed->lists()) {
        auto member = strict->find(key);
        if (member == strict->end() || !member->is_array() || member->size() != list.size())
            std::abort();
        for (size_t i = 0; i < list.size(); ++i)
            if (!(*member)[i].is_string() || (*member)[i].get<std::string>() != list[i])
                std::abort();
        if (parsed->list(key).size() != list.size())
            std::abort();
    }
    (void)qm::makeFaqs(*parsed);
    (void)qm::makeGuides(*parsed);
    return 0;
}
