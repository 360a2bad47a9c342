#pragma once

#include <filesystem>
#include <system_error>

namespace octavel {

// The folder that relative names start from, as a path from the root.
std::filesystem::path currentFolder(std::error_code& error);

} // namespace octavel
