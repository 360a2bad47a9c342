#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A bundle of files for one lookup: a table of their paths, bytes and sizes, sorted by path,
// whose bytes each file's own definition holds, written with its header ID_N.h by
// --c-string=ID_N or --c-array=ID_N --nul. The table takes each size from that header, so
// that it is always the size of the bytes compiled, however old or new the files are.
namespace octavel {

// One file of a bundle: its path in the table, and its place among the files as they were
// given, which names its definition.
struct ResourceEntry {
    std::string path;
    std::size_t index = 0;
};

// The array of the file at `index`: ID_N, made of the number alone, so that no two paths make
// one name and no path makes a keyword.
std::string resourceArrayName(std::string_view id, std::size_t index);

// The path of `file` inside the folder `base`, both absolute or both relative to one folder,
// taken as written: "." and ".." resolved without asking the file system, / between folders.
// None where the file lies outside the folder, or is the folder itself.
std::optional<std::string> pathInside(const std::filesystem::path& base,
                                      const std::filesystem::path& file);

// The table's source: the struct type, ID_resources of the entries, which must be sorted by
// path, ID_count and ID_find, a binary search. It includes the files' headers alone and calls
// nothing, so that it compiles as C or C++, hosted or not.
std::string resourceTable(std::string_view id, std::span<const ResourceEntry> entries,
                          std::string_view lineEnd);

// The header for the files that use the bundle: the struct type in a guard of its own, so that
// any number of bundles' headers may be included, and the table's declarations.
std::string resourceHeader(std::string_view id, std::string_view lineEnd);

// A C and C++ string literal of exactly `text`'s bytes: " and \ escaped, ? too, so that no
// trigraph forms, and every byte outside printable ASCII a three-digit octal escape, which no
// following digit lengthens.
std::string cStringLiteral(std::string_view text);

} // namespace octavel
