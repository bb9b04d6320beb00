# The Windows build's programs run under Wine: ctest and the tests' discovery start them
# through ${CMAKE_BINARY_DIR}/wine.sh, which keeps the build's Wine prefix under the build
# directory, apart from the user's own.
find_program(WINE_PROGRAM wine REQUIRED)
find_program(WINESERVER_PROGRAM wineserver REQUIRED)
set(SPLASH_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine.sh.in ${CMAKE_BINARY_DIR}/wine.sh @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine.sh)
