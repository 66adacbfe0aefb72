# The kind menu picture (crunched) and the exit picture (raw rows 1 to 11), converted
# at build time from their ANSI art.
include(${PROJECT_SOURCE_DIR}/tools/pictures.cmake)

add_picture_data(appgen_core crunched ${CMAKE_CURRENT_SOURCE_DIR}/art/kind_menu.ans appgen KindMenuPicture)
add_picture_data(appgen_core raw ${CMAKE_CURRENT_SOURCE_DIR}/art/exit_screen.ans appgen ExitScreenPicture)
