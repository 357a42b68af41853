#pragma once
// The general pasteboard: plain text shared with other apps. The window back end
// installs the system one; without a display it is kept in memory.

#include <memory>
#include <optional>
#include <string>

namespace qm {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual std::optional<std::string> text() const = 0;
    virtual void setText(const std::string& text) = 0;

    // The shared pasteboard, created on first use (in memory until a back end installs
    // the system one).
    static Pasteboard& general();
    static void install(std::unique_ptr<Pasteboard> pasteboard);
};

class MemoryPasteboard final : public Pasteboard {
public:
    std::optional<std::string> text() const override { return text_; }
    void setText(const std::string& text) override { text_ = text; }

private:
    std::optional<std::string> text_;
};

} // namespace qm
