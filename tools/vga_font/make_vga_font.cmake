# Makes the PC font from ansilove's rendering: a screen of the 256 codes, ansilove's
# picture of it, the glyphs cut out as a BDF font.
#
#   cmake -DCUTTER=<vga_font_cutter> -DANSILOVE=<ansilove> -DWORK_DIR=<dir> -DOUTPUT=<font.bdf>
#         -P make_vga_font.cmake
#
# The build's vga_font target writes console/vga/font/vga_font.bdf this way, and the test
# vga_font_remake_test makes it again and compares.
foreach(variable CUTTER ANSILOVE WORK_DIR OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "make_vga_font.cmake: give -D${variable}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK_DIR})
set(codes ${WORK_DIR}/font_codes.bin)
set(picture ${WORK_DIR}/font_codes.png)
foreach(step "${CUTTER};screen;${codes}" "${ANSILOVE};-q;-t;bin;-c;16;-b;8;${codes};-o;${picture}"
             "${CUTTER};cut;${picture};${OUTPUT}")
  execute_process(COMMAND ${step} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_vga_font.cmake: '${step}' failed: ${status}")
  endif()
endforeach()
