# The window host's module exports its entry point and nothing else, so that loading it
# brings no second copy of the console's or the C++ library's symbols into the program.
#
#   cmake -DNM=<nm> -DMODULE=<libwindow_host.so> -P window_module_exports_test.cmake
execute_process(COMMAND ${NM} -D --defined-only --format=just-symbols ${MODULE} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${MODULE}")
endif()
string(STRIP "${symbols}" symbols)
if(NOT symbols STREQUAL "RunInWindow")
  string(REPLACE "\n" ", " symbols "${symbols}")
  message(FATAL_ERROR "${MODULE} exports ${symbols}; only RunInWindow should be")
endif()
