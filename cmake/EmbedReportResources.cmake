# Compiles the report library's resources (every file directly in resources/report: the
# built-in string tables and any picture strips) into the report model library, so that no
# resource file has to be found at run time. Each file becomes a byte array; the table
# frxEmbeddedResources lists them by file name without extension (frxrcClass.xml ->
# "frxrcClass"), and report/model/frxRes.cpp looks them up by that name.
#
# Included from the top CMakeLists.txt after the report_model target exists; also run in
# script mode (cmake -DIN_DIR=... -DOUT=... -P EmbedReportResources.cmake) to write the source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB files ${IN_DIR}/*)
  list(SORT files)
  set(out "// Generated from resources/report by cmake/EmbedReportResources.cmake. Do not edit.\n")
  string(APPEND out "#include <cstddef>\n\nstruct TfrxEmbeddedResource {\n  const char* Name;\n")
  string(APPEND out "  const unsigned char* Data;\n  std::size_t Size;\n};\n\n")
  set(table "")
  set(index 0)
  foreach(f ${files})
    if(IS_DIRECTORY ${f})
      continue()
    endif()
    get_filename_component(base ${f} NAME_WE)
    file(READ ${f} hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
    string(APPEND out "static const unsigned char kResource${index}[] = {\n${bytes}0x00};\n")
    string(APPEND table "    {\"${base}\", kResource${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND out "\nextern const TfrxEmbeddedResource frxEmbeddedResources[];\n")
  string(APPEND out "extern const std::size_t frxEmbeddedResourceCount;\n")
  string(APPEND out "const TfrxEmbeddedResource frxEmbeddedResources[] = {\n${table}    {nullptr, nullptr, 0}};\n")
  string(APPEND out "const std::size_t frxEmbeddedResourceCount = ${index};\n")
  file(WRITE ${OUT}.tmp "${out}")
  file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.tmp)
  return()
endif()

set(_frx_res_dir ${CMAKE_SOURCE_DIR}/resources/report)
set(_frx_res_out ${CMAKE_BINARY_DIR}/generated/report/frx_resources_embedded.cpp)
file(GLOB _frx_res_files CONFIGURE_DEPENDS ${_frx_res_dir}/*)
add_custom_command(
  OUTPUT ${_frx_res_out}
  COMMAND ${CMAKE_COMMAND} -DIN_DIR=${_frx_res_dir} -DOUT=${_frx_res_out} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${CMAKE_CURRENT_LIST_FILE} ${_frx_res_files}
  COMMENT "Embedding the report library's resources"
  VERBATIM)
target_sources(report_model PRIVATE ${_frx_res_out})
