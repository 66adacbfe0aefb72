# add_picture_data(<target> <mode> <input.ans> <namespace> <symbol>)
#
# Converts an ANSI art file at build time with picture_data (modes raw, crunched and
# wide) into pictures/<name>.h and pictures/<name>.cpp in the build tree, <name> being
# the input's base name, and compiles them into <target>. Sources include
# "pictures/<name>.h": the folder says the header is generated, not kept in the tree.
include_guard(GLOBAL)

function(add_picture_data target mode input name_space symbol)
  get_filename_component(input_path ${input} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT EXISTS ${input_path})
    message(FATAL_ERROR "add_picture_data: no picture source ${input_path}")
  endif()
  get_filename_component(stem_name ${input_path} NAME_WE)
  set(output_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
  set(stem ${output_dir}/${stem_name})
  file(MAKE_DIRECTORY ${output_dir})
  add_custom_command(
    OUTPUT ${stem}.h ${stem}.cpp
    COMMAND picture_data ${mode} ${input_path} ${stem} ${name_space} ${symbol}
    DEPENDS picture_data ${input_path}
    COMMENT "Converting ${stem_name} (${mode})"
    VERBATIM)
  target_sources(${target} PRIVATE ${stem}.cpp ${stem}.h)
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
