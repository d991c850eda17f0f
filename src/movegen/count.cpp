// movegen/count.cpp: count_legal_moves, the leaf counter of perft. It decides
// every candidate exactly as makemovelist does, but writes no list.
#include "movegen/rules.h"

template <int C> static inline int attacked(Position *p, int s)
{
    return C == 1 ? attack_w(p, s) : attack_b(p, s);
}
template <int C> static inline int probe_piece(Position *p, int a, int b)
{
    return C == 1 ? t_mv_p_w(p, a, b) : t_mv_p_b(p, a, b);
}
template <int C> static inline int probe_pawn(Position *p, int a, int b)
{
    return C == 1 ? t_mv_B_w(p, a, b) : t_mv_B_b(p, a, b);
}
template <int C> static inline int probe_king(Position *p, int a, int b)
{
    return C == 1 ? t_mv_k_w(p, a, b) : t_mv_k_b(p, a, b);
}

// Is the mover's king on K in check by a knight, a pawn or the enemy king?
// scan_enemy answers for the sliders.
template <int C> static inline int checked_by_others(const Position *p, int K)
{
    const int *sq = p->squares;
    const int knight = -2 * C;
    if (sq[K + 21] == knight || sq[K - 21] == knight || sq[K + 19] == knight || sq[K - 19] == knight ||
        sq[K + 12] == knight || sq[K - 12] == knight || sq[K + 8] == knight || sq[K - 8] == knight)
        return 1;
    if (C == 1 ? (sq[K - 9] == -1 || sq[K - 11] == -1) : (sq[K + 9] == 1 || sq[K + 11] == 1)) return 1;
    return leaps(C == 1 ? p->bking : p->wking, K, 1);
}

// Moves of a slider along d: empty squares plus an enemy piece ending the ray.
template <int C> static inline int ray_count(const int *sq, int s, int d)
{
    int t = s + d, n = 0;
    while (sq[t] == 0) {
        n++;
        t += d;
    }
    return n + is_enemy<C>(sq[t]);
}
template <int C, int D> static inline int ray_count(const int *sq, int s)
{
    int c;
    const int n = first_along<D>(sq, s, &c);
    return n + is_enemy<C>(c);
}

// The same when every target must be tried on the board (king in check).
template <int C> static inline int ray_count_probed(Position *p, int s, int d)
{
    const int *sq = p->squares;
    int t = s + d, n = 0;
    for (; sq[t] == 0; t += d) n += !probe_piece<C>(p, s, t);
    if (is_enemy<C>(sq[t])) n += !probe_piece<C>(p, s, t);
    return n;
}

// A free piece on s (code `piece` seen from the mover): every candidate is
// legal; en passant is counted apart.
template <int C> static inline int count_free(const int *sq, int s, int piece)
{
    const int up = -10 * C;
    switch (piece) {
    case 1: {
        const bool promoting = C == 1 ? s <= 38 : s > 80;
        const int per = promoting ? 4 : 1;
        int n = 0;
        if (sq[s + up] == 0) {
            n += per;
            const bool home = C == 1 ? s > 80 : s <= 38;
            if (home && sq[s + 2 * up] == 0) n++;
        }
        return n + per * (is_enemy<C>(sq[s + up + 1]) + is_enemy<C>(sq[s + up - 1]));
    }
    case 2:
        return empty_or_enemy<C>(sq[s + 19]) + empty_or_enemy<C>(sq[s - 19]) + empty_or_enemy<C>(sq[s + 8]) +
               empty_or_enemy<C>(sq[s - 8]) + empty_or_enemy<C>(sq[s + 12]) + empty_or_enemy<C>(sq[s - 12]) +
               empty_or_enemy<C>(sq[s + 21]) + empty_or_enemy<C>(sq[s - 21]);
    case 3:
        return ray_count<C, 9>(sq, s) + ray_count<C, -9>(sq, s) + ray_count<C, 11>(sq, s) + ray_count<C, -11>(sq, s);
    case 4:
        return ray_count<C, 1>(sq, s) + ray_count<C, -1>(sq, s) + ray_count<C, 10>(sq, s) + ray_count<C, -10>(sq, s);
    case 5:
        return ray_count<C, 1>(sq, s) + ray_count<C, -1>(sq, s) + ray_count<C, 10>(sq, s) +
               ray_count<C, -10>(sq, s) + ray_count<C, 9>(sq, s) + ray_count<C, -9>(sq, s) +
               ray_count<C, 11>(sq, s) + ray_count<C, -11>(sq, s);
    }
    return 0;
}

// A piece pinned with step `pin` from the king K: only moves along the pin line.
template <int C> static inline int count_pinned(const int *sq, int K, int s, int piece, int pin)
{
    const int up = -10 * C;
    const bool diagonal = pin == 9 || pin == -9 || pin == 11 || pin == -11;
    switch (piece) {
    case 1: {
        const bool promoting = C == 1 ? s <= 38 : s > 80;
        const int per = promoting ? 4 : 1;
        int n = 0;
        if (pin == up || pin == -up) {
            if (sq[s + up] == 0) {
                n += per;
                const bool home = C == 1 ? s > 80 : s <= 38;
                if (home && sq[s + 2 * up] == 0) n++;
            }
        } else if (diagonal) {
            for (int k = 0; k < 2; k++) {
                const int t = s + up + (k == 0 ? C : -C);
                if (ray_step[K * 99 + t] == pin && is_enemy<C>(sq[t])) n += per;
            }
        }
        return n;
    }
    case 3: return diagonal ? ray_count<C>(sq, s, pin) + ray_count<C>(sq, s, -pin) : 0;
    case 4: return diagonal ? 0 : ray_count<C>(sq, s, pin) + ray_count<C>(sq, s, -pin);
    case 5: return ray_count<C>(sq, s, pin) + ray_count<C>(sq, s, -pin);
    }
    return 0;  // a pinned knight never stays on its line
}

// The king in check: every candidate of the piece on s is tried on the board.
template <int C> static inline int count_probed(Position *p, int s, int piece)
{
    const int *sq = p->squares;
    const int up = -10 * C;
    int n = 0;
    switch (piece) {
    case 1: {
        const bool promoting = C == 1 ? s <= 38 : s > 80;
        const int per = promoting ? 4 : 1;
        int t = s + up;
        if (sq[t] == 0) {
            if (!probe_pawn<C>(p, s, t)) n += per;
            const bool home = C == 1 ? s > 80 : s <= 38;
            if (!promoting && home && sq[t + up] == 0 && !probe_pawn<C>(p, s, t + up)) n++;
        }
        for (int k = 0; k < 2; k++) {
            t = s + up + (k == 0 ? C : -C);
            if (is_enemy<C>(sq[t]) && !probe_pawn<C>(p, s, t)) n += per;
        }
        break;
    }
    case 2:
        for (int i = 0; i < 8; i++) {
            const int t = s + mv_s[i];
            if (empty_or_enemy<C>(sq[t]) && !probe_piece<C>(p, s, t)) n++;
        }
        break;
    case 3:
        for (int i = 0; i < 4; i++) n += ray_count_probed<C>(p, s, mv_b[i]);
        break;
    case 4:
        for (int i = 0; i < 4; i++) n += ray_count_probed<C>(p, s, mv_r[i]);
        break;
    case 5:
        for (int i = 0; i < 8; i++) n += ray_count_probed<C>(p, s, mv_q[i]);
        break;
    }
    return n;
}

template <int C> static int count(Position *p)
{
    int *sq = p->squares;
    const int K = C == 1 ? p->wking : p->bking;
    int pinned[8], step[8], pins;
    const int incheck = scan_enemy<C, false>(p, K, 0, pinned, step, &pins) || checked_by_others<C>(p, K);
    int n = 0;

    // king moves: with the king lifted off, each target's attack test is the
    // king-move probe. The answers for the squares beside the king (-1: not
    // tested) serve castling, which crosses one of them.
    const int king = sq[K];
    sq[K] = 0;
    int beside[2] = {-1, -1};  // K + 1, K - 1: mv_k's first two steps
    for (int i = 0; i < 8; i++) {
        const int t = K + mv_k[i];
        if (!empty_or_enemy<C>(sq[t])) continue;
        const int a = attacked<C>(p, t);
        if (i < 2) beside[i] = a;
        n += !a;
    }
    sq[K] = king;

    if (!incheck) {
        int to[2], kind[2];
        n += castling_moves<C>(
            p, K,
            [p, K, &beside](int t) {
                if (t == K + 1 && beside[0] >= 0) return beside[0] != 0;
                if (t == K - 1 && beside[1] >= 0) return beside[1] != 0;
                return probe_king<C>(p, K, t) != 0;
            },
            to, kind);
    }

    // en passant, always tried on the board: the capturing pawns stand on
    // either side of the pawn to be taken
    const int up = -10 * C;
    const int ep = en_passant_square<C>(p);
    if (ep >= 0) {
        if (sq[ep - up - 1] == C && !probe_pawn<C>(p, ep - up - 1, ep)) n++;
        if (sq[ep - up + 1] == C && !probe_pawn<C>(p, ep - up + 1, ep)) n++;
    }

    const int first = C == 1 ? SLOT_WHITE_PAWNS : SLOT_BLACK_PAWNS;
    const int last = C == 1 ? SLOT_BLACK_PAWNS - 1 : SLOT_LAST;
    if (incheck) {
        for (int slot = first; slot <= last; slot++) {
            const int s = p->piece_list[slot];
            if (s != 0) n += count_probed<C>(p, s, sq[s] * C);
        }
        return n;
    }
    if (pins) {
        for (int slot = first; slot <= last; slot++) {
            const int s = p->piece_list[slot];
            if (s == 0) continue;
            const int pin = pin_of(s, pins, pinned, step);
            n += pin == 0 ? count_free<C>(sq, s, sq[s] * C) : count_pinned<C>(sq, K, s, sq[s] * C, pin);
        }
        return n;
    }
    // nothing pinned: the pawn slots hold pawns unless one has promoted
    const int pieces = C == 1 ? SLOT_WHITE_PIECES : SLOT_BLACK_PIECES;
    for (int slot = first; slot < pieces; slot++) {
        const int s = p->piece_list[slot];
        if (s == 0) continue;
        n += sq[s] == C ? count_free<C>(sq, s, 1) : count_free<C>(sq, s, sq[s] * C);
    }
    for (int slot = pieces; slot <= last; slot++) {
        const int s = p->piece_list[slot];
        if (s != 0) n += count_free<C>(sq, s, sq[s] * C);
    }
    return n;
}

int count_legal_moves(Position *p) { return p->color == 1 ? count<1>(p) : count<-1>(p); }
