#pragma once
// The system clipboard's plain text. The window back end installs the SDL one once its
// video subsystem runs; until then (headless runs, tests) an in-memory one serves.

#include <optional>
#include <string>

namespace qm {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // The text on the clipboard, nothing when it holds none.
    virtual std::optional<std::string> string() const = 0;
    virtual void setString(const std::string& text) = 0;
};

class MemoryPasteboard final : public Pasteboard {
public:
    std::optional<std::string> string() const override { return text_; }
    void setString(const std::string& text) override { text_ = text; }
    void clear() { text_.reset(); }

private:
    std::optional<std::string> text_;
};

// Needs SDL's video subsystem initialised; main thread only.
class SdlPasteboard final : public Pasteboard {
public:
    std::optional<std::string> string() const override;
    void setString(const std::string& text) override;
};

} // namespace qm
