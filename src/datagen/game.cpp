// datagen/game.cpp: one self-play game: a random opening, balanced by a short
// search; then every move searched to the node count, the quiet positions
// kept as records, the game ended by the rules or by the scores as the match
// harness ends it, and the result written into the records.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "datagen/datagen.h"

void datagen_defaults(DatagenPlan *plan)
{
    memset(plan, 0, sizeof *plan);
    plan->seed = 1;
    plan->games = 0;
    plan->nodes = 5000;
    plan->hard_nodes = 20000;
    plan->table_mb = 2;
    plan->plies_min = 8;
    plan->plies_max = 9;
    plan->balance_cp = 300;
    plan->resign_moves = 3;
    plan->resign_cp = 1000;
    plan->draw_move_number = 40;
    plan->draw_moves = 8;
    plan->draw_cp = 10;
    plan->max_moves = 200;
    snprintf(plan->eval, sizeof plan->eval, "%s", eval_default_name());
}

const char *game_end_name(int end)
{
    static const char *const names[] = {"mate",   "stalemate", "material", "fifty",     "repetition",
                                        "resign", "drawn",     "move cap", "no opening"};
    return end >= 0 && end <= END_NO_OPENING ? names[end] : "?";
}

// ---- adjudication ----
void adjudicator_start(Adjudicator *a) { memset(a, 0, sizeof *a); }

int adjudicator_update(Adjudicator *a, const DatagenPlan *plan, int color, int score, int move_number, int *end)
{
    const int c = color == 1 ? 0 : 1, o = 1 - c;
    // the side this score puts behind: 1 White, -1 Black, 0 none
    const int loser = score >= plan->resign_cp ? -color : score <= -plan->resign_cp ? color : 0;
    if (loser != 0 && loser == a->loser[c]) {
        a->behind[c]++;
    } else {
        a->loser[c] = loser;
        a->behind[c] = loser != 0 ? 1 : 0;
    }
    if (loser != 0 && a->loser[o] == loser && a->behind[c] >= plan->resign_moves &&
        a->behind[o] >= plan->resign_moves) {
        *end = END_RESIGN;
        return loser == 1 ? RESULT_BLACK_WINS : RESULT_WHITE_WINS;
    }
    const bool near = move_number > plan->draw_move_number && score <= plan->draw_cp && score >= -plan->draw_cp;
    a->level[c] = near ? a->level[c] + 1 : 0;
    if (a->level[c] >= plan->draw_moves && a->level[o] >= plan->draw_moves) {
        *end = END_DRAWN;
        return RESULT_DRAW;
    }
    return -1;
}

// ---- the rules' draws ----
bool insufficient_material(const Position *p)
{
    int pieces = 0, minors = 0, bishops = 0, bishop_colours = 0;
    for (int s = 21; s <= 98; s++) {
        const int c = p->squares[s], k = c < 0 ? -c : c;
        if (c == 0 || c == BORDER || k == KING) continue;
        if (k == PAWN || k == ROOK || k == QUEEN) return false;
        pieces++;
        minors++;
        if (k == BISHOP) {
            bishops++;
            bishop_colours += (s / 10 + s % 10) & 1;
        }
    }
    if (pieces == 0 || minors == 1) return true;
    return bishops == pieces && (bishop_colours == 0 || bishop_colours == bishops);
}

// The key of a position for the repetition count: the table's key (castling
// rights in), with an en-passant square only when a pawn stands ready to take.
static uint64_t repetition_key(const Position *p)
{
    uint64_t k = table_key(p);
    const int e = p->ep_field;
    if (e != 0) {
        const int pawn = p->color == 1 ? PAWN : -PAWN, at = e + 10 * p->color;  // beside the pawn that moved
        if (p->squares[at - 1] != pawn && p->squares[at + 1] != pawn) k ^= ephashkey[e];
    }
    return k;
}

// ---- the game's draws: a 64-bit generator seeded by (seed, index) ----
static uint64_t mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

static uint64_t draw(uint64_t *state)
{
    *state += 0x9e3779b97f4a7c15ull;
    return mix(*state - 0x9e3779b97f4a7c15ull);
}

// 0..n - 1, near enough uniform for n of a move list.
static int draw_below(uint64_t *state, int n) { return (int)((draw(state) >> 32) * (uint64_t)n >> 32); }

// ---- openings ----
int openings_load(OpeningSet *o, const Position *start, const char *path)
{
    o->list = NULL;
    o->count = 0;
    if (path == NULL || path[0] == 0) {
        o->list = (Position *)malloc(sizeof(Position));
        if (o->list == NULL) return 0;
        o->list[0] = *start;
        o->count = 1;
        return 1;
    }
    FILE *f = fopen(path, "r");
    if (f == NULL) return 0;
    int capacity = 0;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        // the board, side, castling and en-passant fields, then the EPD's move counters
        char fields[4][128];
        if (sscanf(line, "%127s %127s %127s %127s", fields[0], fields[1], fields[2], fields[3]) != 4) continue;
        int hmvc = 0, fmvn = 1;
        const char *h = strstr(line, "hmvc "), *m = strstr(line, "fmvn ");
        if (h) hmvc = atoi(h + 5);
        if (m) fmvn = atoi(m + 5);
        char fen[600];
        snprintf(fen, sizeof fen, "%s %s %s %s %d %d", fields[0], fields[1], fields[2], fields[3], hmvc,
                 fmvn > 0 ? fmvn : 1);
        if (o->count == capacity) {
            capacity = capacity ? 2 * capacity : 1024;
            Position *grown = (Position *)realloc(o->list, sizeof(Position) * (size_t)capacity);
            if (grown == NULL) break;
            o->list = grown;
        }
        Position *p = &o->list[o->count];
        init(p);
        fenread(p, fen);
        if (position_ok(p)) o->count++;
    }
    fclose(f);
    return o->count > 0;
}

void openings_free(OpeningSet *o)
{
    free(o->list);
    o->list = NULL;
    o->count = 0;
}

// ---- a game ----
// The search's score beyond any margin is a mate.
static inline bool is_mate_score(int v) { return v > MATE_BOUND || v < -MATE_BOUND; }

// A random opening into *p: a position of the set, then the plan's random
// plies, none of them ending the game. False when a ply finds no move.
static bool random_opening(const DatagenPlan *plan, const OpeningSet *o, uint64_t *state, Position *p)
{
    *p = o->list[o->count > 1 ? draw_below(state, o->count) : 0];
    const int span = plan->plies_max - plan->plies_min + 1;
    const int plies = plan->plies_min + (span > 1 ? draw_below(state, span) : 0);
    Move list[256];
    for (int i = 0; i < plies; i++) {
        const int n = makemovelist(p, list);
        if (n == 0) return false;
        domove(list[draw_below(state, n)], p);
    }
    return makemovelist(p, list) > 0 && p->fifty < 100 && !insufficient_material(p);
}

void datagen_game(LoneSearch *s, const DatagenPlan *plan, const OpeningSet *o, uint64_t index, GameRecord *g)
{
    uint64_t state = mix(plan->seed ^ mix(index ^ 0x5851f42d4c957f2dull));
    g->moves_n = 0;
    g->records_n = 0;
    g->result = RESULT_DRAW;
    g->end = END_NO_OPENING;
    g->openings_tried = 0;

    // an opening that a short search finds near enough to equal
    Position p;
    bool found = false;
    while (!found && g->openings_tried < 1000) {
        g->openings_tried++;
        lone_new_game(s);
        if (!random_opening(plan, o, &state, &p)) continue;
        const LoneResult r = lone_search(s, &p, plan->nodes, plan->hard_nodes);
        found = r.depth > 0 && r.score <= plan->balance_cp && r.score >= -plan->balance_cp;
    }
    if (!found) return;
    g->start = p;

    static const int max_plies = GAME_PLIES_MAX - 1;
    const int cap = 2 * plan->max_moves < max_plies ? 2 * plan->max_moves : max_plies;
    // the keys since the opening, for threefold repetition
    static __thread uint64_t keys[GAME_PLIES_MAX + 1];
    keys[0] = repetition_key(&p);
    Adjudicator a;
    adjudicator_start(&a);
    Move list[256];
    int end = -1, result = RESULT_DRAW;
    for (int n = 0; end < 0; n++) {
        if (n >= cap) {
            end = END_MOVE_CAP;
            break;
        }
        const LoneResult r = lone_search(s, &p, plan->nodes, plan->hard_nodes);
        const Move m = r.best;
        const int color = p.color, move_number = (p.halfmove_nr + 1) / 2;
        // a quiet position: not in check, a quiet best move, a score that is no mate
        if (!imschach(&p) && m.captured == 0 && !is_promotion_kind(m.kind) && !is_mate_score(r.score))
            record_pack(&p, color == 1 ? r.score : -r.score, RESULT_DRAW, p.halfmove_nr - 1,
                        &g->records[g->records_n++]);
        domove(m, &p);
        g->moves[n] = m;
        g->scores[n] = r.score;
        g->moves_n = n + 1;
        keys[n + 1] = repetition_key(&p);

        // the rules first, then the scores, in the harness's order
        if (makemovelist(&p, list) == 0) {
            end = imschach(&p) ? END_MATE : END_STALEMATE;
            if (end == END_MATE) result = color == 1 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
        } else if (insufficient_material(&p)) {
            end = END_MATERIAL;
        } else if (p.fifty >= 100) {
            end = END_FIFTY;
        } else {
            int seen = 0;
            for (int k = n + 1; k >= 0; k--) seen += keys[k] == keys[n + 1];
            if (seen >= 3) {
                end = END_REPETITION;
            } else {
                const int adjudged = adjudicator_update(&a, plan, color, r.score, move_number, &end);
                if (adjudged >= 0) result = adjudged;
            }
        }
    }
    g->end = end;
    g->result = result;
    for (int i = 0; i < g->records_n; i++) g->records[i].result = (uint8_t)result;
}
