#include "conversion/format/array_names.h"

#include "conversion/format/c_array_declaration.h"
#include "conversion/format/c_library_names.h"

namespace octavel {

namespace {

constexpr std::string_view kEmptyFileName = "data";
// In front of a leading digit: a leading _ would make a name that file scope reserves.
constexpr std::string_view kDigitPrefix = "data_";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c);
}

// Both names of the declaration must be free: NAME and NAME_len.
bool isFreeForAFile(const std::string& name)
{
    return isUsableArrayName(name) && !isCLibraryName(name) && !isCLibraryName(name + "_len");
}

} // namespace

std::string defaultArrayName(std::string_view path)
{
    const std::string_view fileName = path.substr(path.rfind('/') + 1);
    std::string name;
    for (const char c : fileName) {
        if (isLetterOrDigit(c)) {
            name += c;
        } else if (!name.ends_with('_')) {
            name += '_';
        }
    }
    // NAME_len would hold __, and a leading _ is the compilers' and the C library's own.
    if (name.ends_with('_')) {
        name.pop_back();
    }
    if (name.starts_with('_')) {
        name.erase(0, 1);
    }
    if (!name.empty() && isDigit(name.front())) {
        name.insert(0, kDigitPrefix);
    }
    if (name.empty()) {
        name = kEmptyFileName;
    }
    while (!isFreeForAFile(name)) {
        name += kDerivedNameSuffix;
    }
    return name;
}

std::string xxdArrayName(std::string_view path)
{
    std::string name = !path.empty() && isDigit(path.front()) ? "__" : "";
    for (const char c : path) {
        name += isLetterOrDigit(c) ? c : '_';
    }
    return name;
}

} // namespace octavel
