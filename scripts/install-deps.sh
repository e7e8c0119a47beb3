#!/bin/sh
# Installs what building and testing linkpaper needs, when it is missing (Debian).
set -eu
packages="cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libbenchmark-dev libvterm-dev tmux clang libclang-rt-14-dev ansilove"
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
