/*
 * Checks that the shared HttpClient rejects an HTTPS server whose certificate no trust store
 * accepts. SelfSigned builds that certificate in memory, and httplib serves it on a loopback port
 * from a second thread. A raw httplib client with verification switched off first proves the
 * server itself answers. Then the shared client's request has to fail with a transport error, with
 * no status and no body.
 */
#include "platform/net/HttpClient.h"

#include "support/TestSupport.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace qm {
namespace {

// A throw-away self-signed certificate for 127.0.0.1: no trust store accepts it.
struct SelfSigned {
    SelfSigned()
    {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // Version value 2 means an X.509 v3 certificate. The validity window opens 60 seconds back
        // and closes one hour ahead.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equals subject and the key signs its own certificate, which is what makes it
        // self-signed.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

class HttpClientTlsTest : public test::VirtualClockTest {};

TEST_F(HttpClientTlsTest, RefusesAServerWhoseCertificateIsNotTrusted)
{
    SelfSigned identity;
    ASSERT_TRUE(identity.key && identity.cert);
    httplib::SSLServer server(identity.cert, identity.key);
    ASSERT_TRUE(server.is_valid());
    server.Get("/secret", [](const httplib::Request&, httplib::Response& res) { res.set_content("payload", "text/plain"); });
    // Binding to any free port keeps parallel test runs from colliding.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // The server is captured by reference and runs on its own thread until stop() is called. The
    // loop below spins until it accepts connections.
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();

    // The server itself answers a client that skips verification...
    {
        httplib::SSLClient raw("127.0.0.1", port);
        raw.enable_server_certificate_verification(false);
        auto answer = raw.Get("/secret");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, "payload");
    }
    // ...but ours does not skip it.
    bool done = false;
    HttpResponse response;
    HttpClient::shared().get("https://127.0.0.1:" + std::to_string(port) + "/secret", [&](HttpResponse r) {
        response = std::move(r);
        done = true;
    });
    // The server is stopped and the thread joined before any ASSERT. An early return would
    // otherwise destroy a joinable std::thread.
    const bool arrived = loop().runUntil([&] { return done; }, 20);
    server.stop();
    thread.join();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(response.is(HttpErrorKind::Transport)) << (response.error ? response.error->message : "no error");
    EXPECT_FALSE(response.status);
    EXPECT_TRUE(response.body.empty());
}

} // namespace
} // namespace qm
