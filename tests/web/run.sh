#!/usr/bin/env bash
# Runs a script of tests/web or bench/ against the built site in Debian's Chromium:
#   tests/web/run.sh SITE WORKDIR SCRIPT [ARGS...]
# playwright-core is installed as package-lock.json pins it (npm ci) into WORKDIR, once per
# lock file; the browser is the system's, never a downloaded one. Chromium and npm get a
# private home, so nothing of the caller's is touched.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=$1 work=$2 script=$3
shift 3
[ -f "$site/index.html" ] || { echo "run.sh: no site in $site (make web builds it)" >&2; exit 1; }
mkdir -p "$work"
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/playwright-core" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$work/"
    env HOME="$private" PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 \
        npm ci --prefix "$work" --cache "$work/npm-cache" --no-audit --no-fund --loglevel=error >/dev/null
fi
exec env -u DISPLAY -u WAYLAND_DISPLAY HOME="$private" XDG_CONFIG_HOME="$private/config" \
    XDG_CACHE_HOME="$private/cache" BW_SITE="$site" BW_NODE_MODULES="$work/node_modules" \
    node "$script" "$@"
