# A test or benchmark executable compiles with the fixtures' precompiled header. Its moc file is
# empty (each unit includes its own .moc): loading the header for it would cost more than it.
function(tilvar_reuse_test_pch target)
  target_precompile_headers(${target} REUSE_FROM tilvar_test_support)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tilvar_add_test(name SOURCES a.cpp ... LIBS lib ... LABELS db|gui ... [TIMEOUT s] [X11])
# X11: the test runs on a real X server of its own (xvfb-run), not on the offscreen platform.
function(tilvar_add_test name)
  cmake_parse_arguments(T "X11" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tilvar_test_support ${T_LIBS} Qt6::Test)
  tilvar_reuse_test_pch(${name})
  set(platform offscreen)
  if(T_X11)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"
      $<TARGET_FILE:${name}>)
    set(platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};TILVAR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
