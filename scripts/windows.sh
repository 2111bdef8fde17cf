#!/usr/bin/env bash
# Cross-builds mnemora-cli.exe for 64-bit Windows with Debian's MinGW-w64 into
# build-windows/ and packs build/windows/mnemora-cli-VERSION-win64.zip: the .exe (one
# file, the C++ runtime inside), its manual as text, the README, the copyright and the
# MinGW-w64 runtime's licences. Prints the zip's path. Installs MinGW-w64 first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh g++-mingw-w64-x86-64-posix mingw-w64-common groff-base
cmake -S . -B build-windows --toolchain cmake/toolchains/mingw-w64-x86_64.cmake \
  -DMNEMORA_GUI=OFF -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build-windows -j "$(nproc)"

version=$(sed -n 's/^project(Z80Mnemora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=mnemora-cli-$version-win64
stage=build-windows/package/$name
rm -rf build-windows/package
mkdir -p "$stage" build/windows
cp build-windows/bin/mnemora-cli.exe "$stage/"
# Text files with CR LF lines, as Windows editors expect them.
crlf() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }
groff -man -Tutf8 -P-cbou doc/mnemora-cli.1 > build-windows/package/manual.txt
crlf build-windows/package/manual.txt "$stage/mnemora-cli.txt"
crlf README.md "$stage/README.md"
crlf resources/packaging/copyright "$stage/COPYRIGHT.txt"
crlf /usr/share/doc/mingw-w64-common/copyright "$stage/MinGW-w64-runtime-licences.txt"
rm -f "build/windows/$name.zip"
(cd build-windows/package && cmake -E tar cf "$OLDPWD/build/windows/$name.zip" --format=zip "$name")
echo "$PWD/build/windows/$name.zip ($(stat -c %s "build/windows/$name.zip") bytes)"
