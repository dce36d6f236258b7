#!/usr/bin/env bash
# Draws the team's picture for the about box and the splash screen (760 x 419): a tree of
# codes on a blue gradient. Run once; the result is committed as src/ui/images/morvel.jpg.
set -euo pipefail
out=${1:-"$(dirname "$0")/../src/ui/images/morvel.jpg"}

# Nodes as "x y code"; the parent of each node is given by the edges below.
nodes=(
    "90 210 01"
    "270 100 01.1" "270 210 01.2" "270 320 01.3"
    "460 60 01.11" "460 140 01.12" "460 210 01.21" "460 290 01.31" "460 360 01.32"
    "650 40 01.11.1" "650 100 01.11.2" "650 180 01.12.1" "650 250 01.21.1" "650 330 01.31.1"
)
edges=("0 1" "0 2" "0 3" "1 4" "1 5" "2 6" "3 7" "3 8" "4 9" "4 10" "5 11" "6 12" "7 13")

draw=()
for e in "${edges[@]}"; do
    read -r a b <<<"$e"
    read -r x1 y1 _ <<<"${nodes[$a]}"
    read -r x2 y2 _ <<<"${nodes[$b]}"
    mid=$(((x1 + x2) / 2))
    draw+=(-draw "path 'M $((x1 + 48)),$y1 C $mid,$y1 $mid,$y2 $((x2 - 48)),$y2'")
done
labels=()
for n in "${nodes[@]}"; do
    read -r x y code <<<"$n"
    draw+=(-draw "roundrectangle $((x - 48)),$((y - 15)) $((x + 48)),$((y + 15)) 8,8")
    labels+=(-draw "text $((x - 380)),$((y - 209)) '$code'")
done

convert -size 760x419 gradient:'#1d3f6e'-'#2f8f9d' \
    \( -size 760x419 xc:none -fill 'rgba(255,255,255,0.05)' \
       -draw "circle 640,360 640,120" -draw "circle 120,40 120,-140" \) -composite \
    -stroke 'rgba(255,255,255,0.55)' -strokewidth 2 -fill none "${draw[@]:0:$((${#edges[@]} * 2))}" \
    -stroke 'rgba(255,255,255,0.85)' -strokewidth 1.5 -fill 'rgba(255,255,255,0.16)' \
    "${draw[@]:$((${#edges[@]} * 2))}" \
    -stroke none -fill white -font DejaVu-Sans-Bold -pointsize 14 -gravity center "${labels[@]}" \
    -quality 90 "$out"
echo "$out"
