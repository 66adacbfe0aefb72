# A program's --help text lives in a plain text file beside its sources; this turns it
# into generated/usage_text.h (kUsageText) in the program's build folder at configure
# time; sources include it by that path, which says it is not kept in the tree.
set(USAGE_TEXT_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/usage_text.h.in)

function(add_usage_text target text_file)
  file(READ ${text_file} USAGE_TEXT)
  set(USAGE_SOURCE ${text_file})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${text_file})
  configure_file(${USAGE_TEXT_TEMPLATE} ${CMAKE_CURRENT_BINARY_DIR}/generated/usage_text.h @ONLY)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
