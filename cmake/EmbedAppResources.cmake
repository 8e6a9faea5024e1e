# Compiles the application core's pictures (every file directly in resources/app: the button
# icons and the picture and file controls' button images) into the app library, so that no
# picture file has to be found at run time. Each file becomes a byte array; the table
# AppEmbeddedResources lists them by file name without extension, sorted by name
# ("ButtonIcons-00-New.png" -> "ButtonIcons-00-New"); app/main_artwork.cpp reads them.
#
# Included from the top CMakeLists.txt after the app target exists; also run in script mode
# (cmake -DIN_DIR=... -DOUT=... -P EmbedAppResources.cmake) to write the source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB files ${IN_DIR}/*)
  list(SORT files)
  set(out "// Generated from resources/app by cmake/EmbedAppResources.cmake. Do not edit.\n")
  string(APPEND out "#include <cstddef>\n\nstruct TAppEmbeddedResource {\n  const char* Name;\n")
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
    string(APPEND out "static const unsigned char kAppResource${index}[] = {\n${bytes}0x00};\n")
    string(APPEND table "    {\"${base}\", kAppResource${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND out "\nextern const TAppEmbeddedResource AppEmbeddedResources[];\n")
  string(APPEND out "extern const std::size_t AppEmbeddedResourceCount;\n")
  string(APPEND out "const TAppEmbeddedResource AppEmbeddedResources[] = {\n${table}    {nullptr, nullptr, 0}};\n")
  string(APPEND out "const std::size_t AppEmbeddedResourceCount = ${index};\n")
  file(WRITE ${OUT}.tmp "${out}")
  file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.tmp)
  return()
endif()

set(_app_res_dir ${CMAKE_SOURCE_DIR}/resources/app)
set(_app_res_out ${CMAKE_BINARY_DIR}/generated/app/app_resources_embedded.cpp)
file(GLOB _app_res_files CONFIGURE_DEPENDS ${_app_res_dir}/*)
add_custom_command(
  OUTPUT ${_app_res_out}
  COMMAND ${CMAKE_COMMAND} -DIN_DIR=${_app_res_dir} -DOUT=${_app_res_out} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${CMAKE_CURRENT_LIST_FILE} ${_app_res_files}
  COMMENT "Embedding the application's pictures"
  VERBATIM)
target_sources(app PRIVATE ${_app_res_out})
