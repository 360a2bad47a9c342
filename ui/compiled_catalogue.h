#pragma once

#include <QByteArray>

#include <cstdint>

namespace octavel::ui {

// A compiled gettext catalogue (.mo): a table of the English texts, sorted as strcmp sorts
// them, and beside it a table of their translations; each entry a length and an offset. The
// texts end with a 0 byte in the file, so that they are handed out as they lie. A file that is
// no catalogue, or cut short, translates nothing.
class CompiledCatalogue {
public:
    explicit CompiledCatalogue(QByteArray bytes);

    // The translation of `english`, or `english` itself where the catalogue has none.
    [[nodiscard]] const char* lookUp(const char* english) const;

private:
    [[nodiscard]] std::uint32_t word(std::uint64_t at) const;
    // The text of entry `index` of the table at `table`, or none where the file is cut short.
    [[nodiscard]] const char* text(std::uint32_t table, std::uint32_t index) const;

    QByteArray bytes_;
    bool swapped_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
};

} // namespace octavel::ui
