#include "progress_text.h"

#include <QLocale>

#include <cmath>

namespace octavel::ui {

namespace {

constexpr double kMebibyte = 1024.0 * 1024.0;

QString mebibytes(double bytes)
{
    return QLocale(QLocale::German).toString(bytes / kMebibyte, 'f', 1);
}

// Whole seconds, rounded up, so that "noch 0 s" never shows while work is left.
QString timeLeft(double seconds)
{
    const auto total = static_cast<long long>(std::ceil(seconds));
    if (total < 60) {
        return QStringLiteral("noch %1 s").arg(total);
    }
    if (total < 3600) {
        return QStringLiteral("noch %1 min %2 s").arg(total / 60).arg(total % 60);
    }
    return QStringLiteral("noch %1 h %2 min").arg(total / 3600).arg(total % 3600 / 60);
}

} // namespace

QString progressText(std::uint64_t done, std::uint64_t expected, double elapsedSeconds)
{
    const auto doneBytes = static_cast<double>(done);
    QString text = expected == 0
                       ? mebibytes(doneBytes) + QStringLiteral(" MiB")
                       : QStringLiteral("%1 von %2 MiB")
                             .arg(mebibytes(doneBytes), mebibytes(static_cast<double>(expected)));
    if (done == 0 || elapsedSeconds <= 0) {
        return text;
    }
    const double rate = doneBytes / elapsedSeconds;
    text += QStringLiteral(" – %1 MiB/s").arg(mebibytes(rate));
    if (expected > done) {
        text += QStringLiteral(" – ") + timeLeft(static_cast<double>(expected - done) / rate);
    }
    return text;
}

} // namespace octavel::ui
