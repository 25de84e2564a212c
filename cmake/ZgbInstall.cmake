# `cmake --install build --prefix DIR` installs the app the freedesktop way:
#   bin/zgbcomics                                   the program
#   share/zgbcomics/resources/                      its pictures, interface files and bundled
#                                                   settings (found from the program's own place)
#   share/applications/zgbcomics.desktop            the menu entry, run by its full path
#   share/icons/hicolor/scalable/apps/zgbcomics.svg its icon
# The sample service's content and the sample photos are development data and stay behind.

# First of all: a prefix the menu entry cannot name is refused before a file is copied.
install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/ZgbInstallPrefix.cmake\")")
if(TARGET zgbcomics)
  install(TARGETS zgbcomics RUNTIME DESTINATION bin)
endif()
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/" DESTINATION share/zgbcomics/resources
        REGEX "/resources/(sample|sample-photos|desktop)$" EXCLUDE)
install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/zgbcomics.svg"
        DESTINATION share/icons/hicolor/scalable/apps)
# The entry names the program by its full path under the prefix given at install time (not
# the one configured), so an install into a prefix off $PATH starts from the menu too.
install(CODE "set(ZGB_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/resources/desktop/zgbcomics.desktop.in\")
include(\"${PROJECT_SOURCE_DIR}/cmake/ZgbDesktopEntry.cmake\")")
