/*
 * Tests the desktop mail composer and URL opener against fake xdg-email and xdg-open scripts,
 * reading back the exact arguments each received. Completions arrive later on the main loop, so
 * the fixture's wait runs the loop until a status is set. Addresses, bodies and URLs that the
 * checks refuse must fail without starting the helper. The tests show this by deleting the
 * argument record first and checking ran() afterwards. The recording fakes at the end are checked
 * the same way.
 */
#include "platform/window/MailComposer.h"
#include "platform/window/UrlOpener.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {
namespace fs = std::filesystem;

class MailAndUrlTest : public VirtualClockTest {
protected:
    // Runs the virtual loop, with a limit of 20, until the completion fires. A missing answer
    // fails the expectation and returns a failure status, so the caller's check fails too.
    Status wait(std::optional<Status>& status)
    {
        EXPECT_TRUE(loop().runUntil([&] { return status.has_value(); }, 20));
        return status.value_or(Status::failure("no answer"));
    }
    FakeTools tools;
};

TEST_F(MailAndUrlTest, MailGoesThroughXdgEmailWithSubjectAndRecipientAsSeparateArguments)
{
    // Built before xdg-email is installed, so the helper is not on PATH and mail is reported
    // unavailable.
    DesktopMailComposer absent(tools.env());
    EXPECT_FALSE(absent.canSendMail());

    tools.install("xdg-email", "exit 0");
    DesktopMailComposer mail(tools.env());
    EXPECT_TRUE(mail.canSendMail());
    std::optional<Status> status;
    mail.compose("feedback@example.com", "Quillmere Feedback", [&](Status s) { status = std::move(s); });
    EXPECT_TRUE(wait(status).ok());
    // The subject comes as a flag and its value, and the recipient comes last on its own, so
    // neither is merged into another argument.
    EXPECT_EQ(tools.arguments("xdg-email"),
              (std::vector<std::string>{"--subject", "Quillmere Feedback", "feedback@example.com"}));
}

TEST_F(MailAndUrlTest, ATextGoesAsTheBodyArgumentBeforeTheRecipient)
{
    tools.install("xdg-email", "exit 0");
    DesktopMailComposer mail(tools.env());
    std::optional<Status> status;
    mail.compose("feedback@example.com", "Quillmere Feedback", "--help\nsecond line",
                 [&](Status s) { status = std::move(s); });
    EXPECT_TRUE(wait(status).ok());
    // A body that starts with dashes still travels as the value after --body. The newline survives
    // because the record separates arguments by NUL.
    EXPECT_EQ(tools.arguments("xdg-email"), (std::vector<std::string>{"--subject", "Quillmere Feedback", "--body",
                                                                      "--help\nsecond line", "feedback@example.com"}));

    // Removing the record lets ran() show whether the next, refused call started the helper at
    // all.
    fs::remove(tools.record("xdg-email"));
    std::optional<Status> refused;
    // The three-byte body holds an embedded NUL, which a process argument cannot carry, so compose
    // must refuse it.
    mail.compose("feedback@example.com", "s", std::string("a\0b", 3), [&](Status s) { refused = std::move(s); });
    EXPECT_FALSE(wait(refused).ok());
    EXPECT_FALSE(tools.ran("xdg-email"));
}

TEST_F(MailAndUrlTest, MailFailuresAndUnsafeRecipientsAreErrors)
{
    // A helper that exits with a nonzero status must turn into a failed completion.
    tools.install("xdg-email", "exit 3");
    DesktopMailComposer mail(tools.env());
    std::optional<Status> failed;
    mail.compose("feedback@example.com", "s", [&](Status s) { failed = std::move(s); });
    EXPECT_FALSE(wait(failed).ok());

    fs::remove(tools.record("xdg-email"));
    // Each refused recipient breaks one pattern: a leading dash, a query part, a space, no @, no
    // dot after the @, two @, an empty string, or an embedded line break.
    for (std::string recipient : {"--utf8@example.com", "-x@example.com", "a@example.com?attach=/etc/passwd",
                                  "two words@example.com", "noat.example.com", "a@nodot", "a@b@example.com", "",
                                  "a@example.com\nBcc: x@y.z"}) {
        SCOPED_TRACE(recipient);
        EXPECT_FALSE(isPlainMailAddress(recipient));
        std::optional<Status> refused;
        mail.compose(recipient, "s", [&](Status s) { refused = std::move(s); });
        EXPECT_FALSE(wait(refused).ok());
    }
    EXPECT_FALSE(tools.ran("xdg-email"));
    // Dots, plus signs, underscores, hyphens and multi-part domains still count as plain
    // addresses.
    for (std::string fine : {"feedback@example.com", "first.last+tag@mail.example.co.uk", "a_b-c@x-y.org"})
        EXPECT_TRUE(isPlainMailAddress(fine)) << fine;
}

TEST(ExternalUrl, OnlyWebAndMailAddressesPass)
{
    // Accepted: http or https in any letter case with a host, an optional port, query and percent
    // escapes, and mailto with an address and optionally a subject.
    for (std::string ok : {"https://example.com/app/id123", "HTTP://example.com", "http://127.0.0.1:8080/x?y=1",
                           "mailto:feedback@example.com", "https://example.com/a%20b",
                           "mailto:attachments@example.com?subject=Hi"})
        EXPECT_TRUE(checkExternalUrl(ok).ok()) << ok;
    // Refused: other schemes, bare paths or flags, a scheme with no host or no //, spaces, control
    // characters, an empty mailto, attach or attachment keys in any letter case, non-ASCII hosts,
    // and the empty string.
    for (std::string bad : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "--help", "ftp://x.org",
                            "https://", "http:example.com", "https://exa mple.com", "https://example.com/\n",
                            "mailto:", "mailto:a@b.c?attach=/home/u/.ssh/id_rsa", "mailto:a@b.c?subject=x&ATTACHMENT=/etc/passwd", "https://例え.jp", "",
                            "smb://host/share"})
        EXPECT_FALSE(checkExternalUrl(bad).ok()) << bad;
    // A 5000-letter path pushes an otherwise valid URL past the check's length limit.
    EXPECT_FALSE(checkExternalUrl("https://example.com/" + std::string(5000, 'a')).ok());
}

TEST_F(MailAndUrlTest, XdgOpenReceivesExactlyTheAddress)
{
    tools.install("xdg-open", "exit 0");
    DesktopUrlOpener opener(std::nullopt, tools.work() / "config", tools.env());
    std::optional<Status> status;
    // The URL carries &, $( ) and ;, so a shell in between would split or run it; the record must
    // show it unchanged as one argument.
    const std::string url = "https://example.com/page?a=1&b=$(x);c";
    // openURL reports check results in its return value and the launch outcome later through the
    // completion.
    ASSERT_TRUE(opener.openURL(url, [&](Status s) { status = std::move(s); }).ok());
    EXPECT_TRUE(wait(status).ok());
    EXPECT_EQ(tools.arguments("xdg-open"), std::vector<std::string>{url});
}

TEST_F(MailAndUrlTest, RefusedAddressesNeverReachXdgOpen)
{
    tools.install("xdg-open", "exit 0");
    DesktopUrlOpener opener(std::nullopt, tools.work() / "config", tools.env());
    bool called = false;
    Status refused = opener.openURL("file:///etc/shadow", [&](Status) { called = true; });
    EXPECT_FALSE(refused.ok());
    // Draining the loop gives any queued completion its chance to run before called is checked.
    loop().drain();
    EXPECT_FALSE(called);
    EXPECT_FALSE(tools.ran("xdg-open"));

    // No opener program: an error in the completion.
    fs::remove(tools.bin() / "xdg-open");
    std::optional<Status> missing;
    ASSERT_TRUE(opener.openURL("https://example.com", [&](Status s) { missing = std::move(s); }).ok());
    EXPECT_FALSE(wait(missing).ok());
}

TEST_F(MailAndUrlTest, ReviewOpensTheConfiguredStorePageOnly)
{
    // The fake opener writes a marker once it ran, so the test can wait for it.
    tools.install("xdg-open", "touch '" + (tools.work() / "opened").string() + "'");
    // With no store page configured, requestReview launches nothing.
    DesktopUrlOpener unset(std::nullopt, tools.work() / "config", tools.env());
    unset.requestReview();
    loop().drain();
    EXPECT_FALSE(tools.ran("xdg-open"));

    // A configured page that fails the URL check is not opened either.
    DesktopUrlOpener bad(std::string("javascript:alert(1)"), tools.work() / "config", tools.env());
    bad.requestReview();
    loop().drain();
    EXPECT_FALSE(tools.ran("xdg-open"));

    DesktopUrlOpener store(std::string("https://store.example.com/app/quillmere"), tools.work() / "config",
                           tools.env());
    store.requestReview();
    ASSERT_TRUE(loop().runUntil([&] { return fs::exists(tools.work() / "opened"); }, 20));
    EXPECT_EQ(tools.arguments("xdg-open"), std::vector<std::string>{"https://store.example.com/app/quillmere"});
}

TEST_F(MailAndUrlTest, AppSettingsOpensTheSettingsFolderCreatingIt)
{
    tools.install("xdg-open", "touch '" + (tools.work() / "opened").string() + "'");
    fs::path folder = tools.work() / "config" / "quillmere";
    DesktopUrlOpener opener(std::nullopt, folder, tools.env());
    opener.openAppSettings();
    // The folder exists as soon as the call returns, before the loop runs the opener.
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_TRUE(loop().runUntil([&] { return fs::exists(tools.work() / "opened"); }, 20));
    EXPECT_EQ(tools.arguments("xdg-open"), std::vector<std::string>{folder.string()});
}

TEST_F(MailAndUrlTest, AFolderOpensAtItsNearestExistingAncestor)
{
    tools.install("xdg-open", "touch '" + (tools.work() / "opened").string() + "'");
    fs::path pictures = tools.work() / "Pictures";
    fs::create_directories(pictures);
    DesktopUrlOpener opener(std::nullopt, tools.work() / "config", tools.env());
    // Two levels are missing below Pictures, so xdg-open must be given Pictures itself.
    opener.openFolder(pictures / "Quillmere" / "deeper");
    EXPECT_FALSE(fs::exists(pictures / "Quillmere")) << "showing a folder creates nothing";
    ASSERT_TRUE(loop().runUntil([&] { return fs::exists(tools.work() / "opened"); }, 20));
    EXPECT_EQ(tools.arguments("xdg-open"), std::vector<std::string>{pictures.string()});
}

TEST_F(MailAndUrlTest, FakesRecordWhatTheyWereAsked)
{
    // The fake records only URLs that pass the check, and counts review and settings requests.
    FakeUrlOpener urls;
    EXPECT_TRUE(urls.openURL("https://example.com").ok());
    EXPECT_FALSE(urls.openURL("file:///x").ok());
    urls.requestReview();
    urls.openAppSettings();
    EXPECT_EQ(urls.opened, std::vector<std::string>{"https://example.com"});
    EXPECT_EQ(urls.reviewRequests, 1);
    EXPECT_EQ(urls.settingsOpened, 1);
    urls.openFolder("/pictures/Quillmere");
    EXPECT_EQ(urls.foldersOpened, std::vector<fs::path>{"/pictures/Quillmere"});

    FakeMailComposer mail;
    // An unavailable fake still records the attempt and answers with a failure through the loop.
    mail.available = false;
    EXPECT_FALSE(mail.canSendMail());
    std::optional<Status> status;
    mail.compose("a@example.com", "Quillmere Feedback", [&](Status s) { status = std::move(s); });
    EXPECT_FALSE(wait(status).ok());
    ASSERT_EQ(mail.composed.size(), 1u);
    EXPECT_EQ(mail.composed[0].subject, "Quillmere Feedback");
}

} // namespace
} // namespace qm::test
