#!/usr/bin/env bash
# Renders every sprite source assets/art/<name>.svg to assets/sprites/<name>.png at the
# size listed in assets/art/manifest.txt. Needs rsvg-convert (Debian package librsvg2-bin).
# The PNGs are committed, so building the game never needs this script.
#
#   scripts/make_pngs.sh            render all sprites
#   scripts/make_pngs.sh piece_0    render only the named sprites
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
art="$root/assets/art"
out="$root/assets/sprites"
manifest="$art/manifest.txt"

command -v rsvg-convert >/dev/null || {
    echo "rsvg-convert not found: apt-get install librsvg2-bin" >&2
    exit 1
}
mkdir -p "$out"

want=" $* "
status=0
count=0
declare -A listed=()
while IFS=$'\t' read -r name width height _what; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    listed[$name]=1
    if [[ $# -gt 0 && "$want" != *" $name "* ]]; then
        continue
    fi
    src="$art/$name.svg"
    if [[ ! -f "$src" ]]; then
        echo "missing source: assets/art/$name.svg" >&2
        status=1
        continue
    fi
    # Fixed output size; the alpha channel is kept, the background stays transparent.
    rsvg-convert --width "$width" --height "$height" --format png \
        --output "$out/$name.png" "$src"
    count=$((count + 1))
done <"$manifest"

# Every source must have a manifest line, or the game would never load it.
for src in "$art"/*.svg; do
    name="$(basename "$src" .svg)"
    if [[ -z "${listed[$name]:-}" ]]; then
        echo "assets/art/$name.svg has no line in manifest.txt" >&2
        status=1
    fi
done

echo "rendered $count sprites into assets/sprites"
exit $status
