#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace base {

// A date formatter made once and used for many texts, as screens keep one on the phone.
// Local time zone. Writing takes every pattern Date::format takes; reading knows the
// service's one form, "yyyy-MM-dd HH:mm:ss" (Date::parse): with any other pattern
// dateFromString gives nothing.
class DateFormatter {
public:
    static constexpr std::string_view kServerFormat = "yyyy-MM-dd HH:mm:ss";

    explicit DateFormatter(std::string dateFormat = std::string(kServerFormat))
        : dateFormat_(std::move(dateFormat)) {}

    const std::string& dateFormat() const { return dateFormat_; }
    void setDateFormat(std::string dateFormat) { dateFormat_ = std::move(dateFormat); }

    std::optional<double> dateFromString(std::string_view text) const;
    std::string stringFromDate(double wallSeconds) const;

private:
    std::string dateFormat_;
};

}  // namespace base
