#!/bin/sh
# The training run of `make pgo`: perft of two positions and the program's own
# `bench` (fixed-depth searches). With "check" it runs the same work on the
# finished program and fails unless the perft counts and the bench's node total
# are the known ones (the total from the README's "Bench:" line).
set -e
vemo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$(cd "$(dirname "$0")/.." && pwd)/README.md
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
kiwi="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
printf 'perft 5\nsetboard %s\nperft 4\nquit\n' "$kiwi" | "$vemo" > perft.txt
"$vemo" bench > bench.txt
if [ "$2" = check ]; then
  grep -q 'Perft (5): 4865609,' perft.txt
  grep -q 'Perft (4): 4085603,' perft.txt
  total=$(sed -n 's/^Bench: \([0-9]*\)$/\1/p' "$readme")
  grep -q "^$total nodes " bench.txt
  echo "pgo build: perft counts and bench total ($total nodes) as expected"
fi
