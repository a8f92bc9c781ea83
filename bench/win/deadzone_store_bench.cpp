// A large controller deadzone store on Windows, phase by phase: writing its text, the whole-file
// read, the JSON tree alone and the store's whole parse (tree and decoding; each called directly,
// past the reader's size limit), at growing sizes. Prints each phase's median per size and the
// ratio of the largest size to the smallest, which stays near the size ratio when every phase is
// linear (the Windows heap turns a growth pattern the Linux allocator hides into a quadratic one).
// Run under Wine with scripts/wine-bench.sh, or alone: bench_win_deadzone_store_bench.exe [entries...].
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core_model/atomic_file.h"
#include "core_model/deadzone_store.h"
#include "json_tree.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace cm = core_model;

constexpr int kRounds = 3;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    std::size_t entries = 0;
    std::size_t bytes = 0;
    double write = 0;
    double read = 0;
    double tree = 0;
    double parse = 0;  // the store's own parse, its tree included
};

Figures measure(std::size_t entries, const std::filesystem::path& path) {
    cm::DeadzoneMap map;
    for (std::size_t i = 0; i < entries; ++i) {
        map["controller-" + std::to_string(i)] = {0.1f, 0.9f, 0.2f, 0.8f, 0.05f};
    }
    std::vector<double> write, read, tree, parse;
    std::string text;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        text = cm::deadzone_store_json(map);
        write.push_back(milliseconds_since(start));
    }
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    auto& fs = cm::system_file_system();
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        auto got = fs.read_file(path);
        read.push_back(milliseconds_since(start));
        if (got.error || got.bytes != text) {
            std::printf("the file read back differs\n");
            std::exit(1);
        }
        start = Clock::now();
        {
            auto parsed = cm::json_tree::parse(got.bytes);
            if (!std::holds_alternative<cm::json_tree::Node>(parsed)) std::exit(1);
        }  // the tree's release is part of the phase
        tree.push_back(milliseconds_since(start));
        start = Clock::now();
        {
            auto decoded = cm::parse_deadzone_store(got.bytes);
            if (!decoded || decoded->size() != entries) std::exit(1);
        }
        parse.push_back(milliseconds_since(start));
    }
    return {entries, text.size(), median(write), median(read), median(tree), median(parse)};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<std::size_t>(std::strtoul(argv[i], nullptr, 10)));
    if (sizes.empty()) sizes = {10000, 20000, 40000, 80000};
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    const std::filesystem::path path = std::filesystem::path(dir) / L"qv-deadzone-bench.json";

    std::vector<Figures> all;
    std::printf("%10s %12s %12s %12s %12s %12s\n", "entries", "bytes", "write ms", "read ms", "tree ms", "parse ms");
    for (const auto entries : sizes) {
        all.push_back(measure(entries, path));
        const auto& f = all.back();
        std::printf("%10zu %12zu %12.2f %12.2f %12.2f %12.2f\n", f.entries, f.bytes, f.write, f.read, f.tree, f.parse);
        std::fflush(stdout);
    }
    DeleteFileW(path.c_str());
    if (all.size() >= 2) {
        const auto& a = all.front();
        const auto& b = all.back();
        const auto ratio = [](double large, double small) { return large / std::max(small, 1e-3); };
        std::printf("ratio %zu/%zu entries (%.1f): write %.1f, read %.1f, tree %.1f, parse %.1f\n", b.entries,
                    a.entries, double(b.entries) / double(a.entries), ratio(b.write, a.write), ratio(b.read, a.read),
                    ratio(b.tree, a.tree), ratio(b.parse, a.parse));
    }
    return 0;
}
