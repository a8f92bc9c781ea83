#include "win_api/date_text.h"

#include <oleauto.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "text_shapes.h"
#include "win_api/scheduled_tasks.h"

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

TEST(TaskDateText, NeverForFailedReadsUnusableDatesAndTheNeverRunDate) {
    auto variant_of = [](WORD year, WORD month, WORD day, WORD hour) {
        SYSTEMTIME t{};
        t.wYear = year;
        t.wMonth = month;
        t.wDay = day;
        t.wHour = hour;
        double date = 0;
        EXPECT_TRUE(SystemTimeToVariantTime(&t, &date));
        return date;
    };
    const double march = variant_of(2025, 3, 7, 9);
    struct Case {
        HRESULT read;
        double date;
        const char* text;
    } cases[] = {
        {S_OK, march, "2025-03-07 09:00:00"},
        {E_FAIL, march, "Never"},  // the read failed: its value does not count
        {S_OK, 0.0, "Never"},
        {S_OK, -3.0, "Never"},
        {S_OK, 1e12, "Never"},
        {S_OK, variant_of(1999, 11, 30, 0), "Never"},
        {S_OK, variant_of(1999, 11, 30, 23), "Never"},
        {S_OK, variant_of(1999, 11, 29, 23), "1999-11-29 23:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::task_date_to_text(c.read, c.date), c.text) << c.date;
}

TEST(LocalTimeText, DateTextForm) {
    EXPECT_TRUE(win_test::is_date_text(win_api::local_time_text())) << win_api::local_time_text();
}

}  // namespace
