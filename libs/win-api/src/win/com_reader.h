#pragma once
// The opening every in-process COM reader shares: COM for the multi-threaded apartment on the
// calling thread, then one object created in process. Members are declared so that the object is
// released before COM is uninitialised.
#include <windows.h>

#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/result.h"

namespace win_api {

template <class T>
struct InProcessObject {
    ComApartment apartment;
    ComPtr<T> object;
};

template <class T>
Result<InProcessObject<T>> create_in_process(const CLSID& clsid) {
    auto apartment = ComApartment::enter(ComThreading::MultiThreaded);
    if (!apartment) return fail(apartment.error());
    InProcessObject<T> open{std::move(*apartment), {}};
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T), open.object.put_void());
    if (FAILED(hr)) return fail(windows_error_text(hr));
    if (!open.object) return fail(windows_error_text(E_POINTER));
    return open;
}

// A failed COM call's text, with the description it left on the thread when there is one.
inline Error com_failure(HRESULT hr) { return fail(com_error_text(hr)); }

}  // namespace win_api
