# quorlin_add_test(NAME [GUI] SOURCES... LIBS ... [LABELS ...])
# A GoogleTest executable registered with ctest; GUI code runs on the offscreen platform.
# With GUI the test's main creates a QApplication first (tests/support).
function(quorlin_add_test name)
    cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    if(T_GUI)
        target_link_libraries(${name} PRIVATE ${T_LIBS} test_support_gui_main GTest::gtest)
    else()
        target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORLIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        TIMEOUT 600)
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

# With QUORLIN_FUZZ (clang) every target of the build is compiled with coverage feedback
# and the address and undefined-behaviour sanitizers, so that the fuzzer sees into the
# libraries a target calls and a fault inside them stops the run. Undefined behaviour
# aborts instead of printing and going on, so that it counts as a finding. Only the fuzz
# executables link libFuzzer itself (its main); everything else links the sanitizer runtimes.
if(QUORLIN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUORLIN_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# quorlin_add_fuzzer(NAME SOURCES... LIBS ...)
# With QUORLIN_FUZZ the target is a libFuzzer binary (the whole build is instrumented, see
# above). Otherwise it is a plain program that replays the saved corpus in
# fuzz/NAME/corpus, registered as a test.
function(quorlin_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    if(QUORLIN_FUZZ)
        add_executable(fuzz_${name} ${F_SOURCES})
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    else()
        add_executable(fuzz_${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
        target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
        set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        if(QUORLIN_TESTS)
            add_test(NAME fuzz_replay_${name}
                     COMMAND fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}/corpus)
            set_tests_properties(fuzz_replay_${name} PROPERTIES
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
        endif()
    endif()
endfunction()
