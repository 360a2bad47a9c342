#pragma once

#include "conversion/read/listing_input.h"
#include "conversion/read/read_listing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The C text that other tools write around a listing's values, which lenient reading passes
// over: the declarations up to the array's opening bracket, and after its closing one the
// count of its bytes and any other array. C++, Go, Rust and Python write much the same.
namespace octavel::detail {

// The most of the text that the passing looks at once: a name, a count with its name.
inline constexpr std::size_t kDeclarationLookahead = 1024;

// How a text opens, after blanks and comments: with a declaration where a directive or a word
// that cannot be a value stands first (a word of hex digits is one where punctuation of a
// declaration follows it: data = {, face[], data := ...), or where there is nothing but
// comments; `at` is where that first thing stands and `wordSize` the size of its word.
struct TextOpening {
    bool declares = false;
    std::size_t at = 0;
    std::size_t wordSize = 0;
};
TextOpening textOpening(std::string_view text, std::string_view linePrefix,
                        std::string_view valuePrefix);

// The count of the array's bytes, NAME_len = N or NAME_LEN = N after it.
struct DeclaredCount {
    std::string digits; // as they stand; empty where the text gives no count to check
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::optional<std::uint64_t> value; // none where no listing could have that many bytes
};

// An array that the text defines with values, in braces or brackets, or with a string literal.
struct DeclaredArray {
    std::string name; // empty where none could be told
    std::uint64_t line = 0;
    char closing = '}'; // '"' for a string literal, which stands next
    // The number of elements its brackets give, NAME[N], where they give a decimal number: a
    // compiler fills what the values do not with zeros.
    std::optional<DeclaredCount> size;
};

// Passes C text statement by statement, outside comments, quoted text and directives. An
// array is the first brace or bracket after a statement's "=" that is not a type's (Go's
// []byte{, C#'s new byte[] {), or a string literal right after the "=" of NAME[]; its name is
// the word before the statement's first "[", ":" or "=". Braces around statements
// (extern "C" {, namespace x {) open none.
class DeclarationText {
public:
    DeclarationText(ListingInput& input, ListingFault& fault) : input_(input), fault_(fault) {}

    // Passes the text up to and past the opening bracket of the next array, or up to its
    // string literal, which `array` then names; none where the text ends first.
    ListingReadResult::Failure toNextArray(std::optional<DeclaredArray>& array);
    // Passes the values of an array that is not read, up to and past its closing bracket.
    ListingReadResult::Failure skipValues(char closing);
    // From now on the first count of the array `name` is noted; only a plain decimal number is
    // a count to check: sizeof a or 0x10 are none.
    void watchCount(std::string name) { countedName_ = std::move(name); }
    // From now on a statement that opens with a number is refused: values after the array's
    // end, which would go unread.
    void refuseStrayValues() { refusesStrayValues_ = true; }

    [[nodiscard]] const DeclaredCount& count() const { return count_; }
    // Whether any statement assigned something, as every definition of an array does.
    [[nodiscard]] bool sawAssignment() const { return sawAssignment_; }

private:
    using Failure = ListingReadResult::Failure;

    Failure skipEnclosure(std::size_t opening, std::string_view closing, bool quoted);
    // The comment or quoted text that opens at `text` passed, or none where none opens there.
    std::optional<Failure> passCommentOrQuote(std::string_view text);
    Failure skipDirective();
    Failure skipBrackets();
    void takeWord(std::size_t size);
    void noteCount(std::string_view text, std::size_t at);
    [[nodiscard]] DeclaredArray arrayHere(char closing) const;
    // NAME[N] where N is a decimal number; `text` starts at the "[".
    void noteSize(std::string_view text);
    void newStatement();

    ListingInput& input_;
    ListingFault& fault_;
    bool lineHasText_ = false; // a "#" opens a directive only as its line's first text
    std::string lastWord_;
    std::uint64_t lastWordLine_ = 0;
    std::optional<std::string> name_; // of the statement, once its "[", ":" or "=" came
    std::uint64_t nameLine_ = 0;
    bool assigns_ = false;              // the statement's "=" came
    bool justAssigned_ = false;         // and nothing since
    bool declaresArray_ = false;        // a "[" came before it
    std::optional<DeclaredCount> size_; // of the statement's first brackets, NAME[N]
    bool statementHasText_ = false;
    bool refusesStrayValues_ = false;
    bool sawAssignment_ = false;
    std::string countedName_;
    bool countDecided_ = false; // by the first NAME_len = after the array, a number or not
    DeclaredCount count_;
};

} // namespace octavel::detail
