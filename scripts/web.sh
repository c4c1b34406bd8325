#!/usr/bin/env bash
# web.sh [--build-only] [--port N]: installs what the browser build needs, builds
# SDL2 and Bullet for the web once (cached in build-web/cache), builds the game
# into build-web/ and serves it on 127.0.0.1, printing the URL. --prepare stops
# where the game's data is first needed: packages, the two libraries and the
# game's own libraries are built (./test runs that part early, at idle priority).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
cache=$out/cache
serve=1
prepare=0
port=${STOPLINE_WEB_PORT:-8080}
while [ $# -gt 0 ]; do
  case $1 in
    --build-only) serve=0 ;;
    --prepare) serve=0; prepare=1 ;;
    --port) port=$2; shift ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

SUDO=""
[ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && SUDO=sudo

# --- packages: the compiler, the JS optimiser's parser, the browser, npm
want=(emscripten node-acorn chromium-headless-shell npm ca-certificates)
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A Node.js from elsewhere may already provide npm.
if [[ " ${missing[*]} " == *" npm "* ]] && command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/npm}")
fi
read -ra missing <<<"${missing[*]}"
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
# The linker's JavaScript optimiser needs acorn; Debian keeps it outside Node's search path.
acorn=$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$' || true)
[ -n "$acorn" ] || { echo "web: node-acorn is installed but its module folder was not found" >&2; exit 1; }
export NODE_PATH=$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}

# --- the browser driver for the tests, pinned by web/package-lock.json
if [ ! -f web/node_modules/playwright-core/package.json ]; then
  echo "web: installing the browser driver (npm)" >&2
  (cd web && npm ci --no-audit --no-fund --loglevel=error) >&2
fi

# --- SDL2 and Bullet sources from Debian's source packages, through a private deb-src list
mkdir -p "$cache/src"
fetch_source() {  # NAME: unpacks the package's source into $cache/src/NAME-*/
  local name=$1
  compgen -G "$cache/src/$name-[0-9]*/CMakeLists.txt" >/dev/null && return 0
  local apt=$cache/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  local sys
  sys=$(grep -l '^Types:.*deb' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 || true)
  if [ -n "$sys" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$sys" >"$apt/sources.list.d/src.sources"
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt/sources.list.d/src.list"
  fi
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources.list.d"
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  if [ ! -f "$apt/updated" ]; then
    apt-get "${opts[@]}" update -qq >&2
    touch "$apt/updated"
  fi
  echo "web: fetching the source package $name" >&2
  (cd "$cache/src" && apt-get "${opts[@]}" source -qq "$name" >&2)
}
fetch_source libsdl2
fetch_source bullet
sdl_src=$(dirname "$(compgen -G "$cache/src/libsdl2-[0-9]*/CMakeLists.txt" | head -1)")
bullet_src=$(dirname "$(compgen -G "$cache/src/bullet-[0-9]*/CMakeLists.txt" | head -1)")

jobs=${STOPLINE_JOBS:-$(nproc)}

# --- the libraries, built once
if [ ! -f "$cache/sdl2/libSDL2.a" ]; then
  echo "web: building SDL2 for the web (once)" >&2
  # Its configure step's checks of the C library, as recorded for this compiler and source.
  checks=$root/web/sdl2-checks-$(emcc -dumpversion)-$(basename "$sdl_src").cmake
  seed=()
  [ -f "$checks" ] && seed=(-C "$checks")
  emcmake cmake "${seed[@]}" -S "$sdl_src" -B "$cache/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
  cmake --build "$cache/sdl2" -j "$jobs" >&2
fi
if [ ! -f "$cache/bullet/src/BulletDynamics/libBulletDynamics.a" ]; then
  echo "web: building Bullet for the web (once)" >&2
  emcmake cmake -S "$bullet_src" -B "$cache/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=OFF >/dev/null
  cmake --build "$cache/bullet" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >&2
fi
if [ ! -f "$cache/sdl2-install/lib/libSDL2.a" ]; then
  cmake --install "$cache/sdl2" --prefix "$cache/sdl2-install" >/dev/null
fi

# --- the game for the page; its data comes from the desktop build (its tools generate it)
if [ ! -f "$out/game/build.ninja" ]; then
  emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DSTOPLINE_WEB_CACHE="$cache" -DSTOPLINE_BULLET_SOURCE="$bullet_src" \
    -DSTOPLINE_WEB_DATA="$root/build/data" -DSTOPLINE_BENCH=OFF >/dev/null
fi
if [ "$prepare" = 1 ]; then
  cmake --build "$out/game" -j "$jobs" --target stopline_libraries >&2
  exit 0
fi
./scripts/deps.sh
./scripts/build.sh build RelWithDebInfo >&2
cmake --build "$out/game" -j "$jobs" --target stopline >&2

# --- the folder a static host serves
site=$out/site
mkdir -p "$site"
for f in stopline.js stopline.wasm stopline.data; do
  cmp -s "$out/game/bin/$f" "$site/$f" || cp "$out/game/bin/$f" "$site/$f"
done
cp web/index.html web/shell.js web/style.css "$site/"
# Raw sizes for the page's progress bar (the server may send them compressed).
printf '{"wasm": %d, "data": %d}\n' "$(stat -c %s "$site/stopline.wasm")" "$(stat -c %s "$site/stopline.data")" \
  >"$site/files.json"
echo "web: built $site" >&2

if [ "$serve" = 1 ]; then
  exec node web/serve.mjs "$site" "$port"
fi
