#!/usr/bin/env bash
# cmake --install into a temporary prefix: the tree it leaves, the desktop entry and the
# metainfo against their validators, the manual page, the options of the installed
# program, and the uninstall from the manifest leaving nothing behind.
#   tests/install/test_install_tree.sh BUILD
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check.sh"
build=$1
root=$(cd "$here/../.." && pwd)
prefix=$tmp/prefix
# A component by name writes install_manifest_Unspecified.txt, not the user's manifest.
cmake --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
cp "$build/install_manifest_Unspecified.txt" "$tmp/manifest"

# In C order, as the list is kept, whatever the locale.
(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/found"
diff -u "$here/installed_files.txt" "$tmp/found" >&2 || fail "the installed tree differs from installed_files.txt"
for f in SOUND/Start.wav readme.txt whatsnew.txt; do
    cmp -s "$root/data/$f" "$prefix/share/brindlewick/$f" || fail "share/brindlewick/$f is not data/$f"
done
for size in 16 32 48 64 128 256; do
    identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/org.quillmoss.Brindlewick.png" \
        | grep -qx "${size}x${size}" || fail "the ${size}x${size} icon has another size"
done

entry=$prefix/share/applications/org.quillmoss.Brindlewick.desktop
validate_desktop_entry "$entry"
grep -qx "Path=$prefix/share/brindlewick" "$entry" || fail "Path= is not the installed data folder"
grep -qx "Exec=brindlewick" "$entry" || fail "Exec= does not name the program"
grep -qx "Icon=org.quillmoss.Brindlewick" "$entry" || fail "Icon= is not the application's id"
grep -qx "Categories=Game;ArcadeGame;" "$entry" || fail "Categories="
metainfo=$prefix/share/metainfo/org.quillmoss.Brindlewick.metainfo.xml
validate_metainfo "$metainfo"
grep -q '<release version="1.00"' "$metainfo" || fail "the metainfo lacks the release of whatsnew.txt"
grep -q 'Version S3/1.00' "$prefix/share/brindlewick/whatsnew.txt" || fail "whatsnew.txt names another release"
check_manual_page "$prefix/share/man/man6/brindlewick.6.gz"
gzip -t "$prefix/share/doc/brindlewick/changelog.gz" || fail "changelog.gz is not gzip"

# The options answer without the toolkit: no display and a platform that would need one.
program=$prefix/bin/brindlewick
run() {  # run ARGS...: sets out, err and rc
    rc=0
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$@" >"$tmp/out" 2>"$tmp/err" || rc=$?
    out=$(cat "$tmp/out"); err=$(cat "$tmp/err")
}
run --version
[ "$rc" -eq 0 ] && grep -q 'Version S3/1.00' <<<"$out" && [ -z "$err" ] || fail "--version: status $rc, '$out', '$err'"
run --help
[ "$rc" -eq 0 ] && grep -q '^Usage: brindlewick' <<<"$out" && grep -q -- '--version' <<<"$out" \
    && [ -z "$err" ] || fail "--help: status $rc, '$out', '$err'"
for wrong in --bogus -x --help=1 stray; do
    run "$wrong"
    [ "$rc" -eq 2 ] && [ -z "$out" ] && grep -q '^Usage: brindlewick' <<<"$err" \
        && grep -q -- "'${wrong%%=*}'" <<<"$err" || fail "$wrong: status $rc, '$out', '$err'"
done

"$root/tools/uninstall.sh" "$tmp/manifest" >/dev/null
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "left after the uninstall: $left"
[ ! -e "$prefix/share/brindlewick" ] || fail "the data folder stays after the uninstall"
finish
