# Every library from outside the tree, found once for the whole build. The
# targets are global so that a test program can name a library its tests
# call directly (SDL events, a raw SQLite connection) without finding it again.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

# platform/
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
find_library(GIF_LIBRARY gif REQUIRED)

# audio/
pkg_check_modules(MAD REQUIRED IMPORTED_TARGET GLOBAL mad)
pkg_check_modules(VORBISIDEC REQUIRED IMPORTED_TARGET GLOBAL vorbisidec)
find_library(MPCDEC_LIBRARY mpcdec REQUIRED)
find_library(GSM_LIBRARY gsm REQUIRED)

# bench/: the MP3 encoder's reference.
if(VOXTREL_BENCH)
  find_package(benchmark REQUIRED)
  find_library(SHINE_LIBRARY shine REQUIRED)
endif()
