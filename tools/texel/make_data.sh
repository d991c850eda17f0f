#!/bin/sh
# tools/texel/make_data.sh: training data for the tuner from the engine's own games.
# usage: sh tools/texel/make_data.sh MATCH_DIR ENGINE OUT_DIR [GAMES] [NODES] [CONCURRENCY] [FIRST_PASS]
# Plays ENGINE against itself (Hash 16, a fixed node count per move, a generous
# clock) from the balanced openings in MATCH_DIR/openings, writes the games to
# OUT_DIR/pass-*/games.pgn and every position not in check past the opening,
# labelled by the result, to OUT_DIR/positions.txt (the tuner resolves each to
# the quiet leaf of its quiescence search). The data stays out of the repository.
# Its first line, from "#" on, says where it came from: the engine's commit
# (COMMIT, else that of the tree the binary lies in), the games, the nodes and
# the passes; the tuner copies it into weights.cpp.
#
# At a fixed node count the engine is deterministic, so an opening played twice
# at the same counts (or with colours swapped) is the same game. The games are
# therefore played in passes over the openings, each opening once with each
# colour; in pass r (from FIRST_PASS, default 0) the two sides search
# NODES + 100(r+1) and NODES - 100(r+1) nodes, so every game of a pass and of
# each pass is its own. pgn2fen.mjs skips any game that still repeats one.
# Stopped early (kill the harness), run the last line by hand.
set -e
MATCH=${1:?match harness folder}
ENGINE=${2:?engine binary}
OUT=${3:?output folder}
GAMES=${4:-20000}
NODES=${5:-6000}
JOBS=${6:-6}
PASS=${7:-0}
HERE=$(cd "$(dirname "$0")" && pwd)
BOOK="$MATCH/openings/balanced-3000.epd"
PER_PASS=$((2 * $(grep -c . "$BOOK")))
mkdir -p "$OUT"
ENGINE=$(cd "$(dirname "$ENGINE")" && pwd)/$(basename "$ENGINE")
if [ -z "${COMMIT:-}" ]; then
    COMMIT=$(git -C "$(dirname "$ENGINE")" rev-parse --short=12 HEAD 2>/dev/null || echo unknown)
    git -C "$(dirname "$ENGINE")" diff --quiet HEAD 2>/dev/null || COMMIT="$COMMIT+changes"
fi
FIRST=$PASS
start=$(date +%s)
left=$GAMES
while [ "$left" -gt 0 ]; do
    n=$((left < PER_PASS ? left : PER_PASS))
    more=$((NODES + 100 * (PASS + 1)))
    fewer=$((NODES - 100 * (PASS + 1)))
    if [ "$fewer" -lt 1 ]; then
        echo "make_data.sh: pass $PASS would search fewer than 1 node; use more NODES or fewer GAMES" >&2
        exit 2
    fi
    d="$OUT/pass-$PASS"
    mkdir -p "$d"
    nice -n 10 node "$MATCH/match.mjs" --e1 "$ENGINE" --name1 a --cwd1 "$d/run/a-{slot}" \
        --e2 "$ENGINE" --name2 b --cwd2 "$d/run/b-{slot}" --opt1 Hash=16 --opt2 Hash=16 \
        --nodes1 "$more" --nodes2 "$fewer" \
        --tc 60+1 --games "$n" --concurrency "$JOBS" \
        --openings "$BOOK" --order random --seed "$((${SEED:-1} + PASS))" \
        --resign 3,1000 --draw 40,8,10 --pgn "$d/games.pgn" --json "$d/summary.json" > "$d/match.txt"
    left=$((left - n))
    PASS=$((PASS + 1))
done
{
    echo "# engine $COMMIT against itself, $GAMES games at $NODES +/- 100(r+1) nodes a move, passes $FIRST to $((PASS - 1)), $(basename "$BOOK") seed ${SEED:-1}, $(date -u +%Y-%m-%d)"
    cat "$OUT"/pass-*/games.pgn | node "$HERE/pgn2fen.mjs" "$MATCH" --all
} > "$OUT/positions.txt"
echo "games and positions in $(($(date +%s) - start)) s: $(grep -vc '^#' "$OUT/positions.txt") positions"
