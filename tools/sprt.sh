#!/usr/bin/env bash
# An SPRT of one build of the engine against another under real clocks, with
# the match harness: both with the table (Hash 16) and one thread unless
# OPTS says otherwise.
#   MATCH=/path/to/match tools/sprt.sh NEW OLD [TC] [CONCURRENCY] [BOUNDS] [OUT]
# MATCH is the folder of match.mjs (npm ci done there); OUT a folder for the
# PGN, JSON and log (default sprt-<date>). SEED (default 1) picks the order of
# the openings: a second run beside a first needs another. NEW_OPTS and
# OLD_OPTS add options to one side only (EvalFile=net.nnue against
# EvalFile=tapered tests a net with one build).
set -euo pipefail
new=$(readlink -f "$1")
old=$(readlink -f "$2")
tc=${3:-10+0.1}
conc=${4:-6}
bounds=${5:-0,5}
out=$(readlink -f "${6:-sprt-$(date +%Y%m%d-%H%M%S)}")
match=${MATCH:?set MATCH to the folder of match.mjs}
opts=${OPTS:-Hash=16 Threads=1}
mkdir -p "$out"
args=()
for o in $opts; do args+=(--opt1 "$o" --opt2 "$o"); done
for o in ${NEW_OPTS:-}; do args+=(--opt1 "$o"); done
for o in ${OLD_OPTS:-}; do args+=(--opt2 "$o"); done
cd "$match"
exec node match.mjs --e1 "$new" --name1 new --cwd1 "$out/run/new-{slot}" \
  --e2 "$old" --name2 old --cwd2 "$out/run/old-{slot}" "${args[@]}" \
  --sprt="$bounds" --games 20000 --tc "$tc" --concurrency "$conc" \
  --openings openings/balanced-3000.epd --order random --seed "${SEED:-1}" \
  --resign 3,1000 --draw 40,8,10 --pgn "$out/games.pgn" --json "$out/summary.json" >"$out/log.txt" 2>&1
