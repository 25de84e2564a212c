# Install-time script (see ZgbInstall.cmake): writes share/applications/zgbcomics.desktop with
# an Exec line that runs <prefix>/bin/zgbcomics, quoted and escaped as the desktop entry
# format wants (a prefix may hold spaces, quotes, dollars, backslashes or percent signs).
# A relative --prefix is taken from where cmake runs (as the files are).
get_filename_component(program "${CMAKE_INSTALL_PREFIX}/bin/zgbcomics" ABSOLUTE)
# Inside a quoted argument \ " ` $ take a backslash; the value's own string escaping then
# doubles every backslash; % is doubled for the field codes.
string(REPLACE "\\" "\\\\" quoted "${program}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(ZGB_EXEC "\"${quoted}\"")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/zgbcomics.desktop")
configure_file("${ZGB_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
message(STATUS "Installing: ${entry}")
