#!/bin/bash
# The committed resources are what resources/generate.sh makes: regenerated
# from resources/gen in a copy of the folder, every file comes out byte for
# byte as committed, and nothing new appears. $1 source dir.
set -u
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -a "$src/resources" "$tmp/committed"
cp -a "$src/resources" "$tmp/regenerated"
if ! PYTHONDONTWRITEBYTECODE=1 bash "$tmp/regenerated/generate.sh" >"$tmp/out" 2>&1; then
    echo "FAIL generate.sh did not run (make test installs its tools):"
    cat "$tmp/out"
    exit 1
fi
if ! diff -rq "$tmp/committed" "$tmp/regenerated"; then
    echo "FAIL regenerated resources differ from the committed ones;"
    echo "the committed bytes come from the tool versions named in resources/generate.sh:"
    dpkg-query -W imagemagick libjpeg-turbo-progs sox fonts-urw-base35 python3 2>/dev/null
    exit 1
fi
echo "resources regenerate byte for byte: $(find "$tmp/regenerated" -type f | wc -l) files"
