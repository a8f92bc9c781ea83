#include "win_api/com.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using win_api::ComApartment;
using win_api::ComThreading;

// Runs a check on a fresh thread, which starts without any COM apartment.
template <class F>
void on_fresh_thread(F f) {
    std::thread(f).join();
}

TEST(ComApartment, InitialisesAndUndoesOnFreshThread) {
    on_fresh_thread([] {
        {
            auto apartment = ComApartment::enter(ComThreading::MultiThreaded);
            ASSERT_TRUE(apartment);
            EXPECT_TRUE(apartment->initialised_here());
        }
        // Fully undone: a new initialisation in the other mode succeeds as the first one.
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        EXPECT_EQ(hr, S_OK);
        if (SUCCEEDED(hr)) CoUninitialize();
    });
}

TEST(ComApartment, SFalseIsPairedWithItsOwnUninitialise) {
    on_fresh_thread([] {
        {
            auto outer = ComApartment::enter(ComThreading::ApartmentThreaded);
            ASSERT_TRUE(outer);
            {
                auto inner = ComApartment::enter(ComThreading::ApartmentThreaded);  // S_FALSE
                ASSERT_TRUE(inner);
                EXPECT_TRUE(inner->initialised_here());
            }
            // The outer initialisation still stands: the same mode answers S_FALSE again.
            HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            EXPECT_EQ(hr, S_FALSE);
            if (SUCCEEDED(hr)) CoUninitialize();
        }
        HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(hr, S_OK);
        if (SUCCEEDED(hr)) CoUninitialize();
    });
}

TEST(ComApartment, OtherModeIsAcceptedAndLeftAlone) {
    on_fresh_thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        {
            auto mta = ComApartment::enter(ComThreading::MultiThreaded);
            ASSERT_TRUE(mta);
            EXPECT_FALSE(mta->initialised_here());
        }
        // The thread's own apartment survived the guard.
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        EXPECT_EQ(hr, S_FALSE);
        if (SUCCEEDED(hr)) CoUninitialize();
        CoUninitialize();
    });
}

TEST(ComOwners, BstrAndVariant) {
    auto b = win_api::Bstr::from_utf8("caf\xC3\xA9");
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(SysStringLen(b.get()), 4u);
    EXPECT_EQ(b.to_utf8(), "caf\xC3\xA9");
    EXPECT_EQ(win_api::Bstr().to_utf8(), "");
    win_api::Bstr moved = std::move(b);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(moved.to_utf8(), "caf\xC3\xA9");

    win_api::Variant v;
    EXPECT_EQ(v.type(), VT_EMPTY);
    v.get()->vt = VT_BSTR;
    v.get()->bstrVal = moved.detach();  // the variant now owns it and frees it on clear
    win_api::Variant w = std::move(v);
    EXPECT_EQ(v.type(), VT_EMPTY);
    EXPECT_EQ(w.type(), VT_BSTR);
    EXPECT_EQ(w.put()->vt, VT_EMPTY);
}

}  // namespace
