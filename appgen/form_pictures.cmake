# The seven application form pictures, crunched at build time from their ANSI art.
include(${PROJECT_SOURCE_DIR}/tools/pictures.cmake)

set(FORM_ART ${CMAKE_CURRENT_SOURCE_DIR}/art/forms)
add_picture_data(appgen_core crunched ${FORM_ART}/ansi_form.ans appgen::form_pictures AnsiForm)
add_picture_data(appgen_core crunched ${FORM_ART}/vga_form.ans appgen::form_pictures VgaForm)
add_picture_data(appgen_core crunched ${FORM_ART}/rip_form.ans appgen::form_pictures RipForm)
add_picture_data(appgen_core crunched ${FORM_ART}/coder_form.ans appgen::form_pictures CoderForm)
add_picture_data(appgen_core crunched ${FORM_ART}/mod_form.ans appgen::form_pictures ModForm)
add_picture_data(appgen_core crunched ${FORM_ART}/courier_form.ans appgen::form_pictures CourierForm)
add_picture_data(appgen_core crunched ${FORM_ART}/dist_form.ans appgen::form_pictures DistForm)
