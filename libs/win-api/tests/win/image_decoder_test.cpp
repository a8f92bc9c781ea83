/*
 * Decodes committed fixture pictures with decode_image_rgba and checks their size, straight RGBA
 * bytes and scaling. fixture maps the build-time QV_TEST_DATA folder onto the Z: drive with
 * backslashes. pixel reads one 4-byte RGBA texel in row-major order, and expect_near compares
 * colour within a tolerance but alpha exactly. The failure texts are checked with a scratch folder
 * under the temp directory.
 */
#include "win_api/image_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "win_api/reg.h"

namespace {

namespace fs = std::filesystem;

// The committed fixtures, reached through Wine's drive for the Unix root.
std::string fixture(const char* name) {
    // For example, a QV_TEST_DATA of /src/data and the name a.png give Z:\src\data\a.png.
    std::string path = std::string("Z:") + QV_TEST_DATA + "/" + name;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

struct Pixel {
    int r, g, b, a;
};

Pixel pixel(const win_api::DecodedImage& image, std::uint32_t x, std::uint32_t y) {
    // The offset is (y * width + x) * 4; for example, (0, 1) in a 4-wide image starts at byte 16.
    // y is widened first, so the product is computed in size_t.
    const std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
    return Pixel{p[0], p[1], p[2], p[3]};
}

void expect_near(Pixel got, Pixel want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
    // Alpha must match exactly even where colour may drift, as in scaled or JPEG output.
    EXPECT_EQ(got.a, want.a) << where;
}

TEST(DecodeImage, PngKeepsSizeAndStraightAlpha) {
    // Bounds below 16 act as 16, and a 4 x 2 picture is never enlarged.
    auto image = win_api::decode_image_rgba(fixture("rgba_4x2.png"), 0, 0);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 4u);
    ASSERT_EQ(image->height, 2u);
    ASSERT_EQ(image->pixels.size(), 4u * 2u * 4u);
    expect_near(pixel(*image, 0, 0), {255, 0, 0, 255}, 0, "opaque red");
    expect_near(pixel(*image, 1, 0), {0, 255, 0, 128}, 0, "half-transparent green, not premultiplied");
    expect_near(pixel(*image, 3, 0), {255, 255, 255, 255}, 0, "white");
    expect_near(pixel(*image, 0, 1), {10, 20, 30, 255}, 0, "second row starts at width * 4");
    expect_near(pixel(*image, 1, 1), {200, 100, 50, 64}, 0, "quarter alpha");
}

TEST(DecodeImage, BmpIsScaledIntoTheBox) {
    // 40 x 20 into 20 x 16 (the height bound clamped up to 16): width-bound, 20 x 10.
    auto image = win_api::decode_image_rgba(fixture("bars_40x20.bmp"), 20, 4);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 20u);
    EXPECT_EQ(image->height, 10u);
    ASSERT_EQ(image->pixels.size(), 20u * 10u * 4u);
    expect_near(pixel(*image, 1, 1), {255, 0, 0, 255}, 8, "left half red");
    expect_near(pixel(*image, 18, 8), {0, 0, 255, 255}, 8, "right half blue");
}

TEST(DecodeImage, JpegDecodesOpaqueAtFullAndReducedSize) {
    // The 220 x 124 box is larger than 64 x 32 in both directions, so the picture keeps its size.
    auto full = win_api::decode_image_rgba(fixture("bars_64x32.jpg"), 220, 124);
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->width, 64u);
    EXPECT_EQ(full->height, 32u);
    // The tolerance of 40 allows for JPEG's lossy colour near the bar edges.
    expect_near(pixel(*full, 4, 4), {255, 0, 0, 255}, 40, "red corner");
    expect_near(pixel(*full, 60, 28), {0, 0, 255, 255}, 40, "blue corner");

    // The scale is min(32/64, 32/32) = 0.5, which gives 32 x 16.
    auto small = win_api::decode_image_rgba(fixture("bars_64x32.jpg"), 32, 32);
    ASSERT_TRUE(small) << small.error();
    EXPECT_EQ(small->width, 32u);
    EXPECT_EQ(small->height, 16u);
    expect_near(pixel(*small, 2, 2), {255, 0, 0, 255}, 40, "red corner, scaled");
}

TEST(DecodeImage, FailuresAreWindowsTexts) {
    const fs::path folder = fs::temp_directory_path() / L"qv-decode";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path text = folder / L"not-a-picture.jpg";
    // A .jpg name with text content, so the failure comes from decoding and not from a missing
    // file.
    std::ofstream(text) << "this is text, not a JPEG";
    const std::string folder_text = win_api::wide_to_string(folder.c_str(), folder.native().size());
    const std::string text_path = win_api::wide_to_string(text.c_str(), text.native().size());

    auto not_image = win_api::decode_image_rgba(text_path, 220, 124);
    ASSERT_FALSE(not_image);
    // The decoder's HRESULT, after Windows' message when it has one.
    EXPECT_NE(not_image.error().find("0x"), std::string::npos) << not_image.error();

    // Both an existing folder and a missing file inside it get the same "does not exist" text, so
    // a folder is not taken as a picture.
    for (const std::string& missing : {folder_text, folder_text + "\\nothing.png"}) {
        auto result = win_api::decode_image_rgba(missing, 220, 124);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Wallpaper file does not exist: " + missing);
    }
    fs::remove_all(folder);
}

}  // namespace
