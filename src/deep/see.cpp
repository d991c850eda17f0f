// deep/see.cpp: the static exchange evaluation of the move picker and the
// pruning: the material balance of the captures on one square, each side
// taking with its least valuable piece and free to stop, x-rays included.
#include <string.h>
#include "deep/tree.h"

#define EXCHANGE_VALUES                                                                                           \
    {                                                                                                             \
        0, SEE_PAWN, SEE_KNIGHT, SEE_BISHOP, SEE_ROOK, SEE_QUEEN, SEE_KING                                        \
    }
#if VEMO_SPSA
// the tuning build's values follow their options
static int exchange_value[7] = EXCHANGE_VALUES;
void refill_exchange_values()
{
    const int v[7] = EXCHANGE_VALUES;
    memcpy(exchange_value, v, sizeof v);
}
#else
static const int exchange_value[7] = EXCHANGE_VALUES;
#endif

int see_value(int code) { return exchange_value[code < 0 ? -code : code]; }

// The eight lines through a square: movegen's unit steps (mv_k), straight
// first, in the order that settles which of two equal attackers goes first.
static constexpr int line_step[8] = {-10, 10, -1, 1, -11, -9, 9, 11};
static constexpr bool lines_in_order()
{
    for (int l = 0; l < 8; l++)
        if (line_of_step(line_step[l]) != (l < 4 ? LINE_STRAIGHT : LINE_DIAGONAL)) return false;
    return true;
}
static_assert(lines_in_order(), "straight unit steps first, then the diagonal ones");

// The pieces on one line from the target outward, nearest first.
struct Ray {
    int sq[8];
    int dist[8];  // each one's distance from the target, in steps
    int n;
    int next;  // the first not yet used
};

// Whether the piece of code c at distance `dist` along unit step d from the
// target attacks the target once the pieces in front of it are gone: a
// slider on its own kind of line, a king or pawn next to it.
static inline bool attacks_along(int c, int d, int dist)
{
    const int kind = c < 0 ? -c : c;
    if (line_tables.of_kind[kind] & line_tables.of_step[d + 11]) return true;
    if (dist != 1) return false;
    if (kind == KING) return true;
    // a white pawn takes toward rank 8 (from below the target: steps 9, 11 from it)
    return kind == PAWN && (c > 0 ? d == 9 || d == 11 : d == -9 || d == -11);
}

bool see_at_least(const Position *p, const Move &m, int threshold)
{
    if (m.kind == KIND_EN_PASSANT || is_promotion(m.kind)) return 0 >= threshold;  // rare: taken as even
    const int *sq = p->squares;
    const int to = m.to, from = m.from;
    int balance = see_value(sq[to]) - threshold;
    if (balance < 0) return false;  // even a free capture does not reach it
    balance -= see_value(sq[from]);
    if (balance >= 0) return true;  // losing the mover still leaves enough
    // most moves go where no enemy piece can take: one attack test decides
    // (it misses only an enemy slider behind the mover on its own line)
    Position *q = const_cast<Position *>(p);
    if (!(p->color == 1 ? attack_w(q, to) : attack_b(q, to))) return true;

    // every piece that can take on the target, by line and by leap
    Ray lines[8];
    int leaper_sq[8], leapers = 0;
    for (int l = 0; l < 8; l++) {
        Ray &ln = lines[l];
        ln.n = ln.next = 0;
        int x = to + line_step[l];
        int dist = 1;
        for (; sq[x] != BORDER; x += line_step[l], dist++) {
            const int c = sq[x];
            if (c == 0) continue;
            if (!attacks_along(c, line_step[l], dist)) break;  // it blocks the line for good
            ln.sq[ln.n] = x;
            ln.dist[ln.n++] = dist;
        }
    }
    for (int i = 0; i < 8; i++) {
        const int x = to + mv_s[i];
        if (x >= 0 && x < 120 && (sq[x] == KNIGHT || sq[x] == -KNIGHT)) leaper_sq[leapers++] = x;
    }
    bool used_leaper[8] = {false, false, false, false, false, false, false, false};
    // the mover is gone from wherever it stood
    for (int l = 0; l < 8; l++)
        if (lines[l].n > 0 && lines[l].sq[0] == from) lines[l].next = 1;
    for (int i = 0; i < leapers; i++)
        if (leaper_sq[i] == from) used_leaper[i] = true;

    // balance: what the side that just captured keeps if the other side stops
    int side = -p->color;  // now to capture back
    for (;;) {
        // the least valuable attacker of `side`
        int best_value = 1 << 30, best_line = -1, best_leaper = -1;
        for (int l = 0; l < 8; l++) {
            const Ray &ln = lines[l];
            if (ln.next >= ln.n) continue;
            const int c = sq[ln.sq[ln.next]];
            // a piece further out only joins once the one in front has gone
            if (!attacks_along(c, line_step[l], ln.dist[ln.next]) || c * side < 0) continue;
            const int v = see_value(c);
            if (v < best_value) {
                best_value = v;
                best_line = l;
                best_leaper = -1;
            }
        }
        for (int i = 0; i < leapers; i++) {
            if (used_leaper[i] || sq[leaper_sq[i]] * side < 0) continue;
            if (SEE_KNIGHT < best_value) {
                best_value = SEE_KNIGHT;
                best_leaper = i;
                best_line = -1;
            }
        }
        if (best_line < 0 && best_leaper < 0) break;
        if (best_line >= 0) lines[best_line].next++;
        else used_leaper[best_leaper] = true;
        side = -side;
        // the capturer stands on the target now; the balance flips to the other side
        balance = -balance - 1 - best_value;
        if (balance >= 0) {
            // a king may not take when the other side still attacks the square
            if (best_value == SEE_KING) {
                bool defended = false;
                for (int l = 0; l < 8 && !defended; l++) {
                    const Ray &ln = lines[l];
                    if (ln.next >= ln.n) continue;
                    const int c = sq[ln.sq[ln.next]];
                    defended = attacks_along(c, line_step[l], ln.dist[ln.next]) && c * side > 0;
                }
                for (int i = 0; i < leapers && !defended; i++)
                    defended = !used_leaper[i] && sq[leaper_sq[i]] * side > 0;
                if (defended) side = -side;
            }
            break;
        }
    }
    // the side left to move when the exchange ends is the one that lost it
    return side != p->color;
}
