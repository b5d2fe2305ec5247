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

# quorlin_add_fuzzer(NAME SOURCES... LIBS ...)
# With QUORLIN_FUZZ (clang) the target is a libFuzzer binary built with the address and
# undefined-behaviour sanitizers. Otherwise it is a plain program that replays the saved
# corpus in fuzz/NAME/corpus, registered as a test.
function(quorlin_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    if(QUORLIN_FUZZ)
        add_executable(fuzz_${name} ${F_SOURCES})
        target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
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
