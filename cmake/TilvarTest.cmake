# A test or benchmark executable compiles with the fixtures' precompiled header. Its moc file is
# empty (each unit includes its own .moc): loading the header for it would cost more than it.
function(tilvar_reuse_test_pch target)
  target_precompile_headers(${target} REUSE_FROM tilvar_test_support)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tilvar_add_test(name SOURCES a.cpp ... LIBS lib ... LABELS db|gui ... [TIMEOUT s])
function(tilvar_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tilvar_test_support ${T_LIBS} Qt6::Test)
  tilvar_reuse_test_pch(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TILVAR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
