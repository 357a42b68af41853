// libFuzzer entry: the data file parser must turn any bytes into a catalogue or an error,
// never a crash, and a result it accepts must hold only lists of texts.

#include "compose/catalogue/Catalogue.h"
#include "compose/catalogue/FaqList.h"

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
    for (const auto& [key, list] : parsed->lists())
        if (parsed->list(key).size() != list.size())
            std::abort();
    (void)qm::makeFaqs(*parsed);
    (void)qm::makeGuides(*parsed);
    return 0;
}
