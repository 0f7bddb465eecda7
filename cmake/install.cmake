# Installing the game (cmake --install) and packaging it (cpack -G DEB).
#
#   PREFIX/games/morvisk                      the game
#   PREFIX/share/games/morvisk/data/          its data
#   PREFIX/share/applications/ID.desktop      the menu entry
#   PREFIX/share/icons/hicolor/NxN/apps/ID.png
#   PREFIX/share/metainfo/ID.metainfo.xml     for software centres
#   PREFIX/share/man/man6/morvisk.6.gz
#   PREFIX/share/doc/morvisk/                 README, copyright, changelog
# The developer tools go to PREFIX/bin only with -DMORVISK_INSTALL_TOOLS=ON.
option(MORVISK_INSTALL_TOOLS "Install the replay, solver and data generators too" OFF)
set(MORVISK_APP_ID io.github.morvisk.Morvisk)
set(MORVISK_HOMEPAGE "https://github.com/morvisk/morvisk" CACHE STRING
  "The project's home page, named in the package and the metadata")
set(MORVISK_SCREENSHOT_URL
  "https://raw.githubusercontent.com/morvisk/morvisk/main/docs/screenshot.png" CACHE STRING
  "Where software centres fetch the screenshot of docs/screenshot.png")
set(MORVISK_PACKAGE_MAINTAINER "Morvisk developers <morvisk@users.noreply.github.com>"
  CACHE STRING "Maintainer field of the Debian package")
# The day of this version's release: fixed, so that two builds of one
# version make the same files.
set(MORVISK_RELEASE_DATE 2026-12-16)
set(MORVISK_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 00:00:00 +0000")

set(MORVISK_INSTALL_GAME_DIR games)
set(MORVISK_INSTALL_DATA_DIR share/games/morvisk/data)
set(MORVISK_INSTALL_DOC_DIR share/doc/morvisk)

# The last place the game looks for its data (see src/shell/game_folders.h).
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/shell/game_folders.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS MORVISK_INSTALLED_DATA_DIR="${CMAKE_INSTALL_PREFIX}/${MORVISK_INSTALL_DATA_DIR}")

# ---- Files made for the install, in build/packaging ----------------------
set(pkg ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/morvisk.6.in ${pkg}/morvisk.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${MORVISK_APP_ID}.metainfo.xml.in
  ${pkg}/${MORVISK_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${pkg}/changelog @ONLY)

# Manual pages and changelogs are kept compressed; -n leaves the time out.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(packaging_outputs ${pkg}/morvisk.6.gz ${pkg}/changelog.gz)
add_custom_command(OUTPUT ${pkg}/morvisk.6.gz ${pkg}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${pkg}/morvisk.6 ${pkg}/changelog
  DEPENDS ${pkg}/morvisk.6 ${pkg}/changelog
  COMMENT "Compressing the manual page and the changelog")

# The desktop icons, drawn by the picture generator from the window icon.
if(TARGET morvisk-gen-pictures)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/stamps/icons.stamp
    COMMAND morvisk-gen-pictures --icons ${pkg}/icons/hicolor ${MORVISK_APP_ID}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/stamps/icons.stamp
    DEPENDS morvisk-gen-pictures
    COMMENT "Drawing the desktop icons")
  list(APPEND packaging_outputs ${CMAKE_BINARY_DIR}/stamps/icons.stamp)
endif()
add_custom_target(packaging_files ALL DEPENDS ${packaging_outputs})

# ---- What cmake --install puts where ---------------------------------------
install(TARGETS morvisk RUNTIME DESTINATION ${MORVISK_INSTALL_GAME_DIR})
install(DIRECTORY ${MORVISK_DATA_DIR}/ DESTINATION ${MORVISK_INSTALL_DATA_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${MORVISK_APP_ID}.desktop
  DESTINATION share/applications)
install(DIRECTORY ${pkg}/icons/hicolor DESTINATION share/icons)
install(FILES ${pkg}/${MORVISK_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${pkg}/morvisk.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
  ${pkg}/changelog.gz DESTINATION ${MORVISK_INSTALL_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs DESTINATION ${MORVISK_INSTALL_DOC_DIR}
  FILES_MATCHING PATTERN "*.png")  # the README's pictures
if(MORVISK_INSTALL_TOOLS)
  foreach(tool morvisk-replay morvisk-solve morvisk-gen-pictures morvisk-gen-sounds
          morvisk-gen-levels)
    if(TARGET ${tool})
      install(TARGETS ${tool} RUNTIME DESTINATION bin)
    endif()
  endforeach()
endif()

# ---- The Debian package ------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvisk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morvisk developers")
set(CPACK_PACKAGE_CONTACT ${MORVISK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player platform game for one keyboard")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Two characters share one keyboard and a tall level that scrolls down by
itself, like a ceiling coming down on them. A character left above the
view, fallen below it or touching spikes, fire, thorns or acid is crushed;
the stage is won when both have reached a goal. The jump is shared: one
key makes both characters jump at once.

Three levels, an opening story and play statistics kept between runs.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MORVISK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# ---- Their tests: a staged install, and the package ------------------------
# Packaging checks of a sanitizer build would only repeat the normal ones.
if(MORVISK_TESTS AND NOT MORVISK_SANITIZE)
  enable_testing()
  add_test(NAME Install.StagedInstallRunsFromAnEmptyFolder
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/staged_install_test.sh ${CMAKE_BINARY_DIR})
  add_test(NAME Install.DebianPackage
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/debian_package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Install.StagedInstallRunsFromAnEmptyFolder Install.DebianPackage
    PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400 RESOURCE_GROUPS cpu:1)
  # Packing and lintian take seconds: started early (see CMakeLists.txt).
  set_tests_properties(Install.DebianPackage PROPERTIES COST 100)
endif()
