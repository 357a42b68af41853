// Feeds arbitrary bytes to the user defaults file reader. Whatever it accepts must be
// writable again and read back to the same values.

#include "platform/foundation/UserDefaults.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto decoded = qm::UserDefaults::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!decoded)
        return 0;
    auto encoded = qm::UserDefaults::encode(*decoded);
    if (!encoded)
        std::abort(); // a loaded store that can't be saved would block every later write
    auto again = qm::UserDefaults::decode(*encoded);
    if (!again || !(*again == *decoded))
        std::abort();
    return 0;
}
