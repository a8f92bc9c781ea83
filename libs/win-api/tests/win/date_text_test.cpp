#include "win_api/date_text.h"

#include <oleauto.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "text_shapes.h"

namespace {

TEST(VariantDateText, WrittenFromVariantTimeToSystemTime) {
    SYSTEMTIME t{};
    t.wYear = 2025;
    t.wMonth = 3;
    t.wDay = 7;
    t.wHour = 9;
    t.wMinute = 5;
    double date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &date));
    EXPECT_EQ(win_api::variant_date_to_text(date), "2025-03-07 09:05:00");

    t.wYear = 1999;
    t.wMonth = 11;
    t.wDay = 30;
    t.wHour = t.wMinute = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &date));
    EXPECT_EQ(win_api::variant_date_to_text(date), "1999-11-30 00:00:00");
}

TEST(VariantDateText, NothingForZeroNegativeOrUnconvertibleDates) {
    for (double date : {0.0, -1.0, -0.5, std::nan(""), 1e12})
        EXPECT_EQ(win_api::variant_date_to_text(date), std::nullopt) << date;
}

TEST(LocalTimeText, DateTextForm) {
    EXPECT_TRUE(win_test::is_date_text(win_api::local_time_text())) << win_api::local_time_text();
}

}  // namespace
