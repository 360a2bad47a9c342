#pragma once

#include "temporary_directory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace octavel::testing {

// A fresh folder for a source and a target, for runs that must leave an old target as it was.
class OldTargetTest : public ::testing::Test {
protected:
    // The target holds "old", and nothing stands beside the two.
    void expectTheOldTargetAlone() const
    {
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "target.txt"}));
    }

    TemporaryDirectory directory;
    std::string source = directory.file("source.bin");
    std::string target = directory.file("target.txt");
};

} // namespace octavel::testing
