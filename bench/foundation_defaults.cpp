// The user defaults with a large history: encoding, decoding and the durable write, and
// the payload dictionary's two JSON forms.

#include "platform/foundation/InfoDictionary.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using qm::DefaultsValue;

// Builds count records shaped like history entries. The ids are distinct and ascending, and the
// file names and seeds differ per record. All other fields are the same in every record.
DefaultsValue::List historyRecords(int count)
{
    DefaultsValue::List records;
    for (int i = 0; i < count; ++i) {
        // The counts are given as int64_t and strength as a double, so the records hold both
        // integer and floating values.
        records.push_back(DefaultsValue::Dictionary{
            {"id", std::to_string(1700000000 + i) + ".123456"},
            {"outputImage", qm::makeUUID() + ".jpeg"},
            {"inputImage", qm::makeUUID() + ".jpeg"},
            {"prompt", "a lighthouse on a cliff at dusk, oil painting, dramatic sky"},
            {"strength", 0.5},
            {"scale", int64_t(7)},
            {"num_inference_steps", int64_t(35)},
            {"seed", qm::drawSeed()},
            {"scheduler", "k_lms"},
            {"width", int64_t(512)},
            {"height", int64_t(384)},
        });
    }
    return records;
}

void BM_EncodeHistory(benchmark::State& state)
{
    // A second key, a boolean, sits beside the history, so the dictionary being encoded has more
    // than one entry.
    qm::UserDefaults::Dictionary values{{"historyData", historyRecords(int(state.range(0)))}, {"ev", true}};
    size_t bytes = 0;
    for (auto _ : state) {
        auto text = qm::UserDefaults::encode(values);
        // Every iteration encodes the same values, so the last text's size is the file size for
        // this record count.
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeHistory)->Arg(100)->Arg(1000);

void BM_DecodeHistory(benchmark::State& state)
{
    // The text is encoded once, before the loop, so only decoding is timed. The dereference needs
    // encode to have succeeded.
    auto text = qm::UserDefaults::encode({{"historyData", historyRecords(int(state.range(0)))}});
    for (auto _ : state) {
        auto values = qm::UserDefaults::decode(*text);
        benchmark::DoNotOptimize(values);
    }
    // Throughput is iterations times the text size, reported as bytes of JSON decoded.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text->size()));
}
BENCHMARK(BM_DecodeHistory)->Arg(100)->Arg(1000);

// set() = encode + temp file + fsync + rename + fsync of the folder.
void BM_SetHistoryDurably(benchmark::State& state)
{
    // A fresh UUID in the folder name keeps repeated or parallel runs from writing to the same
    // file.
    auto dir = std::filesystem::temp_directory_path() / ("quillmere-bench-" + qm::makeUUID());
    {
        qm::UserDefaults defaults(dir / "defaults.json");
        // The list is turned into one DefaultsValue before the loop, so only set() is timed, not
        // building the records.
        DefaultsValue records = historyRecords(int(state.range(0)));
        for (auto _ : state) {
            auto status = defaults.set("historyData", records);
            if (!status) {
                // A failed write stops the benchmark with the error's message rather than timing a
                // path that fails.
                state.SkipWithError(status.error().message.c_str());
                break;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SetHistoryDurably)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PayloadJson(benchmark::State& state)
{
    // The payload mixes strings, doubles, integers and fractional timestamps, so both JSON forms
    // format each of these value kinds.
    qm::InfoDictionary payload{{"prompt", "a lighthouse on a cliff at dusk highly detailed, digital painting"},
                               {"negative_prompt", "cropped, out of frame, watermark"},
                               {"strength", 0.9},
                               {"scale", 7.5},
                               {"num_inference_steps", int64_t(30)},
                               {"seed", int64_t(123456)},
                               {"width", int64_t(512)},
                               {"height", int64_t(512)},
                               {"scheduler", "euler_a"},
                               {"iat", 1700000000.25},
                               {"exp", 1700000090.25}};
    for (auto _ : state) {
        // Both forms are built each iteration, so the reported time is the sum of the compact and
        // the indented encodings.
        auto compact = payload.compact();
        auto indented = payload.indented();
        benchmark::DoNotOptimize(compact);
        benchmark::DoNotOptimize(indented);
    }
}
BENCHMARK(BM_PayloadJson);

} // namespace
