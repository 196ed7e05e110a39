# raster_copy_font(TARGET): copies the font next to TARGET's program after
# each build, where the programs look for it (their current directory, when
# run from there). Defined both for a build that adds the library with
# add_subdirectory and for find_package(raster); the font is the one
# RASTER_FONT_FILE (raster_FONT_FILE) names.
function(raster_copy_font target)
  get_property(font GLOBAL PROPERTY raster_font_file)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${font} $<TARGET_FILE_DIR:${target}>/font.ftb)
endfunction()
