# Compiles the script language grammars (resources/script/*.xml) into the script library, so
# that no grammar file has to be found at run time. Each grammar becomes one line of text (the
# line breaks and indentation of the resource file are dropped) held in a C++ character array
# named fsGrammar<File> (pascalscript.xml -> fsGrammarPascalscript).
#
# Included from the top CMakeLists.txt after the script target exists; also run in script mode
# (cmake -DIN_DIR=... -DOUT=... -P EmbedScriptGrammars.cmake) to write the generated source.

set(FS_GRAMMAR_FILES pascalscript.xml cppscript.xml basicscript.xml jscript.xml)

if(CMAKE_SCRIPT_MODE_FILE)
  set(out "// Generated from resources/script by cmake/EmbedScriptGrammars.cmake. Do not edit.\n")
  foreach(f ${FS_GRAMMAR_FILES})
    file(READ ${IN_DIR}/${f} content)
    string(REGEX REPLACE "\r?\n[ \t]*" "" content "${content}")
    string(FIND "${content}" ")fsgrammar\"" bad)
    if(NOT bad EQUAL -1)
      message(FATAL_ERROR "${f} contains the raw-string terminator")
    endif()
    get_filename_component(base ${f} NAME_WE)
    string(SUBSTRING ${base} 0 1 first)
    string(SUBSTRING ${base} 1 -1 rest)
    string(TOUPPER ${first} first)
    string(APPEND out "extern const char fsGrammar${first}${rest}[];\n")
    string(APPEND out "const char fsGrammar${first}${rest}[] = R\"fsgrammar(${content})fsgrammar\";\n")
  endforeach()
  file(WRITE ${OUT}.tmp "${out}")
  file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.tmp)
  return()
endif()

set(_fs_dir ${CMAKE_SOURCE_DIR}/resources/script)
set(_fs_out ${CMAKE_BINARY_DIR}/generated/script/fs_grammars_embedded.cpp)
set(_fs_deps ${CMAKE_CURRENT_LIST_FILE})
foreach(f ${FS_GRAMMAR_FILES})
  list(APPEND _fs_deps ${_fs_dir}/${f})
endforeach()
add_custom_command(
  OUTPUT ${_fs_out}
  COMMAND ${CMAKE_COMMAND} -DIN_DIR=${_fs_dir} -DOUT=${_fs_out} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${_fs_deps}
  COMMENT "Embedding the script language grammars"
  VERBATIM)
target_sources(script PRIVATE ${_fs_out})
