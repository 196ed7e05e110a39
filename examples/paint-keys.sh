#!/bin/bash
# The keys that draw the picture of raster-paint in docs/display-and-input.md, as a terminal
# sends them: a spiral in each of the ten colours, steps of eight pixels
# (Ctrl with the arrows), and Esc at the end.
right=$'\e[1;5C' left=$'\e[1;5D' up=$'\e[1;5A' down=$'\e[1;5B'
repeat() { local k; for ((k = 0; k < $2; ++k)); do printf '%s' "$1"; done; }
keys=""
length=2
for colour in P Q R S 15~ 17~ 18~ 19~ 20~ 21~; do
  case $colour in P | Q | R | S) keys+=$'\eO'$colour ;; *) keys+=$'\e['$colour ;; esac
  keys+=$(repeat "$right" $length)$(repeat "$down" $length)
  length=$((length + 1))
  keys+=$(repeat "$left" $length)$(repeat "$up" $length)
  length=$((length + 1))
done
printf '%s\e' "$keys"
