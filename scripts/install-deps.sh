#!/bin/sh
# Installs what linkpaper needs, when it is missing (Debian): `build` for the reader alone,
# `web` for the web edition (emscripten and the PC font), `test` (the default) for the tests,
# fuzzers and benchmarks as well, the browser tests' Chromium and npm packages among them.
set -eu
cd "$(dirname "$0")/.."
build_packages="cmake ninja-build g++ pkg-config libncurses-dev"
web_packages="emscripten console-data python3"
test_packages="libgtest-dev libbenchmark-dev libvterm-dev tmux clang libclang-rt-14-dev clang-tidy ansilove xvfb xfonts-base xterm xdotool x11-apps chromium systemd inetutils-telnet lrzsz lintian"
case "${1:-test}" in
    build) packages="$build_packages" ;;
    web) packages="$build_packages $web_packages" ;;
    test) packages="$build_packages $web_packages $test_packages" ;;
    *) echo "usage: scripts/install-deps.sh [build|web|test]" >&2; exit 2 ;;
esac
missing=""
for package in $packages; do
    dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
# A node and npm from elsewhere serve as well as Debian's.
if [ "${1:-test}" = test ]; then
    command -v node >/dev/null 2>&1 || missing="$missing nodejs"
    command -v npm >/dev/null 2>&1 || missing="$missing npm"
fi
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
fi
# The browser tests' packages, as their lock file pins them.
if [ "${1:-test}" = test ] && { [ ! -e web/tests/node_modules/.package-lock.json ] ||
        [ web/tests/package-lock.json -nt web/tests/node_modules/.package-lock.json ]; }; then
    npm ci --prefix web/tests --no-audit --no-fund
fi
