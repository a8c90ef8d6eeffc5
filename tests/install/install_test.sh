#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed programs from there.
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
for f in bin/pondix bin/pondix-cli bin/pondix-sim share/applications/pondix.desktop \
         share/icons/hicolor/32x32/apps/pondix.png share/metainfo/org.pondix.Pondix.metainfo.xml \
         share/bash-completion/completions/pondix-cli share/doc/pondix/copyright \
         share/doc/pondix/changelog.gz share/man/man1/pondix.1.gz share/man/man1/pondix-sim.1.gz \
         share/man/man1/pondix-cli.1.gz; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
help=$("$prefix/bin/pondix-cli" --help)
grep -q "pondix-cli" <<< "$help" || { echo "pondix-cli --help said: $help"; exit 1; }
# Every command the help lists has its manual page, made from its own help text.
commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p' <<< "$help" | sort -u)
[ -n "$commands" ] || { echo "no commands in pondix-cli --help"; exit 1; }
for command in $commands; do
  page="$prefix/share/man/man1/pondix-cli-$command.1.gz"
  usage=$("$prefix/bin/pondix-cli" "$command" --help | head -1 | sed 's/^Usage: //; s/-/\\-/g')
  gzip -dc "$page" | grep -qF -- "$usage" || { echo "$page does not hold: $usage"; exit 1; }
done
version=$("$prefix/bin/pondix" --version)
[ "$version" = "Pondix 1.0.0" ] || { echo "pondix --version said: $version"; exit 1; }
echo "installed and ran from $prefix"
