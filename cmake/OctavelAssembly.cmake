# Octavel's own: GNU assembler sources in a project that need not enable ASM, for the forms that
# give the bytes to the assembler (octavel_add_listing()'s FORM asm and FORM incbin).
#
# _octavel_assembler_language(<variable> <problem>): ASM, C or CXX, the language of the calling
#   folder whose compiler assembles; stops CMake, naming what works instead, where none can.
# _octavel_write_incbin_source(<file> NAME <symbol> FILE <path> [ALIGN n] [OFFSET n] [LENGTH n]
#   [NUL] [MUTABLE] [LENGTH_TYPE type]): writes an assembler source that includes the bytes of
#   <path> as they are (.incbin), declared as octavel-cli --asm declares its listing.
# _octavel_assemble(<target> <source> [DEPENDS file...]): assembles <source> into <target>,
#   again whenever it or one of the DEPENDS changes, and only then.

include_guard(GLOBAL)

function(_octavel_assembler_language variable problem)
    # ASM where the project has it: it knows the flags of every configuration.
    set(chosen "")
    foreach(language IN ITEMS ASM C CXX)
        if(CMAKE_${language}_COMPILER_LOADED)
            set(chosen ${language})
            break()
        endif()
    endforeach()
    if(NOT chosen)
        message(FATAL_ERROR "${problem}: the C or C++ compiler assembles the bytes, and the folder "
                            "enables neither; enable C or CXX (or ASM).")
    endif()
    set(id "${CMAKE_${chosen}_COMPILER_ID}")
    if(NOT id MATCHES "^(GNU|Clang|AppleClang|IntelLLVM)$" OR
       CMAKE_${chosen}_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
        message(FATAL_ERROR "${problem}: the compiler ${id} is not GNU-compatible and assembles no "
                            "GNU assembler source; give FORM array there (FORM string, where MSVC "
                            "takes an asset of up to about 64 KiB).")
    endif()
    # Sections, symbol types and sizes as ELF has them.
    if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        message(FATAL_ERROR "${problem}: the assembler source is one for ELF systems (Linux, the "
                            "BSDs), and ${CMAKE_SYSTEM_NAME} takes other objects; give FORM string "
                            "there.")
    endif()
    set(${variable} ${chosen} PARENT_SCOPE)
endfunction()

# _octavel_assembler_string(<variable> <text>): the text as a string of the assembler, every byte
# but letters, digits and / . _ + - an octal escape, so that no blank, quote, backslash or byte
# beyond ASCII can end or change it, and no "$<" or "@" reads as CMake's.
function(_octavel_assembler_string variable text)
    set(string "\"")
    string(LENGTH "${text}" length)
    set(index 0)
    while(index LESS length)
        string(SUBSTRING "${text}" ${index} 1 character)
        if(character MATCHES "^[A-Za-z0-9/._+-]$")
            string(APPEND string "${character}")
        else()
            string(HEX "${character}" hex)
            math(EXPR byte "0x${hex}")
            math(EXPR high "${byte} / 64")
            math(EXPR middle "${byte} / 8 % 8")
            math(EXPR low "${byte} % 8")
            string(APPEND string "\\${high}${middle}${low}")
        endif()
        math(EXPR index "${index} + 1")
    endwhile()
    set(${variable} "${string}\"" PARENT_SCOPE)
endfunction()

function(_octavel_write_incbin_source file)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NUL;MUTABLE" "NAME;FILE;ALIGN;OFFSET;LENGTH;LENGTH_TYPE" "")
    set(name "${arg_NAME}")
    set(section .rodata)
    if(arg_MUTABLE)
        set(section .data)
    endif()
    _octavel_assembler_string(path "${arg_FILE}")
    set(offset 0)
    if(DEFINED arg_OFFSET)
        math(EXPR offset "${arg_OFFSET}")
    endif()
    # .incbin's count 0 is the rest of the file, so an empty range includes nothing.
    set(include ".incbin ${path}, ${offset}\n")
    if(DEFINED arg_LENGTH)
        math(EXPR length "${arg_LENGTH}")
        set(include ".incbin ${path}, ${offset}, ${length}\n")
        if(length EQUAL 0)
            set(include "")
        endif()
    endif()
    # NAME_len as octavel-cli --asm writes it for the type: unsigned long and size_t as wide as
    # an address, which .dc.a is on every ELF system.
    set(count_directive .8byte)
    set(count_alignment 8)
    if(arg_LENGTH_TYPE STREQUAL "unsigned int")
        set(count_directive .4byte)
        set(count_alignment 4)
    elseif(arg_LENGTH_TYPE MATCHES "^(unsigned long|size_t)$")
        set(count_directive .dc.a)
    endif()

    set(text ".section ${section}\n.globl ${name}\n.type ${name}, %object\n")
    if(DEFINED arg_ALIGN)
        string(APPEND text ".balign ${arg_ALIGN}\n")
    endif()
    string(APPEND text "${name}:\n${include}.L${name}_end:\n")
    # A 0 after the bytes, or in place of none: a header declares no array of 0 elements.
    if(arg_NUL)
        string(APPEND text ".byte 0\n")
    else()
        string(APPEND text ".if .L${name}_end - ${name} == 0\n.byte 0\n.endif\n")
    endif()
    string(APPEND text ".size ${name}, . - ${name}\n.globl ${name}_len\n"
                       ".type ${name}_len, %object\n.balign ${count_alignment}\n${name}_len:\n"
                       "${count_directive} .L${name}_end - ${name}\n"
                       ".size ${name}_len, . - ${name}_len\n"
                       ".section .note.GNU-stack,\"\",%progbits\n")
    # Written only when it changes, so that configuring again assembles nothing.
    set(old "")
    if(EXISTS "${file}")
        file(READ "${file}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${file}" "${text}")
    endif()
endfunction()

function(_octavel_assemble target source)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
    _octavel_assembler_language(language "_octavel_assemble(${target})")
    if(language STREQUAL "ASM")
        target_sources("${target}" PRIVATE "${source}")
        # What the assembler reads besides the source, which no dependency scan finds.
        set_source_files_properties("${source}" PROPERTIES LANGUAGE ASM OBJECT_DEPENDS
                                    "${arg_DEPENDS}")
        return()
    endif()
    # The driver assembles a .s file as such, given the flags that choose the machine.
    separate_arguments(flags NATIVE_COMMAND "${CMAKE_${language}_FLAGS}")
    if(CMAKE_${language}_COMPILER_TARGET AND CMAKE_${language}_COMPILE_OPTIONS_TARGET)
        list(APPEND flags
             "${CMAKE_${language}_COMPILE_OPTIONS_TARGET}${CMAKE_${language}_COMPILER_TARGET}")
    endif()
    if(CMAKE_SYSROOT AND CMAKE_${language}_COMPILE_OPTIONS_SYSROOT)
        list(APPEND flags "${CMAKE_${language}_COMPILE_OPTIONS_SYSROOT}${CMAKE_SYSROOT}")
    endif()
    # Clang warns of the compiler's own options (-D, -std) that an assembly leaves unused, and
    # a -Werror among the flags would fail the build for it.
    if(CMAKE_${language}_COMPILER_ID MATCHES "Clang")
        list(APPEND flags -Wno-unused-command-line-argument)
    endif()
    set(object "${source}${CMAKE_${language}_OUTPUT_EXTENSION}")
    get_filename_component(shown "${source}" NAME)
    add_custom_command(
        OUTPUT "${object}"
        COMMAND "${CMAKE_${language}_COMPILER}" ${flags} -c -o "${object}" "${source}"
        DEPENDS "${source}" ${arg_DEPENDS}
        COMMENT "Assembling ${shown} for ${target}"
        VERBATIM)
    target_sources("${target}" PRIVATE "${object}")
endfunction()
