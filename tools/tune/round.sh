#!/bin/sh
# tools/tune/round.sh: one tuning round of the tapered evaluation, end to end,
# from a clean checkout: the engine as the tree builds it plays the data
# (tools/texel/make_data.sh), the tuner fits the weights to it and to the
# data of earlier rounds (make tune, which rewrites src/eval/weights.cpp with
# its provenance), and an SPRT of the new build against the old one decides
# (tools/sprt.sh). Commit weights.cpp only when the SPRT accepts.
#
# usage: MATCH=/path/to/match tools/tune/round.sh OUT [GAMES] [NODES] [CONCURRENCY] [EARLIER_DATA...]
#   OUT          a folder for the two builds, the data, the fit's log and the SPRT
#   GAMES        games of the new data set (default 12000) at NODES a move (default 6000)
#   CONCURRENCY  games at once, for the data and the SPRT (default 6)
#   EARLIER_DATA positions.txt files of earlier rounds, fitted together with the new one
# MATCH is the match harness's folder (match.mjs, its openings, `npm ci` done);
# TC (default 10+0.1) and BOUNDS (default 0,5) are the SPRT's; EPOCHS and PULL the tuner's.
set -eu
OUT=${1:?output folder}
GAMES=${2:-12000}
NODES=${3:-6000}
JOBS=${4:-6}
shift $(($# < 4 ? $# : 4))
: "${MATCH:?set MATCH to the folder of match.mjs}"
TREE=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
cd "$TREE"
COMMIT=$(git rev-parse --short=12 HEAD)
git diff --quiet HEAD -- src || COMMIT="$COMMIT+changes"

echo "== the old build ($COMMIT)"
make JOBS=3 > "$OUT/build-old.log"
cp build/vemo "$OUT/old"

echo "== the data: $GAMES games at $NODES nodes"
COMMIT=$COMMIT sh tools/texel/make_data.sh "$MATCH" "$OUT/old" "$OUT/data" "$GAMES" "$NODES" "$JOBS"
# the earlier rounds first, each with its own "#" line, then this one's
cat "$@" "$OUT/data/positions.txt" > "$OUT/positions.txt"

echo "== the fit"
make tune DATA="$OUT/positions.txt" ${EPOCHS:+EPOCHS=$EPOCHS} ${PULL:+PULL=$PULL} 2> "$OUT/fit.log"
tail -n 2 "$OUT/fit.log"
make JOBS=3 > "$OUT/build-new.log"
cp build/vemo "$OUT/new"
build/vemo bench | tail -n 1

echo "== the SPRT of the new weights against the old ones"
MATCH=$MATCH tools/sprt.sh "$OUT/new" "$OUT/old" "${TC:-10+0.1}" "$JOBS" "${BOUNDS:-0,5}" "$OUT/sprt"
tail -n 5 "$OUT/sprt/log.txt"
echo "the new weights are in src/eval/weights.cpp; the SPRT's verdict is above (and in $OUT/sprt)"
