# Compiles every file directly in a resources folder into a library, so that no resource file
# has to be found at run time. Each file becomes a byte array; a table lists them by file name
# without extension, sorted by name (frxrcClass.xml -> "frxrcClass"), with a count beside it.
#
#   fenwic_embed_resources(<target> <folder under resources/> <struct> <table> <array prefix>
#                          <comment>)
#
# declares the struct <struct> {Name, Data, Size}, the arrays <array prefix>0, 1, ..., the table
# <table>[] ending with a null entry and the count <table>Count ... named as the callers expect.
# Also run in script mode (cmake -DIN_DIR=... -DOUT=... -DSTRUCT=... -DTABLE=... -DCOUNT=...
# -DPREFIX=... -P EmbedResources.cmake) to write the source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB files ${IN_DIR}/*)
  list(SORT files)
  get_filename_component(folder ${IN_DIR} NAME)
  set(out "// Generated from resources/${folder} by cmake/EmbedResources.cmake. Do not edit.\n")
  string(APPEND out "#include <cstddef>\n\nstruct ${STRUCT} {\n  const char* Name;\n")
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
    string(APPEND out "static const unsigned char ${PREFIX}${index}[] = {\n${bytes}0x00};\n")
    string(APPEND table "    {\"${base}\", ${PREFIX}${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND out "\nextern const ${STRUCT} ${TABLE}[];\n")
  string(APPEND out "extern const std::size_t ${COUNT};\n")
  string(APPEND out "const ${STRUCT} ${TABLE}[] = {\n${table}    {nullptr, nullptr, 0}};\n")
  string(APPEND out "const std::size_t ${COUNT} = ${index};\n")
  file(WRITE ${OUT}.tmp "${out}")
  file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.tmp)
  return()
endif()

set(FENWIC_EMBED_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(fenwic_embed_resources target folder struct table count prefix comment)
  set(dir ${CMAKE_SOURCE_DIR}/resources/${folder})
  set(out ${CMAKE_BINARY_DIR}/generated/${folder}/${folder}_resources_embedded.cpp)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN_DIR=${dir} -DOUT=${out} -DSTRUCT=${struct} -DTABLE=${table}
            -DCOUNT=${count} -DPREFIX=${prefix} -P ${FENWIC_EMBED_RESOURCES_SCRIPT}
    DEPENDS ${FENWIC_EMBED_RESOURCES_SCRIPT} ${files}
    COMMENT "${comment}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
