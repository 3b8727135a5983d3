# zentrova_add_library(Name SOURCES a.cpp ... LINKS Lib ...)
# One shared library per deliverable.
function(zentrova_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# zentrova_use_qt(Target): moc for the target, and literals still in code page 932.
# Qt's headers pull in <chrono>, whose C++20 duration output holds a micro sign that code page
# 932 lacks; //TRANSLIT lets that one literal through (as a Greek mu) instead of failing the
# build. Every character of ours converts exactly as before.
# moc reads the headers it is given without the compiler's predefined macros: with them it
# opens the C++20 parts of the standard headers (<concepts>, pulled in by CString.h), which it
# cannot parse.
function(zentrova_use_qt target)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOMOC_COMPILER_PREDEFINES OFF)
    target_compile_options(${target} PRIVATE -fexec-charset=CP932//TRANSLIT)
endfunction()

# zentrova_add_gtest(Name [QT] [XVFB] [WM] [RUNS WxH@s ...] SOURCES a.cpp ... LINKS Lib ...)
# A GoogleTest executable registered with CTest; tests run in the binary's folder. With QT the
# executable links QtTest and its tests run headless (offscreen platform). With XVFB as well,
# the whole executable is one test that runs on a virtual X server (xvfb-run), in real windows,
# on a screen of 1280x1024; with WM under a window manager (tests/support/window-manager.sh).
# RUNS makes it one test per screen and scale instead, named Name.WxH.s: a scale such as 1.75
# is set by QT_SCALE_FACTOR, one such as 168dpi by the X server's Xft.dpi, as a desktop's
# settings set it.
function(zentrova_add_gtest name)
    if(NOT ZENTROVA_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "QT;XVFB;WM" "" "SOURCES;LINKS;RUNS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} ZentrovaTestSupport GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        ZENTROVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        ZENTROVA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        ZENTROVA_ARTEFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artefacts")
    set(properties)
    if(ARG_QT)
        zentrova_use_qt(${name})
        target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
        set(properties PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    if(ARG_XVFB)
        set(runs)
        foreach(run ${ARG_RUNS})
            string(REPLACE "@" ";" parts ${run})
            list(GET parts 0 screen)
            list(GET parts 1 scale)
            list(APPEND runs "${screen}x24@${scale}@${name}.${screen}.${scale}")
        endforeach()
        if(NOT ARG_RUNS)
            set(runs "1280x1024x24@0@${name}")
        endif()
        foreach(run ${runs})
            string(REPLACE "@" ";" parts ${run})
            list(GET parts 0 screen)
            list(GET parts 1 scale)
            list(GET parts 2 test)
            set(command xvfb-run -a -s "-screen 0 ${screen}")
            if(ARG_WM)
                list(APPEND command ${PROJECT_SOURCE_DIR}/tests/support/window-manager.sh)
            endif()
            set(environment
                "QT_QPA_PLATFORM=xcb"
                "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-x11.supp")
            if(scale MATCHES "^([0-9]+)dpi$")
                list(APPEND environment "ZENTROVA_XFT_DPI=${CMAKE_MATCH_1}")
            elseif(NOT scale STREQUAL "0")
                list(APPEND environment "QT_SCALE_FACTOR=${scale}")
            endif()
            add_test(NAME ${test} COMMAND ${command} $<TARGET_FILE:${name}>
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
            # One at a time: two "xvfb-run -a" started together can race for the same server
            # number.
            set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}"
                                 RESOURCE_LOCK xvfb)
        endforeach()
        return()
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} ${properties})
endfunction()
