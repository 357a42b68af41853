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
    // A new mail to `recipient` with `subject` and `body` (empty: none), for the user to send.
    virtual void compose(const std::string& recipient, const std::string& subject, const std::string& body,
                         Completion completion) = 0;
    void compose(const std::string& recipient, const std::string& subject, Completion completion)
    {
        compose(recipient, subject, std::string(), std::move(completion));
    }
};

// A plain address (local@domain.tld) that cannot be read as an option or carry extra
// mailto fields such as attachments.
bool isPlainMailAddress(std::string_view address);

class DesktopMailComposer final : public MailComposer {
public:
    explicit DesktopMailComposer(EnvLookup env = processEnvironment()) : launcher_(std::move(env)) {}
    using MailComposer::compose;
    bool canSendMail() const override;
    void compose(const std::string& recipient, const std::string& subject, const std::string& body,
                 Completion completion) override;

private:
    ProcessLauncher launcher_;
};

class FakeMailComposer final : public MailComposer {
public:
    struct Mail {
        std::string recipient;
        std::string subject;
        std::string body;
    };
    bool available = true;
    std::vector<Mail> composed;

    using MailComposer::compose;
    bool canSendMail() const override { return available; }
    void compose(const std::string& recipient, const std::string& subject, const std::string& body,
                 Completion completion) override;
};

} // namespace qm
