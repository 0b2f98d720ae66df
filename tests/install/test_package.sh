#!/usr/bin/env bash
# make package's Debian package: built by CPack, listed with dpkg-deb, its fields (the
# Wayland platform recommended), the program stripped and hardened in /usr/games, and
# lintian without an error.
#   tests/install/test_package.sh BUILD
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check.sh"
build=$1
(cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/brindlewick_*_"$(dpkg --print-architecture)".deb)
[ "$(basename "$deb")" = "brindlewick_1.00_$(dpkg --print-architecture).deb" ] || fail "package name $deb"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort >"$tmp/listed"
sed -e 's|^bin/|games/|' -e 's|^|usr/|' "$here/installed_files.txt" | sort >"$tmp/wanted"
diff -u "$tmp/wanted" "$tmp/listed" >&2 || fail "the package's files differ from the installed tree under /usr"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] || fail "Section $(field Section)"
[ "$(field Version)" = 1.00 ] || fail "Version $(field Version)"
for dep in libqt6widgets6 libsdl2-2.0-0 libjpeg62-turbo libc6; do
    grep -q "$dep" <<<"$(field Depends)" || fail "Depends lacks $dep: $(field Depends)"
done
grep -qw qt6-wayland <<<"$(field Recommends)" || fail "Recommends lacks qt6-wayland: $(field Recommends)"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no extended description"

dpkg-deb -x "$deb" "$tmp/root"
program=$tmp/root/usr/games/brindlewick
readelf -S "$program" | grep -q '\.symtab' && fail "the program is not stripped"
readelf -d "$program" | grep -q 'BIND_NOW' || fail "the program is not linked with -z now"
readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "the program is not linked with -z relro"
grep -qx 'Path=/usr/share/brindlewick' "$tmp/root/usr/share/applications/org.quillmoss.Brindlewick.desktop" \
    || fail "the packaged desktop entry names another data folder"
validate_desktop_entry "$tmp/root/usr/share/applications/org.quillmoss.Brindlewick.desktop"
[ "$(env -u DISPLAY "$program" --version)" = "$("$build/brindlewick" --version)" ] || fail "--version of the packaged program"

lintian --no-tag-display-limit "$deb" >"$tmp/lintian" 2>&1 || true
grep -v 'running with root privileges' "$tmp/lintian" >&2 || true
! grep -q '^E:' "$tmp/lintian" || fail "lintian reports errors"
! grep -q '^W:' "$tmp/lintian" || fail "lintian reports warnings"
finish
