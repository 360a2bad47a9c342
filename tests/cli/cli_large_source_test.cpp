// Slow: lists or refuses sources of just over 4 GiB through pipes. Run with `ctest -L slow`.
#include "support/cli_runner.h"
#include "support/temporary_directory.h"

#include <array>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace octavel {
namespace {

TEST(CliLargeSource, ListsEveryByteOfASourceBeyondFourGibibytes)
{
    testing::TemporaryDirectory directory;
    const std::string source = directory.file("sparse.bin");
    // 4294967297 bytes, one more than 2^32, so that a count cut to 32 bits would show. The odd
    // byte gets a line of its own.
    const std::uint64_t size = (std::uint64_t{4} << 30) + 1;
    testing::writeFile(source, "");
    std::filesystem::resize_file(source, size);

    // The listing is about 22 GB, so the test reads a pipe itself and keeps a count and the tail
    // instead of the text.
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(output[1], 1);
        ::close(output[0]);
        ::execl(OCTAVEL_CLI_PATH, OCTAVEL_CLI_PATH, source.c_str(), "-", nullptr);
        ::_exit(127);
    }
    ::close(output[1]);
    // This process has closed its own write end by now; while it was open, read would not report
    // the end.
    std::uint64_t received = 0;
    std::string tail;
    std::array<char, 1 << 16> buffer{};
    for (ssize_t count; (count = ::read(output[0], buffer.data(), buffer.size())) > 0;) {
        received += static_cast<std::uint64_t>(count);
        tail.append(buffer.data(), static_cast<std::size_t>(count));
        tail.erase(0, tail.size() > 32 ? tail.size() - 32 : 0);
    }
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::uint64_t lines = (size + 15) / 16;
    // Four characters a value, a comma after each but the last, and CRLF on each of (4294967297 +
    // 15) / 16 = 268435457 lines.
    EXPECT_EQ(received, 4 * size + (size - 1) + 2 * lines);
    EXPECT_TRUE(tail.ends_with("0x00,0x00,\r\n0x00\r\n"));
}

// A pipe holds no count in advance: the run is refused once more bytes came than
// unsigned int counts, and the header stays as it was.
TEST(CliLargeSource, RefusesAPipeOfMoreBytesThanTheLengthTypeCounts)
{
    testing::TemporaryDirectory directory;
    const std::string header = directory.file("big.h");
    testing::writeFile(header, "old header");
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    // Once the last read end is closed, a write must return an error instead of ending the test
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread feeder([fd = input[1]] {
        const std::string zeros(1 << 20, '\0');
        // The <= makes the feeder offer at least 4294967297 bytes, past the limit of 4294967295.
        for (std::uint64_t fed = 0; fed <= (std::uint64_t{4} << 30);) {
            const ssize_t count = ::write(fd, zeros.data(), zeros.size());
            if (count <= 0) {
                break;
            }
            fed += static_cast<std::uint64_t>(count);
        }
        ::close(fd);
    });
    const testing::CliResult result = testing::runCli(
        {"--c-array=big", "--length-type", "unsigned int", "--header", header, "-", "/dev/null"},
        directory, "/proc/self/fd/" + std::to_string(input[0]));
    ::close(input[0]);
    // The read end is closed first: as long as this process holds it, a feeder stuck on a full
    // pipe would wait for good and join would not return.
    feeder.join();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "octavel-cli: Source file \"-\" is too large for big_len of type "
                          "unsigned int: at most 4294967295 bytes\n");
    EXPECT_EQ(testing::readFile(header), "old header");
}

} // namespace
} // namespace octavel
