# The browser build's program: the same app, started by the page (src/app/web) and handed to the
# browser's animation frames. The scenes and the font are embedded; nothing is fetched at run time
# but the program itself.
file(GLOB BD_WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/*.cpp)
# The page has its own main (src/app/web/WebMain.cpp) in place of src/app/main.cpp.
set_property(TARGET burrowdash PROPERTY SOURCES ${BD_WEB_APP_SOURCES})
target_link_libraries(burrowdash PRIVATE nlohmann_json::nlohmann_json)
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# scripts/web.sh passes the font cut down to the glyphs the game draws; it is read at the same path.
set(_embedded_font ${_font})
if(BURROWDASH_WEB_FONT)
  set(_embedded_font ${BURROWDASH_WEB_FONT})
  set_property(TARGET burrowdash APPEND PROPERTY LINK_DEPENDS ${BURROWDASH_WEB_FONT})
endif()
# scripts/web.sh passes the scenes with their comment lines emptied (the lines keep their numbers)
# and a stamp it touches when one changed.
set(_embedded_scenes ${CMAKE_SOURCE_DIR}/assets/scenes)
if(BURROWDASH_WEB_SCENES)
  set(_embedded_scenes ${BURROWDASH_WEB_SCENES})
  set_property(TARGET burrowdash APPEND PROPERTY LINK_DEPENDS ${BURROWDASH_WEB_SCENES}.stamp)
endif()
target_link_options(burrowdash PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  # The page is downloaded before it plays: the small allocator (the game allocates little once a
  # level is built), and no bookkeeping of GL errors that the game never asks for.
  -sMALLOC=emmalloc -sGL_TRACK_ERRORS=0
  # The game draws with WebGL 2's core alone: turning on every extension the browser offers, as
  # emscripten does by default, took a third of opening the display.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  # Which functions the program is made of, by size (build-web/game/burrowdash.js.symbols).
  --emit-symbol-map
  -sEXPORTED_FUNCTIONS=_main,_bd_web_query,_bd_web_outbox_batches,_bd_web_outbox_remove
  -sEXPORTED_RUNTIME_METHODS=ccall,FS
  # SDL's browser audio calls these from its inline JS (the list is in a file: CMake and the
  # shell would each take the names' "$" for their own).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-library-funcs.json
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  # The analytics sender: delivers the outbox with fetch and, as the page is hidden, a beacon.
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/analytics.js"
  # The desktop's scene cache (written beside the scenes) is keyed on the desktop program: the
  # page's program never reads it, so it stays out of the download.
  "SHELL:--exclude-file *.bdcache"
  "SHELL:--embed-file ${_embedded_scenes}@/assets/scenes"
  "SHELL:--embed-file ${_embedded_font}@${_font}")
set_property(TARGET burrowdash APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js
  ${CMAKE_SOURCE_DIR}/web/analytics.js)
