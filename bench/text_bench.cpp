// Throughput of the text foundations on settings-like text: mostly English titles and descriptions
// with some accented, Greek, Cyrillic and CJK names, as the catalogue, device and app lists hold.
#include <benchmark/benchmark.h>

#include <string>

#include "core_model/text.h"

namespace {

// Builds the text once, on the first call, and every benchmark then reads the same cached copy.
const std::string& sample_text() {
    static const std::string text = [] {
        const char* lines[] = {
            "Display \u00B7 Change brightness, night light and HDR settings for the built-in screen.\n",
            "Bluetooth & devices \u00B7 Pair a new mouse, keyboard or headset; remove a remembered one.\n",
            "Caf\u00E9 Wi-Fi (5 GHz) \u2014 Signal 82 %, WPA2-Personal, connected automatically.\n",
            "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u0391 \u03A0\u039B\u0397\u039A\u03A4\u03A1\u039F\u039B\u039F\u0393\u0399\u039F\u03A3 keyboard layout\n",
            "\u0420\u0443\u0441\u0441\u043A\u0430\u044F \u043A\u043B\u0430\u0432\u0438\u0430\u0442\u0443\u0440\u0430 \u00B7 Microsoft Stra\u00DFe Gmbh\n",
            "\u65E5\u672C\u8A9E IME \u00B7 C:\\Program Files\\WindowsApps\\Microsoft.WindowsTerminal_1.18\n",
            "Windows Update \u00B7 2024-06 Cumulative Update for Windows 11 Version 23H2 (KB5039212)\n",
            "Startup apps \u00B7 OneDrive, Teams, Spotify \U0001F3B5 and 12 more start when you sign in.\n",
        };
        std::string out;
        // The size is checked only after a full pass over all eight lines, so the text always ends
        // on a whole set of lines and can pass 64 KiB by up to one set's length.
        while (out.size() < 64 * 1024)
            for (const char* l : lines) out += l;
        return out;
    }();
    return text;
}

// Reports throughput as n bytes per iteration, so each benchmark shows bytes per second of the
// UTF-8 sample.
void set_bytes(benchmark::State& state, std::size_t n) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

void BM_Utf8ToUtf16Strict(benchmark::State& state) {
    const std::string& text = sample_text();
    // Each iteration converts the whole sample; DoNotOptimize keeps the result from being
    // discarded.
    for (auto _ : state) benchmark::DoNotOptimize(core_model::utf8_to_utf16(text));
    set_bytes(state, text.size());
}
BENCHMARK(BM_Utf8ToUtf16Strict);

void BM_Utf8ToUtf16Lossy(benchmark::State& state) {
    const std::string& text = sample_text();
    for (auto _ : state) benchmark::DoNotOptimize(core_model::utf8_to_utf16_lossy(text));
    set_bytes(state, text.size());
}
BENCHMARK(BM_Utf8ToUtf16Lossy);

void BM_Utf16ToUtf8(benchmark::State& state) {
    const std::string& text = sample_text();
    // The UTF-16 input is made before the loop, so only the conversion back to UTF-8 is timed.
    const std::u16string wide = core_model::utf8_to_utf16_lossy(text);
    for (auto _ : state) benchmark::DoNotOptimize(core_model::utf16_to_utf8(wide));
    // Counts the UTF-8 sample's length rather than the UTF-16 input's, so this figure is on the
    // same byte scale as the forward conversions.
    set_bytes(state, text.size());
}
BENCHMARK(BM_Utf16ToUtf8);

void BM_ToLowerMixed(benchmark::State& state) {
    const std::string& text = sample_text();
    for (auto _ : state) benchmark::DoNotOptimize(core_model::to_lower(text));
    set_bytes(state, text.size());
}
BENCHMARK(BM_ToLowerMixed);

void BM_ToUpperMixed(benchmark::State& state) {
    const std::string& text = sample_text();
    for (auto _ : state) benchmark::DoNotOptimize(core_model::to_upper(text));
    set_bytes(state, text.size());
}
BENCHMARK(BM_ToUpperMixed);

// A search query lower-cased on every key press.
void BM_ToLowerShortQuery(benchmark::State& state) {
    // The query holds one non-ASCII capital, so the lowering meets more than plain ASCII.
    const std::string query = "Bluetooth Ger\u00C4te";
    for (auto _ : state) benchmark::DoNotOptimize(core_model::to_lower(query));
    // Counts one item per call, which reports queries lowered per second instead of bytes.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToLowerShortQuery);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
