/*
 * Looks up translations straight in the bytes of the catalogue, without an index of its own. The
 * constructor takes byte order and table positions from the header; lookUp() halves the sorted
 * originals until one matches and takes the translation at the same index. A rejected header
 * leaves count_ at 0, so that lookUp() hands back its argument.
 */
#include "compiled_catalogue.h"

#include <cstring>

namespace octavel::ui {

CompiledCatalogue::CompiledCatalogue(QByteArray bytes) : bytes_(std::move(bytes))
{
    constexpr std::uint32_t kMagic = 0x950412de;
    constexpr std::uint32_t kSwappedMagic = 0xde120495;
    // Revisions 0 and 1 share the tables; a major revision of its own would not.
    constexpr std::uint32_t kMajorRevisionMask = 0xffff0000;
    const std::uint32_t magic = word(0);
    if (magic != kMagic && magic != kSwappedMagic) {
        return;
    }
    // Must be set before the next word() call, which swaps by it; the magic number itself was read
    // as it lies.
    swapped_ = magic == kSwappedMagic;
    if ((word(4) & kMajorRevisionMask) != 0) {
        return;
    }
    count_ = word(8);
    originals_ = word(12);
    translations_ = word(16);
}

const char* CompiledCatalogue::lookUp(const char* english) const
{
    std::uint32_t low = 0;
    std::uint32_t high = count_;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const char* original = text(originals_, middle);
        if (original == nullptr) {
            return english;
        }
        const int order = std::strcmp(english, original);
        if (order == 0) {
            const char* translation = text(translations_, middle);
            return translation == nullptr || *translation == '\0' ? english : translation;
        }
        if (order < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return english;
}

std::uint32_t CompiledCatalogue::word(std::uint64_t at) const
{
    if (at + 4 > static_cast<std::uint64_t>(bytes_.size())) {
        return 0;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, bytes_.constData() + at, 4);
    return swapped_ ? __builtin_bswap32(value) : value;
}

const char* CompiledCatalogue::text(std::uint32_t table, std::uint32_t index) const
{
    // Entry 3 of a table at 28 starts at 28 + 8 * 3 = 52: its length at 52, its offset at 56.
    const std::uint64_t entry = table + std::uint64_t{8} * index;
    const std::uint64_t length = word(entry);
    const std::uint64_t offset = word(entry + 4);
    // The length leaves out the closing 0 byte, so offset + length must itself lie inside the
    // file.
    if (entry + 8 > static_cast<std::uint64_t>(bytes_.size()) ||
        offset + length >= static_cast<std::uint64_t>(bytes_.size()) ||
        bytes_.constData()[offset + length] != '\0') {
        return nullptr;
    }
    return bytes_.constData() + offset;
}

} // namespace octavel::ui
