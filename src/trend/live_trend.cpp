/*
 * Parses the texts a window shows into numbers and keeps them as timed points. TrendSeries holds
 * numbers and NaN gaps in time order. LiveTrend feeds all its series at one poll and trims each to
 * kKeptSeconds. Statistics read the points through RunningStatistics, which skips the gaps.
 */
#include "trend/live_trend.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pondix {

std::optional<ShownNumber> ParseShownNumber(const std::string& text) {
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos)
        return std::nullopt;
    const std::string number = text.substr(begin, end - begin + 1);
    std::size_t i = 0;
    // One optional sign, then digits with at most one point and at least one digit: "-1.50" gives
    // -1.5 with 2 decimals, "12." gives 12 with 0, and "." or "-" is no number.
    if (number[i] == '-' || number[i] == '+')
        ++i;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            ++digits;
            if (point)
                ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    return ShownNumber{std::strtod(number.c_str(), nullptr), decimals};
}

void TrendSeries::Add(double seconds, const std::string& shownText) {
    const auto number = ParseShownNumber(shownText);
    if (!number) {
        // One gap marks any run of texts that are no number.
        if (points_.empty() || !std::isnan(points_.back().value))
            points_.push_back({seconds, std::numeric_limits<double>::quiet_NaN()});
        return;
    }
    // Decimals change only on a number, so a gap keeps the last ones.
    decimals_ = number->decimals;
    points_.push_back({seconds, number->value});
}

void TrendSeries::DropBefore(double seconds) {
    // Stops at the first point at or after the time, so it relies on points being added in time
    // order.
    while (!points_.empty() && points_.front().seconds < seconds)
        points_.pop_front();
}

void TrendSeries::Clear() {
    points_.clear();
}

SeriesStatistics TrendSeries::StatisticsSince(double seconds) const {
    RunningStatistics running;
    for (const TrendPoint& point : points_) {
        if (point.seconds >= seconds)
            running.Add(point.value); // gaps are not numbers and are skipped
    }
    return running.Result();
}

void LiveTrend::Add(double seconds, const std::vector<std::string>& shownTexts) {
    lastSeconds_ = seconds;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        // A series past the end of shownTexts gets an empty text, which is a gap; extra texts are
        // ignored.
        series_[i].Add(seconds, i < shownTexts.size() ? shownTexts[i] : std::string());
        // At 2000 s, the points before 200 s are dropped.
        series_[i].DropBefore(seconds - kKeptSeconds);
    }
}

void LiveTrend::Clear() {
    for (TrendSeries& series : series_)
        series.Clear();
}

} // namespace pondix
