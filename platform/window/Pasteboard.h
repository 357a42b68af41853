#pragma once
// The system clipboard: plain text or one picture (PNG bytes), whichever was put there
// last. The window back end installs the SDL one once its video subsystem runs; until
// then (headless runs, tests) an in-memory one serves.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // The text on the clipboard, nothing when it holds none.
    virtual std::optional<std::string> string() const = 0;
    // Replaces whatever the clipboard held (a picture too).
    virtual void setString(const std::string& text) = 0;
    // The picture on the clipboard as PNG bytes, nothing when it holds none.
    virtual std::optional<std::vector<std::uint8_t>> image() const = 0;
    // Replaces whatever the clipboard held (text too).
    virtual void setImage(std::vector<std::uint8_t> png) = 0;
};

class MemoryPasteboard final : public Pasteboard {
public:
    std::optional<std::string> string() const override { return text_; }
    void setString(const std::string& text) override
    {
        text_ = text;
        image_.reset();
    }
    std::optional<std::vector<std::uint8_t>> image() const override { return image_; }
    void setImage(std::vector<std::uint8_t> png) override
    {
        image_ = std::move(png);
        text_.reset();
    }
    void clear()
    {
        text_.reset();
        image_.reset();
    }

private:
    std::optional<std::string> text_;
    std::optional<std::vector<std::uint8_t>> image_;
};

// Needs SDL's video subsystem initialised; main thread only. SDL carries text only, so
// a picture stays inside the app: it is what the clipboard holds until something else
// (this app or another program) puts text there.
class SdlPasteboard final : public Pasteboard {
public:
    std::optional<std::string> string() const override;
    void setString(const std::string& text) override;
    std::optional<std::vector<std::uint8_t>> image() const override;
    void setImage(std::vector<std::uint8_t> png) override;

private:
    std::optional<std::vector<std::uint8_t>> image_;
};

} // namespace qm
