# Helpers shared by every folder's CMakeLists.txt.

# add_subdirectory for each direct sub-folder of DIR that has a CMakeLists.txt.
function(qm_add_subdirs dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT child STREQUAL "${CMAKE_SOURCE_DIR}/tests/support")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qm_add_library(<target> [SOURCES globbed from the current folder] LIBS <deps...>)
# One library per source folder: every .cpp/.h of the folder (not its sub-folders).
function(qm_add_library target)
  cmake_parse_arguments(A "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} ${QM_LIBRARY_TYPE} ${srcs} ${A_EXTRA_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_LIBS})
endfunction()

# qm_add_test(<name> LABEL <labels...> SOURCES <files...> LIBS <deps...> [TIMEOUT <s>] [PARTS <n>])
# A QtTest executable run by CTest headless, with its own config folder and
# the build's application folder. With PARTS, CTest runs it as n tests side by side,
# <name>/1 to <name>/n, each with every n-th of its test functions (TestMain.h).
function(qm_add_test name)
  cmake_parse_arguments(A "" "TIMEOUT;PARTS" "LABEL;SOURCES;LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE qm_testsupport Qt6::Test ${A_LIBS})
  set(xdg ${CMAKE_CURRENT_BINARY_DIR}/${name}.config)
  # Run straight from a shell, the test takes the folders CTest gives it; its config folder it
  # makes for each run inside ${xdg}, from CTest too (TestMain.h).
  target_compile_definitions(${name} PRIVATE QM_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                                             QM_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
                                             QM_TEST_CONFIG_DIR="${xdg}" QM_TEST_APP_DIR="${QM_APP_DIR}")
  set(tests ${name})
  if(A_PARTS)
    set(tests)
    foreach(part RANGE 1 ${A_PARTS})
      add_test(NAME ${name}/${part} COMMAND ${name} -part ${part}/${A_PARTS})
      list(APPEND tests ${name}/${part})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  file(MAKE_DIRECTORY ${xdg})
  set_tests_properties(${tests} PROPERTIES
    LABELS "${A_LABEL}"
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;XDG_CONFIG_HOME=${xdg};XDG_CONFIG_DIRS=${xdg}/machine;QUILLMERE_APPDIR=${QM_APP_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endfunction()

# The files of app/ are copied beside the executable on every build.
function(qm_add_app_files)
  add_custom_target(qm_app_files ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/app ${QM_APP_DIR}
    COMMENT "Copying the application folder's files")
endfunction()

# qm_add_bench(<name> SOURCES <files...> LIBS <deps...>): a benchmark program in build/bench/.
# Benchmarks print their figures; they are built with the project and never run as tests.
function(qm_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
