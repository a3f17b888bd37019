# What the Windows build takes from the Debian host as source: the JSON
# library (headers only) and GoogleTest, compiled with the cross compiler.
# Only the one header folder is copied: the host's /usr/include on the
# search path would put glibc's headers before mingw-w64's.
file(COPY /usr/include/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
add_library(nlohmann_json_headers INTERFACE)
target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/host-headers)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_headers)

if(RUZE_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  # Its own CMake file names the targets GTest::gtest and GTest::gmock.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# The Linux build's programs (boxsim) that the tests under Wine talk to.
set(RUZE_HOST_BIN "${PROJECT_SOURCE_DIR}/build/bin" CACHE PATH "The Linux build's bin folder, for the Linux peers of the tests under Wine")
