/*
 * FakeUnknown's reference count starts at one, Release deletes the object at zero, and
 * QueryInterface hands out the same I* for every IID it accepts. Fake adds IDispatch methods that
 * all return E_NOTIMPL. put_text turns a wide string into a newly allocated BSTR for getter
 * out-parameters.
 */
#pragma once
// Bases for scripted COM objects in tests: reference counting and QueryInterface for IUnknown and
// the one interface (IDispatch too when it derives from it), and an IDispatch that does nothing.
#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <string>
#include <type_traits>

namespace win_test {

template <class I>
class FakeUnknown : public I {
public:
    virtual ~FakeUnknown() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // is_base_of_v is fixed at compile time, so for an interface not derived from IDispatch
        // the IDispatch IID falls through to E_NOINTERFACE.
        const bool dispatch = std::is_base_of_v<IDispatch, I> && IsEqualIID(iid, __uuidof(IDispatch));
        if (IsEqualIID(iid, __uuidof(IUnknown)) || dispatch || IsEqualIID(iid, __uuidof(I))) {
            *out = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        // The count is copied before delete, so the return value never reads freed memory; callers
        // must not touch the object after their last Release.
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at one: whoever news the object holds the first reference and ends it with Release,
    // never delete.
    ULONG refs_ = 1;
};

template <class I>
class Fake : public FakeUnknown<I> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

// The length is passed explicitly, so embedded nulls are kept and an empty string still yields a
// non-null zero-length BSTR; only a null allocation becomes E_OUTOFMEMORY.
inline HRESULT put_text(const std::wstring& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace win_test
