#!/usr/bin/env bash
# Builds the browser page with Debian's emscripten into build-web/ and puts it at
# build/web/mnemora.html (one file, everything inside), beside the bare WebAssembly
# module build/web/mnemora-web.js that the tests run under node; prints the page's path.
# Installs emscripten first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh emscripten node-acorn
# Debian's emscripten runs its JavaScript tools with node, which must find Debian's
# node modules (acorn) also when node itself comes from elsewhere.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DMNEMORA_BUILD_TESTS=OFF > /dev/null
cmake --build build-web -j "$(nproc)"
mkdir -p build/web
cp build-web/web/mnemora-web.js build-web/web/mnemora.html build/web/
echo "$PWD/build/web/mnemora.html ($(stat -c %s build/web/mnemora.html) bytes)"
