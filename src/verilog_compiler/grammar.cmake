# The Verilog grammar: grammar_assembler writes the %token lines of tokens.def in front of the
# grammar's parts, and bison makes the parser of the result; a conflict that the grammar does not
# expect fails the build. The mixcomp build and the fuzz build both include this file.
set(_mixcomp_front_end ${CMAKE_CURRENT_LIST_DIR}/front_end)
set(MIXCOMP_GRAMMAR_PARTS ${_mixcomp_front_end}/grammar.y ${_mixcomp_front_end}/grammar_statements.y
    ${_mixcomp_front_end}/grammar_ams.y ${_mixcomp_front_end}/grammar_udp.y)

# Adds the assembler <prefix>_grammar_assembler and the parser source; sets <prefix>_GRAMMAR_OUTPUTS.
function(mixcomp_add_grammar prefix output_dir)
    set(assembler ${prefix}_grammar_assembler)
    add_executable(${assembler} ${_mixcomp_front_end}/grammar_assembler.cpp)
    target_include_directories(${assembler} PRIVATE ${_mixcomp_front_end}/../..)
    # A build tool, not part of the installation tree.
    set_target_properties(${assembler} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                          ${CMAKE_CURRENT_BINARY_DIR})
    set(assembled ${output_dir}/verilog_grammar.y)
    add_custom_command(OUTPUT ${assembled}
                       COMMAND ${assembler} ${assembled} ${MIXCOMP_GRAMMAR_PARTS}
                       DEPENDS ${assembler} ${MIXCOMP_GRAMMAR_PARTS}
                               ${_mixcomp_front_end}/tokens.def
                       VERBATIM)
    find_package(BISON 3.5 REQUIRED)
    bison_target(${prefix}_grammar ${assembled} ${output_dir}/verilog_grammar.cpp
                 COMPILE_FLAGS "-Wall -Werror")
    # Generated parsers define the same yy* macros: they stay out of unity batches.
    set_source_files_properties(${BISON_${prefix}_grammar_OUTPUTS} PROPERTIES
                                SKIP_UNITY_BUILD_INCLUSION ON)
    set(${prefix}_GRAMMAR_OUTPUTS ${BISON_${prefix}_grammar_OUTPUTS} PARENT_SCOPE)
endfunction()
