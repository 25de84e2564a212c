# Every outside library is found here, once, so module CMakeLists only name targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(SQLiteCpp REQUIRED)
find_package(GTest REQUIRED)
# Web pages (platform/ui): its CMake config gives the imported target `litehtml`.
find_package(litehtml REQUIRED)
if(ZGB_BENCH)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Regular expressions (platform/base): a matcher that backtracks on the heap, so long texts
# cannot exhaust the stack. libpcre2-dev comes with libpango1.0-dev (through libglib2.0-dev).
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
# Checksums (the image cache's file names); comes with libpango1.0-dev too.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)

# giflib ships neither a CMake config nor a pkg-config file.
find_library(GIF_LIBRARY gif REQUIRED)
find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
add_library(zgb_gif INTERFACE)
target_link_libraries(zgb_gif INTERFACE ${GIF_LIBRARY})
target_include_directories(zgb_gif SYSTEM INTERFACE ${GIF_INCLUDE_DIR})
