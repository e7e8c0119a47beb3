#!/bin/sh
# Installs what linkpaper needs, when it is missing (Debian): `build` for the reader alone,
# `test` (the default) for the tests, fuzzers and benchmarks as well.
set -eu
build_packages="cmake ninja-build g++ pkg-config libncurses-dev"
test_packages="libgtest-dev libbenchmark-dev libvterm-dev tmux clang libclang-rt-14-dev clang-tidy ansilove xvfb xfonts-base xterm xdotool x11-apps"
case "${1:-test}" in
    build) packages="$build_packages" ;;
    test) packages="$build_packages $test_packages" ;;
    *) echo "usage: scripts/install-deps.sh [build|test]" >&2; exit 2 ;;
esac
missing=""
for package in $packages; do
    dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
# shellcheck disable=SC2086
$sudo apt-get install -y $missing
