# Windows programs carry a version resource (product, version, description,
# copyright) and the icon, both shown by Explorer.
#
# locator_windows_resources(<target> DESCRIPTION <text> DESCRIPTION_ZH <text> [ICON])
# DESCRIPTION_ZH is the description in Simplified Chinese.
# ICON adds the program icon; leave it out where the target has it already.
function(locator_windows_resources target)
  if(NOT WIN32 OR NOT TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(R "ICON" "DESCRIPTION;DESCRIPTION_ZH" "" ${ARGN})
  set(LOCATOR_RC_NAME ${target})
  set(LOCATOR_RC_DESCRIPTION "${R_DESCRIPTION}")
  set(LOCATOR_RC_DESCRIPTION_ZH "${R_DESCRIPTION_ZH}")
  if(R_ICON)
    set(LOCATOR_RC_ICON_LINE "IDI_ICON1 ICON \"${PROJECT_SOURCE_DIR}/resources/locator-writer.ico\"")
  else()
    set(LOCATOR_RC_ICON_LINE "")
  endif()
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
