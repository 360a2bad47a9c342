#pragma once

#include "conversion/format/c_array_declaration.h"
#include "conversion/format/listing_settings.h"

#include <string>
#include <string_view>

// The declaration as a GNU assembler source for ELF systems (--asm), which as, gcc and clang
// assemble alike: the array and NAME_len in a read-only section (.data where mutable), each of
// object type and with its size, and the note that keeps the stack not executable.
namespace octavel::assembler_source {

// What stands in front of the data lines.
std::string opening(const CArrayDeclaration& declaration, std::string_view lineEnd);

// What follows them, around the count of the bytes; the array's size is the assembler's to
// measure, so no count of its elements stands in it.
CArrayClosingParts closingParts(const CArrayDeclaration& declaration, std::string_view lineEnd);

// The settings an assembler listing starts from: ".byte " in front of every line and no line
// suffix, so that every line is one directive; 64 values to a line, which keeps the text within
// a percent of the C array's of 16 and the assembler no slower.
ListingSettings defaultSettings();

} // namespace octavel::assembler_source
