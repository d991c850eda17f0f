// tools/texel/pgn2fen.mjs: training positions from PGN games.
// usage: node pgn2fen.mjs MATCH_DIR [--all] < games.pgn > positions.txt
// Each output line is "FEN;result" with the result from white's view
// (1, 0.5, 0). Kept: positions after the opening's first plies, not in check,
// whose played move is quiet (no capture, no promotion) and not reached by a
// capture (no recapture pending), so that the static score means something.
// A game whose start and moves repeat one read before is skipped: the engine
// is deterministic at a fixed node count, so a repeated opening at the same
// counts replays the same game, which would only weigh its positions twice.
// MATCH_DIR is the match harness's folder, whose node_modules holds chess.js.
import { createRequire } from 'node:module';
import path from 'node:path';
import readline from 'node:readline';

const matchDir = process.argv[2] && process.argv[2] !== '--all' ? process.argv[2] : process.env.MATCH_DIR;
if (!matchDir) {
    console.error('usage: node pgn2fen.mjs MATCH_DIR < games.pgn > positions.txt');
    process.exit(2);
}
const require = createRequire(path.join(path.resolve(matchDir), 'package.json'));
const { Chess } = require('chess.js');

const SKIP_PLIES = 8;  // past the book line the harness starts from
// With --all every position not in check is kept (the tuner resolves it to a
// quiet leaf by its own quiescence search).
const all = process.argv.includes('--all');
let tags = {};
let body = [];
let games = 0, kept = 0, repeats = 0;
const seen = new Set();

function flush() {
    if (body.length === 0 && Object.keys(tags).length === 0) return;
    const result = tags.Result;
    const label = result === '1-0' ? '1' : result === '0-1' ? '0' : result === '1/2-1/2' ? '0.5' : null;
    const text = body.join(' ');
    const fen = tags.FEN;
    tags = {};
    body = [];
    if (label === null) return;
    const moveText = text.replace(/\{[^}]*\}/g, ' ').replace(/\([^)]*\)/g, ' ').replace(/\$\d+/g, ' ');
    const key = `${fen || ''}|${moveText.split(/\s+/).filter(Boolean).join(' ')}`;
    if (seen.has(key)) {
        repeats++;
        return;
    }
    seen.add(key);
    games++;
    const chess = fen ? new Chess(fen) : new Chess();
    const moves = moveText
        .split(/\s+/).filter((t) => t && !/^\d+\.+$/.test(t) && !/^(1-0|0-1|1\/2-1\/2|\*)$/.test(t))
        .map((t) => t.replace(/^\d+\.+/, ''));
    let prevCapture = false;
    let plies = 0;
    const out = [];
    for (const san of moves) {
        const before = chess.fen();
        const inCheck = chess.inCheck();
        let move;
        try {
            move = chess.move(san);
        } catch (e) {
            break;
        }
        plies++;
        const quiet = !move.captured && !move.promotion && !prevCapture;
        if (plies > SKIP_PLIES && !inCheck && (all || quiet)) out.push(before);
        prevCapture = !!move.captured;
    }
    for (const f of out) process.stdout.write(`${f};${label}\n`);
    kept += out.length;
}

const rl = readline.createInterface({ input: process.stdin });
rl.on('line', (line) => {
    const m = /^\[(\w+)\s+"(.*)"\]\s*$/.exec(line);
    if (m) {
        if (body.length) flush();
        tags[m[1]] = m[2];
    } else if (line.trim()) body.push(line.trim());
});
rl.on('close', () => {
    flush();
    console.error(`${games} games (${repeats} repeated games skipped), ${kept} positions`);
});
