#!/bin/sh
# Fails when a file of the reader includes a header of a layer above its own, or of another room
# on its own layer:
#   console < terminal, issue rules, issue < help, saving < closing, door < reading < shell;
#   tools, tests, bench on top.
#   tests/check_layers.sh SOURCE_DIR
set -eu
cd "$1"

# The room and rank of a path, as "room rank".
layer() {
    case "$1" in
        console/*) echo "console 0" ;;
        terminal/*) echo "terminal 1" ;;
        issue/rules/*) echo "rules 1" ;;
        issue/* | content/*) echo "issue 1" ;;
        help/*) echo "help 2" ;;
        saving/*) echo "saving 2" ;;
        closing/*) echo "closing 3" ;;
        door/*) echo "door 3" ;;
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
