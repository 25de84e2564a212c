/*
 * Tests base::Date parsing and formatting of local times, the zone text, local-day comparisons,
 * DateFormatter, and the number helpers for printing, parsing and division. Local times are in the
 * zone the test main sets; ZoneGuard switches TZ for a single scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/Date.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/Numbers.h"
#include "platform/base/Strings.h"

namespace {

// 2015-06-01 08:30:05 in Asia/Shanghai (the test main's zone).
constexpr double kJune1 = 1433118605;

// ZoneGuard keeps the current TZ, sets a new one and restores the old value when the scope ends;
// tzset follows each change so that local-time conversions pick it up.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) : saved_(std::getenv("TZ")) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

private:
    std::string saved_;
};

TEST(Date, ParsesAndFormatsLocalTime) {
    // parse reads "yyyy-MM-dd HH:mm:ss" in the local zone and returns seconds since the epoch.
    EXPECT_EQ(base::Date::parse("2015-06-01 08:30:05"), kJune1);
    const std::pair<const char*, const char*> formats[] = {
        {"MM-dd", "06-01"},
        {"yy-MM-dd", "15-06-01"},
        {"yyyy-MM-dd", "2015-06-01"},
        {"yyyy-MM-dd HH:mm:ss", "2015-06-01 08:30:05"},
        {"yyyy-MM-dd HH:mm:ss zzz", "2015-06-01 08:30:05 GMT+8"},
    };
    for (const auto& [pattern, text] : formats) {
        SCOPED_TRACE(pattern);
        // The added 0.9 s shows that format drops fractions instead of rounding: second 05.9 still
        // prints as 05.
        EXPECT_EQ(base::Date::format(kJune1 + 0.9, pattern), text);
    }
    for (double t : {0.0, 951782400.0, kJune1, 1781049600.0, 4102444799.0}) {
        SCOPED_TRACE(t);
        // Each instant, the epoch included, must come back unchanged after format and parse.
        EXPECT_EQ(base::Date::parse(base::Date::format(t, "yyyy-MM-dd HH:mm:ss")), t);
    }
}

// Only the exact 19-character form with a real calendar date and time parses; 2015-02-29 fails
// because 2015 is not a leap year, while 2016-02-29 below succeeds.
TEST(Date, RejectsAnythingButTheExactForm) {
    const char* bad[] = {
        "",
        "2015-06-01",
        "2015-06-01 08:30",
        "2015-06-01 08:30:05 ",
        "2015-06-01T08:30:05",
        "2015/06/01 08:30:05",
        "2015-13-01 08:30:05",
        "2015-02-29 08:30:05",
        "2015-06-31 08:30:05",
        "2015-06-01 24:00:00",
        "2015-06-01 08:60:05",
        "2015-06-0a 08:30:05",
        "+015-06-01 08:30:05",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base::Date::parse(text));
    }
    EXPECT_TRUE(base::Date::parse("2016-02-29 00:00:00"));
}

TEST(Date, FormatterReadsTheServerFormAndWritesItsPattern) {
    base::DateFormatter formatter;
    // Whatever pattern is set, dateFromString reads only the server form; setDateFormat changes
    // output alone.
    EXPECT_EQ(formatter.dateFromString("2015-06-01 08:30:05"), kJune1);
    EXPECT_EQ(formatter.dateFromString("2015-06-01"), std::nullopt);
    EXPECT_EQ(formatter.stringFromDate(kJune1), "2015-06-01 08:30:05");
    formatter.setDateFormat("MM-dd");
    EXPECT_EQ(formatter.stringFromDate(kJune1), "06-01");
    EXPECT_EQ(formatter.dateFromString("06-01"), std::nullopt);  // only the server form is read
}

// The offset is written as GMT with signed hours, plus ":minutes" only when they are not zero
// (Kolkata gives GMT+5:30); tz names of the form Etc/GMT+3 are west of Greenwich, hence GMT-3.
TEST(Date, ZoneIsWrittenAsItsOffset) {
    const std::pair<const char*, const char*> zones[] = {
        {"UTC", "GMT"}, {"Asia/Kolkata", "GMT+5:30"}, {"Etc/GMT+3", "GMT-3"}, {"Asia/Shanghai", "GMT+8"},
    };
    for (const auto& [zone, written] : zones) {
        ZoneGuard guard(zone);
        EXPECT_EQ(base::Date::format(kJune1, "zzz"), written) << zone;
    }
}

TEST(Date, SameDayFollowsTheLocalCalendar) {
    auto at = [](const char* text) { return *base::Date::parse(text); };
    // 07:00 and 09:00 local straddle midnight UTC but are one local day.
    EXPECT_TRUE(base::Date::isSameDay(at("2015-06-01 07:00:00"), at("2015-06-01 09:00:00")));
    EXPECT_TRUE(base::Date::isSameDay(at("2015-06-01 00:00:00"), at("2015-06-01 23:59:59")));
    EXPECT_FALSE(base::Date::isSameDay(at("2015-06-01 23:59:59"), at("2015-06-02 00:00:00")));
    // localDayNumber counts local calendar days and ignores the time of day: from 2016-02-28 12:00
    // to 2016-03-01 00:00 crosses February 29, which makes 2.
    EXPECT_EQ(base::Date::localDayNumber(at("2016-03-01 00:00:00")) - base::Date::localDayNumber(at("2016-02-28 12:00:00")),
              2);
}

TEST(Numbers, PrintfSemantics) {
    const std::pair<int64_t, const char*> low32[] = {
        {7, "7"}, {-1, "-1"}, {4294967297LL, "1"}, {2147483648LL, "-2147483648"}, {9007199254740993LL, "1"},
    };
    // formatLow32 prints the low 32 bits as a signed int: 4294967297 = 2^32 + 1 gives 1, and
    // 2147483648 = 2^31 gives -2147483648.
    for (const auto& [id, text] : low32) EXPECT_EQ(base::formatLow32(id), text) << id;

    // glibc rounds half to even.
    EXPECT_EQ(base::stringf("%.0f", 2.5), "2");
    EXPECT_EQ(base::stringf("%.0f", 3.5), "4");
    EXPECT_EQ(base::stringf("%.0f", 0.5), "0");
    EXPECT_EQ(base::stringf("%ld", 12345678901L), "12345678901");

    // floatRound passes a value through float, so 0.1 becomes the nearest float widened back to a
    // double.
    EXPECT_EQ(base::floatRound(0.1), 0.10000000149011612);
    EXPECT_EQ(base::floatRound(0.8), static_cast<double>(0.8f));

    const std::pair<nlohmann::json, const char*> described[] = {
        {3, "3"},          {-12, "-12"},     {3.0, "3"},       {0.1, "0.1"},     {2.5, "2.5"},
        {1e20, "1e+20"},   {0.72, "0.72"},   {true, "1"},      {"7", "7"},       {nullptr, ""},
        {100000.0, "100000"}, {-2.5e-5, "-2.5e-05"}, {123456.789, "123456.789"},
        {base::floatRound(0.1), "0.10000000149011612"},       {18446744073709551615ULL, "18446744073709551615"},
    };
    // Whole values print without a decimal point, others as text that reads back to the same
    // double (0.72, 0.10000000149011612), very large or small ones with an exponent; true gives
    // "1", a text is returned unchanged and null gives "".
    for (const auto& [value, text] : described) EXPECT_EQ(base::describeNumber(value), text) << value.dump();
}

TEST(Numbers, ParsingTexts) {
    const std::pair<const char*, std::optional<double>> decimals[] = {
        {"12", 12},     {" -3.5 ", -3.5},  {"+.5", 0.5},      {"1e3", 1000},      {"5.", 5},
        {"abc", {}},    {"12abc", {}},     {"", {}},          {".", {}},          {"nan", {}},
        {"inf", {}},    {"0x10", {}},      {"1.2.3", {}},     {"1e", {}},         {"--1", {}},
    };
    // parseDecimal allows surrounding spaces, a sign, a bare leading or trailing dot and an
    // exponent, and rejects trailing text, nan, inf, hex and a lone dot or exponent.
    for (const auto& [text, value] : decimals) EXPECT_EQ(base::parseDecimal(text), value) << text;

    const std::pair<const char*, std::optional<int64_t>> leading[] = {
        {"1701", 1701}, {"v-12abc", 12}, {"abc", {}}, {"", {}}, {"007", 7},
        {"99999999999999999999999", std::numeric_limits<int64_t>::max()},
    };
    // leadingInteger reads the first run of digits and ignores whatever comes before it, a minus
    // sign included ("v-12abc" gives 12); a run too long for int64 is clamped to the maximum, and
    // a text with no digit gives nothing.
    for (const auto& [text, value] : leading) EXPECT_EQ(base::leadingInteger(text), value) << text;

    EXPECT_EQ(base::divTowardZero(7, 2), 3);
    EXPECT_EQ(base::divTowardZero(-7, 2), -3);
    EXPECT_EQ(base::divTowardZero(7, -2), -3);
    EXPECT_EQ(base::divTowardZero(1, 0), 0);
    // Division truncates toward zero; dividing by zero gives 0, and INT64_MIN / -1, which would
    // overflow, gives INT64_MAX.
    EXPECT_EQ(base::divTowardZero(std::numeric_limits<int64_t>::min(), -1), std::numeric_limits<int64_t>::max());
}

}  // namespace
