#include "window_language.h"

#include "conversion/base/translation.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace octavel::ui {

namespace {

// A compiled gettext catalogue: a table of the English texts, sorted as strcmp sorts them, and
// beside it a table of their translations; each entry a length and an offset. The texts end
// with a 0 byte in the file, so that they are handed out as they lie.
class CompiledCatalogue {
public:
    explicit CompiledCatalogue(QByteArray bytes) : bytes_(std::move(bytes))
    {
        constexpr std::uint32_t kMagic = 0x950412de;
        constexpr std::uint32_t kSwappedMagic = 0xde120495;
        const std::uint32_t magic = word(0);
        if (magic != kMagic && magic != kSwappedMagic) {
            return;
        }
        swapped_ = magic == kSwappedMagic;
        count_ = word(8);
        originals_ = word(12);
        translations_ = word(16);
    }

    [[nodiscard]] const char* lookUp(const char* english) const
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

private:
    [[nodiscard]] std::uint32_t word(std::uint64_t at) const
    {
        if (at + 4 > static_cast<std::uint64_t>(bytes_.size())) {
            return 0;
        }
        std::uint32_t value = 0;
        std::memcpy(&value, bytes_.constData() + at, 4);
        return swapped_ ? __builtin_bswap32(value) : value;
    }

    // The text of entry `index` of the table at `table`, or none where the file is cut short.
    [[nodiscard]] const char* text(std::uint32_t table, std::uint32_t index) const
    {
        const std::uint64_t entry = table + std::uint64_t{8} * index;
        const std::uint64_t length = word(entry);
        const std::uint64_t offset = word(entry + 4);
        if (entry + 8 > static_cast<std::uint64_t>(bytes_.size()) ||
            offset + length >= static_cast<std::uint64_t>(bytes_.size()) ||
            bytes_.constData()[offset + length] != '\0') {
            return nullptr;
        }
        return bytes_.constData() + offset;
    }

    QByteArray bytes_;
    bool swapped_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
};

const CompiledCatalogue& germanCatalogue()
{
    static const CompiledCatalogue catalogue = [] {
        QFile file(QStringLiteral(":/octavel/de.mo"));
        return CompiledCatalogue(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }();
    return catalogue;
}

const char* inGerman(const char* english)
{
    return germanCatalogue().lookUp(english);
}

} // namespace

void speakTheWindowsLanguage()
{
    germanCatalogue();
    useTranslation(inGerman);
}

} // namespace octavel::ui
