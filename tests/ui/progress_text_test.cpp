/*
 * Drives the progress wording and the pace estimate from two static tables, one row per situation.
 * The text table goes through Qt Test's data mechanism, so that a row is reported under its own
 * name, and is walked a second time to measure its texts against the widest one. The pace table is
 * replayed sample by sample into an estimator, and the pace after the last sample is compared. The
 * two halves meet in ui::Pace: the estimator gives its state and rate, the text function takes
 * them.
 */
#include "ui/progress_text.h"
#include "ui/rate_estimator.h"

#include <QtTest>

#include <cstdint>
#include <initializer_list>

using namespace octavel;
using State = ui::Pace::State;

namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;
constexpr std::uint64_t kGiB = 1024 * kMiB;

struct TextCase {
    const char* name;
    std::uint64_t done;
    std::uint64_t expected; // 0: a source of unknown size
    // Starting leaves out rate and time. Stalled keeps the rate but puts "wartet …" where the time
    // left would stand.
    State state;
    double bytesPerSecond;
    const char* text;
};
// Amounts and rates are cut to one decimal, never rounded up: one byte short of 256 MiB reads
// 255,9. The time left is rounded up instead: 243.5 MiB at 50 MiB/s take 4.87 s and read 5 s; from
// an hour on whole minutes are told, so 3601 s read 1 h 1 min. `done` takes the total's unit,
// while the rate picks its own. No time is told once `done` reaches or passes the total, or when
// the total is unknown.
constexpr TextCase kTextCases[] = {
    {"nothing told yet", 0, 256 * kMiB, State::Starting, 0, "0,0 von 256,0 MiB"},
    {"seconds left", 128 * kMiB, 256 * kMiB, State::Flowing, 64.0 * kMiB,
     "128,0 von 256,0 MiB – 64,0 MiB/s – noch 2 s"},
    {"decimal comma", 12 * kMiB + kMiB / 2, 256 * kMiB, State::Flowing, 50.0 * kMiB,
     "12,5 von 256,0 MiB – 50,0 MiB/s – noch 5 s"},
    {"done rounded down", 256 * kMiB - 1, 256 * kMiB, State::Flowing, 50.0 * kMiB,
     "255,9 von 256,0 MiB – 50,0 MiB/s – noch 1 s"},
    {"total rounded down too", 1023 * kKiB + 1000, 1023 * kKiB + 1000, State::Flowing, 1e6,
     "1.023,9 von 1.023,9 KiB – 976,5 KiB/s"},
    {"bytes", 500, 900, State::Flowing, 100, "500 von 900 B – 100 B/s – noch 4 s"},
    {"kibibytes", 10 * kKiB, 100 * kKiB, State::Flowing, 20.0 * kKiB,
     "10,0 von 100,0 KiB – 20,0 KiB/s – noch 5 s"},
    {"done in the total's unit", 100 * kKiB, 3 * kGiB, State::Flowing, 1.5 * kGiB,
     "0,0 von 3,0 GiB – 1,5 GiB/s – noch 2 s"},
    {"the rate in its own unit", 10 * kMiB, 1000 * kMiB, State::Flowing, 20.0 * kKiB,
     "10,0 von 1.000,0 MiB – 20,0 KiB/s – noch 14 h 5 min"},
    {"59 s", 0, 59 * kMiB, State::Flowing, 1.0 * kMiB, "0,0 von 59,0 MiB – 1,0 MiB/s – noch 59 s"},
    {"a part of a second rounded up", 0, 59 * kMiB + 1, State::Flowing, 1.0 * kMiB,
     "0,0 von 59,0 MiB – 1,0 MiB/s – noch 1 min 0 s"},
    {"minutes and seconds", 0, 65 * kMiB, State::Flowing, 1.0 * kMiB,
     "0,0 von 65,0 MiB – 1,0 MiB/s – noch 1 min 5 s"},
    {"seconds rounded up to the hour", 0, 3599 * kKiB + 1, State::Flowing, 1.0 * kKiB,
     "0,0 von 3,5 MiB – 1,0 KiB/s – noch 1 h 0 min"},
    {"a part of a minute rounded up", 0, 3601 * kKiB, State::Flowing, 1.0 * kKiB,
     "0,0 von 3,5 MiB – 1,0 KiB/s – noch 1 h 1 min"},
    {"the longest time told", 0, kKiB * 99 * 3600, State::Flowing, 1.0 * kKiB,
     "0,0 von 348,0 MiB – 1,0 KiB/s – noch 99 h 0 min"},
    {"an absurd time", 0, 10 * kGiB, State::Flowing, 1e-300,
     "0,0 von 10,0 GiB – 0 B/s – noch über 99 h"},
    {"an absurd rate", kGiB, 2 * kGiB, State::Flowing, 1e300,
     "1,0 von 2,0 GiB – 931.322,5 GiB/s – noch 1 s"},
    {"stalled", 100 * kMiB, 256 * kMiB, State::Stalled, 300.0 * kKiB,
     "100,0 von 256,0 MiB – 300,0 KiB/s – wartet …"},
    {"all done", 256 * kMiB, 256 * kMiB, State::Flowing, 64.0 * kMiB,
     "256,0 von 256,0 MiB – 64,0 MiB/s"},
    {"the source grew", 300 * kMiB, 256 * kMiB, State::Flowing, 100.0 * kMiB,
     "300,0 von 256,0 MiB – 100,0 MiB/s"},
    {"unknown size", 5 * kMiB, 0, State::Flowing, 2.5 * kMiB, "5,0 MiB – 2,5 MiB/s"},
    {"unknown size, slow", 100 * kKiB + 999, 0, State::Flowing, 20.0 * kKiB,
     "100,9 KiB – 20,0 KiB/s"},
    {"unknown size, stalled", 5 * kMiB, 0, State::Stalled, 0, "5,0 MiB – 0 B/s – wartet …"},
    {"unknown size, nothing yet", 0, 0, State::Starting, 0, "0 B"},
};

// `done` is the running total at that moment, not the bytes since the previous sample.
struct Sample {
    double seconds;
    std::uint64_t done;
};
// The dialog samples every 50 ms from half a second on; fewer samples tell the same.
struct PaceCase {
    const char* name;
    std::initializer_list<Sample> samples;
    State state;
    double bytesPerSecond;
};
// The expected rates fit a base that is the newest sample at least 3 s older than the last one, or
// the first sample if none is. With the last at 4.5 s the base is 1.0 s: 22.5 - 10 MiB over 3.5 s.
// After a long gap the base may be older: at 6.5 s the sample of 6.0 s is too recent, so 0.5 s
// serves and 1 MiB is spread over 6 s. A span of 1.9 s is still Starting, one of 2 s is told; 2 s
// without new bytes is Stalled.
const PaceCase kPaceCases[] = {
    {"no sample", {}, State::Starting, 0},
    {"too early to tell", {{0.5, 0}, {1.0, kMiB}, {2.4, 3 * kMiB}}, State::Starting, 0},
    {"steady", {{0.5, 0}, {1.5, kMiB}, {2.5, 2 * kMiB}}, State::Flowing, 1.0 * kMiB},
    {"bytes before the first sample do not count",
     {{0.5, 4 * kMiB}, {1.5, 5 * kMiB}, {2.5, 6 * kMiB}},
     State::Flowing,
     1.0 * kMiB},
    {"a burst drops out of the window",
     {{0.5, 0},
      {0.6, 4 * kMiB},
      {2.0, 5 * kMiB},
      {3.0, 6 * kMiB},
      {4.0, 7 * kMiB},
      {5.0, 8 * kMiB}},
     State::Flowing,
     1.0 * kMiB},
    {"the window spans its whole length",
     {{0.5, 0},
      {1.0, 10 * kMiB},
      {2.0, 20 * kMiB},
      {3.0, 21 * kMiB},
      {4.0, 22 * kMiB},
      {4.5, 22 * kMiB + kMiB / 2}},
     State::Flowing,
     12.5 * kMiB / 3.5},
    {"a short pause",
     {{0.5, 0}, {1.5, 3 * kMiB}, {3.0, 3 * kMiB}, {3.4, 3 * kMiB}},
     State::Flowing,
     3.0 * kMiB / 2.9},
    {"stalled: the rate falls",
     {{0.5, 0}, {1.5, 3 * kMiB}, {2.5, 6 * kMiB}, {3.5, 6 * kMiB}, {4.5, 6 * kMiB}},
     State::Stalled,
     1.0 * kMiB},
    {"stalled for the whole window",
     {{0.5, 0}, {1.5, 3 * kMiB}, {2.5, 6 * kMiB}, {6.0, 6 * kMiB}},
     State::Stalled,
     0},
    {"nothing from the start", {{0.5, 0}, {2.5, 0}}, State::Stalled, 0},
    {"bytes again after a stall", {{0.5, 0}, {6.0, 0}, {6.5, kMiB}}, State::Flowing, kMiB / 6.0},
    {"a sample back in time is ignored",
     {{0.5, 0}, {1.5, kMiB}, {1.0, 9 * kMiB}, {2.5, 2 * kMiB}},
     State::Flowing,
     1.0 * kMiB},
};

} // namespace

class ProgressTextTest : public QObject {
    Q_OBJECT

private slots:
    void saysDoneTotalRateAndTimeLeft_data()
    {
        // QFETCH finds columns by name and checks their type, so both must match the test below.
        // The state travels as an int and is cast back there.
        QTest::addColumn<quint64>("done");
        QTest::addColumn<quint64>("expected");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("bytesPerSecond");
        QTest::addColumn<QString>("text");
        for (const TextCase& row : kTextCases) {
            QTest::newRow(row.name)
                << quint64{row.done} << quint64{row.expected} << static_cast<int>(row.state)
                << row.bytesPerSecond << QString::fromUtf8(row.text);
        }
    }
    void saysDoneTotalRateAndTimeLeft()
    {
        QFETCH(quint64, done);
        QFETCH(quint64, expected);
        QFETCH(int, state);
        QFETCH(double, bytesPerSecond);
        QFETCH(QString, text);
        QCOMPARE(ui::progressText(done, expected, {static_cast<State>(state), bytesPerSecond}),
                 text);
    }

    void widestTextIsNoNarrowerThanTheOthers()
    {
        // QFont() is the application's default font, so widths differ between machines and are
        // compared only with each other.
        const QFontMetrics metrics{QFont()};
        const int widest = metrics.horizontalAdvance(ui::widestProgressText());
        for (const TextCase& row : kTextCases) {
            QVERIFY2(metrics.horizontalAdvance(QString::fromUtf8(row.text)) <= widest, row.name);
        }
    }

    void tellsThePaceOfTheLastSeconds()
    {
        for (const PaceCase& row : kPaceCases) {
            // A new one for each row: the times start over at 0.5 s, and an estimator that had
            // seen later samples would ignore them as going back in time.
            ui::RateEstimator estimator;
            for (const Sample& sample : row.samples) {
                estimator.add(sample.seconds, sample.done);
            }
            const ui::Pace pace = estimator.pace();
            QVERIFY2(pace.state == row.state, row.name);
            // The tolerance is about one byte per second, enough for the rounding in quotients
            // such as 12.5 MiB / 3.5.
            QVERIFY2(qAbs(pace.bytesPerSecond - row.bytesPerSecond) < 1e-6 * kMiB, row.name);
        }
    }
};

QTEST_MAIN(ProgressTextTest)
#include "progress_text_test.moc"
