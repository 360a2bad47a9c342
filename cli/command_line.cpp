/*
 * Turns the arguments of a command line into one command value for the caller to carry out, or
 * into a usage error with a translated message. A single pass over the arguments fills a Reading
 * by way of tables of option names, and options whose meaning depends on others are only noted
 * there. The checks of combinations come after the pass, because options and names may stand in
 * any order. The settings must be merged with their defaults before the prefixes are checked, and
 * the declaration's name is settled last, once SOURCE and TARGET are known.
 */
#include "command_line.h"

#include "conversion/base/messages.h"
#include "conversion/base/translation.h"
#include "conversion/format/array_names.h"
#include "conversion/format/assembler_source.h"
#include "conversion/format/c_library_names.h"
#include "conversion/format/line_layout.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <vector>

namespace octavel::cli {

namespace {

// Wraps the text in single quotes for a message. Quotes inside the text are not escaped, so the
// result is for a reader, not for a shell.
std::string quoted(std::string_view text)
{
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

// The four settings as the options give them; the others are the defaults of the form.
struct GivenSettings {
    // An optional without a value means that the option was not given. A given empty text is
    // something else and overrides the default: after --value-prefix '' the value prefix is empty,
    // not the default one.
    std::optional<std::uint16_t> bytesPerLine;
    std::optional<std::string> linePrefix;
    std::optional<std::string> valuePrefix;
    std::optional<std::string> lineSuffix;

    // Lays the given settings over the defaults passed in. It can run only after the whole pass,
    // because the defaults depend on whether --asm was among the options, and that may come after
    // --line-prefix.
    [[nodiscard]] ListingSettings over(ListingSettings settings) const
    {
        settings.bytesPerLine = bytesPerLine.value_or(settings.bytesPerLine);
        settings.linePrefix = linePrefix.value_or(settings.linePrefix);
        settings.valuePrefix = valuePrefix.value_or(settings.valuePrefix);
        settings.lineSuffix = lineSuffix.value_or(settings.lineSuffix);
        return settings;
    }
};

// What the options say while they are read. A declaration's name and its options make sense
// only once SOURCE is known.
struct Reading {
    // Holds the listing's request and also what a table shares with it: --header, --line-end,
    // --keep-same-header and --quiet are stored here in either case, and tableCommandOf takes them
    // over from here.
    ConvertCommand convert;
    std::optional<std::string_view> declaringOption; // --c-array, --c-string or --asm
    std::optional<std::string> declarationName;
    // Kept apart from the request until the checks have passed. Without a declaring option it is
    // never moved there, so an option such as --static has to be refused then, or it would be
    // dropped silently.
    CArrayDeclaration declaration;
    std::optional<std::string_view> declarationOption; // the first of its options given
    GivenSettings settings;
    std::optional<std::string_view> valueShapeOption; // the first of the four settings given
    bool reverse = false;
    bool lenient = false;
    bool xxdName = false;                        // the array named as xxd -i names it
    bool keepSameHeader = false;                 // a header of the same text left untouched
    std::optional<std::string_view> rangeOption; // the first of --offset and --length given
    std::optional<std::string> resourcesId;      // a bundle's table instead of a listing
    ResourceTableRequest table;
    std::optional<std::string_view> tableOption;   // the first of --base and --files-from given
    // Views the caller's argument, cut before any =, while the other noted options view the
    // literals of the option tables. The arguments must therefore stay alive until the command has
    // been made.
    std::optional<std::string_view> listingOption; // the first option a table takes not
};

using Problem = std::optional<std::string>;

// Decimal, or hexadecimal after 0x; digits only, so no sign, blank or suffix slips through.
Problem parseByteCount(std::string_view name, std::string_view text, std::uint64_t& count)
{
    int base = 10;
    std::string_view digits = text;
    // The mark is cut off by hand because from_chars does not take 0x itself, even in base 16.
    // 0x1F leaves 1F, which gives 31; a bare 0x leaves no digits and is refused below as no
    // number.
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), count, base);
    // Tested first, so that a number above 18446744073709551615, the most that 64 bits hold, is
    // called too large and not malformed. count keeps its earlier value in this case.
    if (error == std::errc::result_out_of_range) {
        return translated("the number %s for %s is too large", {quoted(text), quoted(name)});
    }
    // from_chars stops at the first character that is no digit and calls that a success, so the
    // end must be compared too. For 12k it stores 12 and stops at the k; a caller must look at the
    // problem before it uses the count.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return translated("%s needs a number of bytes, decimal or 0x hexadecimal, not %s",
                          {quoted(name), quoted(text)});
    }
    return std::nullopt;
}

// The choices as a sentence names them: "a, b or c".
std::string alternatives(const std::vector<std::string>& choices)
{
    std::string text = choices.front();
    // choices must hold at least one text, since the first is taken without a test. The loop
    // leaves out the last one, which is joined with a translated word: of a, b and c it makes "a,
    // b", and c is added after it.
    for (std::size_t i = 1; i + 1 < choices.size(); ++i) {
        text += ", " + choices[i];
    }
    return choices.size() > 1 ? messages::either(text, choices.back()) : text;
}

std::string bytesPerLineRange()
{
    return translated("%s to %s",
                      {std::to_string(kMinBytesPerLine), std::to_string(kMaxBytesPerLine)});
}

Problem setBytesPerLine(Reading& reading, std::string_view name, std::string_view text)
{
    std::uint64_t count = 0;
    // The range is tested on the 64-bit number, before the cast to 16 bits, which would turn 65537
    // into 1. The parser's own message is dropped for one that names the range, whether the text
    // is no number or a number outside it.
    if (parseByteCount(name, text, count) || count < kMinBytesPerLine || count > kMaxBytesPerLine) {
        return translated("values per line must be %s, not %s",
                          {bytesPerLineRange(), quoted(text)});
    }
    reading.settings.bytesPerLine = static_cast<std::uint16_t>(count);
    // value_or keeps the option noted earlier, if there is one, here and in the other setters. A
    // later message about a wrong combination so names the first option of its group that was
    // given.
    reading.valueShapeOption = reading.valueShapeOption.value_or(name);
    return std::nullopt;
}

// One function for the three text settings. The member pointer is a template argument, so each
// instance has the plain signature that the option table needs. Empty text is accepted, and a
// repeated option replaces the earlier text.
template <std::optional<std::string> GivenSettings::*Text>
Problem setText(Reading& reading, std::string_view name, std::string_view text)
{
    reading.settings.*Text = std::string(text);
    reading.valueShapeOption = reading.valueShapeOption.value_or(name);
    return std::nullopt;
}

// Pairs a word of the command line with the value it stands for. The table is searched both ways:
// by word when an option is read, by value when the help shows the default.
struct LineEndName {
    std::string_view name;
    LineEnd lineEnd;
};

constexpr LineEndName kLineEndNames[] = {{"crlf", LineEnd::CrLf}, {"lf", LineEnd::Lf}};

// The result of the search is used without a test, so each LineEnd value passed here must have an
// entry in the table. Whoever adds a value to LineEnd has to add its word there as well.
std::string_view nameOf(LineEnd lineEnd)
{
    return std::find_if(std::begin(kLineEndNames), std::end(kLineEndNames),
                        [lineEnd](const LineEndName& n) { return n.lineEnd == lineEnd; })
        ->name;
}

// Notes no option in the reading, unlike the setters of the settings: a line end suits a plain
// listing, a declaration of any form and a table, so no later check needs to know that it was
// given.
Problem setLineEnd(Reading& reading, std::string_view, std::string_view text)
{
    const auto* named = std::find_if(std::begin(kLineEndNames), std::end(kLineEndNames),
                                     [text](const LineEndName& n) { return n.name == text; });
    if (named == std::end(kLineEndNames)) {
        // The message lists the words from the table itself, so a new entry shows up in it without
        // further change. With the two entries the choices are 'crlf' and 'lf'.
        std::vector<std::string> names;
        for (const LineEndName& lineEndName : kLineEndNames) {
            names.push_back(quoted(lineEndName.name));
        }
        return translated("line end must be %s, not %s", {alternatives(names), quoted(text)});
    }
    reading.convert.request.format.lineEnd = named->lineEnd;
    return std::nullopt;
}

template <std::uint64_t SourceRange::*Bound>
Problem setRangeBound(Reading& reading, std::string_view name, std::string_view text)
{
    // The option is noted before its number is parsed. That has no effect on a bad number, since
    // the problem returned ends the whole reading. Any number of 64 bits is accepted, as the
    // source's size is not known here.
    reading.rangeOption = reading.rangeOption.value_or(name);
    return parseByteCount(name, text, reading.convert.request.range.*Bound);
}

Problem setAlignment(Reading& reading, std::string_view name, std::string_view text)
{
    std::uint64_t alignment = 0;
    // A power of two has a single bit set, so taking its lowest set bit away leaves nothing: 64 &
    // 63 is 0, but 48 & 47 is 32. Zero would pass that test and is refused by a test of its own.
    if (parseByteCount(name, text, alignment) || alignment == 0 ||
        alignment > kMaxCArrayAlignment || (alignment & (alignment - 1)) != 0) {
        return translated("alignment must be a power of two up to %s, not %s",
                          {std::to_string(kMaxCArrayAlignment), quoted(text)});
    }
    reading.declaration.alignment = static_cast<std::size_t>(alignment);
    reading.declarationOption = reading.declarationOption.value_or(name);
    return std::nullopt;
}

Problem setLengthType(Reading& reading, std::string_view name, std::string_view text)
{
    // The text must equal an entry exactly, so a type of several words has to arrive as one
    // argument, quoted in a shell: --length-type "unsigned int". Unquoted, the value would be
    // unsigned, and int would count as a file name.
    const auto* named = std::find_if(std::begin(kLengthTypeNames), std::end(kLengthTypeNames),
                                     [text](const LengthTypeName& n) { return n.name == text; });
    if (named == std::end(kLengthTypeNames)) {
        std::vector<std::string> names;
        for (const LengthTypeName& typeName : kLengthTypeNames) {
            names.push_back(quoted(typeName.name));
        }
        return translated("length type must be %s, not %s", {alternatives(names), quoted(text)});
    }
    reading.declaration.lengthType = named->type;
    reading.declarationOption = reading.declarationOption.value_or(name);
    return std::nullopt;
}

Problem setHeader(Reading& reading, std::string_view name, std::string_view text)
{
    // An empty headerName stands for no header in the checks after the pass. An empty text is
    // therefore refused here; stored, it would look as if the option had not been given.
    if (text.empty()) {
        return translated("option %s needs a file name", {quoted(name)});
    }
    reading.convert.request.headerName = std::string(text);
    // Noted as an option of the declaration, so --header with a plain listing is refused. A table
    // takes it all the same, because its command is made before that check is reached.
    reading.declarationOption = reading.declarationOption.value_or(name);
    return std::nullopt;
}

// The bundle's name and its folder decide every name and path of the table: a second value is a
// mistake to point out, not a later setting that overrides an earlier one.
Problem givenTwice(std::string_view name, std::string_view first, std::string_view second)
{
    return translated("option %s given twice, as %s and %s",
                      {quoted(name), quoted(first), quoted(second)});
}

Problem setResources(Reading& reading, std::string_view name, std::string_view text)
{
    // The ID becomes the beginning of the table's symbols, so it must be usable as a name by
    // itself before the three names made from it are looked up.
    if (!isUsableArrayName(text)) {
        return translated("%s is not a C identifier a program can use", {quoted(text)});
    }
    // The table's names link from every file of the program, and would stand in for the
    // library's own (error_message_count).
    for (const std::string_view suffix : {"_resources", "_count", "_find"}) {
        const std::string symbol = std::string(text).append(suffix);
        if (isCLibraryName(symbol)) {
            return translated("%s would name the table's %s, which is a name of the C library",
                              {quoted(text), symbol});
        }
    }
    // Repeating the same ID is accepted and changes nothing; only a different one is refused.
    if (reading.resourcesId && *reading.resourcesId != text) {
        return givenTwice(name, *reading.resourcesId, text);
    }
    reading.resourcesId = std::string(text);
    return std::nullopt;
}

Problem setBase(Reading& reading, std::string_view name, std::string_view text)
{
    if (text.empty()) {
        return translated("option %s needs a folder name", {quoted(name)});
    }
    // An empty baseFolder means that none was given yet, which is why an empty text is refused
    // above. The comparison is of the text alone, so assets and assets/ count as two different
    // values.
    std::string& base = reading.table.baseFolder;
    if (!base.empty() && base != text) {
        return givenTwice(name, base, text);
    }
    base = std::string(text);
    reading.tableOption = reading.tableOption.value_or(name);
    return std::nullopt;
}

// Each list in turn, as tar -T reads them.
Problem setFilesFrom(Reading& reading, std::string_view name, std::string_view text)
{
    if (text.empty()) {
        return translated("option %s needs a file name", {quoted(name)});
    }
    // Appended, never replaced: this is the one option with a value that gathers what it is given.
    // The order on the command line is the order in the request.
    reading.table.listNames.emplace_back(text);
    reading.tableOption = reading.tableOption.value_or(name);
    return std::nullopt;
}

// Ties an option that needs a value to the function that checks and stores it. apply returns a
// message on failure and nothing on success. The name handed to it is this entry's own, a literal,
// so a setter may keep it as a view.
struct ValueOption {
    std::string_view name;
    Problem (*apply)(Reading& reading, std::string_view name, std::string_view value);
};

// Names are compared whole, so abbreviations are not understood. An option added here is refused
// with --resources unless it is put into kTableOptions too, and its setter must note it wherever a
// later check depends on it.
constexpr ValueOption kValueOptions[] = {
    {"--bytes-per-line", setBytesPerLine},
    {"--line-prefix", setText<&GivenSettings::linePrefix>},
    {"--value-prefix", setText<&GivenSettings::valuePrefix>},
    {"--line-suffix", setText<&GivenSettings::lineSuffix>},
    {"--line-end", setLineEnd},
    {"--offset", setRangeBound<&SourceRange::offset>},
    {"--length", setRangeBound<&SourceRange::length>},
    {"--align", setAlignment},
    {"--length-type", setLengthType},
    {"--header", setHeader},
    {"--resources", setResources},
    {"--base", setBase},
    {"--files-from", setFilesFrom},
};

// What a table takes besides --quiet: the line end and the header apply to it as to a listing.
constexpr std::string_view kTableOptions[] = {"--resources", "--base",     "--files-from",
                                              "--header",    "--line-end", "--keep-same-header"};

// An option that asks for a declaration and picks its form in one. A command has at most one form,
// but the same option may be repeated. Its value, the name, is optional, so these names are kept
// apart from the options that need a value.
struct DeclarationForm {
    std::string_view name;
    CArrayDeclaration::Form form;
};

constexpr DeclarationForm kDeclarationForms[] = {
    {"--c-array", CArrayDeclaration::Form::Values},
    {"--c-string", CArrayDeclaration::Form::StringLiterals},
    {"--asm", CArrayDeclaration::Form::Assembler},
};

// An option without a value that sets what it names; a declaration's needs --c-array,
// --c-string or --asm.
struct Flag {
    std::string_view name;
    // A function and not a member pointer, because some of the flags live in the nested
    // declaration, which a pointer to a member of Reading cannot reach. The caller sets the flag
    // through the reference that comes back.
    bool& (*field)(Reading& reading);
    bool ofTheDeclaration;
};

// The lambdas capture nothing, so they convert to function pointers and the table can be
// constexpr. A flag can only be switched on; giving it twice is the same as giving it once.
// --reverse and --lenient are meaningful without a declaration, hence their false.
constexpr Flag kFlags[] = {
    {"--static", [](Reading& reading) -> bool& { return reading.declaration.isStatic; }, true},
    {"--nul", [](Reading& reading) -> bool& { return reading.declaration.appendNul; }, true},
    {"--mutable", [](Reading& reading) -> bool& { return reading.declaration.isMutable; }, true},
    {"--reverse", [](Reading& reading) -> bool& { return reading.reverse; }, false},
    {"--lenient", [](Reading& reading) -> bool& { return reading.lenient; }, false},
    {"--xxd-name", [](Reading& reading) -> bool& { return reading.xxdName; }, true},
    {"--keep-same-header", [](Reading& reading) -> bool& { return reading.keepSameHeader; }, true},
};

// An array that links from other files under a name of the C library would stand in for the
// library's own function or object in the whole program, which then calls into the bytes.
Problem takesALibraryName(const Reading& reading)
{
    const std::string& name = reading.declaration.name;
    // No conflict arises from a name that is only read back, or from a static one, which does not
    // link from other files. Otherwise the array and its count are two symbols, so the name is
    // looked up both as it stands and with _len behind it.
    if (reading.reverse || reading.declaration.isStatic ||
        (!isCLibraryName(name) && !isCLibraryName(name + "_len"))) {
        return std::nullopt;
    }
    return translated("%s or its count is a name of the C library, which an array that links "
                      "from other files would take from it; give another, or --static",
                      {quoted(name)});
}

// Hexadecimal digits need 0x in front, or a C compiler or an assembler reads them as decimal or
// octal numbers.
Problem makesHexLiterals(const Reading& reading)
{
    // This is the prefix after the merge, given or default. Called before the merge it would judge
    // a text that the listing does not use.
    const std::string& prefix = reading.convert.request.format.settings.valuePrefix;
    const CArrayDeclaration::Form form = reading.declaration.form;
    // String literals are written as octal escapes without a value prefix, so there is nothing to
    // judge.
    if (form == CArrayDeclaration::Form::StringLiterals) {
        return std::nullopt;
    }
    // Before the 0x only blanks, or in C a cast: anything else, a sign or an operator, would
    // change the value that the digits give.
    const bool hexMark = prefix.ends_with("0x") || prefix.ends_with("0X");
    // Without the mark this part is empty, and an empty text counts as only blanks below. That is
    // why each acceptance asks for hexMark as well: a prefix of $ would otherwise pass.
    const std::string_view before =
        std::string_view(prefix).substr(0, hexMark ? prefix.size() - 2 : 0);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // What may stand between the parentheses of a cast: letters, digits, underscores, blanks and a
    // star. Colons are not among them, so (std::byte)0x is refused.
    const auto castCharacter = [&blank](char c) {
        return blank(c) || c == '_' || c == '*' || (c >= 'a' && c <= 'z') ||
               (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    // all_of holds for an empty range, so a plain 0x passes here with nothing in front of it.
    const bool onlyBlanks = std::all_of(before.begin(), before.end(), blank);
    // More than two characters means that the parentheses hold something. Of (unsigned char)0x the
    // part before the mark has 15 characters, and the 13 inside are letters and a blank, so it
    // passes; (-1)0x fails at the minus sign. A blank before the opening parenthesis fails too,
    // since the first character must be the parenthesis.
    const bool cast = before.size() > 2 && before.front() == '(' && before.back() == ')' &&
                      std::all_of(before.begin() + 1, before.end() - 1, castCharacter);
    // Casts belong to C, so for an assembler only blanks are let through in front of the mark.
    if (form == CArrayDeclaration::Form::Assembler) {
        if (hexMark && onlyBlanks) {
            return std::nullopt;
        }
        return translated("with --asm the value prefix must be 0x, which makes the digits "
                          "hexadecimal to an assembler, not %s",
                          {quoted(prefix)});
    }
    if (hexMark && (onlyBlanks || cast)) {
        return std::nullopt;
    }
    return translated("with --c-array the value prefix must be 0x, or a cast and 0x, which makes "
                      "the digits hexadecimal to a C compiler, not %s",
                      {quoted(prefix)});
}

// Around the values of an assembler's lines only the directive and blanks may stand: any other
// text could widen the values (.4byte), add some (1,), or make a comment or an expression of
// them, and the assembler would take other bytes than the listing holds.
Problem keepsTheDataLines(const Reading& reading)
{
    if (reading.declaration.form != CArrayDeclaration::Form::Assembler) {
        return std::nullopt;
    }
    const ListingSettings& settings = reading.convert.request.format.settings;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::string_view prefix = settings.linePrefix;
    // Blanks before the directive are mere indentation and are skipped. The message further down
    // still quotes the whole prefix as it was given.
    while (!prefix.empty() && blank(prefix.front())) {
        prefix.remove_prefix(1);
    }
    constexpr std::string_view kDirective = ".byte";
    // At least one blank must follow the directive, or the first value would run into it, as in
    // .byte0x08. The size is compared before the rest is looked at, so the range given to all_of
    // is never empty. A prefix such as ".byte 1," fails at the 1.
    if (!prefix.starts_with(kDirective) || prefix.size() == kDirective.size() ||
        !std::all_of(prefix.begin() + kDirective.size(), prefix.end(), blank)) {
        return translated("with --asm the line prefix must be .byte and blanks, not %s",
                          {quoted(settings.linePrefix)});
    }
    // An empty suffix passes, because all_of holds over nothing. A comma or a # fails, as does any
    // other character but a blank or a tab.
    if (!std::all_of(settings.lineSuffix.begin(), settings.lineSuffix.end(), blank)) {
        return translated("with --asm the line suffix may hold blanks alone, not %s",
                          {quoted(settings.lineSuffix)});
    }
    return std::nullopt;
}

// The array's name: the one given, or one made of the name of the file that holds the bytes:
// SOURCE, or TARGET when a listing is read back. Lenient reading needs none, since it skips the
// declaration whatever it says.
Problem nameDeclaration(Reading& reading)
{
    // A reference into the request, so both names must have been stored before this is called. In
    // a reversed run without TARGET the name is already that of the standard stream.
    const std::string& sourceName =
        reading.reverse ? reading.convert.request.targetName : reading.convert.request.sourceName;
    const std::string option(*reading.declaringOption);
    // Tested before the way out for lenient reading, so that two contradicting options are refused
    // there too. The message quotes the form with =NAME, because --c-array alone goes well with
    // --xxd-name.
    if (reading.declarationName && reading.xxdName) {
        return translated("options %s and '--xxd-name' exclude each other",
                          {quoted(option + "=NAME")});
    }
    // A given name is also checked and kept in lenient reading, where it picks one array out of
    // several. An empty name, as in --c-array=, counts as given and does not fall back to the
    // file's name.
    if (reading.declarationName) {
        if (!isUsableArrayName(*reading.declarationName)) {
            return translated("%s is not a C identifier a program can use",
                              {quoted(*reading.declarationName)});
        }
        reading.declaration.name = *reading.declarationName;
        return takesALibraryName(reading);
    }
    if (reading.lenient) {
        return std::nullopt;
    }
    // A stream has no file name to make an identifier of. Either direction can end here: SOURCE
    // given as -, or a reversed run whose TARGET is - or left out.
    if (namesStandardStream(sourceName, reading.convert.request.convention)) {
        return reading.reverse
                   ? translated("%s needs a name when TARGET is standard output: %s=NAME",
                                {quoted(option), option})
                   : translated("%s needs a name when SOURCE is standard input: %s=NAME",
                                {quoted(option), option});
    }
    // xxd's rule can give a name that no program can use, such as __3d_bin for 3d.bin. The result
    // therefore goes through the same two checks as a name given by hand.
    if (reading.xxdName) {
        reading.declaration.name = xxdArrayName(sourceName);
        if (!isUsableArrayName(reading.declaration.name)) {
            return translated("xxd -i would name the array of %s %s, which is not a C "
                              "identifier a program can use; give one with %s=NAME",
                              {quoted(sourceName), quoted(reading.declaration.name), option});
        }
        return takesALibraryName(reading);
    }
    // No check follows, in contrast to the xxd name: this rule gives a usable name for whatever
    // file name there is, with a suffix added where the plain result would be a name of the C
    // library.
    reading.declaration.name = defaultArrayName(sourceName);
    return std::nullopt;
}

// The command the options make: a listing, or the way back.
Command commandOf(Reading&& reading)
{
    // Takes the reading apart by moving, so the caller must not use it afterwards. A forward run
    // keeps its whole request, range and header included.
    if (!reading.reverse) {
        return std::move(reading.convert);
    }
    // In a reversed run the source is LISTING and the target receives the bytes. Range and header
    // are not carried over, which loses nothing, since parseCommandLine has refused both with
    // --reverse before it calls this.
    ConversionRequest& request = reading.convert.request;
    return ReverseCommand{
        {std::move(request.sourceName), std::move(request.targetName), std::move(request.format),
         reading.lenient ? ListingReading::Lenient : ListingReading::Strict, request.convention},
        reading.convert.quiet};
}

// TARGET first, then the ASSETs.
Command tableCommandOf(Reading&& reading, std::span<const std::string_view> names)
{
    // Any option noted as foreign to a table ends here, --reverse and --c-array among them, and
    // the message names the first one. --quiet never gets noted, because the loop deals with it
    // before it notes anything.
    if (reading.listingOption) {
        return UsageError{translated("option %s does not apply to --resources",
                                     {quoted(*reading.listingOption)})};
    }
    if (names.empty()) {
        return UsageError{translated("missing TARGET")};
    }
    // The ID is taken without a test, so this may only be called once --resources was given.
    ResourceTableRequest& table = reading.table;
    table.id = std::move(*reading.resourcesId);
    table.targetName = std::string(names.front());
    // With TARGET alone the rest is empty and no file is added. That is not refused here, since
    // the ASSETs may all come from the lists of --files-from.
    for (const std::string_view name : names.subspan(1)) {
        table.fileNames.emplace_back(name);
    }
    table.headerName = std::move(reading.convert.request.headerName);
    table.unchangedHeader = reading.convert.request.unchangedHeader;
    table.lineEnd = reading.convert.request.format.lineEnd;
    table.convention = NameConvention::CommandLine;
    return ResourceTableCommand{std::move(table), reading.convert.quiet};
}

// A default text as the help shows it.
std::string shownDefault(const std::string& text)
{
    // Quotes make blanks at either end of a default visible. An empty one would show as a mere
    // pair of quotes and is given as a word instead, without quotes.
    return text.empty() ? translated("empty") : '"' + text + '"';
}

} // namespace

// Reads the arguments in one pass and then checks them together; the first problem found is the
// one reported. The span must start behind the program's own name, since its first element is
// already read as an option or a file.
Command parseCommandLine(std::span<const std::string_view> arguments)
{
    Reading reading;
    // Goes with the request into the listing and the reversed command alike; a table has a request
    // of its own and gets the same value in tableCommandOf.
    reading.convert.request.convention = NameConvention::CommandLine;
    std::vector<std::string_view> names;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone - starts with a dash but is a name, and so is an empty argument. After --
        // everything is one: in "-- -x.bin" the second argument is a file called -x.bin.
        if (optionsEnded || argument == kStandardStreamName || !argument.starts_with('-')) {
            names.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns at once, so whatever follows is not looked at, not even an unknown option. A
        // mistake in front of it is still reported first: --bogus --help gives a usage error.
        if (argument == "--help" || argument == "-h") {
            return HelpCommand{};
        }
        if (argument == "--version") {
            return VersionCommand{};
        }
        // Compared with the whole argument, so --quiet=1 does not match and ends as an unknown
        // option.
        if (argument == "--quiet" || argument == "-q") {
            reading.convert.quiet = true;
            continue;
        }

        // Values come as the next argument or after "=", and may be empty or start with "-".
        const std::size_t equals = argument.find('=');
        // Cut at the first =, so a value may contain further ones: --line-prefix=a=b gives the
        // value a=b. Without any, equals is npos and substr returns the whole argument as the
        // name.
        const std::string_view name = argument.substr(0, equals);
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        }
        // Done before it is known whether the option exists. An unknown one gets noted as well,
        // but it ends the reading a few steps later, before the note is used.
        if (std::find(std::begin(kTableOptions), std::end(kTableOptions), name) ==
            std::end(kTableOptions)) {
            reading.listingOption = reading.listingOption.value_or(name);
        }

        // A declaration's name is optional, so it is only ever given after "=".
        const auto* form = std::find_if(std::begin(kDeclarationForms), std::end(kDeclarationForms),
                                        [&](const DeclarationForm& f) { return f.name == name; });
        if (form != std::end(kDeclarationForms)) {
            // Only two different forms contradict each other. After --c-array=logo a second
            // --c-array without a value leaves the name logo in place, and one with a value
            // replaces it.
            if (reading.declaringOption && *reading.declaringOption != form->name) {
                return UsageError{
                    translated("options %s and %s exclude each other",
                               {quoted(*reading.declaringOption), quoted(form->name)})};
            }
            reading.declaringOption = form->name;
            reading.declaration.form = form->form;
            if (value) {
                reading.declarationName = std::string(*value);
            }
            continue;
        }
        const auto* flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                        [&](const Flag& f) { return f.name == name; });
        if (flag != std::end(kFlags)) {
            // A value is refused whatever it says, so --static=no is an error and cannot be
            // mistaken for switching the flag on or off.
            if (value) {
                return UsageError{translated("option %s takes no value", {quoted(name)})};
            }
            flag->field(reading) = true;
            if (flag->ofTheDeclaration) {
                reading.declarationOption = reading.declarationOption.value_or(flag->name);
            }
            continue;
        }
        const auto* option = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                          [&](const ValueOption& o) { return o.name == name; });
        if (option == std::end(kValueOptions)) {
            return UsageError{translated("unknown option %s", {quoted(argument)})};
        }
        // The next argument is taken however it looks: after --line-prefix, the text --reverse
        // becomes the prefix and not an option. Advancing i keeps the loop from reading it a
        // second time.
        if (!value && i + 1 < arguments.size()) {
            value = arguments[++i];
        }
        if (!value) {
            return UsageError{translated("option %s needs a value", {quoted(name)})};
        }
        if (Problem problem = option->apply(reading, option->name, *value)) {
            return UsageError{std::move(*problem)};
        }
    }

    // Checked ahead of the table's way out, because a table and a declaration both need a header
    // for this option to work on.
    if (reading.keepSameHeader) {
        if (reading.convert.request.headerName.empty()) {
            return UsageError{translated("option '--keep-same-header' needs --header")};
        }
        reading.convert.request.unchangedHeader = UnchangedTarget::Keep;
    }
    // Leaves before the checks that concern a listing. The notes that --header and
    // --keep-same-header left as options of a declaration are so not held against a table, which
    // has no declaring option.
    if (reading.resourcesId) {
        return tableCommandOf(std::move(reading), names);
    }
    if (reading.tableOption) {
        return UsageError{
            translated("option %s needs --resources", {quoted(*reading.tableOption)})};
    }
    // Tested before names[0] is read below. The message depends on the direction, which is known
    // only now, since --reverse may also stand behind the names.
    if (names.empty()) {
        return UsageError{reading.reverse ? translated("missing LISTING")
                                          : translated("missing SOURCE")};
    }
    if (names.size() > 2) {
        return UsageError{translated("unexpected argument %s", {quoted(names[2])})};
    }
    // An assembler listing's lines are directives, which the listing's defaults are not.
    reading.convert.request.format.settings =
        reading.settings.over(reading.declaration.form == CArrayDeclaration::Form::Assembler
                                  ? assembler_source::defaultSettings()
                                  : startupSettings());
    // Copied out of the views, so the command owns its texts and does not depend on the arguments
    // after the return.
    reading.convert.request.sourceName = std::string(names[0]);
    // Without TARGET, the text or the bytes go to standard output, as xxd writes them.
    reading.convert.request.targetName =
        std::string(names.size() > 1 ? names[1] : kStandardStreamName);
    // Has to be refused here, because commandOf looks at lenient only for a reversed run and would
    // pass over it otherwise.
    if (reading.lenient && !reading.reverse) {
        return UsageError{translated("option '--lenient' needs --reverse")};
    }
    const bool withHeader = !reading.convert.request.headerName.empty();
    // The reversed command has no place for a range or a header, so these options would be lost
    // without a word if they were let through.
    if (reading.reverse) {
        if (reading.rangeOption) {
            return UsageError{
                translated("option %s makes no sense with --reverse: a listing is read whole",
                           {quoted(*reading.rangeOption)})};
        }
        if (withHeader) {
            return UsageError{translated(
                "option '--header' makes no sense with --reverse: a header is not read back")};
        }
    }
    // A plain listing may have any prefix and suffix, empty ones included, so it leaves before
    // those are checked. Everything below may count on a declaring option, which nameDeclaration
    // takes without a test.
    if (!reading.declaringOption) {
        if (reading.declarationOption) {
            return UsageError{translated("option %s needs --c-array, --c-string or --asm",
                                         {quoted(*reading.declarationOption)})};
        }
        return commandOf(std::move(reading));
    }
    // The string literals have no values to shape; an option that would change nothing is
    // more likely a mistake than a wish.
    if (reading.declaration.form == CArrayDeclaration::Form::StringLiterals &&
        reading.valueShapeOption) {
        return UsageError{translated("option %s does not apply to --c-string",
                                     {quoted(*reading.valueShapeOption)})};
    }
    if (withHeader && reading.declaration.isStatic) {
        return UsageError{translated("options '--header' and '--static' exclude each other: a "
                                     "static array is seen only by the file that includes it")};
    }
    if (reading.lenient && reading.declaration.form == CArrayDeclaration::Form::StringLiterals) {
        return UsageError{
            translated("option '--lenient' reads values, not the string literals of --c-string")};
    }
    if (reading.lenient && reading.declaration.form == CArrayDeclaration::Form::Assembler) {
        return UsageError{
            translated("option '--lenient' reads C, not the assembler source of --asm")};
    }
    // For string literals both this check and the next return without a problem, so all three
    // forms can take the same path from here.
    if (Problem problem = makesHexLiterals(reading)) {
        return UsageError{std::move(*problem)};
    }
    if (Problem problem = keepsTheDataLines(reading)) {
        return UsageError{std::move(*problem)};
    }
    if (Problem problem = nameDeclaration(reading)) {
        return UsageError{std::move(*problem)};
    }
    // The declaration joins the request only now, complete with its name; in lenient reading
    // without a given name, that stays as it began. This must come before commandOf, which moves
    // the request away.
    reading.convert.request.format.declaration = std::move(reading.declaration);
    return commandOf(std::move(reading));
}

std::string helpText()
{
    // Built from the same startup settings that parsing falls back to, so a changed default shows
    // in the help without an edit to the text.
    const ListingFormat defaults(startupSettings());
    const std::string suffix(kDerivedNameSuffix);
    // Each section is translated by itself, and the values behind it fill its %s marks in order.
    // Whoever adds or removes a mark in a section must change its list of values at the same
    // place.
    std::string text = translated(R"(Usage: octavel-cli [OPTION]... SOURCE [TARGET]
  or:  octavel-cli --reverse [--lenient] [OPTION]... LISTING [TARGET]
  or:  octavel-cli --resources=ID [--base DIR] [OPTION]... TARGET [ASSET]...
Write the bytes of SOURCE into TARGET as a hexadecimal text listing: every byte
as two uppercase hex digits behind a value prefix, comma separated, CR LF line
ends by default. With --reverse, write the bytes that LISTING holds into
TARGET. SOURCE or LISTING - reads standard input; TARGET - or none at all
writes standard output. An existing TARGET is replaced only once the whole
listing or all bytes have been written.

)");
    // Seven marks take seven values: the range and the default for --bytes-per-line, then the
    // three texts, the line end and the offset.
    text += translated(R"(The listing:
  --bytes-per-line N   values on each line, %s (default %s)
  --line-prefix TEXT   written at the start of every line (default %s)
  --value-prefix TEXT  written in front of every value (default %s)
  --line-suffix TEXT   written after the last value of every line but the
                       final one (default %s)
  --line-end crlf|lf   how lines end (default %s)
  --offset N           list from byte N of SOURCE on (default %s)
  --length N           list at most N bytes
Texts may be empty; a value may also be given as --option=VALUE. A number of
bytes N is decimal, or hexadecimal after 0x. A range past the end of SOURCE
lists what is there.

)",
                       {bytesPerLineRange(), std::to_string(defaults.settings.bytesPerLine),
                        shownDefault(defaults.settings.linePrefix),
                        shownDefault(defaults.settings.valuePrefix),
                        shownDefault(defaults.settings.lineSuffix), nameOf(defaults.lineEnd),
                        std::to_string(SourceRange{}.offset)});
    // The suffix is filled in twice, once in the rule and once in its example. On the sizes: three
    // bytes written with --c-string give NAME_len 3 and sizeof NAME 4.
    text += translated(R"(A C and C++ declaration around the listing:
  --c-array[=NAME]     const unsigned char NAME[] holding the bytes, and
                       const unsigned long long NAME_len, their count, both
                       declared first (extern "C" in C++), so that they link
                       from any file of C or C++, all in an include guard of
                       its own; NAME defaults to SOURCE's file name made an
                       identifier
  --c-string[=NAME]    the same, with the bytes given as string literals of
                       octal escapes, 64 bytes to a line, which compilers read
                       many times as fast; the literal's own 0 follows the
                       bytes, not counted in NAME_len, so sizeof NAME is
                       NAME_len + 1. The four settings do not apply to it.
                       gcc and clang take literals of any length; MSVC caps
                       one at about 64 KiB, where --c-array is the portable
                       choice
  --xxd-name           NAME as xxd -i makes it of SOURCE as written: every byte
                       but A-Z, a-z and 0-9 a _, and __ in front of a leading
                       digit (img/logo.png: img_logo_png), refused where that
                       is no NAME a program can use (3d.bin: __3d_bin); for
                       xxd -i's types too, add --mutable --length-type
                       "unsigned int"
  --static             static storage for both, so that several files of a
                       program can include the text, or a function
  --align N            the array's address a multiple of N, a power of two up
                       to 4096; needs C11 or C++11 (alignas), left out in C99
  --nul                one 0 byte after the bytes, not counted in NAME_len;
                       sizeof NAME is then NAME_len + 1 in either form
  --mutable            no const on either, as xxd -i writes, for code that
                       writes into the array
  --length-type TYPE   the type of NAME_len: unsigned int (as xxd -i writes),
                       unsigned long, unsigned long long (default) or size_t,
                       which includes <stddef.h>; a SOURCE of more bytes than
                       the first two hold everywhere, 4294967295, is refused
  --header FILE        also write FILE, the declarations alone for the other
                       files of a program: NAME with its size, so that sizeof
                       works there too, and NAME_len. TARGET holds the same
                       definition as without it and does not include FILE; both
                       are replaced at the end, neither on a failure. Not with
                       --static
  --keep-same-header   where FILE holds that text already, leave it untouched,
                       its time too, so that the files that include it are not
                       compiled again; for build tools that see whether an
                       output changed (Ninja's restat, CMake's BYPRODUCTS). A
                       plain make rule would run again each time
An empty SOURCE gives an array of one 0 byte and NAME_len 0, and --c-array
takes only a value prefix that ends in 0x. A NAME given must be a C identifier,
no keyword, not main, no macro gcc predefines (linux, unix), none of the
compilers' own (__x, _X, a__b, x_) and, but with --static, no name of the C
library (time, stat), which the array would take over. Made of a file name it
is always one a program can use: every byte but A-Z, a-z, 0-9 and _ a _, a run
of _ one _, a _ at either end dropped, and data_ in front of a leading digit
(my-logo.v2.png: my_logo_v2_png, 3d.bin: data_3d_bin, .Xresources: Xresources).
A name left empty is data; one that a NAME given could not be, a name or symbol
of the C library (stdin, errno, NULL, assert, stat, ...), or one whose NAME_len
is, gets %s at its end (/dev/stdin: stdin%s).

)",
                       {suffix, suffix});
    // Takes its defaults from the assembler settings and not from those above, just as
    // parseCommandLine merges with them when --asm is given.
    text += translated(R"(A GNU assembler source for ELF systems (Linux, the BSDs):
  --asm[=NAME]         the listing's lines as the data of NAME, in .rodata
                       (.data with --mutable), global, of object type and
                       with its size; then NAME_len, the count, as wide as
                       --length-type says, and the note that keeps the stack
                       not executable. as, gcc -c and clang -c assemble it.
                       The lines default to %s values, the line prefix
                       %s and no line suffix, and take only a value
                       prefix that ends in 0x; the name, --xxd-name,
                       --static, --align, --nul, --mutable, --length-type and
                       --header are those of --c-array, so that C and C++
                       files use the object as they use a compiled definition

)",
                       {std::to_string(assembler_source::defaultSettings().bytesPerLine),
                        shownDefault(assembler_source::defaultSettings().linePrefix)});
    // Its closing sentence and its description of --header have to agree with kTableOptions, which
    // decides what is really accepted. An option added there needs a mention here.
    text += translated(R"(A table of many files, for one lookup by path:
  --resources=ID       write into TARGET the table ID_resources of the ASSETs'
                       paths, arrays and sizes, sorted by path, ID_count and
                       ID_find(path), a binary search that gives a null
                       pointer where the path is absent. The bytes are those
                       of each ASSET's own definition, written with its header
                       ID_N.h by --c-string=ID_N --header=ID_N.h (or --c-array
                       --nul), N its place among the ASSETs from 0. TARGET
                       includes each ID_N.h and takes the size from it, so that
                       it is the size of the bytes compiled: keep them beside
                       TARGET or on the include path. The ASSETs are not read;
                       each must be a regular file. With --header, also the
                       header for the program's files: struct octavel_resource
                       and the table's declarations
  --base DIR           the paths are the ASSETs' inside DIR (default: the
                       current folder), with / between folders and "." and
                       ".." resolved as written, a relative DIR or ASSET from
                       the current folder; an ASSET outside DIR is refused,
                       and so are two ASSETs of one path
  --files-from LIST    more ASSETs after those given, one to a line of LIST,
                       ended by LF or CR LF; an empty line names none, and a
                       line with a NUL byte is refused. - reads standard
                       input. Given more than once, each LIST in turn
Of the other options only --line-end, --keep-same-header and --quiet apply to
it.

)");
    // The statuses a shell shows are 128 plus the number of the signal: 2 for SIGINT gives 130, 15
    // for SIGTERM 143, 1 for SIGHUP 129. The two examples for model.onnx show the same bytes in
    // both notations, \010 being 0x08.
    text += translated(R"(Reading a listing back:
  --reverse            LISTING must be exactly what octavel-cli writes with the
                       same options (--offset and --length aside); anything
                       else is refused, naming its line and column (bytes
                       from 1)
  --lenient            also read what other tools or people wrote: blanks and
                       tabs around values, digits and value prefix in either
                       case, LF or CR LF, any number of values on a line,
                       values separated by "," or the line suffix, the line
                       prefix where it stands, comments and a byte order
                       mark; plain hex as xxd -p, od -An -tx1, hexdump and
                       bytes.hex() write it: pairs of digits, apart or in one
                       run alone on its line. A C declaration around the
                       values is skipped up to the "{" or "[" after its "="
                       and from the closing one on: one is seen where the
                       text opens with a directive or a word that is no value
                       (data = {, face[] = {, data := []byte{), or given by
                       --c-array. Its values need the value prefix and one or
                       two digits, and a count NAME_len = N or NAME_LEN = N
                       after it must be theirs. Refused where they stand:
                       values above 0xFF, decimal ones, a #if among them, the
                       rows of a two-dimensional array, and plain groups of
                       more digits than a byte's but for a run alone on its
                       line; a text of several arrays is refused, naming
                       them, unless --c-array=NAME picks one
With --reverse --c-array, --c-string or --asm, NAME defaults to TARGET's file
name made an identifier (with --xxd-name, TARGET as xxd -i names it): an array
of another name is refused, naming it; NAME_len must be the count of the
bytes; with --c-array or --asm and --nul, the last value must be the 0 that is
not written back. String literals and assembler sources are read only as
octavel-cli writes them, without --lenient.

  -q, --quiet          no progress line (shown on a terminal for long runs)
  -h, --help           show this help and exit
  --version            show the version and exit

Examples:
  octavel-cli logo.png logo.inc        0x89,0x50,0x4E,0x47,... for a C array
  octavel-cli --c-array --line-end lf logo.png logo.h
                                       const unsigned char logo_png[] = {...
  octavel-cli --c-string=model --line-end lf model.onnx model.h
                                       "\010\001\022..." fast to compile
  octavel-cli --value-prefix '' --line-suffix '' data.bin data.txt
                                       89,50,4E,47,... a plain listing
  octavel-cli --c-array=logo --header logo.h --line-end lf logo.png logo.c
                                       logo.c compiled once, logo.h included
  octavel-cli --asm=model --header model.h --line-end lf model.onnx model.s
                                       .byte 0x08,0x01,... for as -o model.o

Ctrl-C (SIGINT), SIGTERM or SIGHUP cancels a run and leaves TARGET as it was;
the program then ends by that signal (a shell shows 130, 143 or 129).

Exit status: 0 done, 1 refused or failed, 2 wrong usage.
)");
    return text;
}

} // namespace octavel::cli
