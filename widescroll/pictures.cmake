# The wide picture, stored as the nine screens that scroll across it.
include(${PROJECT_SOURCE_DIR}/tools/pictures.cmake)
add_picture_data(widescroll_core wide art/wide_picture.ans widescroll ScrollWindows)
