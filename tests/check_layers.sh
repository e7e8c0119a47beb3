#!/bin/sh
# Fails when a file of the reader includes a header of a layer above its own, or of another room
# on its own layer:
#   console < issue < help, saving < closing sequence < reading < shell; tools, tests, bench on top.
# The closing sequence lives in shell/ but is a layer of its own below reading: the menus end
# the program through it just as Page One does.
#   tests/check_layers.sh SOURCE_DIR
set -eu
cd "$1"

# The room and rank of a path, as "room rank".
layer() {
    case "$1" in
        console/*) echo "console 0" ;;
        issue/* | content/*) echo "issue 1" ;;
        help/*) echo "help 2" ;;
        saving/*) echo "saving 2" ;;
        shell/closing_sequence.*) echo "closing 3" ;;
        reading/*) echo "reading 4" ;;
        shell/*) echo "shell 5" ;;
        *) echo "top 6" ;;
    esac
}

status=0
files=$(find . \( -path ./build -o -path ./.git -o -path ./tests -o -path ./tools -o -path ./bench \
                  -o -path ./issue/content \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
for file in $files; do
    set -- $(layer "$file")
    room=$1 rank=$2
    for header in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
        set -- $(layer "$header")
        if [ "$1" != "$room" ] && [ "$2" -ge "$rank" ]; then
            echo "$file includes $header: $1 is not below $room"
            status=1
        fi
    done
done
exit "$status"
