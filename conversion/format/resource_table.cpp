/*
 * Generates C source text that lets a program look up embedded byte arrays by path: a table source
 * with its lookup function, and a header that declares both. The two outputs share the helpers for
 * the struct type and the declarations, so they agree when one file sees both. The generated
 * lookup is a binary search, yet nothing here sorts, so callers must pass entries already ordered
 * by path as unsigned bytes. Array names are derived from the id and each entry's index, and the
 * included headers must use the same names.
 */
#include "conversion/format/resource_table.h"

#include "conversion/format/c_array_declaration.h"

namespace octavel {

namespace {

// The type every bundle shares, defined once however many headers and tables a file sees.
void appendResourceType(std::string& text, std::string_view lineEnd)
{
    for (const std::string_view line : {
             "#ifndef OCTAVEL_RESOURCE_TYPE",
             "#define OCTAVEL_RESOURCE_TYPE",
             "struct octavel_resource {",
             "    const char *path;",
             "    const unsigned char *data;",
             "    unsigned long long size;",
             "};",
             "#endif",
         }) {
        text.append(line).append(lineEnd);
    }
}

void appendTableDeclarations(std::string& text, std::string_view id, std::string_view lineEnd)
{
    const std::string name(id);
    text.append("/* Sorted by path, byte by byte as strcmp compares. */").append(lineEnd);
    text.append("extern const struct octavel_resource ").append(name).append("_resources[];");
    text.append(lineEnd);
    text.append("extern const unsigned long long ").append(name).append("_count;").append(lineEnd);
    text.append("/* The resource of that path, or a null pointer. */").append(lineEnd);
    // Builds that turn GCC's suggestion of it into an error compile the table too.
    text.append("#if defined(__GNUC__)").append(lineEnd);
    text.append("__attribute__((__pure__))").append(lineEnd);
    text.append("#endif").append(lineEnd);
    text.append("const struct octavel_resource *").append(name).append("_find(const char *path);");
    text.append(lineEnd);
}

void appendCLinkageOpening(std::string& text, std::string_view lineEnd)
{
    text.append("#ifdef __cplusplus").append(lineEnd);
    text.append("extern \"C\" {").append(lineEnd);
    text.append("#endif").append(lineEnd);
}

void appendCLinkageClosing(std::string& text, std::string_view lineEnd)
{
    text.append("#ifdef __cplusplus").append(lineEnd);
    text.append("}").append(lineEnd);
    text.append("#endif").append(lineEnd);
}

// Compares as strcmp does, unsigned bytes, with no cast and no 0 for a pointer that a C++
// compiler could warn of.
void appendFind(std::string& text, std::string_view id, std::string_view lineEnd)
{
    const std::string name(id);
    text.append("const struct octavel_resource *").append(name).append("_find(const char *path)");
    text.append(lineEnd);
    // The search keeps the half-open range from low to high, so a count of 0 skips the loop and an
    // empty bundle's filler entry is never read. The inner loop stops at the first difference or
    // at the end of path; equal characters there mean both strings ended, which is a match. The
    // 0xFF masks matter where char is signed: byte 0xC3 would otherwise compare as -61 and sort
    // before ASCII, against the table's order.
    const std::string lines[] = {
        "{",
        "    unsigned long long low = 0;",
        "    unsigned long long high = " + name + "_count;",
        "    while (low < high) {",
        "        const unsigned long long middle = low + (high - low) / 2;",
        "        const char *wanted = path;",
        "        const char *held = " + name + "_resources[middle].path;",
        "        while (*wanted != 0 && *wanted == *held) {",
        "            ++wanted;",
        "            ++held;",
        "        }",
        "        if (*wanted == *held) {",
        "            return &" + name + "_resources[middle];",
        "        }",
        "        if ((*wanted & 0xFF) < (*held & 0xFF)) {",
        "            high = middle;",
        "        } else {",
        "            low = middle + 1;",
        "        }",
        "    }",
        "#if defined(__cplusplus) && __cplusplus >= 201103L",
        "    return nullptr;",
        "#else",
        "    return 0;",
        "#endif",
        "}",
    };
    for (const std::string& line : lines) {
        text.append(line).append(lineEnd);
    }
}

// Writes exactly three octal digits, the most such an escape can take, so a digit that follows in
// the text is not absorbed into it. Byte 0xC3 is 195, which gives 3, 0 and 3, hence \303.
void appendOctalEscape(std::string& text, unsigned char byte)
{
    text.push_back('\\');
    text.push_back(static_cast<char>('0' + (byte >> 6)));
    text.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
    text.push_back(static_cast<char>('0' + (byte & 7)));
}

} // namespace

// Id "icons" and index 2 give "icons_2", which serves as the array's name and, with .h added, as
// its header's file name.
std::string resourceArrayName(std::string_view id, std::size_t index)
{
    return std::string(id).append("_").append(std::to_string(index));
}

std::optional<std::string> pathInside(const std::filesystem::path& base,
                                      const std::filesystem::path& file)
{
    // Purely lexical: the disk is not consulted and symbolic links are not resolved. The result is
    // empty when no relative path can be formed, such as between an absolute and a relative path.
    const std::filesystem::path relative =
        file.lexically_normal().lexically_relative(base.lexically_normal());
    // Tests the first path element, not the first characters, so a file called "..notes" still
    // counts as inside. Base "a/b" with file "a/b/../c" gives "../c" and is refused.
    if (relative.empty() || relative == "." || *relative.begin() == "..") {
        return std::nullopt;
    }
    // Forward slashes on every platform keep the stored paths, and so the lookups, the same.
    return relative.generic_string();
}

std::string resourceTable(std::string_view id, std::span<const ResourceEntry> entries,
                          std::string_view lineEnd)
{
    const std::string name(id);
    std::string text;
    appendResourceType(text, lineEnd);
    appendCLinkageOpening(text, lineEnd);
    // These extern declarations must precede the definitions below. In C++ a const object at
    // namespace scope is otherwise internal to its file, and the definitions take their C linkage
    // from here too.
    appendTableDeclarations(text, id, lineEnd);
    appendCLinkageClosing(text, lineEnd);
    // Each size is the array's less its 0: an array without that 0 would lose its last byte.
    for (const ResourceEntry& entry : entries) {
        const std::string array = resourceArrayName(id, entry.index);
        text.append("#include \"").append(array).append(".h\"").append(lineEnd);
        text.append("#ifndef ").append(nulTerminatedMacro(array)).append(lineEnd);
        text.append("#error \"").append(array);
        text.append(".h declares no 0 after the bytes: list the file with --c-string, or with "
                    "--c-array --nul\"");
        text.append(lineEnd).append("#endif").append(lineEnd);
    }
    // C before C23 has no empty initializer: an empty bundle's table holds one entry it does not
    // count.
    text.append("const struct octavel_resource ").append(name);
    text.append(entries.empty() ? "_resources[1] = {" : "_resources[] = {").append(lineEnd);
    if (entries.empty()) {
        text.append("#if defined(__cplusplus) && __cplusplus >= 201103L").append(lineEnd);
        text.append("    {nullptr, nullptr, 0}").append(lineEnd);
        text.append("#else").append(lineEnd);
        text.append("    {0, 0, 0}").append(lineEnd);
        text.append("#endif").append(lineEnd);
    }
    if (!entries.empty()) {
        text.append("/* Each header declares its array with the 0 after the bytes. */");
        text.append(lineEnd);
    }
    // Keeps the caller's order, which the search depends on. sizeof needs the complete array type,
    // hence the includes above; a 5-byte file has an array of 6 and a size of 5.
    for (const ResourceEntry& entry : entries) {
        const std::string array = resourceArrayName(id, entry.index);
        text.append("    {").append(cStringLiteral(entry.path)).append(", ").append(array);
        text.append(", sizeof ").append(array).append(" - 1},").append(lineEnd);
    }
    text.append("};").append(lineEnd);
    text.append("const unsigned long long ").append(name).append("_count = ");
    // Counts the entries rather than the table's elements, so an empty bundle reports 0.
    text.append(std::to_string(entries.size())).append("ULL;").append(lineEnd);
    appendFind(text, id, lineEnd);
    return text;
}

std::string resourceHeader(std::string_view id, std::string_view lineEnd)
{
    // The id in the guard lets headers of different bundles be included together.
    const std::string guard = std::string("OCTAVEL_RESOURCES_").append(id);
    std::string text;
    text.append("#ifndef ").append(guard).append(lineEnd);
    text.append("#define ").append(guard).append(lineEnd);
    appendResourceType(text, lineEnd);
    appendCLinkageOpening(text, lineEnd);
    appendTableDeclarations(text, id, lineEnd);
    appendCLinkageClosing(text, lineEnd);
    text.append("#endif").append(lineEnd);
    return text;
}

std::string cStringLiteral(std::string_view text)
{
    std::string literal(1, '"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Escaping the question mark keeps a path holding two in a row from forming a trigraph.
        if (c == '"' || c == '\\' || c == '?') {
            literal.push_back('\\');
            literal.push_back(c);
        } else if (byte < 0x20 || byte >= 0x7F) {
            appendOctalEscape(literal, byte);
        } else {
            literal.push_back(c);
        }
    }
    literal.push_back('"');
    return literal;
}

} // namespace octavel
