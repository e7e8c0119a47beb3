#!/bin/sh
# The build's font step takes the console font whole, and stops, naming the glyph, when one of
# the 256 is missing: here the letter A and the smiling face of 0x01 blanked in turn.
#   font_check.sh FONT_EMBED FONT.psf.gz SCRATCH_DIR
set -eu
embed=$1 font=$2 scratch=$3
mkdir -p "$scratch"
gzip -dc "$font" > "$scratch/whole.psf"
"$embed" "$scratch/whole.psf" "$scratch/whole.cpp"
grep -q "const VgaFont VGA_FONT" "$scratch/whole.cpp"
for glyph in 65 1; do
    cp "$scratch/whole.psf" "$scratch/blanked.psf"
    dd if=/dev/zero of="$scratch/blanked.psf" bs=1 seek=$((4 + glyph * 16)) count=16 conv=notrunc 2>/dev/null
    if "$embed" "$scratch/blanked.psf" "$scratch/blanked.cpp" 2>"$scratch/message"; then
        echo "a font without glyph $glyph was taken" >&2
        exit 1
    fi
    grep -q "glyph $(printf '0x%02X' "$glyph") of code page 437 is missing" "$scratch/message"
done
echo "font check: the whole font taken, each blanked glyph named"
