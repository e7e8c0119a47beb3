#!/bin/sh
# Builds the web edition, build/web/linkpaper.html, and serves build/web on this machine only:
# scripts/web.sh, then open the address it prints (PORT chooses another port than 8437). The
# page also works opened straight from disk.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
port="${PORT:-8437}"
echo "LinkPaper Magazine: http://127.0.0.1:$port/linkpaper.html (quiet mode: add ?/0)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
