#include "conversion/os/current_folder.h"

namespace octavel {

std::filesystem::path currentFolder(std::error_code& error)
{
    return std::filesystem::current_path(error);
}

} // namespace octavel
