/*
 * Checks the recipient and the text, then hands a new mail to xdg-email through ProcessLauncher
 * and turns the outcome into a Status. Every path, failing or not, ends with the completion posted
 * to the main queue. The fake records each mail and answers from its `available` flag.
 */
#include "platform/window/MailComposer.h"

#include "platform/foundation/RunLoop.h"

#include <cctype>
#include <cerrno>

namespace qm {

bool isPlainMailAddress(std::string_view address)
{
    // An empty address fails here, and so does one longer than 254 characters.
    if (address.empty() || address.size() > 254)
        return false;
    size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0 || address.find('@', at + 1) != std::string_view::npos)
        return false;
    std::string_view local = address.substr(0, at);
    std::string_view domain = address.substr(at + 1);
    if (local.front() == '-' || local.front() == '.' || local.back() == '.')
        return false;
    // Only letters, digits and ". _ + -" are allowed, so characters such as '?', '&' or ',' fail.
    for (unsigned char c : local)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '+' && c != '-')
            return false;
    // The domain needs a dot and no empty label: "me@host", "me@.a.de", "me@a..de" and "me@-a.de"
    // all fail.
    if (domain.empty() || domain.find('.') == std::string_view::npos || domain.front() == '.' ||
        domain.back() == '.' || domain.front() == '-' || domain.find("..") != std::string_view::npos)
        return false;
    for (unsigned char c : domain)
        if (!std::isalnum(c) && c != '.' && c != '-')
            return false;
    return true;
}

bool DesktopMailComposer::canSendMail() const
{
    return launcher_.isAvailable("xdg-email");
}

void DesktopMailComposer::compose(const std::string& recipient, const std::string& subject, const std::string& body,
                                  Completion completion)
{
    // Captures `completion` by reference and moves it into the posted task, so it may run only
    // once, and only before `launch` takes `completion`.
    auto fail = [&](std::string message, int code) {
        RunLoop::main().async([completion = std::move(completion), error = Error{std::move(message), code}] {
            completion(Status(error));
        });
    };
    if (!isPlainMailAddress(recipient))
        return fail("the feedback address is not a plain mail address", EINVAL);
    // Each argument reaches the child as a C string, so anything after a NUL would be silently cut
    // off.
    if (subject.find('\0') != std::string::npos || body.find('\0') != std::string::npos)
        return fail("the subject or the text holds a NUL character", EINVAL);
    std::vector<std::string> arguments{"--subject", subject};
    if (!body.empty())
        arguments.insert(arguments.end(), {"--body", body});
    arguments.push_back(recipient);
    ProcessRequest request{"xdg-email", std::move(arguments), 4096, std::nullopt};
    launcher_.launch(std::move(request), [completion = std::move(completion)](Result<ProcessOutcome> outcome) {
        if (!outcome.ok())
            return completion(Status(outcome.error()));
        // A signal or a timeout also fails here; `exitCode` is then -1.
        if (!outcome->succeeded())
            return completion(Status::failure("the mail program could not be opened", outcome->exitCode));
        completion(success());
    });
}

void FakeMailComposer::compose(const std::string& recipient, const std::string& subject, const std::string& body,
                               Completion completion)
{
    composed.push_back({recipient, subject, body});
    // Copied now, so changing `available` before the task runs does not change this answer.
    bool ok = available;
    RunLoop::main().async([completion = std::move(completion), ok] {
        completion(ok ? success() : Status::failure("mail is not available", ENOENT));
    });
}

} // namespace qm
