/*
 * Walks through source text around a listing's values and tells where an array of values opens,
 * what it is called and what size or count the text gives for it. textOpening() judges only how a
 * text starts. toNextArray() is the main loop: it handles one character, word or enclosed stretch
 * per turn and gathers what it learns of the current statement in members, which newStatement()
 * clears. After it returns an array in brackets, the input stands just past the opening one, where
 * skipValues() can take over. Problems in the text go to the shared fault_, while the input keeps
 * its own failures.
 */
#include "conversion/read/declaration_text.h"

#include "conversion/base/messages.h"
#include "conversion/read/lenient_text.h"
#include "conversion/read/listing_ending.h"

#include <algorithm>
#include <charconv>

namespace octavel::detail {

namespace {

using Failure = ListingReadResult::Failure;

// Longer words are cut for their names; no one writes them.
constexpr std::size_t kMaxWord = 256;
constexpr std::size_t kShownStrayValue = 16;

bool isIntegerSuffix(char c)
{
    return c == 'u' || c == 'U' || c == 'l' || c == 'L';
}

std::size_t blanksAt(std::string_view text, std::size_t at)
{
    return at + countWhile(text, at, text.size(), isBlank);
}

// Zeros in front, however many, leave a count as it is.
std::optional<std::uint64_t> countValue(std::string_view digits)
{
    // "0016" becomes "16", and "000" becomes empty, which leaves value at 0 instead of failing in
    // from_chars.
    const std::string_view number =
        digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    std::uint64_t value = 0;
    if (!number.empty() &&
        (number.size() > kMaxCountDigits ||
         std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc())) {
        return std::nullopt;
    }
    return value;
}

// Go's []byte{, [...]byte{ and [16]byte{, C#'s new byte[] {: brackets with at most a size in
// them, followed by a type's name or the brace of the values.
bool opensTypeBrackets(std::string_view text)
{
    // The text starts at the "[", so the look begins at 1. In "[16]byte{" the size ends at the "]"
    // and a name follows, so a type opens; in "[1, 2]" the comma stops the look and the bracket
    // holds values.
    std::size_t at = blanksAt(text, 1);
    at +=
        countWhile(text, at, kMaxWord, [](char c) { return isIdentifierCharacter(c) || c == '.'; });
    at = blanksAt(text, at);
    if (at >= text.size() || text[at] != ']') {
        return false;
    }
    at = blanksAt(text, at + 1);
    return at < text.size() && (isIdentifierStart(text[at]) || text[at] == '{');
}

} // namespace

// Skips blanks and comments, then decides by the first thing left. The checks run from the most
// specific to the least: the caller's line prefix comes before "#" and words, so a prefix that
// looks like either is not taken for a declaration.
TextOpening textOpening(std::string_view text, std::string_view linePrefix,
                        std::string_view valuePrefix)
{
    std::size_t at = 0;
    bool comments = false;
    while (at < text.size()) {
        const std::string_view rest = text.substr(at);
        if (isBlank(rest[0]) || rest[0] == '\r' || rest[0] == '\n') {
            ++at;
        } else if (commentOpening(rest) > 0) {
            const std::size_t end = rest.find(rest[1] == '/' ? "\n" : "*/", 2);
            at = end == std::string_view::npos ? text.size() : at + end + (rest[1] == '/' ? 0 : 2);
            comments = true;
        } else {
            break;
        }
    }
    // Comments alone count as a declaration; an empty or blank text does not.
    if (at == text.size()) {
        return {comments, at, 0};
    }
    const std::string_view rest = text.substr(at);
    // A line prefix may begin with blanks, which the text skipped.
    const std::size_t blanks = linePrefix.find_first_not_of(" \t");
    const std::string_view prefixText =
        blanks == std::string_view::npos ? std::string_view() : linePrefix.substr(blanks);
    if (!prefixText.empty() && rest.starts_with(prefixText)) {
        return {false, at, 0};
    }
    if (rest[0] == '#') {
        return {true, at, 0};
    }
    // A value prefix that begins with a letter would pass for a word, so a value that opens with
    // it is ruled out first.
    const bool prefixedValue = !valuePrefix.empty() && beginsWithAnyCase(rest, valuePrefix) &&
                               opensValue(rest, valuePrefix);
    if (!isIdentifierStart(rest[0]) || prefixedValue) {
        return {false, at, 0};
    }
    const std::size_t wordSize = countWhile(rest, 0, kMaxWord, isIdentifierCharacter);
    // "dead beef" is all hex digits in its first word and a "b" follows, so it is read as values.
    // "face[" has the same kind of word, but the bracket makes it a declaration.
    const bool hexDigitsAlone =
        std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(wordSize), isHexDigit);
    const std::size_t next = blanksAt(rest, wordSize);
    const bool declarationFollows =
        next < rest.size() &&
        std::string_view("[=:({*&<").find(rest[next]) != std::string_view::npos;
    return {!hexDigitsAlone || declarationFollows, at, wordSize};
}

// Each turn takes some text or returns. Blanks and comments are passed before any statement state
// changes, so a comment between "=" and a string literal does not hide the array.
Failure DeclarationText::toNextArray(std::optional<DeclaredArray>& array)
{
    // Cleared first, so that a text that ends without an array returns Failure::None with nothing
    // in it.
    array.reset();
    for (;;) {
        const std::size_t inView = input_.ensure(kDeclarationLookahead);
        if (input_.failure() != Failure::None) {
            return input_.failure();
        }
        if (inView == 0) {
            return Failure::None;
        }
        const std::string_view text = input_.view();
        const char c = text[0];
        if (c == '\n') {
            input_.advance(1);
            lineHasText_ = false;
            continue;
        }
        if (isBlank(c) || c == '\r') {
            input_.advanceInLine(1);
            continue;
        }
        if (const std::size_t opening = commentOpening(text); opening > 0) {
            if (const Failure failure = skipEnclosure(opening, text[1] == '/' ? "\n" : "*/", false);
                failure != Failure::None) {
                return failure;
            }
            continue;
        }
        // An array of C given a string literal is one too, whose values are not read.
        if (c == '"' && justAssigned_ && declaresArray_) {
            // The quote is left unread for the caller. With justAssigned_ cleared, another call
            // from the same place passes the literal as quoted text and does not report it twice.
            array = arrayHere('"');
            justAssigned_ = false;
            return Failure::None;
        }
        // This must come after the literal's check, which needs the value from the character
        // before. Of "==" neither sign assigns.
        const bool assignsNow = c == '=' && !(text.size() > 1 && text[1] == '=');
        justAssigned_ = assignsNow;
        if (c == '"' || c == '\'') {
            if (const Failure failure = skipEnclosure(1, c == '"' ? "\"" : "'", true);
                failure != Failure::None) {
                return failure;
            }
            continue;
        }
        if (c == '#' && !lineHasText_) {
            if (const Failure failure = skipDirective(); failure != Failure::None) {
                return failure;
            }
            continue;
        }
        // Tested before statementHasText_ is set below, since only a digit that opens a statement
        // is a stray value. In "x = 5" the word has already set it.
        if (refusesStrayValues_ && !statementHasText_ && isDecimalDigit(c)) {
            fault_ = input_.faultAt(0, messages::listingEnd());
            fault_.found = messages::shownText(
                text.substr(0, countWhile(text, 0, kShownStrayValue, isIdentifierCharacter)));
            return Failure::Fault;
        }
        lineHasText_ = true;
        statementHasText_ = true;
        if (isIdentifierStart(c)) {
            takeWord(countWhile(text, 0, kMaxWord, isIdentifierCharacter));
            continue;
        }
        const bool doubled = text.size() > 1 && text[1] == c;
        // In "data = [1, 2]" the bracket opens the values. In "data = []byte{" it belongs to a
        // type, so it is skipped further down and the brace opens them. arrayHere() reads the name
        // and size that newStatement() clears, so it has to run first.
        if ((c == '[' && assigns_ && !opensTypeBrackets(text)) || (c == '{' && assigns_)) {
            array = arrayHere(c == '[' ? ']' : '}');
            input_.advanceInLine(1);
            newStatement();
            return Failure::None;
        }
        if (c == '[') {
            // The first bracket fixes the name, and later ones leave it alone.
            if (!name_) {
                name_ = lastWord_;
                nameLine_ = lastWordLine_;
            }
            // Only the first brackets before "=" give the size: for "a[2][3]" it is 2. This has to
            // run before declaresArray_ is set and while the text still starts at the bracket.
            if (!declaresArray_ && !assigns_) {
                noteSize(text);
            }
            declaresArray_ = declaresArray_ || !assigns_;
            if (const Failure failure = skipBrackets(); failure != Failure::None) {
                return failure;
            }
            continue;
        }
        // Both characters go at once, so the second is not seen alone. Otherwise the "::" in
        // "std::array" would make std the statement's name.
        if ((c == ':' || c == '=') && doubled) {
            input_.advanceInLine(2);
            continue;
        }
        // Python's statements end at the line's end: another "=" begins the next.
        if ((c == ':' && !assigns_ && !name_) || (c == '=' && (!name_ || assigns_))) {
            name_ = lastWord_;
            nameLine_ = lastWordLine_;
        }
        if (c == '=') {
            assigns_ = true;
            sawAssignment_ = true;
        } else if (c == ';' || c == '{' || c == '}') {
            // A "{" gets here only without an assignment before it, as one after "=" has returned
            // above. It therefore opens a block, and what it holds starts afresh.
            newStatement();
        }
        input_.advanceInLine(1);
    }
}

// Expects the opening bracket to be passed already, so depth starts at 1. Braces and square
// brackets share one depth and are not matched by kind; `closing` serves only to tell what was
// expected when the text ends too soon. After the outer brace, "{1}, {2}}" takes depth through 2,
// 1, 2, 1 and 0.
Failure DeclarationText::skipValues(char closing)
{
    std::size_t depth = 1;
    for (;;) {
        const std::size_t inView = input_.ensure(kDeclarationLookahead);
        if (input_.failure() != Failure::None) {
            return input_.failure();
        }
        if (inView == 0) {
            fault_ = input_.faultAt(0, messages::shownCharacter(closing));
            return Failure::Fault;
        }
        const std::string_view text = input_.view();
        // Text that cannot change the depth or open an enclosure goes in one step. Where none of
        // these characters is in view, the search gives npos and the minimum makes it all that is
        // seen.
        const std::size_t plain = std::min(text.find_first_of("{}[]/\"'"), inView);
        if (plain > 0) {
            input_.advance(plain);
            continue;
        }
        const char c = text[0];
        if (const std::optional<Failure> failure = passCommentOrQuote(text)) {
            if (*failure != Failure::None) {
                return *failure;
            }
            continue;
        }
        input_.advanceInLine(1);
        if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return Failure::None;
        }
    }
}

// No value means that nothing opened here and the caller must take the character itself;
// Failure::None means that an enclosure was passed. skipValues() and skipBrackets() both rely on
// the difference, so that brackets inside comments and quotes do not count.
std::optional<ListingReadResult::Failure> DeclarationText::passCommentOrQuote(std::string_view text)
{
    const std::size_t opening = commentOpening(text);
    const char c = text[0];
    if (opening == 0 && c != '"' && c != '\'') {
        return std::nullopt;
    }
    const std::string_view enclosing = opening > 0 ? (text[1] == '/' ? "\n" : "*/")
                                       : c == '"'  ? "\""
                                                   : "'";
    return skipEnclosure(opening > 0 ? opening : 1, enclosing, opening == 0);
}

Failure DeclarationText::skipEnclosure(std::size_t opening, std::string_view closing, bool quoted)
{
    // A line comment ends before its line end, which the text goes on with, or with the text.
    const bool toLineEnd = closing == "\n";
    // The opener goes first, or a quote would be found at once as its own closing.
    input_.advanceInLine(opening);
    for (;;) {
        const std::size_t inView = input_.ensure(kDeclarationLookahead);
        if (input_.failure() != Failure::None) {
            return input_.failure();
        }
        // The end of the text may end a line comment, but it leaves a block comment or quoted text
        // unclosed, which is a fault.
        if (inView == 0) {
            if (toLineEnd) {
                return Failure::None;
            }
            fault_ = input_.faultAt(0, std::string(closing));
            return Failure::Fault;
        }
        const std::string_view text = input_.view();
        const std::size_t plain = std::min(
            text.find_first_of(quoted ? std::string{closing[0], '\\'} : std::string(1, closing[0])),
            inView);
        if (plain > 0) {
            input_.advance(plain);
        } else if (text.starts_with(closing)) {
            if (!toLineEnd) {
                input_.advance(closing.size());
            }
            return Failure::None;
        } else {
            // In quoted text a backslash takes the character after it along.
            input_.advance(quoted && text[0] == '\\' && inView > 1 ? 2 : 1);
        }
    }
}

// Stops in front of the line end, so that toNextArray() sees it and clears lineHasText_; otherwise
// a "#" on the next line would not open a directive.
Failure DeclarationText::skipDirective()
{
    for (;;) {
        const std::size_t inView = input_.ensure(kDeclarationLookahead);
        if (input_.failure() != Failure::None || inView == 0) {
            return input_.failure();
        }
        const std::string_view text = input_.view();
        const std::size_t plain = std::min(text.find_first_of("\n\\"), inView);
        if (plain > 0) {
            input_.advanceInLine(plain);
        } else if (text[0] == '\n') {
            return Failure::None;
        } else {
            // A backslash at the line's end carries the directive on.
            const std::size_t lineEnd = text.starts_with("\\\n")     ? 2
                                        : text.starts_with("\\\r\n") ? 3
                                                                     : 1;
            input_.advance(lineEnd);
        }
    }
}

// Must start at a "[": it raises depth from 0 to 1, and a "]" met first would make the unsigned
// depth wrap. Unlike in skipValues(), the text's end is no fault here; toNextArray() then finds
// the end itself.
Failure DeclarationText::skipBrackets()
{
    std::size_t depth = 0;
    for (;;) {
        const std::size_t inView = input_.ensure(kDeclarationLookahead);
        if (input_.failure() != Failure::None || inView == 0) {
            return input_.failure();
        }
        const std::string_view text = input_.view();
        const char c = text[0];
        if (const std::optional<Failure> failure = passCommentOrQuote(text)) {
            if (*failure != Failure::None) {
                return *failure;
            }
            continue;
        }
        input_.advance(1);
        if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return Failure::None;
        }
    }
}

void DeclarationText::takeWord(std::size_t size)
{
    const std::string_view text = input_.view();
    // A copy, since the name is needed after the input has moved on.
    lastWord_.assign(text.substr(0, size));
    lastWordLine_ = input_.line();
    // The 4 is the length of "_len", so with the name data only data_len or data_LEN fits, not
    // mydata_len or data_max_len. noteCount() only looks ahead, and must do so before the input
    // advances, as its positions are counted from the word's start.
    if (!countDecided_ && !countedName_.empty() && lastWord_.size() == countedName_.size() + 4 &&
        lastWord_.starts_with(countedName_) &&
        (lastWord_.ends_with("_len") || lastWord_.ends_with("_LEN"))) {
        noteCount(text, size);
    }
    input_.advanceInLine(std::min(size, text.size()));
    // A word cut at kMaxWord goes on as another, which names nothing that matters.
    input_.advanceInLine(countWhile(input_.view(), 0, input_.inView(), isIdentifierCharacter));
}

// For "data_len = 16u;" `at` starts at 8, the digits "16" stand at 11, the suffix is passed and
// the semicolon ends the number, so the count is 16. A name without "=" after it is a mere use and
// leaves the count open.
void DeclarationText::noteCount(std::string_view text, std::size_t at)
{
    at = blanksAt(text, at);
    if (at >= text.size() || text[at] != '=') {
        return;
    }
    // Set before the number is read, so that a first count that is no plain number is not replaced
    // by a later one.
    countDecided_ = true;
    at = blanksAt(text, at + 1);
    const std::size_t digitsAt = at;
    at += countWhile(text, at, text.size(), isDecimalDigit);
    const std::string_view digits = text.substr(digitsAt, at - digitsAt);
    at += countWhile(text, at, text.size(), isIntegerSuffix);
    at = blanksAt(text, at);
    // In "0x10" the digits stop after "0" and an "x" follows; in "16 + 1" a plus follows. Neither
    // ends here, so no part of them is taken for the count.
    const bool ends =
        at == text.size() || std::string_view(";,\r\n").find(text[at]) != std::string_view::npos;
    if (digits.empty() || !ends) {
        return;
    }
    const ListingFault place = input_.faultAt(digitsAt, {});
    count_ = {std::string(digits), place.line, place.column, countValue(digits)};
}

DeclaredArray DeclarationText::arrayHere(char closing) const
{
    // An array without a name is found at its values.
    const std::string name = name_.value_or(std::string());
    return {name, name.empty() ? input_.line() : nameLine_, closing, size_};
}

void DeclarationText::noteSize(std::string_view text)
{
    // For "[16]" there are 2 digits and text[3] is the "]". Names, hex numbers and blanks within
    // the brackets leave the size unset.
    const std::size_t digits = countWhile(text, 1, kMaxWord, isDecimalDigit);
    if (digits == 0 || 1 + digits >= text.size() || text[1 + digits] != ']') {
        return;
    }
    const std::string_view number = text.substr(1, digits);
    const ListingFault place = input_.faultAt(1, {});
    size_ = DeclaredCount{std::string(number), place.line, place.column, countValue(number)};
}

void DeclarationText::newStatement()
{
    statementHasText_ = false;
    size_.reset();
    name_.reset();
    assigns_ = false;
    declaresArray_ = false;
    // Without this, an array with no name would be given the last word of the statement before.
    lastWord_.clear();
}

} // namespace octavel::detail
