// movegen/generate.cpp: makemovelist, the legal moves in their fixed order.
#include "movegen/movegen.h"

// How the moves of one piece are checked: FREE pieces cannot expose their king,
// PINNED ones may move only along the pin line, and when the king is in check
// every move is tried on the board (PROBE).
enum { FREE, PINNED, PROBE };

// C is the side to move (1 white, -1 black); everything below is written once
// for both sides, with the board seen from the mover.
template <int C> static inline bool is_enemy(int c) { return C == 1 ? c < 0 : (c > 0 && c < 7); }
template <int C> static inline bool empty_or_enemy(int c) { return C == 1 ? c <= 0 : (unsigned)c < 7u; }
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

static inline Move make_move(int from, int to, int captured, int kind)
{
    Move m;
    m.from = (int16_t)from;
    m.to = (int16_t)to;
    m.captured = (int16_t)captured;
    m.value = 0;
    m.kind = (int16_t)kind;
    return m;
}

template <int C>
static inline bool legal(Position *p, int mode, int pin, int K, int a, int b)
{
    if (mode == FREE) return true;
    if (mode == PINNED) return ray_step[K * 99 + b] == pin;
    return !probe_piece<C>(p, a, b);
}

template <int C>
static inline bool legal_pawn(Position *p, int mode, int pin, int K, int a, int b)
{
    if (mode == FREE) return true;
    if (mode == PINNED) return ray_step[K * 99 + b] == pin;
    return !probe_pawn<C>(p, a, b);
}

// Slider moves along one direction: the empty squares nearest first, then a
// capture of the enemy piece that ends the ray.
template <int C>
static inline int slide(Position *p, Move *list, int n, int mode, int pin, int s, int d)
{
    const int *sq = p->squares;
    if (mode == PINNED && d != pin && d != -pin) return n;
    int t = s + d;
    for (; sq[t] == 0; t += d)
        if (mode != PROBE || !probe_piece<C>(p, s, t)) list[n++] = make_move(s, t, 0, 0);
    if (is_enemy<C>(sq[t]) && (mode != PROBE || !probe_piece<C>(p, s, t)))
        list[n++] = make_move(s, t, sq[t], 0);
    return n;
}

template <int C>
static int generate(Position *p, Move *list)
{
    int *sq = p->squares;
    const int K = C == 1 ? p->wking : p->bking;
    const int incheck = C == 1 ? attack_w(p, K) : attack_b(p, K);
    const int back = C == 1 ? 90 : 20;  // the mover's back rank is back + 1 .. back + 8
    int n = 0;

    // castling
    if (!incheck && (C == 1 ? p->moved_K : p->moved_k) == 0) {
        const int short_flag = C == 1 ? p->moved_RL : p->moved_rL;
        const int long_flag = C == 1 ? p->moved_RR : p->moved_rR;
        const int side = C == 1 ? 0 : 1;
        if (!UCI_Chess960) {
            if (K == back + 5) {
                if (short_flag == 0 && sq[back + 7] == 0 && sq[back + 6] == 0 && sq[back + 8] == 4 * C &&
                    !probe_king<C>(p, K, back + 6) && !probe_king<C>(p, K, back + 7))
                    list[n++] = make_move(K, back + 7, 0, C == 1 ? 2 : 4);
                if (long_flag == 0 && sq[back + 2] == 0 && sq[back + 3] == 0 && sq[back + 4] == 0 &&
                    sq[back + 1] == 4 * C && !probe_king<C>(p, K, back + 4) && !probe_king<C>(p, K, back + 3))
                    list[n++] = make_move(K, back + 3, 0, C == 1 ? 3 : 5);
            }
        } else if (kings[side] == K) {
            const int rs = rooks[2 * side + 1], rl = rooks[2 * side];
            if (short_flag == 0 && sq[rs] == 4 * C && (C == 1 ? t_mv_RW_s(p) : t_mv_RB_s(p)))
                list[n++] = make_move(K, rs, 0, C == 1 ? 2 : 4);
            if (long_flag == 0 && sq[rl] == 4 * C && (C == 1 ? t_mv_RW_l(p) : t_mv_RB_l(p)))
                list[n++] = make_move(K, rl, 0, C == 1 ? 3 : 5);
        }
    }

    // king moves
    for (int i = 0; i < 8; i++) {
        const int t = K + mv_k[i];
        const int c = sq[t];
        if (empty_or_enemy<C>(c) && !probe_king<C>(p, K, t)) list[n++] = make_move(K, t, c, 0);
    }

    // the other pieces, by slot
    int pinned[8], step[8];
    const int pins = incheck ? 0 : find_pins(p, K, C, pinned, step);
    const int first = C == 1 ? SLOT_WHITE_PAWNS : SLOT_BLACK_PAWNS;
    const int last = C == 1 ? SLOT_BLACK_PAWNS - 1 : SLOT_LAST;
    for (int slot = first; slot <= last; slot++) {
        const int s = p->piece_list[slot];
        if (s == 0) continue;
        int mode = FREE, pin = 0;
        if (incheck)
            mode = PROBE;
        else if (pins && (pin = pin_of(s, pins, pinned, step)) != 0)
            mode = PINNED;

        switch (sq[s] * C) {
        case 1: {
            const int up = -10 * C;
            const bool promoting = C == 1 ? s <= 38 : s > 80;
            if (!promoting) {
                int t = s + up;
                if (sq[t] == 0) {
                    if (legal_pawn<C>(p, mode, pin, K, s, t)) list[n++] = make_move(s, t, 0, 0);
                    const bool home = C == 1 ? s > 80 : s <= 38;
                    if (home && sq[t + up] == 0 && legal_pawn<C>(p, mode, pin, K, s, t + up))
                        list[n++] = make_move(s, t + up, 0, 0);
                }
                for (int k = 0; k < 2; k++) {
                    t = s + up + (k == 0 ? C : -C);  // white: s - 9, then s - 11
                    if (is_enemy<C>(sq[t])) {
                        if (legal_pawn<C>(p, mode, pin, K, s, t)) list[n++] = make_move(s, t, sq[t], 0);
                    } else if (t == p->ep_field && sq[t] == 0 && (C == 1 ? t <= 48 : t > 70) &&
                               sq[t - up] == -C && !probe_pawn<C>(p, s, t)) {
                        // en passant: tried on the board always, since removing
                        // the captured pawn can open a line a FEN may set up
                        list[n++] = make_move(s, t, -C, 6);
                    }
                }
            } else {
                const int kind = C == 1 ? 7 : 17;
                int t = s + up;
                if (sq[t] == 0 && legal_pawn<C>(p, mode, pin, K, s, t))
                    for (int q = 0; q < 4; q++) list[n++] = make_move(s, t, 0, kind + q);
                for (int k = 0; k < 2; k++) {
                    t = s + up + (k == 0 ? C : -C);
                    if (is_enemy<C>(sq[t]) && legal_pawn<C>(p, mode, pin, K, s, t))
                        for (int q = 0; q < 4; q++) list[n++] = make_move(s, t, sq[t], kind + q);
                }
            }
            break;
        }
        case 2:
            if (mode == PINNED) break;  // a pinned knight never stays on its line
            for (int i = 0; i < 8; i++) {
                const int t = s + mv_s[i];
                const int c = sq[t];
                if (empty_or_enemy<C>(c) && (mode == FREE || !probe_piece<C>(p, s, t)))
                    list[n++] = make_move(s, t, c, 0);
            }
            break;
        case 3:
            for (int i = 0; i < 4; i++) n = slide<C>(p, list, n, mode, pin, s, mv_b[i]);
            break;
        case 4:
            for (int i = 0; i < 4; i++) n = slide<C>(p, list, n, mode, pin, s, mv_r[i]);
            break;
        case 5:
            for (int i = 0; i < 8; i++) n = slide<C>(p, list, n, mode, pin, s, mv_q[i]);
            break;
        }
    }
    return n;
}

int makemovelist(Position *p, Move *list)
{
    return p->color == 1 ? generate<1>(p, list) : generate<-1>(p, list);
}
