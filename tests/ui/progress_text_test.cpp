#include "ui/progress_text.h"

#include <QtTest>

#include <cstdint>

using namespace octavel;

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1024} * 1024;

struct Case {
    const char* name;
    std::uint64_t done;
    std::uint64_t expected; // 0: a source of unknown size
    double seconds;
    const char* text;
};
constexpr Case kCases[] = {
    {"nothing done yet", 0, 256 * kMiB, 0.5, "0,0 von 256,0 MiB"},
    {"no time passed", kMiB, 256 * kMiB, 0.0, "1,0 von 256,0 MiB"},
    {"seconds left", 128 * kMiB, 256 * kMiB, 2.0, "128,0 von 256,0 MiB – 64,0 MiB/s – noch 2 s"},
    {"part of a second left, rounded up", 250 * kMiB, 256 * kMiB, 1.0,
     "250,0 von 256,0 MiB – 250,0 MiB/s – noch 1 s"},
    {"decimal comma", 12 * kMiB + kMiB / 2, 256 * kMiB, 0.25,
     "12,5 von 256,0 MiB – 50,0 MiB/s – noch 5 s"},
    {"minutes left", 10 * kMiB, 1000 * kMiB, 1.0,
     "10,0 von 1.000,0 MiB – 10,0 MiB/s – noch 1 min 39 s"},
    {"hours left", kMiB, 7200 * kMiB, 1.0, "1,0 von 7.200,0 MiB – 1,0 MiB/s – noch 1 h 59 min"},
    {"all done", 256 * kMiB, 256 * kMiB, 4.0, "256,0 von 256,0 MiB – 64,0 MiB/s"},
    {"the source grew", 300 * kMiB, 256 * kMiB, 3.0, "300,0 von 256,0 MiB – 100,0 MiB/s"},
    {"unknown size", 5 * kMiB, 0, 2.0, "5,0 MiB – 2,5 MiB/s"},
    {"unknown size, nothing yet", 0, 0, 1.0, "0,0 MiB"},
};

} // namespace

class ProgressTextTest : public QObject {
    Q_OBJECT

private slots:
    void saysDoneTotalRateAndTimeLeft_data()
    {
        QTest::addColumn<quint64>("done");
        QTest::addColumn<quint64>("expected");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        for (const Case& row : kCases) {
            QTest::newRow(row.name) << quint64{row.done} << quint64{row.expected} << row.seconds
                                    << QString::fromUtf8(row.text);
        }
    }
    void saysDoneTotalRateAndTimeLeft()
    {
        QFETCH(quint64, done);
        QFETCH(quint64, expected);
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(ui::progressText(done, expected, seconds), text);
    }
};

QTEST_GUILESS_MAIN(ProgressTextTest)
#include "progress_text_test.moc"
