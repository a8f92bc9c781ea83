// Thumbnails through the Windows imaging component: frame 0, scaled into the box, 32bpp RGBA.
#include "win_api/image_decoder.h"

#include <windows.h>
#include <wincodec.h>

#include "desktop_wallpaper.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/personalization.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// The scaler's high-quality cubic mode; the toolchain's headers stop at Fant.
constexpr auto kHighQualityCubic = static_cast<WICBitmapInterpolationMode>(4);

}  // namespace

// A path holding a NUL byte is rejected with the same missing-file text as an absent file, before
// any COM call.
Result<DecodedImage> decode_image_rgba(std::string_view path, std::uint32_t max_width, std::uint32_t max_height) {
    std::wstring wide = to_wide(path);
    if (path.find('\0') != std::string_view::npos || !is_regular_file(wide)) return fail(wallpaper_missing_text(path));

    auto apartment = ComApartment::enter(ComThreading::MultiThreaded);
    if (!apartment) return Error{apartment.error()};
    // Declared after the apartment so that every object is released before it ends.
    ComPtr<IWICImagingFactory2> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapScaler> scaler;
    ComPtr<IWICFormatConverter> converter;

    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory2,
                                  factory.put_void());
    if (FAILED(hr)) return fail(com_error_text(hr));
    // A successful creation that still leaves no object is reported as E_POINTER.
    if (!factory) return fail(windows_error_text(E_POINTER));
    hr = factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                            decoder.put());
    if (FAILED(hr)) return fail(com_error_text(hr));
    // Only the first frame is decoded, so a multi-frame image gives its first frame.
    hr = decoder->GetFrame(0, frame.put());
    if (FAILED(hr)) return fail(com_error_text(hr));
    UINT width = 0;
    UINT height = 0;
    hr = frame->GetSize(&width, &height);
    if (FAILED(hr)) return fail(com_error_text(hr));
    // Rejected before scaling, so fit_image_size and the pixel buffer never see a zero side.
    if (width == 0 || height == 0) {
        // Reported as E_INVALIDARG with our own message.
        return fail(std::string(kEmptyImageDimensions) + " (0x80070057)");
    }

    // From here on the scaler, the buffer and the stride all use the fitted target size, not the
    // source size.
    ImageSize target = fit_image_size(ImageSize{width, height}, max_width, max_height);
    hr = factory->CreateBitmapScaler(scaler.put());
    if (FAILED(hr)) return fail(com_error_text(hr));
    hr = scaler->Initialize(frame.get(), target.width, target.height, kHighQualityCubic);
    if (FAILED(hr)) return fail(com_error_text(hr));
    hr = factory->CreateFormatConverter(converter.put());
    if (FAILED(hr)) return fail(com_error_text(hr));
    // The converter pulls from the scaler, which pulls from the frame. No pixels are produced
    // until CopyPixels runs through that chain.
    hr = converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                               WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return fail(com_error_text(hr));

    DecodedImage image;
    image.width = target.width;
    image.height = target.height;
    // Tightly packed RGBA at four bytes per pixel. For example, a 200×100 target gives a stride of
    // 800 and a buffer of 80,000 bytes. The product is taken in size_t.
    image.pixels.assign(std::size_t(target.width) * target.height * 4, 0);
    const UINT stride = target.width * 4;
    // A null rectangle copies the whole scaled image.
    hr = converter->CopyPixels(nullptr, stride, static_cast<UINT>(image.pixels.size()), image.pixels.data());
    if (FAILED(hr)) return fail(com_error_text(hr));
    return image;
}

}  // namespace win_api
