#!/usr/bin/env bash
# Removes the files an install put in place, as its manifest lists them, then the
# program's own folders once they are empty (shared folders such as share/icons stay).
#   tools/uninstall.sh build/install_manifest.txt
set -euo pipefail
manifest=${1:?usage: tools/uninstall.sh install_manifest.txt}
[ -f "$manifest" ] || { echo "uninstall: $manifest not found: nothing was installed from this build" >&2; exit 1; }
folders=()
# The manifest ends without a newline: the last line counts too.
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    if [ -e "$file" ] || [ -L "$file" ]; then
        rm -f -- "$file"
        echo "removed $file"
    fi
    dir=$(dirname -- "$file")
    case "$dir" in */brindlewick | */brindlewick/*) folders+=("$dir") ;; esac
done <"$manifest"
# Deepest first, so that SOUND goes before the data folder that holds it.
if [ ${#folders[@]} -gt 0 ]; then
    printf '%s\n' "${folders[@]}" | sort -u -r | while IFS= read -r dir; do
        rmdir -- "$dir" 2>/dev/null && echo "removed $dir/" || true
    done
fi
rm -f -- "$manifest"
