# The Qt headers nearly every unit includes, parsed once per target instead of once per unit
# (most of a unit's compile time is spent in them).
set(TILVAR_PCH_HEADERS
  <QByteArray> <QDateTime> <QList> <QObject> <QString> <QStringList> <QVariant> <QVector>
  <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QTableView> <QBoxLayout> <QGridLayout>
  <QKeyEvent> <functional> <memory> <vector>)
function(tilvar_precompile_qt target)
  target_precompile_headers(${target} PRIVATE ${TILVAR_PCH_HEADERS} ${ARGN})
endfunction()

# A layer library: every .cpp/.h under the listed folders, so adding a unit needs no CMake edit.
# Its units compile in batches (one compiler run per batch shares the headers' parse).
function(tilvar_add_layer name)
  cmake_parse_arguments(L "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS L_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A layer of one or two batches parses the Qt headers once or twice anyway: building a
  # precompiled header for it costs more than it saves.
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  list(LENGTH srcs units)
  if(units GREATER 16)
    tilvar_precompile_qt(${name})
  endif()
endfunction()
