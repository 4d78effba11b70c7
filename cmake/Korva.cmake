# Build conventions shared by every target: compiler cache, linker, warnings, sanitizers, and the
# build directory laid out as an installation tree (bin, lib, etc, include, doc).

# CI (scripts/build under KORVA_CI) starts from an empty cache every time and turns it off: there
# the cache only adds its look-ups and stores to every compile.
option(KORVA_COMPILER_CACHE "Compile through ccache when it is installed" ON)
find_program(KORVA_CCACHE ccache)
find_program(KORVA_ENV env)
if(KORVA_COMPILER_CACHE AND KORVA_CCACHE AND KORVA_ENV)
    # The base directory keeps absolute source paths out of the cache key, so a fresh clone
    # elsewhere hits the same entries. env sets it for a tenth of what cmake -E env costs a
    # compile.
    set(_korva_launcher ${KORVA_ENV} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        ${KORVA_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_korva_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_korva_launcher})
endif()

add_compile_options(-Wall -Wextra -Wformat=2)

# gold links the many plug-ins and test programs in a third to a half less time than the default
# linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold KORVA_LINKER_GOLD)
if(KORVA_LINKER_GOLD)
    add_link_options(-fuse-ld=gold)
endif()

# A unity build compiles each target's sources in batches, so the headers they share are parsed
# once per batch instead of once per file: on a cold cache that is most of the build. With 16
# files a batch, one edited kernel file rebuilds in seconds, a test file in well under a minute;
# turn it off (-DKORVA_UNITY_BUILD=OFF) for long incremental sessions. File-local names must then
# be unique within a target, not only within their file. CI, which compiles everything once,
# puts each target's sources in one batch (-DKORVA_UNITY_BATCH_SIZE=0): the inline functions
# its files share are then compiled once, which takes a sixth off gcc's time.
option(KORVA_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(KORVA_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per unity batch; 0 puts each target's in one")
set(CMAKE_UNITY_BUILD ${KORVA_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KORVA_UNITY_BATCH_SIZE})

# The sanitizer build type (scripts/build --sanitize): the whole suite runs in it, several times
# faster at -O1 than at -O0, and line tables are all a sanitizer's report reads. Assertions stay.
set(CMAKE_C_FLAGS_SANITIZE "-O1 -g1")
set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -g1")

# CI reads no debugger information from the plain build, and compiling it costs a third of that
# build; the sanitizer build keeps its line tables for its reports.
option(KORVA_DEBUG_INFO "Compile the build type's debug information" ON)
if(NOT KORVA_DEBUG_INFO AND NOT KORVA_SANITIZE)
    add_compile_options(-g0)
endif()

if(KORVA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # scripts/build compiles this build with clang, which instruments the tests in half gcc's
    # time. The kernel traps floating-point faults, so clang must raise none the code does not.
    # Its sanitizer runtime is one shared library (as gcc's is) so that the kernel, the plug-ins
    # and the programs share one heap; programs find it by their rpath.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-ffp-exception-behavior=maytrap)
        add_link_options(-shared-libasan)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                        OUTPUT_VARIABLE _korva_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(_korva_asan_dir ${_korva_asan_runtime} DIRECTORY)
        add_link_options(-Wl,-rpath,${_korva_asan_dir})
    endif()
endif()

set(KORVA_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(KORVA_LIB_DIR ${CMAKE_BINARY_DIR}/lib)
set(KORVA_ETC_DIR ${CMAKE_BINARY_DIR}/etc)
set(KORVA_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)
set(KORVA_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${KORVA_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${KORVA_LIB_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/archive)

# Programs find libkorva.so beside the installation's lib; libraries find each other in lib.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")

set(KORVA_SOURCE_INCLUDE ${CMAKE_SOURCE_DIR}/include)

# korva_limit_exports(<target> <map file>): the library publishes what the map names, nothing
# else (hidden visibility alone still leaks template instances).
function(korva_limit_exports target map)
    target_link_options(${target} PRIVATE "-Wl,--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# korva_stage_files(<target> <source dir> <destination dir> <files>...): copies the files, which
# lie under the source directory, to the same places under the destination whenever one changes.
function(korva_stage_files name source destination)
    set(_outputs)
    foreach(_file IN LISTS ARGN)
        file(RELATIVE_PATH _relative ${source} ${_file})
        set(_output ${destination}/${_relative})
        add_custom_command(OUTPUT ${_output}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_file} ${_output}
            DEPENDS ${_file} VERBATIM)
        list(APPEND _outputs ${_output})
    endforeach()
    add_custom_target(${name} ALL DEPENDS ${_outputs})
endfunction()

# Copies a directory of the source tree into the build tree whenever a file in it changes.
function(korva_stage_directory name source destination)
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${source}/*)
    korva_stage_files(${name} ${source} ${destination} ${_files})
endfunction()

# korva_add_plugin(<name> EXPORTS <prefix> SOURCES <files> [LIBRARIES <libraries>]): a library
# the kernel binds at run time by name (dm_resistor.so, no lib prefix). It publishes only the
# names that start with the prefix and an underscore (R_*, HEUR_*); every other name it uses
# must resolve at link time, in practice in libkorva.so.
function(korva_add_plugin name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORTS" "SOURCES;LIBRARIES")
    add_library(${name} SHARED ${arg_SOURCES})
    set_property(GLOBAL APPEND PROPERTY KORVA_PLUGINS ${name})
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${KORVA_SOURCE_INCLUDE})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    # The plug-ins share the standard headers precompiled with their common frame.
    target_precompile_headers(${name} REUSE_FROM korva_model_common)
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
    set(_map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    file(CONFIGURE OUTPUT ${_map}
         CONTENT "{\n    global:\n        ${arg_EXPORTS}_*;\n    local:\n        *;\n};\n")
    korva_limit_exports(${name} ${_map})
    target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic-functions)
endfunction()
