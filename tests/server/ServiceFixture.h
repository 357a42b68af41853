#pragma once
// An in-process service on a loopback port and tokens built the way the app builds them.

#include "server/Service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace qm::server::test {

inline const std::string kGenerationKey = "6f1c9a7be2d04e8f9a3b5c7d1e2f4a6b8c0d2e4f6a8b0c1d3e5f7a9b1c3d5e7f";
inline const std::string kToolKey = "0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9";

double nowSeconds();

// Standard Base64 with "=" fill, as the app sends it.
std::string base64(std::string_view bytes);
std::string urlSafeUnpadded(std::string base64Text);

// header.claims.mac with the header's JSON given as text; `urlSafe` encodes every part
// (and so the signed text) in the URL-safe alphabet without fill.
std::string makeToken(const std::string& headerJson, const nlohmann::ordered_json& claims, const std::string& key,
                      bool urlSafe = false);
std::string makeToken(const nlohmann::ordered_json& claims, const std::string& key);

// The quick payload of a text request at the given size and seed.
nlohmann::ordered_json generationPayload(const std::string& prompt, int64_t seed, int width = 64, int height = 64);
nlohmann::ordered_json toolClaims();

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override;
    void start(ServiceConfig config);

    httplib::Client client() const;

    // Posts a text or picture generation signed over `claims`, sending `data` as the
    // "data" part (claims themselves when none).
    httplib::Result postGeneration(const std::string& path, const nlohmann::ordered_json& claims,
                                   const std::string& key = kGenerationKey, const std::string* data = nullptr,
                                   const std::string* img = nullptr);
    httplib::Result postTool(const std::string& path, httplib::MultipartFormDataItems items,
                             const std::string& token = {});

    std::unique_ptr<Service> service;
    std::thread runner;
    int port = 0;
};

} // namespace qm::server::test
