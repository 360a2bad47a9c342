/*
 * Builds the sentences and phrases shown to users by passing an English text to translated(),
 * which looks it up in the installed translation and fills in the values. Whole messages such as
 * listingFault() take finished phrases as values, for example from expectedSeparator() or
 * shownCharacter(), and either() joins two of them. Lists of arrays go through listedArrays() and
 * then listed(). No state is kept here. The English literal is also what the lookup receives, so
 * changing its wording changes the key.
 */
#include "conversion/base/messages.h"

#include "conversion/base/hex_digits.h"
#include "conversion/base/translation.h"

namespace octavel::messages {

const char* noSource()
{
    return translated("No source file given");
}

const char* noTarget()
{
    return translated("No target file given");
}

const char* sameFile()
{
    return translated("Source and target file are the same");
}

const char* sameTargets()
{
    return translated("Target files are the same");
}

const char* done()
{
    return translated("Done!");
}

const char* targetExists()
{
    return translated("File already exists");
}

const char* cancelled()
{
    return translated("Cancelled: target file not written");
}

const char* cancelledInPlace()
{
    return translated("Cancelled: target not completely written");
}

const char* outOfMemory()
{
    return translated("Not enough memory: target file not written");
}

const char* noThread()
{
    return translated("No thread could be started: target file not written");
}

std::string sourceNotOpened(std::string_view name, const std::error_code& reason)
{
    // Only the pattern is scanned for %s, so a file name that contains a % is copied in unchanged.
    // The list merely views the temporary string from message(), which lives until the end of this
    // full expression; the result is a string of its own.
    return translated("Source file \"%s\" cannot be opened: %s", {name, reason.message()});
}

std::string sourceNotRead(std::string_view name, const std::error_code& reason)
{
    return translated("Source file \"%s\" cannot be read: %s", {name, reason.message()});
}

std::string sourceChanged(std::string_view name)
{
    return translated("Source file \"%s\" changed while it was read", {name});
}

std::string sourceNotMeasured(std::string_view name, const std::error_code& reason)
{
    return translated("Source file \"%s\" cannot be measured: %s", {name, reason.message()});
}

std::string outsideFolder(std::string_view name, std::string_view folder)
{
    return translated(R"(Source file "%s" is not inside the folder "%s")", {name, folder});
}

std::string samePath(std::string_view first, std::string_view second, std::string_view path)
{
    return translated(R"(Source files "%s" and "%s" would both stand in the table as "%s")",
                      {first, second, path});
}

std::string currentFolderUnknown(const std::error_code& reason)
{
    return translated("The current folder cannot be found: %s", {reason.message()});
}

std::string nulInList(std::string_view name, std::uint64_t line)
{
    return translated(R"(List "%s", line %s: a NUL byte, which no file name can hold)",
                      {name, std::to_string(line)});
}

std::string targetReplacesSource(std::string_view target, std::string_view source)
{
    return translated(R"(Target file "%s" would replace the source file "%s")", {target, source});
}

std::string targetReplacesList(std::string_view target, std::string_view list)
{
    return translated(R"(Target file "%s" would replace the list "%s")", {target, list});
}

std::string sourceTooLarge(std::string_view name, std::string_view countName,
                           std::string_view typeName, std::uint64_t maxBytes)
{
    // The order of this list is part of the contract with the translations: a %N$s counts
    // positions in it.
    return translated("Source file \"%s\" is too large for %s of type %s: at most %s bytes",
                      {name, countName, typeName, std::to_string(maxBytes)});
}

std::string targetNotCreated(std::string_view name, const std::error_code& reason)
{
    return translated("Target file \"%s\" cannot be created: %s", {name, reason.message()});
}

std::string targetNotWritten(std::string_view name, const std::error_code& reason)
{
    return translated("Target file \"%s\" cannot be written: %s", {name, reason.message()});
}

std::string standardOutputNotWritten(const std::error_code& reason)
{
    return translated("Standard output cannot be written: %s", {reason.message()});
}

const char* expectedHexDigit()
{
    return translated("a hex digit");
}

const char* expectedOctalDigit()
{
    return translated("an octal digit");
}

const char* expectedLeadingOctalDigit()
{
    return translated("an octal digit from 0 to 3");
}

const char* expectedValue()
{
    return translated("a value");
}

const char* listingEnd()
{
    return translated("the end of the listing");
}

std::string expectedSeparator(char separator, std::string_view lineSuffix)
{
    std::string shown = shownCharacter(separator);
    // The suffix is named only where it differs from the separator: ',' with "," gives "," or a
    // line end, while ' ' with ";" gives " ", ";" or a line end. The view is given length 1
    // because no terminating zero follows a single char.
    if (!lineSuffix.empty() && lineSuffix != std::string_view(&separator, 1)) {
        shown += ", " + shownText(lineSuffix);
    }
    return translated("%s or a line end", {shown});
}

const char* expectedNul()
{
    return translated("the value 00 that --nul appends");
}

std::string expectedByteCount(std::uint64_t count)
{
    return translated("the number of bytes, %s", {std::to_string(count)});
}

std::string elementCount(std::uint64_t count)
{
    return translated("the number of its values, %s", {std::to_string(count)});
}

std::string expectedByte(std::string_view valuePrefix, bool oneDigitToo)
{
    // Without a prefix oneDigitToo has no effect: two digits are asked for either way.
    if (valuePrefix.empty()) {
        return translated("a byte of two hex digits");
    }
    return oneDigitToo
               ? translated("a byte of one or two hex digits after %s", {shownText(valuePrefix)})
               : translated("a byte of two hex digits after %s", {shownText(valuePrefix)});
}

std::string expectedHexValue(std::string_view valuePrefix)
{
    return translated("a hex value after %s, since in C a number without it is decimal",
                      {shownText(valuePrefix)});
}

const char* expectedLineEndAfterRun()
{
    return translated("a line end, since a run of more than two hex digits is read as bytes only "
                      "alone on its line");
}

const char* expectedValueNotDirective()
{
    return translated("a value, not a directive that would choose among values");
}

const char* expectedValueNotNestedArray()
{
    return translated(
        "a value, not the brace of a nested array: a two-dimensional array is not read");
}

std::string either(std::string_view first, std::string_view second)
{
    // Both phrases are taken as they are and only the joining pattern is looked up, so the result
    // can itself be passed in again.
    return translated("%s or %s", {first, second});
}

std::string shownCharacter(char c)
{
    switch (c) {
    case '\r':
        return "CR";
    case '\n':
        return "LF";
    case '\t':
        return "TAB";
    default:
        break;
    }
    // Where char is signed, a byte such as 0xC3 would be negative, and so would the index made
    // from it by the shift below. The cast makes it 195.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
        // The high half gives the first digit and the low half the second: 0x1B yields 1 and 11,
        // shown as 1B. The array has no terminating zero, hence the explicit length 2.
        const char digits[] = {hex::kDigits[byte >> 4], hex::kDigits[byte & 15]};
        return translated("the byte 0x%s", {std::string_view(digits, 2)});
    }
    // Starting from a std::string makes each + append; '"' + c alone would add two character
    // codes.
    return std::string(1, '"') + c + '"';
}

std::string shownText(std::string_view text)
{
    std::string shown(1, '"');
    // Nothing inside the text is escaped, unlike in shownCharacter(), and an empty text gives just
    // the two quotes.
    shown.append(text).push_back('"');
    return shown;
}

std::string listingFault(std::string_view name, std::uint64_t line, std::uint64_t column,
                         std::string_view expected, std::string_view found)
{
    return translated("Listing \"%s\", line %s, column %s: expected %s, found %s",
                      {name, std::to_string(line), std::to_string(column), expected, found});
}

} // namespace octavel::messages

namespace octavel::messages {

namespace {

// The items as a sentence names them: "a, b and c".
std::string listed(const std::vector<std::string>& items)
{
    // The list must hold at least one item, since front() of an empty vector is undefined.
    std::string text = items.front();
    // Joins everything but the last item, which the translated pattern below adds. For a, b and c
    // the loop appends only ", b", and the pattern makes "a, b and c" of it. With one or two items
    // the loop does not run.
    for (std::size_t i = 1; i + 1 < items.size(); ++i) {
        text += ", " + items[i];
    }
    return items.size() > 1 ? translated("%s and %s", {text, items.back()}) : text;
}

// The arrays named, and how many more there are.
std::string listedArrays(std::uint64_t count, std::vector<std::string> arrays)
{
    // The comparison also keeps the unsigned subtraction from wrapping. With a count of 12 and 10
    // names, "2 more" becomes the last item. The vector is a copy, so the caller's list stays as
    // it was. If it is empty, count must be above zero, or listed() would get no item at all.
    if (count > arrays.size()) {
        arrays.push_back(translated("%s more", {std::to_string(count - arrays.size())}));
    }
    return listed(arrays);
}

} // namespace

std::string listingProblem(std::string_view name, std::uint64_t line, std::uint64_t column,
                           std::string_view problem)
{
    return translated("Listing \"%s\", line %s, column %s: %s",
                      {name, std::to_string(line), std::to_string(column), problem});
}

std::string listingProblem(std::string_view name, std::string_view problem)
{
    return translated("Listing \"%s\": %s", {name, problem});
}

std::string arrayAt(std::string_view name, std::uint64_t line)
{
    return translated("%s (line %s)",
                      {name.empty() ? std::string_view(translated("one without a name")) : name,
                       std::to_string(line)});
}

std::string severalArrays(std::uint64_t count, const std::vector<std::string>& arrays)
{
    // The first value is the full count, even where fewer arrays are named after it.
    return translated("it defines %s arrays, %s; give --c-array=NAME to read one of them",
                      {std::to_string(count), listedArrays(count, arrays)});
}

std::string noArrayNamed(std::string_view name, std::uint64_t count,
                         const std::vector<std::string>& arrays)
{
    return translated("it defines no array %s, only %s",
                      {shownText(name), listedArrays(count, arrays)});
}

std::string arraysNamed(std::string_view name, std::uint64_t count,
                        const std::vector<std::uint64_t>& lines)
{
    std::vector<std::string> shown;
    shown.reserve(lines.size());
    for (const std::uint64_t line : lines) {
        shown.push_back(std::to_string(line));
    }
    return translated("it defines %s arrays named %s, at lines %s",
                      {std::to_string(count), shownText(name), listedArrays(count, shown)});
}

std::string otherArrayName(std::string_view found, std::string_view expected,
                           std::string_view option)
{
    // The found name is used twice, quoted in the description and bare after the equals sign, so
    // that the last part reads as an option to type.
    return translated("the array is called %s, NAME %s was expected; give %s=%s",
                      {shownText(found), shownText(expected), option, found});
}

} // namespace octavel::messages
