// movegen/count.cpp: count_legal_moves, the leaf counter of perft. It decides
// every candidate exactly as makemovelist does, but writes no list.
#include "movegen/movegen.h"

template <int C> static inline bool is_enemy(int c) { return C == 1 ? c < 0 : (c > 0 && c < 7); }
template <int C> static inline bool empty_or_enemy(int c) { return C == 1 ? c <= 0 : (unsigned)c < 7u; }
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

// Moves of a slider along d: empty squares plus an enemy piece ending the ray.
template <int C> static inline int ray_count(const int *sq, int s, int d)
{
    int t = s + d, n = 0;
    while (sq[t] == 0) { n++; t += d; }
    return n + is_enemy<C>(sq[t]);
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

template <int C>
static int count(Position *p)
{
    int *sq = p->squares;
    const int K = C == 1 ? p->wking : p->bking;
    const int incheck = attacked<C>(p, K);
    const int back = C == 1 ? 90 : 20;
    int n = 0;

    // castling, under the generator's conditions
    if (!incheck && (C == 1 ? p->moved_K : p->moved_k) == 0) {
        const int short_flag = C == 1 ? p->moved_RL : p->moved_rL;
        const int long_flag = C == 1 ? p->moved_RR : p->moved_rR;
        const int side = C == 1 ? 0 : 1;
        if (!UCI_Chess960) {
            if (K == back + 5) {
                if (short_flag == 0 && sq[back + 7] == 0 && sq[back + 6] == 0 && sq[back + 8] == 4 * C &&
                    !probe_king<C>(p, K, back + 6) && !probe_king<C>(p, K, back + 7))
                    n++;
                if (long_flag == 0 && sq[back + 2] == 0 && sq[back + 3] == 0 && sq[back + 4] == 0 &&
                    sq[back + 1] == 4 * C && !probe_king<C>(p, K, back + 4) && !probe_king<C>(p, K, back + 3))
                    n++;
            }
        } else if (kings[side] == K) {
            const int rs = rooks[2 * side + 1], rl = rooks[2 * side];
            if (short_flag == 0 && sq[rs] == 4 * C && (C == 1 ? t_mv_RW_s(p) : t_mv_RB_s(p))) n++;
            if (long_flag == 0 && sq[rl] == 4 * C && (C == 1 ? t_mv_RW_l(p) : t_mv_RB_l(p))) n++;
        }
    }

    // king moves: with the king lifted off, each target's attack test is the
    // king-move probe
    const int king = sq[K];
    sq[K] = 0;
    for (int i = 0; i < 8; i++) {
        const int t = K + mv_k[i];
        if (empty_or_enemy<C>(sq[t]) && !attacked<C>(p, t)) n++;
    }
    sq[K] = king;

    // en passant, always tried on the board: the capturing pawns stand on
    // either side of the pawn to be taken
    const int up = -10 * C;
    const int ep = p->ep_field;
    if (ep != 0 && sq[ep] == 0 && (C == 1 ? ep <= 48 : ep > 70) && sq[ep - up] == -C) {
        if (sq[ep - up - 1] == C && !probe_pawn<C>(p, ep - up - 1, ep)) n++;
        if (sq[ep - up + 1] == C && !probe_pawn<C>(p, ep - up + 1, ep)) n++;
    }

    int pinned[8], step[8];
    const int pins = incheck ? 0 : find_pins(p, K, C, pinned, step);
    const int first = C == 1 ? SLOT_WHITE_PAWNS : SLOT_BLACK_PAWNS;
    const int last = C == 1 ? SLOT_BLACK_PAWNS - 1 : SLOT_LAST;
    for (int slot = first; slot <= last; slot++) {
        const int s = p->piece_list[slot];
        if (s == 0) continue;
        const int piece = sq[s] * C;

        if (!incheck) {
            const int pin = pins ? pin_of(s, pins, pinned, step) : 0;
            if (pin == 0) {
                // free: every candidate is legal, en passant aside
                switch (piece) {
                case 1: {
                    const bool promoting = C == 1 ? s <= 38 : s > 80;
                    const int per = promoting ? 4 : 1;
                    int t = s + up;
                    if (sq[t] == 0) {
                        n += per;
                        const bool home = C == 1 ? s > 80 : s <= 38;
                        if (home && sq[t + up] == 0) n++;
                    }
                    n += per * (is_enemy<C>(sq[s + up + 1]) + is_enemy<C>(sq[s + up - 1]));
                    break;
                }
                case 2:
                    n += empty_or_enemy<C>(sq[s + 19]) + empty_or_enemy<C>(sq[s - 19]) +
                         empty_or_enemy<C>(sq[s + 8]) + empty_or_enemy<C>(sq[s - 8]) +
                         empty_or_enemy<C>(sq[s + 12]) + empty_or_enemy<C>(sq[s - 12]) +
                         empty_or_enemy<C>(sq[s + 21]) + empty_or_enemy<C>(sq[s - 21]);
                    break;
                case 3:
                    n += ray_count<C>(sq, s, 9) + ray_count<C>(sq, s, -9) + ray_count<C>(sq, s, 11) +
                         ray_count<C>(sq, s, -11);
                    break;
                case 4:
                    n += ray_count<C>(sq, s, 1) + ray_count<C>(sq, s, -1) + ray_count<C>(sq, s, 10) +
                         ray_count<C>(sq, s, -10);
                    break;
                case 5:
                    n += ray_count<C>(sq, s, 1) + ray_count<C>(sq, s, -1) + ray_count<C>(sq, s, 10) +
                         ray_count<C>(sq, s, -10) + ray_count<C>(sq, s, 9) + ray_count<C>(sq, s, -9) +
                         ray_count<C>(sq, s, 11) + ray_count<C>(sq, s, -11);
                    break;
                }
                continue;
            }
            // pinned: only moves along the pin line
            const bool diagonal = pin == 9 || pin == -9 || pin == 11 || pin == -11;
            switch (piece) {
            case 1: {
                const bool promoting = C == 1 ? s <= 38 : s > 80;
                const int per = promoting ? 4 : 1;
                int t = s + up;
                if (pin == up || pin == -up) {
                    if (sq[t] == 0) {
                        n += per;
                        const bool home = C == 1 ? s > 80 : s <= 38;
                        if (home && sq[t + up] == 0) n++;
                    }
                } else if (diagonal) {
                    for (int k = 0; k < 2; k++) {
                        t = s + up + (k == 0 ? C : -C);
                        if (ray_step[K * 99 + t] == pin && is_enemy<C>(sq[t])) n += per;
                    }
                }
                break;
            }
            case 3:
                if (diagonal) n += ray_count<C>(sq, s, pin) + ray_count<C>(sq, s, -pin);
                break;
            case 4:
                if (!diagonal) n += ray_count<C>(sq, s, pin) + ray_count<C>(sq, s, -pin);
                break;
            case 5:
                n += ray_count<C>(sq, s, pin) + ray_count<C>(sq, s, -pin);
                break;
            }
            continue;
        }

        // in check: every candidate is tried on the board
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
    }
    return n;
}

int count_legal_moves(Position *p)
{
    return p->color == 1 ? count<1>(p) : count<-1>(p);
}
