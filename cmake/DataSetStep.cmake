# The data set's build step (tools/dataset/DataSet.h): the generator writes
# the set when a recipe, a face, a text its fonts carry or the generator
# changed, and again when a file it wrote went missing or changed since.
#
#   vr_dataset_step(TARGET name GENERATOR program RECIPES dir FACES dir OUT dir
#                   [DEPENDS file...])
#
# Two steps. The check runs in every build ("vrdataset --check"): it compares
# the set with the manifest of its last writing (each file's size and
# checksum) and touches a mark file only when they differ. The writing
# depends on the mark besides its inputs; ninja looks at the check's outputs
# again after it ran (restat), so an untouched mark leaves the writing alone,
# and a touched one runs it. The writing's outputs are the manifest and every
# file the set recipe names outside its banks, the banks' archives among
# them, so ninja also writes the set again when one of those is gone; the
# files no recipe line names (the sound files the "sounds" command makes)
# are watched by the check.
function(vr_dataset_step)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;GENERATOR;RECIPES;FACES;OUT" "DEPENDS")
  set(recipe ${arg_RECIPES}/dataset.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recipe})
  file(READ ${recipe} text)
  # One list element a line: the characters that would split or join CMake's
  # list elements are blanks here (they appear in comments only).
  string(REGEX REPLACE "[];[]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(outputs ${arg_OUT}/data/dataset.manifest)
  set(texts)
  set(inBank FALSE)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX MATCHALL "[^ \t\r]+" words "${line}")
    list(LENGTH words count)
    if(count EQUAL 0)
      continue()
    endif()
    list(GET words 0 verb)
    if(count GREATER 1)
      list(GET words 1 path)
    endif()
    if(verb STREQUAL "bank" AND count GREATER 1)
      list(APPEND outputs ${arg_OUT}/data/${path})
      set(inBank TRUE)
    elseif(verb STREQUAL "end")
      set(inBank FALSE)
    elseif(NOT inBank AND count GREATER 1 AND verb MATCHES "^(font|text|scene|preload)$")
      list(APPEND outputs ${arg_OUT}/${path})
    elseif(NOT inBank AND count GREATER 1 AND verb STREQUAL "layout")
      list(APPEND outputs ${arg_OUT}/${path}.fnd ${arg_OUT}/${path}.fnr)
    endif()
    # The text files a font carries the characters of are inputs too.
    if(verb STREQUAL "font")
      list(FIND words chars at)
      if(at GREATER -1)
        math(EXPR at "${at} + 1")
        list(SUBLIST words ${at} -1 sources)
        list(REMOVE_ITEM sources layouts)
        foreach(source IN LISTS sources)
          get_filename_component(source ${arg_RECIPES}/${source} ABSOLUTE)
          list(APPEND texts ${source})
        endforeach()
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES outputs)
  file(GLOB recipes CONFIGURE_DEPENDS ${arg_RECIPES}/*)

  set(mark ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}.check)
  add_custom_target(${arg_TARGET}_check
    COMMAND ${arg_GENERATOR} --check ${arg_OUT} ${mark}
    BYPRODUCTS ${mark}
    COMMENT "Checking the data set in ${arg_OUT}"
    VERBATIM)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${arg_GENERATOR} ${arg_RECIPES} ${arg_FACES} ${arg_OUT}
    DEPENDS ${arg_GENERATOR} ${recipes} ${texts} ${arg_DEPENDS} ${mark}
    COMMENT "Writing the data set into ${arg_OUT}"
    VERBATIM)
  add_custom_target(${arg_TARGET} ALL DEPENDS ${outputs})
  add_dependencies(${arg_TARGET} ${arg_TARGET}_check)
endfunction()
