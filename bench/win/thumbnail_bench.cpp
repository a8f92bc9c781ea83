// Wallpaper thumbnails as the Personalize page loads them: a page of 24 pictures (1920 x 1080
// JPEG files) decoded into 220 x 124 boxes in batches of four, each batch a job on a worker thread
// while the GUI thread keeps pumping its messages. Prints the time per thumbnail and the longest
// pause of the GUI thread's loop. Run under Wine with scripts/wine-bench.sh.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "win_api/com.h"
#include "win_api/image_decoder.h"
#include "win_api/reg.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr UINT kWidth = 1920;
constexpr UINT kHeight = 1080;
constexpr int kPictures = 24;
constexpr int kBatch = 4;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A picture with smooth gradients and some noise, so that the JPEG holds real detail.
bool write_jpeg(IWICImagingFactory* factory, const std::wstring& path, int seed) {
    std::vector<BYTE> pixels(std::size_t(kWidth) * kHeight * 3);
    std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(seed) * 7919u;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            // The three shifts are one xorshift32 step per pixel, which makes the noise differ
            // pixel by pixel and, through the seed, picture by picture.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            BYTE* p = &pixels[(std::size_t(y) * kWidth + x) * 3];
            // Channel 0 is blue in the 24bppBGR layout: a horizontal ramp shifted by seed * 20
            // with its low four bits flipped by noise; at x = 960 and seed 0 the ramp gives 960 *
            // 255 / 1920 = 127, and the cast to BYTE wraps anything above 255.
            p[0] = static_cast<BYTE>((x * 255 / kWidth + seed * 20) ^ (noise & 15));
            p[1] = static_cast<BYTE>((y * 255 / kHeight) ^ ((noise >> 8) & 15));
            p[2] = static_cast<BYTE>(((x + y) / 8 + seed * 40) & 255);
        }
    }
    win_api::ComPtr<IWICStream> stream;
    win_api::ComPtr<IWICBitmapEncoder> encoder;
    win_api::ComPtr<IWICBitmapFrameEncode> frame;
    win_api::ComPtr<IPropertyBag2> options;
    if (FAILED(factory->CreateStream(stream.put()))) return false;
    if (FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) return false;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put()))) return false;
    if (FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache))) return false;
    if (FAILED(encoder->CreateNewFrame(frame.put(), options.put()))) return false;
    if (FAILED(frame->Initialize(options.get()))) return false;
    if (FAILED(frame->SetSize(kWidth, kHeight))) return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may change the format to one the encoder prefers, so anything other than
    // 24bppBGR is refused because the buffer is laid out that way.
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) return false;
    // The stride is 1920 * 3 = 5760 bytes and the buffer is 5760 * 1080 = 6,220,800 bytes, all
    // rows written in one call.
    if (FAILED(frame->WritePixels(kHeight, kWidth * 3, static_cast<UINT>(pixels.size()), pixels.data()))) return false;
    // The frame is committed before the encoder, and only the encoder's commit finishes the file.
    return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// One record per picture, written by the worker at the picture's own index.
struct Decoded {
    double ms = 0;
    DWORD thread = 0;
    bool ok = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Takes a copy so sorting leaves the caller's order intact, and picks the nearest rank with
// rounding: for 23 values, p = 0.95 gives 0.95 * 22 + 0.5 = 21.4, so index 21.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size() - 1) + 0.5))];
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / L"qv-thumbnail-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> paths;
    {
        // The factory is declared after the apartment, so it is released before the apartment is
        // left at the end of this block; decoding later happens on worker threads only.
        auto apartment = win_api::ComApartment::enter(win_api::ComThreading::MultiThreaded);
        win_api::ComPtr<IWICImagingFactory> factory;
        if (!apartment || FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IWICImagingFactory, factory.put_void()))) {
            std::fprintf(stderr, "the imaging component is not available\n");
            return 1;
        }
        for (int i = 0; i < kPictures; ++i) {
            const fs::path file = folder / (L"wallpaper" + std::to_wstring(i) + L".jpg");
            if (!write_jpeg(factory.get(), file.native(), i)) {
                std::fprintf(stderr, "could not write the JPEG fixture %d\n", i);
                return 1;
            }
            paths.push_back(win_api::wide_to_string(file.c_str(), file.native().size()));
        }
    }

    const DWORD gui_thread = GetCurrentThreadId();
    // Sized up front so each worker writes its own slots without reallocation; the GUI thread
    // reads them only after every join.
    std::vector<Decoded> results(paths.size());
    std::vector<double> batch_ms;
    double longest_gui_pause = 0;
    std::uint64_t gui_iterations = 0;
    const auto page_start = Clock::now();
    // 24 pictures in batches of 4 make six jobs, starting at 0, 4, 8, 12, 16 and 20.
    for (std::size_t first = 0; first < paths.size(); first += kBatch) {
        // One batch is one job on a worker thread; the GUI thread only waits for its answer while
        // it keeps handling messages.
        std::atomic<bool> done{false};
        // Manual reset keeps the event signaled once set, so the wait returns at once for the rest
        // of the batch.
        HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const auto batch_start = Clock::now();
        // Everything captured by reference lives until job.join() below, within the same turn of
        // the loop.
        std::thread job([&, first] {
            for (std::size_t i = first; i < std::min(paths.size(), first + kBatch); ++i) {
                const auto start = Clock::now();
                auto image = win_api::decode_image_rgba(paths[i], 220, 124);
                results[i] = Decoded{ms(Clock::now() - start), GetCurrentThreadId(), image.ok(),
                                     image ? image->width : 0, image ? image->height : 0};
            }
            // done is set before the event, so the loop's next check ends it.
            done = true;
            SetEvent(finished);
        });
        auto last = Clock::now();
        while (!done) {
            // Waits at most 5 ms for the event or any input, then drains every queued message, so
            // a turn is never much longer than 5 ms plus dispatch time.
            MsgWaitForMultipleObjects(1, &finished, FALSE, 5, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            const auto now = Clock::now();
            // The pause spans the wait as well, so an idle loop still records about 5 ms.
            longest_gui_pause = std::max(longest_gui_pause, ms(now - last));
            last = now;
            ++gui_iterations;
        }
        // Joining is required before the std::thread is destroyed, otherwise the program
        // terminates.
        job.join();
        CloseHandle(finished);
        batch_ms.push_back(ms(Clock::now() - batch_start));
    }
    const double page_ms = ms(Clock::now() - page_start);
    fs::remove_all(folder);

    std::vector<double> each;
    int failures = 0;
    int on_gui_thread = 0;
    int wrong_size = 0;
    for (const auto& r : results) {
        each.push_back(r.ms);
        failures += !r.ok;
        on_gui_thread += r.thread == gui_thread;
        // The expected height is 123, which is 1080 scaled by 220 / 1920 = 123.75 rounded down,
        // and the width is 220.
        wrong_size += r.ok && (r.width != 220 || r.height != 123);
    }
    // The first decode is reported apart, and the statistics cover the remaining 23.
    std::vector<double> warm(each.begin() + 1, each.end());
    std::printf("Wallpaper thumbnails: %d JPEG files of %ux%u into 220x124, batches of %d on a worker thread\n",
                kPictures, kWidth, kHeight, kBatch);
    std::printf("  per thumbnail  first %.1f ms, then mean %.1f ms, median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                each.front(), std::accumulate(warm.begin(), warm.end(), 0.0) / double(warm.size()),
                percentile(warm, 0.5), percentile(warm, 0.95), *std::max_element(warm.begin(), warm.end()));
    std::printf("  per batch of 4 mean %.1f ms, max %.1f ms; whole page %.1f ms\n",
                std::accumulate(batch_ms.begin(), batch_ms.end(), 0.0) / double(batch_ms.size()),
                *std::max_element(batch_ms.begin(), batch_ms.end()), page_ms);
    std::printf("  GUI thread: %llu loop turns, longest pause %.1f ms, decodes run on it: %d\n",
                static_cast<unsigned long long>(gui_iterations), longest_gui_pause, on_gui_thread);
    std::printf("  failures %d, wrong size %d\n", failures, wrong_size);
    // Any failed decode, any decode run on the GUI thread or any wrong size makes the exit code 1.
    return failures || on_gui_thread || wrong_size ? 1 : 0;
}
