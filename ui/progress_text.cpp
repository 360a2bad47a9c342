/*
 * Builds the one-line progress text from two byte counts and a pace, keeping no state between
 * calls. The amount comes first, and the pace's state decides whether a rate, a time left or a
 * waiting note follows. Amounts and rates are cut down to the precision shown while the time left
 * is rounded up, so the text does not run ahead of the work.
 */
#include "progress_text.h"

#include "conversion/base/byte_amount.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace octavel::ui {

namespace {

// Rounded down: whole bytes, or tenths of the larger units.
QString number(std::uint64_t bytes, const ByteUnit& unit)
{
    const QLocale german(QLocale::German);
    if (unit.bytes == 1) {
        return german.toString(static_cast<qulonglong>(bytes));
    }
    // The amount is already cut to whole tenths here, so printing one decimal rounds nothing up:
    // 125 tenths give "12,5".
    const std::uint64_t tenths = tenthsOf(bytes, unit);
    return german.toString(static_cast<double>(tenths) / 10, 'f', 1);
}

QString amount(std::uint64_t done, std::uint64_t expected)
{
    if (expected == 0) {
        const ByteUnit& unit = unitFor(done);
        return number(done, unit) + QLatin1Char(' ') + QLatin1String(unit.symbol);
    }
    const ByteUnit& unit = unitFor(expected);
    return QStringLiteral("%1 von %2 %3")
        .arg(number(done, unit), number(expected, unit), QLatin1String(unit.symbol));
}

QString rate(double bytesPerSecond)
{
    const std::uint64_t whole = wholeBytesPerSecond(bytesPerSecond);
    const ByteUnit& unit = unitFor(whole);
    return number(whole, unit) + QLatin1Char(' ') + QLatin1String(unit.symbol) +
           QStringLiteral("/s");
}

// Rounded up at the precision shown, so that "noch 0 s" never shows while work is left.
QString timeLeft(double seconds)
{
    constexpr double kLongest = 99.0 * 3600;
    // Written as a negation so that a NaN lands here too; neither it nor an infinity may reach the
    // cast below.
    if (!(seconds <= kLongest)) {
        return QStringLiteral("noch über 99 h");
    }
    const auto total = static_cast<long long>(std::ceil(seconds));
    if (total < 60) {
        return QStringLiteral("noch %1 s").arg(total);
    }
    if (total < 3600) {
        return QStringLiteral("noch %1 min %2 s").arg(total / 60).arg(total % 60);
    }
    // Seconds round up to whole minutes: 3601 s become 61 minutes, shown as "noch 1 h 1 min".
    const long long minutes = (total + 59) / 60;
    return QStringLiteral("noch %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

} // namespace

QString progressText(std::uint64_t done, std::uint64_t expected, const Pace& pace)
{
    QString text = amount(done, expected);
    switch (pace.state) {
    case Pace::State::Starting:
        break;
    case Pace::State::Flowing:
        text += QStringLiteral(" – ") + rate(pace.bytesPerSecond);
        // The difference is unsigned and would wrap if more were done than expected. RateEstimator
        // reports Flowing only with a rate above zero, so the division holds.
        if (expected > done) {
            text += QStringLiteral(" – ") +
                    timeLeft(static_cast<double>(expected - done) / pace.bytesPerSecond);
        }
        break;
    case Pace::State::Stalled:
        text += QStringLiteral(" – ") + rate(pace.bytesPerSecond) + QStringLiteral(" – wartet …");
        break;
    }
    return text;
}

QString widestProgressText()
{
    // Mirrors the longest layout of progressText(), grouping dots included, so a change of wording
    // there has to be made here too.
    return QStringLiteral("8.888,8 von 8.888,8 MiB – 8.888,8 MiB/s – noch 88 h 88 min");
}

} // namespace octavel::ui
