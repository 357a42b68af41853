#include "platform/window/Pasteboard.h"

namespace qm {

namespace {
std::unique_ptr<Pasteboard>& slot()
{
    static std::unique_ptr<Pasteboard> p = std::make_unique<MemoryPasteboard>();
    return p;
}
} // namespace

Pasteboard& Pasteboard::general() { return *slot(); }

void Pasteboard::install(std::unique_ptr<Pasteboard> pasteboard)
{
    if (pasteboard)
        slot() = std::move(pasteboard);
}

} // namespace qm
