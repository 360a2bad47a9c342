#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace octavel::testing {

// A source that is slow to read: a pipe fed a little at a time until told to stop. The
// feeder never blocks: should the reader never come, or stop reading, it still ends when told.
class SlowSource {
public:
    explicit SlowSource(std::string path) : path_(std::move(path))
    {
        // Once the reader is gone, a write fails instead of ending the test.
        std::signal(SIGPIPE, SIG_IGN);
        ::mkfifo(path_.c_str(), 0666);
        feeder_ = std::thread([this] { feed(); });
    }
    ~SlowSource()
    {
        stop_ = true;
        feeder_.join();
    }
    SlowSource(const SlowSource&) = delete;
    SlowSource& operator=(const SlowSource&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    void stop() { stop_ = true; }

    // Waits until the reader has come and the first bytes are on their way; false if it never
    // comes.
    [[nodiscard]] bool waitForReader() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!feeding_ && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return feeding_;
    }

private:
    static constexpr auto kPause = std::chrono::milliseconds(20);

    void feed()
    {
        int fd = -1;
        // Opening for writing fails with ENXIO while there is no reader.
        while (!stop_ && (fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            std::this_thread::sleep_for(kPause);
        }
        const std::string block(4096, 'x');
        while (!stop_) {
            if (::write(fd, block.data(), block.size()) < 0 && errno != EAGAIN) {
                break;
            }
            feeding_ = true;
            std::this_thread::sleep_for(kPause);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }

    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> feeding_{false};
    std::thread feeder_;
};

} // namespace octavel::testing
