#pragma once

#include <filesystem>
#include <system_error>

namespace octavel {

// The folder that relative names start from, as a path from the root: as the shell spells it
// ($PWD) where that leads there, links and all, so that a name written from it as $PWD/a and
// the name a compare alike; otherwise without links.
std::filesystem::path currentFolder(std::error_code& error);

} // namespace octavel
