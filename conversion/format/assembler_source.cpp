#include "conversion/format/assembler_source.h"

namespace octavel::assembler_source {

namespace {

using LengthType = CArrayDeclaration::LengthType;

// NAME_len's directive and alignment. unsigned long and size_t are as wide as an address on
// every ELF system (ILP32, LP64), which .dc.a gives on every target of the assembler; 8 aligns
// them everywhere.
std::string_view countDirective(LengthType type)
{
    switch (type) {
    case LengthType::UnsignedInt:
        return ".4byte ";
    case LengthType::UnsignedLong:
    case LengthType::SizeT:
        return ".dc.a ";
    case LengthType::UnsignedLongLong:
        break;
    }
    return ".8byte ";
}

std::string_view countAlignment(LengthType type)
{
    return type == LengthType::UnsignedInt ? "4" : "8";
}

// A symbol of object type, global unless static.
void appendSymbol(std::string& text, const CArrayDeclaration& declaration, std::string_view name,
                  std::string_view lineEnd)
{
    if (!declaration.isStatic) {
        text.append(".globl ").append(name).append(lineEnd);
    }
    // %object, not @object, where @ starts a comment (Arm).
    text.append(".type ").append(name).append(", %object").append(lineEnd);
}

void appendSize(std::string& text, std::string_view name, std::string_view lineEnd)
{
    text.append(".size ").append(name).append(", . - ").append(name).append(lineEnd);
}

} // namespace

std::string opening(const CArrayDeclaration& declaration, std::string_view lineEnd)
{
    std::string text(declaration.isMutable ? ".section .data" : ".section .rodata");
    text.append(lineEnd);
    appendSymbol(text, declaration, declaration.name, lineEnd);
    if (declaration.alignment > 0) {
        text.append(".balign ").append(std::to_string(declaration.alignment)).append(lineEnd);
    }
    text.append(declaration.name).append(":").append(lineEnd);
    return text;
}

CArrayClosingParts closingParts(const CArrayDeclaration& declaration, std::string_view lineEnd)
{
    const std::string count = declaration.name + "_len";
    CArrayClosingParts parts;
    appendSize(parts.beforeCount, declaration.name, lineEnd);
    appendSymbol(parts.beforeCount, declaration, count, lineEnd);
    parts.beforeCount.append(".balign ").append(countAlignment(declaration.lengthType));
    parts.beforeCount.append(lineEnd).append(count).append(":").append(lineEnd);
    parts.beforeCount.append(countDirective(declaration.lengthType));
    parts.afterCount = lineEnd;
    appendSize(parts.afterCount, count, lineEnd);
    // Without it, the linker takes the object to want an executable stack.
    parts.afterCount.append(".section .note.GNU-stack,\"\",%progbits").append(lineEnd);
    return parts;
}

ListingSettings defaultSettings()
{
    ListingSettings settings = startupSettings();
    settings.bytesPerLine = 64;
    settings.linePrefix = ".byte ";
    settings.lineSuffix = "";
    return settings;
}

} // namespace octavel::assembler_source
