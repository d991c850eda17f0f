#!/usr/bin/env bash
# An SPRT of one build with tablebases against the same build without them,
# from endings of 4 to 6 pieces (tools/syzygy/openings.epd). No resignation
# by score: a won ending must be won on the board.
#   MATCH=/path/to/match tools/syzygy/sprt.sh ENGINE TABLES [TC] [CONCURRENCY] [BOUNDS] [OUT]
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
engine=$(readlink -f "$1")
tables=$(readlink -f "$2")
tc=${3:-10+0.1}
conc=${4:-3}
bounds=${5:--3,1}
out=$(readlink -f "${6:-sprt-syzygy-$(date +%Y%m%d-%H%M%S)}")
match=${MATCH:?set MATCH to the folder of match.mjs}
mkdir -p "$out"
cd "$match"
exec node match.mjs --e1 "$engine" --name1 tables --cwd1 "$out/run/tables-{slot}" \
  --e2 "$engine" --name2 none --cwd2 "$out/run/none-{slot}" \
  --opt1 Hash=16 --opt1 Threads=1 --opt1 "SyzygyPath=$tables" --opt2 Hash=16 --opt2 Threads=1 \
  --sprt="$bounds" --games 20000 --tc "$tc" --concurrency "$conc" \
  --openings "$here/openings.epd" --order random --seed "${SEED:-1}" \
  --draw 40,8,10 --pgn "$out/games.pgn" --json "$out/summary.json" >"$out/log.txt" 2>&1
