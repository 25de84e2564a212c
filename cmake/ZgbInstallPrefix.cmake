# Install-time check, run before anything is copied (see ZgbInstall.cmake): the menu entry
# names the program by its full path on one line, and a line break or another control
# character in the prefix cannot be written there (a newline would start a line of its own,
# a second Exec= among them; a carriage return makes the entry invalid). Such a prefix is
# refused whole rather than installed without a usable entry.
set(zgb_controls "")
foreach(code RANGE 1 31)
  string(ASCII ${code} zgb_char)
  list(APPEND zgb_controls "${zgb_char}")
endforeach()
string(ASCII 127 zgb_char)
list(APPEND zgb_controls "${zgb_char}")
foreach(zgb_char IN LISTS zgb_controls)
  string(FIND "${CMAKE_INSTALL_PREFIX}" "${zgb_char}" zgb_at)
  if(NOT zgb_at EQUAL -1)
    message(FATAL_ERROR "zgbcomics: the install prefix holds a line break or another control character, "
                        "which the menu entry cannot name; nothing was installed")
  endif()
endforeach()
