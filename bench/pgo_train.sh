#!/bin/sh
# The training run of `make pgo`: perft and fixed-depth searches of a few
# positions, each search in a process of its own (a line sent during a search
# would be read by it). With "check" it runs the same work on the finished
# program and fails unless the perft counts and the search's node count are
# the known ones.
set -e
vemo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
kiwi="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
rook="8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
printf 'perft 5\nsetboard %s\nperft 4\nquit\n' "$kiwi" | "$vemo" > perft.txt
printf 'uci\nposition startpos\ngo depth 7\n' | "$vemo" > start.txt
printf 'uci\nposition fen %s\ngo depth 6\n' "$kiwi" | "$vemo" > kiwi.txt
printf 'uci\nposition fen %s\ngo depth 9\n' "$rook" | "$vemo" > rook.txt
if [ "$2" = check ]; then
  grep -q 'Perft (5): 4865609,' perft.txt
  grep -q 'Perft (4): 4085603,' perft.txt
  grep -q '^info depth 6 .* nodes 1012958 ' kiwi.txt
  echo "pgo build: perft and search counts as expected"
fi
