#pragma once
// Writing a mail to a fixed recipient: on the desktop the user's mail program through
// xdg-email. Callers check canSendMail() and use their own fallback otherwise.

#include "platform/foundation/Environment.h"
#include "platform/foundation/Result.h"
#include "platform/window/ProcessLauncher.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class MailComposer {
public:
    // Runs once the composer is gone, whatever the user did; an error when it could not
    // be shown. Main queue.
    using Completion = std::function<void(Status)>;

    virtual ~MailComposer() = default;
    virtual bool canSendMail() const = 0;
    virtual void compose(const std::string& recipient, const std::string& subject, Completion completion) = 0;
};

// A plain address (local@domain.tld) that cannot be read as an option or carry extra
// mailto fields such as attachments.
bool isPlainMailAddress(std::string_view address);

class DesktopMailComposer final : public MailComposer {
public:
    explicit DesktopMailComposer(EnvLookup env = processEnvironment()) : launcher_(std::move(env)) {}
    bool canSendMail() const override;
    void compose(const std::string& recipient, const std::string& subject, Completion completion) override;

private:
    ProcessLauncher launcher_;
};

class FakeMailComposer final : public MailComposer {
public:
    struct Mail {
        std::string recipient;
        std::string subject;
    };
    bool available = true;
    std::vector<Mail> composed;

    bool canSendMail() const override { return available; }
    void compose(const std::string& recipient, const std::string& subject, Completion completion) override;
};

} // namespace qm
