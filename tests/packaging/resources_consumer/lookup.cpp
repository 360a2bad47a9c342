// Finds every path of MANIFEST, one to a line, in the bundle and compares its size and bytes
// with the file in ASSETS; then paths the bundle does not hold.
//   lookup_cxx MANIFEST ASSETS
#include "assets.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    std::ifstream manifest(argc == 3 ? argv[1] : "");
    if (!manifest) {
        std::cerr << "usage: lookup_cxx MANIFEST ASSETS\n";
        return 2;
    }
    int failures = 0;
    unsigned long long listed = 0;
    for (std::string path; std::getline(manifest, path); ++listed) {
        std::ifstream file(std::string(argv[2]) + "/" + path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        const octavel_resource* resource = assets_find(path.c_str());
        if (!file || resource == nullptr || resource->path != path ||
            resource->size != bytes.size() ||
            std::memcmp(resource->data, bytes.data(), bytes.size()) != 0) {
            std::cerr << "not found, or other size or bytes: \"" << path << "\"\n";
            ++failures;
        }
    }
    if (listed != assets_count) {
        std::cerr << "another count of files: " << listed << ", not " << assets_count << "\n";
        ++failures;
    }
    for (unsigned long long index = 1; index < assets_count; ++index) {
        if (std::strcmp(assets_resources[index - 1].path, assets_resources[index].path) >= 0) {
            std::cerr << "out of order: \"" << assets_resources[index].path << "\"\n";
            ++failures;
        }
    }
    if (assets_find("absent") != nullptr || assets_find("") != nullptr) {
        std::cerr << "found what is absent\n";
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
