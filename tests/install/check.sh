# Shared by the install and package tests: a private session, a temporary folder removed
# at the end, and checks that stop the test with a message.
#   . tests/install/check.sh
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/private-session.sh" "$tmp/session"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() { [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }; echo "all checks passed"; }

# Both validators must pass without an error or a warning (infos and pedantic notes are fine).
validate_desktop_entry() {
    local out
    out=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate says: $out"
}
validate_metainfo() {
    local out
    out=$(appstreamcli validate --no-net "$1" 2>&1) || fail "appstreamcli: $out"
    ! grep -E '^(E|W):' <<<"$out" || fail "appstreamcli reports errors or warnings"
}
# The manual page renders without a warning from groff and holds the sections it must.
check_manual_page() {
    local warnings text
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null) || true
    [ -z "$warnings" ] || fail "manual page warnings: $warnings"
    text=$(MANWIDTH=200 man -l "$1" 2>/dev/null | col -b)
    for word in SYNOPSIS OPTIONS FILES ENVIRONMENT --help --version Brindlewick.reg share/brindlewick \
                SDL_AUDIODRIVER BRINDLEWICK_ASSETS QT_QPA_PLATFORM; do
        grep -q -- "$word" <<<"$text" || fail "manual page lacks $word"
    done
}
