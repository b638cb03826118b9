# Flags every target of the project shares, in one INTERFACE target.
option(INKRIDER_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(INKRIDER_WERROR "Treat warnings as errors" OFF)
option(INKRIDER_FUZZ "Build the libFuzzer targets (clang)" OFF)

add_library(inkrider_common INTERFACE)
target_compile_features(inkrider_common INTERFACE cxx_std_20)
target_compile_options(inkrider_common INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
target_compile_definitions(inkrider_common INTERFACE
    QT_DISABLE_DEPRECATED_BEFORE=0x060000)
if(INKRIDER_WERROR)
    target_compile_options(inkrider_common INTERFACE -Werror)
endif()
if(INKRIDER_FUZZ)
    # Coverage for the fuzzer and the sanitizers' checks in every library the targets link.
    target_compile_options(inkrider_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(inkrider_common INTERFACE -fsanitize=address,undefined)
endif()
if(INKRIDER_SANITIZE)
    target_compile_options(inkrider_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(inkrider_common INTERFACE -fsanitize=address,undefined)
endif()

# inkrider_add_test(NAME SOURCES... LIBS ... [LAUNCHER command...]): one QtTest program,
# registered with ctest; LAUNCHER runs it (for a test that needs services of its own).
function(inkrider_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;LAUNCHER" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE inkrider_common Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE
        INKRIDER_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    add_test(NAME ${name} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()
