# Shared helpers of the build.

# tessaro_test(NAME name LABEL label SOURCES file... LIBS lib... [ENVIRONMENT VAR=value...] [TIMEOUT s])
# One GoogleTest program, registered with CTest under the folder's label.
# Every test gets its own registry store and program folder so tests never
# touch the user's settings.
function(tessaro_test)
    cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 600)
    endif()
    set(work ${CMAKE_BINARY_DIR}/testwork/${T_NAME})
    if(TESSARO_ASAN)
        list(APPEND T_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
    endif()
    # Qt and FFmpeg synchronise inside libraries not built with ThreadSanitizer;
    # a test that names no suppressions of its own gets the shared ones.
    if(TESSARO_TSAN AND NOT "${T_ENVIRONMENT}" MATCHES "TSAN_OPTIONS=")
        list(APPEND T_ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABEL}"
        TIMEOUT ${T_TIMEOUT}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        ENVIRONMENT "TESSARO_CONFIG_HOME=${work}/config;TESSARO_PROGRAM_DIR=${work}/program;TESSARO_TEST_WORK=${work};QT_QPA_PLATFORM=offscreen;${T_ENVIRONMENT}")
    file(MAKE_DIRECTORY ${work}/config ${work}/program)
endfunction()
