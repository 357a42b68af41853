#pragma once
// Add-only access to the user's photo library: on the desktop, the folder
// Pictures/Quillmere, where saved pictures get names that never replace another file.

#include "platform/foundation/Paths.h"
#include "platform/foundation/Result.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

enum class PhotoAuthorization { authorized, denied };

class PhotoLibrary {
public:
    using AuthorizationCompletion = std::function<void(PhotoAuthorization)>;
    // success, and the reason when it failed. On the main queue.
    using AddCompletion = std::function<void(bool success, std::optional<Error> error)>;

    virtual ~PhotoLibrary() = default;
    virtual void requestAddAuthorization(AuthorizationCompletion completion) = 0;
    // Adds a JPEG file as a new picture; the file itself is left where it is.
    virtual void addImageFile(const std::filesystem::path& file, AddCompletion completion) = 0;
    // Where added pictures go, to show the user; none when there is no such place.
    virtual std::optional<std::filesystem::path> location() const = 0;
};

class DesktopPhotoLibrary final : public PhotoLibrary {
public:
    using WallClock = std::function<std::time_t()>;

    // `folder`: where pictures go; nothing when the user has no Pictures folder.
    explicit DesktopPhotoLibrary(std::optional<std::filesystem::path> folder, WallClock now = {});
    // Pictures/Quillmere from Paths.
    static std::optional<std::filesystem::path> defaultFolder(const Paths& paths = Paths());

    void requestAddAuthorization(AuthorizationCompletion completion) override;
    void addImageFile(const std::filesystem::path& file, AddCompletion completion) override;
    std::optional<std::filesystem::path> location() const override { return folder_; }

    // "Quillmere-YYYYMMDD-HHMMSS" in local time.
    static std::string baseName(std::time_t when);

private:
    std::optional<std::filesystem::path> folder_;
    WallClock now_;
};

// Records what it was asked and answers as told.
class FakePhotoLibrary final : public PhotoLibrary {
public:
    PhotoAuthorization authorization = PhotoAuthorization::authorized;
    bool addSucceeds = true;
    std::vector<std::filesystem::path> added;
    int authorizationRequests = 0;
    std::optional<std::filesystem::path> folder;

    void requestAddAuthorization(AuthorizationCompletion completion) override;
    void addImageFile(const std::filesystem::path& file, AddCompletion completion) override;
    std::optional<std::filesystem::path> location() const override { return folder; }
};

} // namespace qm
