#!/usr/bin/env bash
# Builds the browser version of the game into build-web/site/ and, with --serve, serves it on
# 127.0.0.1 (port 8080 unless --port N), each file brotli- or gzip-compressed as the browser accepts.
#
# The toolchain is Debian's emscripten. SDL2, Bullet, libyaml and SQLite are built for WebAssembly
# once, from Debian's own source packages fetched with a private apt configuration under
# build-web/apt (the system's apt sources and lists are left alone), and cached in build-web/deps.
# Header-only libraries (fmt, CLI11, nlohmann-json, stb) come from their Debian -dev packages.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-web"
jobs="${BURROWDASH_JOBS:-6}"
serve=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1 ;;
    --port) port="$2"; shift ;;
    *) echo "web.sh: unknown option $1 (use --serve, --port N)" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/setup.sh" --web

# Debian's nodejs keeps its modules here; emscripten's JS tools look for them through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-/work}"
step() { echo "web: $*" >&2; }

# --- Debian source packages, through a private apt configuration ---------------------------------
apt_dir="$out/apt"
src_dir="$out/src"
deps="$out/deps"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$src_dir" "$deps"
apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
fetch_source() {  # fetch_source PACKAGE: unpacks Debian's source of PACKAGE (patches applied) once
  local pkg="$1"
  if ls -d "$src_dir/$pkg"-*/ >/dev/null 2>&1; then return; fi
  if [ ! -f "$apt_dir/lists/.updated" ]; then
    local suite
    suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
      >"$apt_dir/sources.list"
    step "fetching the list of Debian source packages (private apt configuration)"
    apt-get "${apt_opts[@]}" -qq update
    touch "$apt_dir/lists/.updated"
  fi
  step "fetching Debian's source of $pkg"
  (cd "$src_dir" && apt-get "${apt_opts[@]}" -qq source "$pkg" >/dev/null)
}

# --- the libraries, built once -------------------------------------------------------------------
# The page is downloaded before it can play, so the libraries are compiled for size (-Oz) and
# with WebAssembly's own exceptions (as the game is: cmake/Web.cmake). A library built with other
# flags is built again: its marker holds the flags it was built with.
dep_flags() { echo "-fwasm-exceptions $1"; }
dep_done() { [ -f "$deps/.$1.done" ] && [ "$(cat "$deps/.$1.done")" = "$2" ]; }
build_cmake_dep() {  # build_cmake_dep NAME OPT SOURCE_DIR CMAKE_ARGS...
  local name="$1" flags; flags="$(dep_flags "$2")"; local dir="$3"; shift 3
  local key="$flags"  # and for a build of our own (cmake/web-sdl2), a checksum of its files
  case "$dir" in "$root/cmake/"*) key="$key $(find "$dir" -type f -print0 | sort -z | xargs -0 cat | cksum | cut -d' ' -f1)" ;; esac
  if dep_done "$name" "$key"; then return; fi
  step "building $name for WebAssembly ($flags)"
  local t0=$SECONDS
  rm -rf "$out/deps-build/$name"
  emcmake cmake -S "$dir" -B "$out/deps-build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$flags -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$flags -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF "$@" >"$out/deps-build/$name.log" 2>&1 ||
    { tail -30 "$out/deps-build/$name.log"; exit 1; }
  cmake --build "$out/deps-build/$name" -j "$jobs" >>"$out/deps-build/$name.log" 2>&1 &&
    cmake --install "$out/deps-build/$name" >>"$out/deps-build/$name.log" 2>&1 ||
    { tail -30 "$out/deps-build/$name.log"; exit 1; }
  echo "$key" >"$deps/.$name.done"
  step "$name built in $((SECONDS - t0)) s"
}
mkdir -p "$out/deps-build"

fetch_source libsdl2
fetch_source bullet
fetch_source libyaml
fetch_source sqlite3

# SDL's own configure takes many minutes under emscripten; cmake/web-sdl2 compiles its sources
# with the configuration SDL ships for emscripten instead.
build_cmake_dep sdl2 -Oz "$root/cmake/web-sdl2" -DSDL_SOURCE_DIR="$(ls -d "$src_dir"/libsdl2-*/ | head -1)"
build_cmake_dep bullet -Oz "$(ls -d "$src_dir"/bullet-*/ | head -1)" \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DUSE_DOUBLE_PRECISION=OFF \
  -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
build_cmake_dep libyaml -Oz "$(ls -d "$src_dir"/libyaml-*/ | head -1)" -DBUILD_TESTING=OFF

# SQLite: the amalgamation is generated from Debian's source tree with native tools (tclsh, a
# native C compiler), then compiled for WebAssembly as one file.
# One page, one connection per file: exclusive locking lets the write-ahead log keep its index in
# memory (a page has no shared memory between processes to offer). What the game's stores never
# ask of SQLite stays out of the download (deprecated and UTF-16 interfaces, JSON functions,
# shared cache, progress callbacks, columns' declared types, date and time functions, the
# authoriser and tracing hooks, memory-mapped reads, the query planner's rarer rewrites (a store's
# few rows never need them), SQLite's own test hooks).
# The stores' SQL is a few tables with an autoincrementing key, upserts, one NOT EXISTS subquery,
# ADD COLUMN, the journal, synchronous, integrity_check and table_info pragmas and the backup
# interface: the language's other statements and clauses (views, triggers, foreign keys, window
# functions, common table expressions, compound selects, ANALYZE, REINDEX, EXPLAIN, CHECK
# constraints, generated columns, CAST, blob literals, the flag pragmas) are left out, of its
# grammar too: these are given when the amalgamation's parser is made. (Leaving out virtual
# tables would leave out ALTER TABLE with them; ATTACH and VACUUM do not leave SQLite whole.)
sqlite_grammar="-DSQLITE_OMIT_VIEW -DSQLITE_OMIT_TRIGGER -DSQLITE_OMIT_FOREIGN_KEY
  -DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_CTE -DSQLITE_OMIT_COMPOUND_SELECT
  -DSQLITE_OMIT_ANALYZE -DSQLITE_OMIT_REINDEX
  -DSQLITE_OMIT_EXPLAIN -DSQLITE_OMIT_CHECK -DSQLITE_OMIT_GENERATED_COLUMNS -DSQLITE_OMIT_CAST
  -DSQLITE_OMIT_BLOB_LITERAL -DSQLITE_OMIT_FLAG_PRAGMAS -DSQLITE_OMIT_AUTOVACUUM
  -DSQLITE_OMIT_INCRBLOB -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_TCL_VARIABLE
  -DSQLITE_OMIT_INTROSPECTION_PRAGMAS -DSQLITE_OMIT_SCHEMA_VERSION_PRAGMAS
  -DSQLITE_OMIT_CASE_SENSITIVE_LIKE_PRAGMA -DSQLITE_OMIT_LOCALTIME -DSQLITE_OMIT_DESERIALIZE"
sqlite_flags="$(dep_flags -Oz) -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1
  -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_JSON
  -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_DECLTYPE
  -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_TRACE -DSQLITE_MAX_MMAP_SIZE=0
  -DSQLITE_OMIT_AUTOMATIC_INDEX -DSQLITE_OMIT_LIKE_OPTIMIZATION -DSQLITE_OMIT_OR_OPTIMIZATION
  -DSQLITE_OMIT_BETWEEN_OPTIMIZATION -DSQLITE_OMIT_XFER_OPT -DSQLITE_UNTESTABLE
  -DSQLITE_OMIT_COMPILEOPTION_DIAGS $sqlite_grammar"
if ! dep_done sqlite "$sqlite_flags"; then
  step "building sqlite for WebAssembly ($sqlite_flags)"
  sq_src="$(ls -d "$src_dir"/sqlite3-*/ | head -1)"
  sq_build="$out/deps-build/sqlite"
  # The amalgamation's parser and keyword table follow the grammar's options: made again when
  # they change.
  if [ "$(cat "$sq_build/grammar" 2>/dev/null)" != "$sqlite_grammar" ]; then rm -rf "$sq_build"; fi
  mkdir -p "$sq_build" "$deps/include" "$deps/lib"
  if [ ! -f "$sq_build/sqlite3.c" ]; then
    # shellcheck disable=SC2086
    (cd "$sq_build" && "$sq_src/configure" --disable-tcl >/dev/null &&
      make -j "$jobs" OPTS="$(echo $sqlite_grammar)" sqlite3.c >/dev/null 2>&1) ||
      { rm -f "$sq_build/sqlite3.c"; echo "web: cannot make SQLite's amalgamation" >&2; exit 1; }
    echo "$sqlite_grammar" >"$sq_build/grammar"
  fi
  # shellcheck disable=SC2086
  emcc $sqlite_flags -c "$sq_build/sqlite3.c" -o "$sq_build/sqlite3.o"
  emar rcs "$deps/lib/libsqlite3.a" "$sq_build/sqlite3.o"
  cp "$sq_build/sqlite3.h" "$deps/include/"
  echo "$sqlite_flags" >"$deps/.sqlite.done"
fi

# Header-only libraries from Debian's -dev packages, each in its own directory (the system's
# /usr/include must stay out of a WebAssembly build).
hdr="$out/headers"
mkdir -p "$hdr"
for d in fmt CLI nlohmann stb; do
  [ -e "$hdr/$d" ] || ln -s "/usr/include/$d" "$hdr/$d"
done

[ "${BURROWDASH_WEB_DEPS_ONLY:-0}" = 1 ] && exit 0

# --- the font: the glyphs the game draws ----------------------------------------------------------
# Every printable ASCII character, and any other character in the scenes' or the program's text;
# the rest of the font (most of its size) is left out of the download.
font_src=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
font_dir="$out/font"
mkdir -p "$font_dir"
python3 - "$root" >"$font_dir/glyphs.new" <<'PY'
import pathlib, sys
root = pathlib.Path(sys.argv[1])
chars = {chr(c) for c in range(0x20, 0x7f)}
for pattern in ("assets/scenes/**/*.yaml", "src/**/*.cpp", "src/**/*.h"):
    for f in root.glob(pattern):
        chars.update(c for c in f.read_text(encoding="utf-8", errors="ignore") if ord(c) > 0x7f and c.isprintable())
sys.stdout.write("".join(sorted(chars)))
PY
if ! cmp -s "$font_dir/glyphs.new" "$font_dir/glyphs.txt" || [ ! -f "$font_dir/game-font.ttf" ]; then
  step "subsetting the font to $(python3 -c 'import sys; print(len(open(sys.argv[1], encoding="utf-8").read()))' "$font_dir/glyphs.new") glyphs"
  pyftsubset "$font_src" --text-file="$font_dir/glyphs.new" --no-hinting --output-file="$font_dir/game-font.ttf"
  mv "$font_dir/glyphs.new" "$font_dir/glyphs.txt"
fi

# --- the scenes: as the program reads them, without the lines that only explain ------------------
# A line that is only a comment is left empty, so that every line keeps its number and a message
# about a scene still names the line of the file in assets/scenes. The desktop's scene cache
# (*.bdcache, keyed on the desktop program) stays out.
scenes_dir="$out/scenes"
python3 - "$root/assets/scenes" "$scenes_dir" >"$out/scenes.changed" <<'PY'
import pathlib, re, sys
src, dst = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
wanted = set()
for f in sorted(src.rglob("*")):
    if not f.is_file() or f.suffix == ".bdcache":
        continue
    rel = f.relative_to(src)
    wanted.add(rel)
    text = f.read_text(encoding="utf-8")
    if f.suffix == ".yaml":
        text = "".join("\n" if re.match(r"[ \t]*#", line) else line for line in text.splitlines(keepends=True))
    out = dst / rel
    if not out.exists() or out.read_text(encoding="utf-8") != text:
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(text, encoding="utf-8")
        print(rel)
for f in sorted(dst.rglob("*")) if dst.exists() else []:
    if f.is_file() and f.relative_to(dst) not in wanted:
        f.unlink()
        print(f.relative_to(dst))
PY
# The program is linked again when a scene changed (the stamp is in its link's dependencies).
if [ -s "$out/scenes.changed" ] || [ ! -f "$out/scenes.stamp" ]; then touch "$out/scenes.stamp"; fi

# --- the game ------------------------------------------------------------------------------------
step "building the game for WebAssembly"
emcmake cmake -S "$root" -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBURROWDASH_WEB_DEPS="$deps" -DBURROWDASH_WEB_HEADERS="$hdr" -DBURROWDASH_WEB_FONT="$font_dir/game-font.ttf" \
  -DBURROWDASH_WEB_SCENES="$scenes_dir" \
  -DBURROWDASH_TESTS=OFF -DBURROWDASH_BENCH=OFF -DBURROWDASH_WERROR=ON >/dev/null
cmake --build "$out/game" -j "$jobs"

site="$out/site"
rm -rf "$site"
mkdir -p "$site"
# The scenes and the font are embedded in the program: the site is these files and nothing else.
cp "$out/game/burrowdash.js" "$out/game/burrowdash.wasm" "$root/web/index.html" "$root/web/page.js" \
  "$root/web/page.css" "$root/web/sw.js" "$site/"
node "$root/web/make-icon.mjs" "$site" "$root/web/manifest.webmanifest"
# The scripts' local names shortened (Debian's terser), the version stamped into the page and its
# service worker; the .br and .gz of every file.
NODE_PATH="/usr/share/nodejs:$NODE_PATH" node "$root/web/pack-site.mjs" "$site"
step "page built in $site"

if [ "$serve" = 1 ]; then
  exec node "$root/web/serve.cjs" "$site" "$port"
fi
