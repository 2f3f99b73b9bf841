# The Windows x64 program: zuq.exe, linked statically (it needs nothing beside it but the system's
# DLLs), the HTML manual made from the manual page, and the unit tests, run under Wine.
target_link_options(zuq PRIVATE -static)
if(TARGET make_code_image)   # run under the emulator while building
  target_link_options(make_code_image PRIVATE -static)
endif()
set_target_properties(zuq PROPERTIES OUTPUT_NAME zuq)

# The manual that ships beside zuq.exe, the file the help text names.
find_program(GROFF_PROGRAM groff REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(ZUQ_HTML_MANUAL "${CMAKE_BINARY_DIR}/Operaciones Aritméticas en ZUQ.html")
add_custom_command(OUTPUT ${ZUQ_HTML_MANUAL}
  COMMAND ${GROFF_PROGRAM} -man -Thtml -P-l ${CMAKE_SOURCE_DIR}/zuq.1 > ${ZUQ_HTML_MANUAL}
  DEPENDS ${CMAKE_SOURCE_DIR}/zuq.1 VERBATIM)
add_custom_target(html_manual ALL DEPENDS ${ZUQ_HTML_MANUAL})

if(ZUQ_BUILD_TESTS)
  # GoogleTest from Debian's sources, built with the cross compiler.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  enable_testing()
  include(GoogleTest)
  file(GLOB UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
  # The tests of the Linux terminal's parts (the line editor, the terminal model, the stream
  # translation) go with them.
  list(FILTER UNIT_TEST_SOURCES EXCLUDE REGEX "terminal_logic_test\\.cpp$|stream_translate_test\\.cpp$|_posix\\.cpp$")
  add_executable(unit_tests ${UNIT_TEST_SOURCES})
  target_link_libraries(unit_tests PRIVATE zuqcore GTest::gtest_main)
  target_link_options(unit_tests PRIVATE -static)
  # The tests compare with the C library's printf of long double: mingw's own, which knows 80 bits.
  target_compile_definitions(unit_tests PRIVATE __USE_MINGW_ANSI_STDIO=1)
  gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)   # under Wine, when ctest runs
endif()

# For the end-to-end tests run against zuq.exe: a program started with an exact command line.
add_executable(run_command_line ${CMAKE_SOURCE_DIR}/tests/windows/run_command_line.cpp)
target_link_options(run_command_line PRIVATE -static)
