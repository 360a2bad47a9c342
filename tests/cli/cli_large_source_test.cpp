// Slow: lists a sparse source of just over 4 GiB through a pipe. Run with `ctest -L slow`.
#include "support/temporary_directory.h"

#include <array>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace octavel {
namespace {

TEST(CliLargeSource, ListsEveryByteOfASourceBeyondFourGibibytes)
{
    testing::TemporaryDirectory directory;
    const std::string source = directory.file("sparse.bin");
    const std::uint64_t size = (std::uint64_t{4} << 30) + 1;
    testing::writeFile(source, "");
    std::filesystem::resize_file(source, size);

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
    EXPECT_EQ(received, 4 * size + (size - 1) + 2 * lines);
    EXPECT_TRUE(tail.ends_with("0x00,0x00,\r\n0x00\r\n"));
}

} // namespace
} // namespace octavel
