// The portal path against a private session bus (dbus-daemon on a socket in a temp
// folder) and a fake portal that answers every dialog at once.

#include "platform/window/FileDialogs.h"

#include "FakeTools.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawnp so the daemon inherits this process's environment.
extern char** environ;

namespace qm::test {
namespace {
namespace fs = std::filesystem;

// dbus-daemon listening on <dir>/bus, stopped on destruction.
class PrivateBus {
public:
    // The socket lives in the given folder, so each test gets its own bus.
    explicit PrivateBus(const fs::path& dir) : address_("unix:path=" + (dir / "bus").string())
    {
        std::string addressArg = "--address=" + address_;
        // --nofork keeps the daemon as the spawned child, so kill and waitpid reach it.
        // --print-address=1 writes its address to descriptor 1, which becomes the pipe.
        std::vector<std::string> args{"dbus-daemon", "--session", "--nofork", "--nopidfile", addressArg,
                                      "--print-address=1"};
        std::vector<char*> argv;
        // argv points into args, which must stay alive until the spawn call has returned.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        // O_CLOEXEC keeps both pipe ends out of the child, except the write end duplicated onto
        // descriptor 1. If the pipe fails, pid_ stays -1 and running() is false.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        // Standard input comes from /dev/null, so the daemon never reads the test's input.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The daemon prints its address once it listens.
        char c;
        // Blocks until the first line arrives. If the daemon exits first, read returns 0, because
        // the parent already closed its own write end.
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
        }
        ::close(fds[0]);
    }
    ~PrivateBus()
    {
        // SIGTERM followed by waitpid reaps the daemon, so no stray bus outlives the test.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0; }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
};

// Describes the two FileChooser methods the fake answers; each takes two strings and an options
// dictionary and returns a request object path.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SaveFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
</node>)";

// Owns org.freedesktop.portal.Desktop and answers each request with `response` and `uri`.
class FakePortal {
public:
    FakePortal(std::string address, guint32 response, std::string uri)
        : response_(response), uri_(std::move(uri))
    {
        // The address is captured by value, so the thread does not depend on the caller's string.
        thread_ = std::thread([this, address] { serve(address); });
        std::unique_lock lock(mutex_);
        // Blocks until serve has connected and registered, or failed to, so serving() is settled
        // once construction returns.
        cv_.wait(lock, [this] { return ready_; });
    }
    ~FakePortal()
    {
        stop_ = true;
        if (context_)
            g_main_context_wakeup(context_);
        thread_.join();
    }
    bool serving() const { return serving_; }
    std::string method() const
    {
        std::lock_guard lock(mutex_);
        return method_;
    }
    std::string options() const
    {
        std::lock_guard lock(mutex_);
        return options_;
    }

private:
    static void onCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FakePortal*>(data);
        // Child 2 of the call parameters is the options dictionary.
        GVariant* options = g_variant_get_child_value(parameters, 2);
        const char* token = "t";
        // If the caller sent no handle_token, the fallback token is kept.
        g_variant_lookup(options, "handle_token", "&s", &token);
        // The request path uses the caller's unique name without its first character, with dots
        // turned into underscores; for example, :1.42 becomes 1_42.
        std::string senderPart(sender + 1);
        for (char& c : senderPart)
            if (c == '.')
                c = '_';
        std::string handle = "/org/freedesktop/portal/desktop/request/" + senderPart + "/" + token;
        {
            // The test thread reads method_ and options_, so they are written under the mutex.
            std::lock_guard lock(self->mutex_);
            self->method_ = method;
            gchar* text = g_variant_print(options, FALSE);
            self->options_ = text;
            g_free(text);
        }
        g_variant_unref(options);
        // The handle is returned before the Response signal is emitted, so the client has the path
        // before the answer arrives.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));

        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
        const char* uris[] = {self->uri_.c_str(), nullptr};
        g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
        // Sent only to the caller, with the configured response code and a uris entry holding the
        // one URI; the tests expect 0 to give a choice and 1 a cancel.
        g_dbus_connection_emit_signal(bus, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", self->response_, &results), nullptr);
    }

    void serve(const std::string& address)
    {
        context_ = g_main_context_new();
        // Pushing the private context as this thread's default makes the connection dispatch calls
        // on this thread's loop rather than the global one.
        g_main_context_push_thread_default(context_);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        guint registration = 0;
        if (bus) {
            // Requests the portal's well-known name with a five-second timeout; a null reply
            // leaves serving_ false.
            GVariant* owned = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
            static const GDBusInterfaceVTable vtable{onCall, nullptr, nullptr, {}};
            registration = g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop",
                                                             node->interfaces[0], &vtable, this, nullptr, nullptr);
            g_dbus_node_info_unref(node);
            serving_ = owned != nullptr && registration != 0;
            if (owned)
                g_variant_unref(owned);
        }
        {
            std::lock_guard lock(mutex_);
            // ready_ is set even when connecting failed, so the constructor never waits forever.
            ready_ = true;
        }
        cv_.notify_all();
        while (!stop_)
            g_main_context_iteration(context_, TRUE);
        if (bus) {
            if (registration)
                g_dbus_connection_unregister_object(bus, registration);
            // Flushing first lets a signal still queued reach the client before the connection
            // closes.
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        // Runs whatever closing left pending on this context before it is released.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }

    guint32 response_;
    std::string uri_;
    std::thread thread_;
    // Written by the serving thread and read by the destructor on another thread, hence atomic.
    std::atomic<GMainContext*> context_{nullptr};
    std::atomic<bool> stop_{false};
    std::atomic<bool> serving_{false};
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool ready_ = false;
    std::string method_, options_;
};

class PortalTest : public VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        if (!ProcessLauncher().isAvailable("dbus-daemon"))
            GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<PrivateBus>(tools.work());
        ASSERT_TRUE(bus->running());
        // Installed in every test, so any fall-back to zenity shows up through ran().
        tools.install("zenity", "echo /from/zenity.png");
    }

    DialogAnswer ask(DialogRequest request)
    {
        std::optional<DialogAnswer> answer;
        // A fresh FileDialogs for each request, pointed at the private bus, with PATH holding only
        // the fake zenity.
        FileDialogs(tools.env({{"DBUS_SESSION_BUS_ADDRESS", bus->address()}}))
            .run(std::move(request), [&](DialogAnswer a) { answer = std::move(a); });
        EXPECT_TRUE(loop().runUntil([&] { return answer.has_value(); }, 30));
        return answer.value_or(DialogAnswer::unavailable());
    }

    FakeTools tools;
    std::unique_ptr<PrivateBus> bus;
};

TEST_F(PortalTest, ThePortalAnswersAndZenityIsNeverAsked)
{
    // The URI is percent-encoded; the answer must be its decoded local path.
    FakePortal portal(bus->address(), 0, "file:///home/u/My%20Pictures/cat.png");
    ASSERT_TRUE(portal.serving());
    DialogAnswer answer = ask({DialogKind::openPicture, "Choose a Picture", ""});
    EXPECT_EQ(answer.kind, DialogAnswer::Kind::chosen);
    EXPECT_EQ(answer.path, fs::path("/home/u/My Pictures/cat.png"));
    EXPECT_EQ(portal.method(), "OpenFile");
    // The options the fake printed must mention image/jpeg, showing that the request carried a
    // picture filter.
    EXPECT_NE(portal.options().find("image/jpeg"), std::string::npos);
    EXPECT_FALSE(tools.ran("zenity"));
}

TEST_F(PortalTest, SaveDialogsOfferTheFileNameAndCancelIsACancel)
{
    // Response code 1 turns into a cancel whatever the URI, and zenity is still not asked.
    FakePortal portal(bus->address(), 1, "file:///ignored");
    ASSERT_TRUE(portal.serving());
    DialogAnswer answer = ask({DialogKind::saveFile, "Save to...", "Sample0.jpeg"});
    EXPECT_EQ(answer.kind, DialogAnswer::Kind::cancelled);
    EXPECT_EQ(portal.method(), "SaveFile");
    EXPECT_NE(portal.options().find("'current_name': <'Sample0.jpeg'>"), std::string::npos) << portal.options();
    EXPECT_FALSE(tools.ran("zenity"));
}

TEST_F(PortalTest, ABusWithoutAPortalFallsBackToZenity)
{
    // No FakePortal owns the name on this bus, so the request falls back to the fake zenity.
    DialogAnswer answer = ask({DialogKind::openPicture, "", ""});
    EXPECT_EQ(answer.kind, DialogAnswer::Kind::chosen);
    EXPECT_EQ(answer.path, fs::path("/from/zenity.png"));
    EXPECT_TRUE(tools.ran("zenity"));
}

} // namespace
} // namespace qm::test
