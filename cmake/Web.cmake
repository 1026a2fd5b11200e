# The browser build (emscripten, driven by scripts/web.sh): the libraries that the desktop build
# finds on the system come from BURROWDASH_WEB_DEPS (SDL2, Bullet, libyaml, SQLite built for
# WebAssembly) and BURROWDASH_WEB_HEADERS (header-only libraries), under the same target names.
if(NOT BURROWDASH_WEB_DEPS OR NOT BURROWDASH_WEB_HEADERS)
  message(FATAL_ERROR "the browser build is made by scripts/web.sh (BURROWDASH_WEB_DEPS is not set)")
endif()
set(_deps ${BURROWDASH_WEB_DEPS})
set(_web_flags -fexceptions)

function(bd_web_library name)
  cmake_parse_arguments(A "" "" "INCLUDES;LIBS;DEFS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${A_LIBS}" INTERFACE_COMPILE_DEFINITIONS "${A_DEFS}")
  # Library headers are not ours to warn about.
  set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${A_INCLUDES}")
endfunction()

bd_web_library(SQLite::SQLite3 INCLUDES ${_deps}/include LIBS ${_deps}/lib/libsqlite3.a)
bd_web_library(PkgConfig::LIBYAML INCLUDES ${_deps}/include LIBS ${_deps}/lib/libyaml.a DEFS YAML_DECLARE_STATIC)
bd_web_library(PkgConfig::BULLET INCLUDES ${_deps}/include/bullet
  LIBS "${_deps}/lib/libBulletDynamics.a;${_deps}/lib/libBulletCollision.a;${_deps}/lib/libLinearMath.a")
bd_web_library(SDL2::SDL2 INCLUDES ${_deps}/include/SDL2 LIBS ${_deps}/lib/libSDL2.a)
# GL comes from the browser (WebGL 2 as GLES 3.0); a small header stands in for libepoxy's.
bd_web_library(PkgConfig::EPOXY INCLUDES ${CMAKE_SOURCE_DIR}/src/backends/web/include)
bd_web_library(PkgConfig::STB INCLUDES ${BURROWDASH_WEB_HEADERS}/stb)
bd_web_library(fmt::fmt INCLUDES ${BURROWDASH_WEB_HEADERS} DEFS FMT_HEADER_ONLY=1)
bd_web_library(CLI11::CLI11 INCLUDES ${BURROWDASH_WEB_HEADERS})
bd_web_library(nlohmann_json::nlohmann_json INCLUDES ${BURROWDASH_WEB_HEADERS})

add_compile_options(${_web_flags}
  "SHELL:-include ${CMAKE_SOURCE_DIR}/src/backends/web/include/FloatFromChars.h")
add_link_options(${_web_flags})
