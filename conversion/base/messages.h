#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The texts Octavel shows its users, in the language of the installed translation.
namespace octavel::messages {

const char* noSource();
const char* noTarget();
const char* sameFile();
// A run of two targets, such as a declaration and its header, given one file for both.
const char* sameTargets();
const char* done();
const char* targetExists();
const char* cancelled();
// For a target such as a pipe, which may have taken part of the listing.
const char* cancelledInPlace();
const char* outOfMemory();
const char* noThread();

std::string sourceNotOpened(std::string_view name, const std::error_code& reason);
std::string sourceNotRead(std::string_view name, const std::error_code& reason);
std::string sourceChanged(std::string_view name);
// A file of a bundle's table, whose size the table gives.
std::string sourceNotMeasured(std::string_view name, const std::error_code& reason);
std::string outsideFolder(std::string_view name, std::string_view folder);
// Two files that the table would give one path.
std::string samePath(std::string_view first, std::string_view second, std::string_view path);
std::string currentFolderUnknown(const std::error_code& reason);
// A list of a table's files whose line `line`, counted from 1, holds a NUL byte.
std::string nulInList(std::string_view name, std::uint64_t line);
// A table or its header that would replace one of its files, or the list of their names.
std::string targetReplacesSource(std::string_view target, std::string_view source);
std::string targetReplacesList(std::string_view target, std::string_view list);
// More bytes than the declaration's count, `countName` of type `typeName`, can hold.
std::string sourceTooLarge(std::string_view name, std::string_view countName,
                           std::string_view typeName, std::uint64_t maxBytes);
std::string targetNotCreated(std::string_view name, const std::error_code& reason);
std::string targetNotWritten(std::string_view name, const std::error_code& reason);
std::string standardOutputNotWritten(const std::error_code& reason);

// Where a listing that is read back goes wrong: what was expected there, and what was found.
const char* expectedHexDigit();
const char* expectedOctalDigit();
const char* expectedLeadingOctalDigit();
const char* expectedValue();
const char* listingEnd();
// The separator where the line suffix may stand for one too.
std::string expectedSeparator(char separator, std::string_view lineSuffix);
const char* expectedNul();
std::string expectedByteCount(std::uint64_t count);
// The size in an array's brackets, which must be the number of its values.
std::string elementCount(std::uint64_t count);
// A value of more digits than a byte has; in a C declaration one digit is a byte too.
std::string expectedByte(std::string_view valuePrefix, bool oneDigitToo);
// A value in a C declaration without the value prefix.
std::string expectedHexValue(std::string_view valuePrefix);
// More on the line of a plain run of hex digits longer than a byte.
const char* expectedLineEndAfterRun();
const char* expectedValueNotDirective();
const char* expectedValueNotNestedArray();
// Two things either of which was expected.
std::string either(std::string_view first, std::string_view second);
// One character of a listing in quotes, a control or non-ASCII byte as an escape: "G", CR.
std::string shownCharacter(char c);
// A text of a listing in quotes, as it stands there.
std::string shownText(std::string_view text);
std::string listingFault(std::string_view name, std::uint64_t line, std::uint64_t column,
                         std::string_view expected, std::string_view found);
// What is wrong with a listing where no one thing expected says it.
std::string listingProblem(std::string_view name, std::uint64_t line, std::uint64_t column,
                           std::string_view problem);
std::string listingProblem(std::string_view name, std::string_view problem);

// The arrays that a listing defines, named where a name could be told, and the line of each.
std::string arrayAt(std::string_view name, std::uint64_t line);
// `arrays` as arrayAt() names them, `count` of them in all.
std::string severalArrays(std::uint64_t count, const std::vector<std::string>& arrays);
std::string noArrayNamed(std::string_view name, std::uint64_t count,
                         const std::vector<std::string>& arrays);
// `count` arrays of the one name, the first at `lines`.
std::string arraysNamed(std::string_view name, std::uint64_t count,
                        const std::vector<std::uint64_t>& lines);
// The array of a strict listing has another name than the one expected; `option` reads it.
std::string otherArrayName(std::string_view found, std::string_view expected,
                           std::string_view option);

} // namespace octavel::messages
