# The PC font kept in the tree is ansilove's: its tool makes it again from ansilove's
# rendering, and the two files must be the same.
#
#   cmake -DCUTTER=... -DANSILOVE=... -DWORK_DIR=... -DFONT=<the kept font> -P vga_font_remake_test.cmake
set(remade ${WORK_DIR}/vga_font.bdf)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DCUTTER=${CUTTER} -DANSILOVE=${ANSILOVE} -DWORK_DIR=${WORK_DIR} -DOUTPUT=${remade}
          -P ${CMAKE_CURRENT_LIST_DIR}/../tools/vga_font/make_vga_font.cmake
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "making the font again failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FONT} ${remade} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${FONT} is not what ansilove draws now: compare ${remade}")
endif()
