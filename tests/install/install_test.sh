#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed programs from there.
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
for f in bin/pondix bin/pondix-cli bin/pondix-sim share/applications/pondix.desktop \
         share/icons/hicolor/32x32/apps/pondix.png; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
help=$("$prefix/bin/pondix-cli" --help)
grep -q "pondix-cli" <<< "$help" || { echo "pondix-cli --help said: $help"; exit 1; }
version=$("$prefix/bin/pondix" --version)
[ "$version" = "Pondix 1.0.0" ] || { echo "pondix --version said: $version"; exit 1; }
echo "installed and ran from $prefix"
