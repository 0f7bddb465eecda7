# Generates the game's data/ folder from the sources in this repo.
# Each generator writes its own files; the build runs them when they change.
set(MORVISK_DATA_STAMPS "")

if(TARGET morvisk-gen-pictures)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/stamps/pictures.stamp
    COMMAND morvisk-gen-pictures ${MORVISK_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/stamps/pictures.stamp
    DEPENDS morvisk-gen-pictures
    COMMENT "Drawing the pictures")
  list(APPEND MORVISK_DATA_STAMPS ${CMAKE_BINARY_DIR}/stamps/pictures.stamp)
endif()

if(TARGET morvisk-gen-sounds)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/stamps/sounds.stamp
    COMMAND morvisk-gen-sounds ${MORVISK_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/stamps/sounds.stamp
    DEPENDS morvisk-gen-sounds
    COMMENT "Composing the music and sounds")
  list(APPEND MORVISK_DATA_STAMPS ${CMAKE_BINARY_DIR}/stamps/sounds.stamp)
endif()

if(TARGET morvisk-gen-levels)
  file(GLOB level_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/levels/*.txt)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/stamps/levels.stamp
    COMMAND morvisk-gen-levels ${CMAKE_SOURCE_DIR}/levels ${MORVISK_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/stamps/levels.stamp
    DEPENDS morvisk-gen-levels ${level_sources}
    COMMENT "Writing the levels")
  list(APPEND MORVISK_DATA_STAMPS ${CMAKE_BINARY_DIR}/stamps/levels.stamp)
endif()

# The Japanese font, copied from its Debian package into the game folder.
set(MORVISK_FONT_SOURCE /usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf)
add_custom_command(OUTPUT ${MORVISK_DATA_DIR}/font/DotGothic16-Regular.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${MORVISK_FONT_SOURCE} ${MORVISK_DATA_DIR}/font/DotGothic16-Regular.ttf
  DEPENDS ${MORVISK_FONT_SOURCE}
  COMMENT "Copying the font")

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/stamps)
add_custom_target(gamedata ALL DEPENDS ${MORVISK_DATA_STAMPS}
  ${MORVISK_DATA_DIR}/font/DotGothic16-Regular.ttf)
