# Installing on Linux: the desktop files of packaging/linux and the Debian
# package that scripts/package-linux.sh makes with CPack. Cross builds and
# instrumented builds are never installed, so they skip all of it.
if(NOT UNIX OR APPLE OR CMAKE_CROSSCOMPILING OR LOCATOR_SANITIZE OR LOCATOR_FUZZ)
  return()
endif()

set(CPACK_PACKAGE_NAME locator-writer)
set(CPACK_PACKAGE_VENDOR "The Locator Writer developers")
set(CPACK_PACKAGE_CONTACT "The Locator Writer developers <locator-writer@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for AIS net locators")
set(CPACK_PACKAGE_DESCRIPTION [=[
Locator Writer reads and writes the AIS static data of a net locator, a
battery beacon tied to a fishing net (MMSI, name, transmission interval, ship
type, call sign, dimensions), and changes its password. Every operation finds
the locator on whichever serial port it answers.

The package holds the window (locator-writer), which speaks English and
Chinese and has a production mode for factory lines, and the command-line
tool (locator-cli) for scripts and factory lines.

Serial ports belong to the group dialout: after the first install, add each
user of the tool with 'sudo usermod -aG dialout USER' and log in again.]=])

set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt libraries the programs link are found by dpkg-shlibdeps; a Qt
# plug-in that is only loaded at run time is not, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
get_target_property(cli_libraries locator-cli LINK_LIBRARIES)
if(TARGET Qt5::Sql OR "Qt5::Sql" IN_LIST cli_libraries)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt5sql5-sqlite)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS libqt5sql5-psql)
endif()
# Without a font that draws Chinese, the Chinese window is empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wqy-microhei)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/linux)
include(CPack)
