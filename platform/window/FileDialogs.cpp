/*
 * Shows a file dialog, first through the desktop portal's FileChooser over the D-Bus session bus,
 * then through the zenity program if the portal answers unavailable. FileDialogs::run hands the
 * request to PortalFileChooser, which finds a bus address and runs runPortal through
 * runOffMainThread. runPortal connects, finds the portal's owner, subscribes to the Response
 * signal on the request path, calls OpenFile or SaveFile, and pumps a private main context until a
 * response arrives or the connection closes. Each chooser completes with chosen, cancelled or
 * unavailable, and only unavailable moves on to zenity.
 */
#include "platform/window/FileDialogs.h"

#include "platform/foundation/RunLoop.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <atomic>
#include <random>

namespace qm {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
// Milliseconds allowed for each synchronous D-Bus call, so 30 seconds.
constexpr int kCallTimeoutMs = 30000;

// A title from the caller wins; otherwise each dialog kind has its own. The final return is
// reached only by a kind outside the three cases.
std::string defaultTitle(const DialogRequest& r)
{
    if (!r.title.empty())
        return r.title;
    switch (r.kind) {
    case DialogKind::openPicture: return "Choose a Picture";
    case DialogKind::saveFile: return "Save to...";
    case DialogKind::chooseFolder: return "Choose a Folder";
    }
    return {};
}

// Owns one GLib pointer and frees it with Free when the scope ends. `p` is public so GLib
// out-parameters such as `&err.p` can fill it directly; copying is deleted so the pointer is never
// freed twice.
template <class T, void (*Free)(T*)>
struct GPtr {
    T* p = nullptr;
    GPtr() = default;
    explicit GPtr(T* x) : p(x) {}
    ~GPtr()
    {
        if (p)
            Free(p);
    }
    GPtr(const GPtr&) = delete;
    GPtr& operator=(const GPtr&) = delete;
};

// Gives g_object_unref the typed signature that the template parameter needs.
void unrefObject(GDBusConnection* c) { g_object_unref(c); }
using Connection = GPtr<GDBusConnection, unrefObject>;
using Variant = GPtr<GVariant, g_variant_unref>;
using GErr = GPtr<GError, g_error_free>;

// A random number plus a process-wide counter, so two requests still differ if the random part
// repeats; the second call gives something like the prefix, a number, "_1".
std::string uniqueToken()
{
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return "quillmere" + std::to_string(rd()) + "_" + std::to_string(counter++);
}

// The bus's current owner of the portal name, starting it when the bus can.
std::optional<std::string> portalOwner(GDBusConnection* bus)
{
    // First asks who owns the name. If nobody does, it asks the bus to start the service and, when
    // that succeeds, asks once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        GErr err;
        Variant reply(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner",
                                                  g_variant_new("(s)", kPortalName), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &err.p));
        if (reply.p) {
            const char* owner = nullptr;
            // "&s" borrows the string from the reply, so it is copied before the reply is freed at
            // the end of the scope.
            g_variant_get(reply.p, "(&s)", &owner);
            return std::string(owner);
        }
        if (attempt == 0) {
            GErr startErr;
            Variant started(g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "StartServiceByName",
                g_variant_new("(su)", kPortalName, 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                kCallTimeoutMs, nullptr, &startErr.p));
            if (!started.p)
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// State shared between the signal callbacks and the wait loop in runPortal. The code starts
// non-zero, so no path is taken unless a Response reports 0.
struct ResponseState {
    bool done = false;
    bool closed = false;
    guint32 code = 2;
    std::optional<fs::path> path;
};

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data)
{
    auto* state = static_cast<ResponseState*>(data);
    // Only the first well-formed Response counts; repeats and payloads of another type are
    // ignored.
    if (state->done || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
        return;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &state->code, &results);
    // The "@" conversion hands over a reference, which this guard frees on return.
    Variant owned(results);
    state->done = true;
    const gchar** uris = nullptr;
    // Only success with a "uris" entry yields a path, and only the first URI is used. "^a&s"
    // returns an array of borrowed strings, so just the array is freed. g_filename_from_uri gives
    // null for a non-file URI, leaving no path, which later reads as cancelled.
    if (state->code == 0 && g_variant_lookup(results, "uris", "^a&s", &uris) && uris) {
        if (uris[0]) {
            gchar* file = g_filename_from_uri(uris[0], nullptr, nullptr);
            if (file) {
                state->path = fs::path(file);
                g_free(file);
            }
        }
        g_free(uris);
    }
}

void onClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    static_cast<ResponseState*>(data)->closed = true;
}

// handle_token fixes the last part of the request path the portal will use. The finished
// dictionary is handed to the "@" argument of the method call in runPortal.
GVariant* chooserOptions(const DialogRequest& request, const std::string& token)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    switch (request.kind) {
    case DialogKind::openPicture: {
        GVariantBuilder patterns;
        g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
        // Each pattern is tagged 1, which the portal reads as a MIME type rather than a glob.
        for (const char* mime : {"image/jpeg", "image/png", "image/webp", "image/gif"})
            g_variant_builder_add(&patterns, "(us)", 1u, mime);
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        g_variant_builder_add(&filters, "(s@a(us))", "Pictures", g_variant_builder_end(&patterns));
        g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
        g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
        break;
    }
    case DialogKind::chooseFolder:
        g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
        break;
    case DialogKind::saveFile:
        if (!request.suggestedName.empty())
            g_variant_builder_add(&options, "{sv}", "current_name",
                                  g_variant_new_string(request.suggestedName.c_str()));
        break;
    }
    return g_variant_builder_end(&options);
}

// The private context is pushed as thread default, so callbacks for this connection's signals are
// dispatched only while this function iterates it. The answer stays unavailable unless the chooser
// call returns a request handle.
DialogAnswer runPortal(const std::string& address, const DialogRequest& request)
{
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    DialogAnswer answer = DialogAnswer::unavailable();
    {
        GErr err;
        // A message-bus connection registers with the bus and gets the unique name that the
        // request path is built from.
        Connection bus(g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &err.p));
        std::optional<std::string> owner;
        if (bus.p)
            owner = portalOwner(bus.p);
        if (bus.p && owner) {
            g_dbus_connection_set_exit_on_close(bus.p, FALSE);
            // The portal derives its request path from the unique name without its leading ':' and
            // with dots turned to '_'. For example ":1.42" becomes "1_42", and the handle becomes
            // the portal path, "/request/1_42/", then the token.
            std::string sender = g_dbus_connection_get_unique_name(bus.p);
            if (!sender.empty() && sender[0] == ':')
                sender.erase(0, 1);
            for (char& c : sender)
                if (c == '.')
                    c = '_';
            std::string token = uniqueToken();
            std::string handle = std::string(kPortalPath) + "/request/" + sender + "/" + token;

            ResponseState state;
            // The closed flag ends the wait loop if the bus connection drops.
            gulong closedId = g_signal_connect(bus.p, "closed", G_CALLBACK(onClosed), &state);
            // Subscribe before calling, so a quick answer is not missed.
            guint subscription = g_dbus_connection_signal_subscribe(
                bus.p, owner->c_str(), "org.freedesktop.portal.Request", "Response", handle.c_str(), nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &state, nullptr);

            const char* method = request.kind == DialogKind::saveFile ? "SaveFile" : "OpenFile";
            std::string title = defaultTitle(request);
            GErr callErr;
            Variant reply(g_dbus_connection_call_sync(
                bus.p, owner->c_str(), kPortalPath, kChooserInterface, method,
                g_variant_new("(ss@a{sv})", "", title.c_str(), chooserOptions(request, token)),
                G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &callErr.p));
            // With no reply the answer stays unavailable and zenity is tried next. A reply means
            // the portal took the request, so the answer can only be chosen or cancelled.
            if (reply.p) {
                const char* returned = nullptr;
                g_variant_get(reply.p, "(&o)", &returned);
                if (returned && handle != returned) {
                    // Older portals pick their own request path.
                    g_dbus_connection_signal_unsubscribe(bus.p, subscription);
                    subscription = g_dbus_connection_signal_subscribe(
                        bus.p, owner->c_str(), "org.freedesktop.portal.Request", "Response", returned, nullptr,
                        G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &state, nullptr);
                }
                // Blocks here, dispatching this context's events, until the response or a
                // connection close sets a flag.
                while (!state.done && !state.closed)
                    g_main_context_iteration(context, TRUE);
                // A closed connection, a non-zero code, or a missing or relative path all count as
                // cancelled.
                if (state.done && state.code == 0 && state.path && state.path->is_absolute())
                    answer = DialogAnswer::chosen(*state.path);
                else
                    answer = DialogAnswer::cancelled();
            }
            // The callbacks hold the address of `state`, so they are detached before it goes out
            // of scope.
            g_dbus_connection_signal_unsubscribe(bus.p, subscription);
            g_signal_handler_disconnect(bus.p, closedId);
            g_dbus_connection_close_sync(bus.p, nullptr, nullptr);
        }
    }
    // Dispatches whatever is still queued on the private context before it is popped and released.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return answer;
}

} // namespace

PortalFileChooser::PortalFileChooser(EnvLookup env) : env_(std::move(env)) {}

// The environment variable wins. Otherwise "bus" under XDG_RUNTIME_DIR is used if it is a socket:
// "/run/user/1000/bus" becomes "unix:path=/run/user/1000/bus".
std::optional<std::string> PortalFileChooser::sessionBusAddress() const
{
    if (auto address = env_("DBUS_SESSION_BUS_ADDRESS"))
        return address;
    if (auto runtime = env_("XDG_RUNTIME_DIR")) {
        fs::path socket = fs::path(*runtime) / "bus";
        struct stat st {};
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            gchar* escaped = g_dbus_address_escape_value(socket.c_str());
            std::string address = std::string("unix:path=") + escaped;
            g_free(escaped);
            return address;
        }
    }
    return std::nullopt;
}

void PortalFileChooser::run(DialogRequest request, DialogCompletion completion) const
{
    auto address = sessionBusAddress();
    if (!address) {
        // Reports through the main run loop rather than inside this call, so the completion comes
        // after run returns.
        RunLoop::main().async([completion = std::move(completion)] { completion(DialogAnswer::unavailable()); });
        return;
    }
    runOffMainThread<DialogAnswer>([address = *address, request = std::move(request)] { return runPortal(address, request); },
                                   std::move(completion));
}

std::vector<std::string> ZenityFileChooser::arguments(const DialogRequest& request)
{
    std::vector<std::string> args{"--file-selection", "--title=" + defaultTitle(request)};
    switch (request.kind) {
    case DialogKind::openPicture:
        // Both cases of each extension are listed.
        args.push_back("--file-filter=Pictures | *.jpg *.jpeg *.png *.webp *.gif *.JPG *.JPEG *.PNG *.WEBP *.GIF");
        break;
    case DialogKind::saveFile:
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
        if (!request.suggestedName.empty())
            args.push_back("--filename=" + request.suggestedName);
        break;
    case DialogKind::chooseFolder:
        args.push_back("--directory");
        break;
    }
    return args;
}

void ZenityFileChooser::run(DialogRequest request, DialogCompletion completion) const
{
    if (!launcher_.isAvailable("zenity")) {
        RunLoop::main().async([completion = std::move(completion)] { completion(DialogAnswer::unavailable()); });
        return;
    }
    ProcessRequest process{"zenity", arguments(request), 16 * 1024, std::nullopt};
    launcher_.launch(std::move(process), [completion = std::move(completion)](Result<ProcessOutcome> outcome) {
        // A launch failure counts as unavailable, so the user is not told they cancelled.
        if (!outcome.ok())
            return completion(DialogAnswer::unavailable());
        // zenity: 0 chosen (path on stdout), 1 cancelled or closed, anything else broken.
        if (outcome->exitCode == 1)
            return completion(DialogAnswer::cancelled());
        // A failing exit other than 1, or cut-off output, is treated as unavailable.
        if (!outcome->succeeded() || outcome->truncated)
            return completion(DialogAnswer::unavailable());
        std::string text = outcome->standardOutput;
        // One trailing newline is dropped. An empty result, a second line or a relative path
        // counts as cancelled, so "/home/u/a.png\n" is chosen but "a.png\n" is not.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        fs::path chosen(text);
        if (text.empty() || text.find('\n') != std::string::npos || !chosen.is_absolute())
            return completion(DialogAnswer::cancelled());
        completion(DialogAnswer::chosen(chosen));
    });
}

FileDialogs::FileDialogs(EnvLookup env) : portal_(env), zenity_(ProcessLauncher(env)) {}

void FileDialogs::run(DialogRequest request, DialogCompletion completion) const
{
    // The portal goes first; only an unavailable answer falls through to zenity. A copy of the
    // zenity chooser and the request are kept because the portal's completion comes later.
    portal_.run(request, [zenity = zenity_, request, completion = std::move(completion)](DialogAnswer answer) mutable {
        if (answer.kind != DialogAnswer::Kind::unavailable)
            return completion(std::move(answer));
        zenity.run(std::move(request), std::move(completion));
    });
}

} // namespace qm
