#!/usr/bin/env bash
# Runs a script of tests/web or bench/ against the built site in Debian's browsers:
#   [BW_ENGINE=chromium|firefox|webkit] [BW_TEST_PATTERN=...] tests/web/run.sh SITE WORKDIR SCRIPT [ARGS...]
# playwright-core and puppeteer-core are installed as package-lock.json pins them (npm ci)
# into WORKDIR, once per lock file; the browsers are the system's, never downloaded ones.
# The browsers and npm get a private home, so nothing of the caller's is touched.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=$1 work=$2 script=$3
shift 3
[ -f "$site/index.html" ] || { echo "run.sh: no site in $site (make web builds it)" >&2; exit 1; }
mkdir -p "$work"
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/puppeteer-core" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$work/"
    env HOME="$private" PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
        npm ci --prefix "$work" --cache "$work/npm-cache" --no-audit --no-fund --loglevel=error >/dev/null
fi
exec env -u DISPLAY -u WAYLAND_DISPLAY HOME="$private" XDG_CONFIG_HOME="$private/config" \
    XDG_CACHE_HOME="$private/cache" BW_SITE="$site" BW_NODE_MODULES="$work/node_modules" \
    node ${BW_TEST_PATTERN:+--test-name-pattern="$BW_TEST_PATTERN"} "$script" "$@"
