#!/usr/bin/env bash
# Builds the Debian package from build/ (cpack -G DEB) and checks it: its contents
# (dpkg-deb -c), Debian's policy (lintian: an error fails, warnings are shown), the
# AppStream metadata and the desktop entry. Run after the build; installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh dpkg-dev lintian appstream desktop-file-utils
(cd build && cpack -G DEB >/dev/null)
package=$(ls build/mnemora_*.deb)
echo "== $package"
dpkg-deb -c "$package"
lintian --fail-on error --suppress-tags binary-has-unneeded-section "$package"
appstreamcli validate --no-net resources/z80mnemora.metainfo.xml
desktop-file-validate resources/z80mnemora.desktop
echo "package checked: $package"
