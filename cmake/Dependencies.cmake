# Every outside library the project uses, gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(tomlplusplus REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SDL2 REQUIRED)
find_package(PNG REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

find_library(GIF_LIBRARY gif REQUIRED)

add_library(quillmere_deps INTERFACE)
target_link_libraries(quillmere_deps INTERFACE
  nlohmann_json::nlohmann_json
  tomlplusplus::tomlplusplus
  CURL::libcurl
  OpenSSL::Crypto OpenSSL::SSL
  SDL2::SDL2
  PNG::PNG
  PkgConfig::CAIRO PkgConfig::PANGOCAIRO PkgConfig::UTF8PROC
  PkgConfig::TURBOJPEG PkgConfig::WEBP PkgConfig::RSVG PkgConfig::GIO
  ${GIF_LIBRARY}
  Threads::Threads)

# The HTTP server library: the local service and the tests' loopback fakes.
add_library(quillmere_httplib INTERFACE)
target_link_libraries(quillmere_httplib INTERFACE PkgConfig::HTTPLIB)
