// position/fen.cpp: FEN text in and out. The reader is lenient on purpose:
// unknown characters are skipped and missing fields take defaults, so a host's
// abbreviated FEN still loads. It never writes outside a table, whatever it reads.
#include <assert.h>
#include <stdio.h>
#include <string.h>
#include "position/position.h"

const char start_fen[] = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Clocks are capped so that later arithmetic on them cannot overflow.
enum { FEN_NUMBER_CAP = 1000000000 };

static const char *skip_blanks_and_dashes(const char *s)
{
    while (*s == ' ' || *s == '-') s++;
    return s;
}

static const char *read_number(const char *s, int *value)
{
    long long v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + (*s - '0');
        if (v > FEN_NUMBER_CAP) v = FEN_NUMBER_CAP;
        s++;
    }
    *value = (int)v;
    return s;
}

// Grants castling with the rook on `sq`: short (towards h) or long.
static void castle_with(Position *p, int sq, int white, int is_long)
{
    if (white) {
        p->moved_K = 0;
        if (is_long) {
            rooks[0] = sq;
            p->moved_RR = 0;
        } else {
            rooks[1] = sq;
            p->moved_RL = 0;
        }
    } else {
        p->moved_k = 0;
        if (is_long) {
            rooks[2] = sq;
            p->moved_rR = 0;
        } else {
            rooks[3] = sq;
            p->moved_rL = 0;
        }
    }
}

// The Chess960 castling letters: which rook a file letter names follows from
// where the king stands (a rook left of the king castles long).
static void chess960_letter(Position *p, int file, int white)
{
    int king = white ? p->wking : p->bking;
    int base = white ? 90 : 20;
    int is_long;
    if (file >= 7) is_long = 0;             // g, h: always short
    else if (file <= 2) is_long = 1;        // a, b: always long
    else is_long = king > base + file - 1;  // c..f: long when the king stands beyond the letter's square
    castle_with(p, base + file, white, is_long);
}

// "K", "Q", "k", "q" in Chess960 mode: the outermost rook of that colour on
// the king's rank, on that side of the king. Without one the letter grants nothing.
static void outermost_rook(Position *p, int white, int is_long)
{
    int king = white ? p->wking : p->bking;
    int base = white ? 90 : 20;
    int rook = white ? 4 : -4;
    if (king <= base || king > base + 8) return;
    if (is_long) {
        for (int sq = base + 1; sq < king; sq++)
            if (p->squares[sq] == rook) {
                castle_with(p, sq, white, 1);
                return;
            }
    } else {
        for (int sq = base + 8; sq > king; sq--)
            if (p->squares[sq] == rook) {
                castle_with(p, sq, white, 0);
                return;
            }
    }
}

#ifndef NDEBUG
// One king each, not overwritten by a later piece, and no more pieces than the
// slot ranges hold: the text the front ends accept. Other text loads only as
// far as the record can hold it.
static bool fits_record(const Position *p)
{
    int kings_seen[2] = {0, 0}, pawns[2] = {0, 0}, others[2] = {0, 0};
    for (int sq = 21; sq <= 98; sq++) {
        const int c = p->squares[sq];
        if (c == 0 || c == 7) continue;
        const int side = c > 0 ? 0 : 1, kind = c > 0 ? c : -c;
        if (kind == 6) kings_seen[side]++;
        else if (kind == 1) pawns[side]++;
        else others[side]++;
    }
    for (int side = 0; side < 2; side++)
        if (kings_seen[side] != 1 || pawns[side] > 8 || pawns[side] + others[side] > 15) return false;
    return p->squares[p->wking] == 6 && p->squares[p->bking] == -6;
}
#endif

int fen_side_field = 0;

const char *fen_side_refusal(const char *text)
{
    static Position scratch;
    // fenread writes these game-wide values; a refused text must not change them
    int saved_rooks[4], saved_kings[2];
    memcpy(saved_rooks, rooks, sizeof rooks);
    memcpy(saved_kings, kings, sizeof kings);
    int saved_ply = ply, saved_hash_hit = hash_hit;
    memcpy(scratch.squares, board, sizeof scratch.squares);  // the loader fills the playing squares only
    fenread(&scratch, text);
    memcpy(rooks, saved_rooks, sizeof rooks);
    memcpy(kings, saved_kings, sizeof kings);
    ply = saved_ply;
    hash_hit = saved_hash_hit;
    return fen_side_field == '?' ? "the side to move must be w or b" : NULL;
}

int fenread(Position *p, const char *text)
{
    // 1. defaults
    memset(p->piece_count, 0, sizeof p->piece_count);
    memset(p->slot, 0, sizeof p->slot);
    memset(p->piece_list, 0, sizeof p->piece_list);
    rooks[0] = 91;
    rooks[1] = 98;
    rooks[2] = 21;
    rooks[3] = 28;
    p->moved_K = p->moved_k = p->moved_RL = p->moved_RR = p->moved_rL = p->moved_rR = 1;
    p->ep_field = 0;
    p->halfmove_nr = 1;
    p->fifty = 0;
    p->stack_ply = 0;
    p->color = 1;
    ply = 0;
    hash_hit = 0;

    // 2. the text after an optional "setboard", at most 142 characters of it
    if (text[0] == 's')
        for (int i = 0; i < 8 && *text; i++) text++;
    char buf[143];
    size_t len = strnlen(text, 142);
    memcpy(buf, text, len);
    buf[len] = 0;
    // any white space separates the fields: tabs, and a line's end, count as blanks
    for (size_t i = 0; i < len; i++)
        if (buf[i] == '\t' || buf[i] == '\n' || buf[i] == '\r') buf[i] = ' ';
    const char *s = buf;

    int work[120];
    memcpy(work, board, sizeof work);

    // 3. placement
    int cursor = 21, rank = 0;
    for (int count = 0; count < 100 && *s; count++) {
        char c = *s++;
        int code = 0;
        switch (c) {
        case 'K': code = 6; break;
        case 'Q': code = 5; break;
        case 'R': code = 4; break;
        case 'B': code = 3; break;
        case 'N': code = 2; break;
        case 'P': code = 1; break;
        case 'k': code = -6; break;
        case 'q': code = -5; break;
        case 'r': code = -4; break;
        case 'b': code = -3; break;
        case 'n': code = -2; break;
        case 'p': code = -1; break;
        default: break;
        }
        if (code != 0) {
            work[cursor] = code;
            if (code == 6) p->wking = cursor;
            if (code == -6) p->bking = cursor;
            cursor++;
        } else if (c >= '0' && c <= '9') {
            cursor += c - '0';
        } else if (c == '/') {
            rank += 10;
            cursor = 21 + rank;
        }
        while (cursor <= 98 && board[cursor] == 7) cursor++;
        if (cursor > 98) break;
    }
    // a record never loaded before may hold anything here; keep the squares in range
    if (p->wking < 0 || p->wking > 119) p->wking = 0;
    if (p->bking < 0 || p->bking > 119) p->bking = 0;

    // 4. side to move
    while (*s == ' ') s++;
    const char *side = s;
    if (*s == 'w') {
        p->color = 1;
        s++;
    } else if (*s == 'b') {
        p->color = -1;
        s++;
    }
    if (*side == 0) fen_side_field = 0;
    else if (s == side + 1 && (*s == 0 || *s == ' ' || *s == '\n' || *s == '\r' || *s == '\t'))
        fen_side_field = *side;
    else fen_side_field = '?';

    // 5. castling: K Q k q and the rooks' file letters (Shredder form), in any
    // order. In standard chess K Q k q name the rooks on the corner squares, and
    // so do the file letters H A h a; in Chess960 (X-FEN) K Q k q name the
    // outermost rook on that side, found once the board is in place. A field
    // that is not all castling letters (a missing one, an en-passant square) is
    // left for the fields after it.
    while (*s == ' ') s++;
    int xfen[4] = {0, 0, 0, 0};   // K, Q, k, q
    int file_letters[2][9] = {};  // [white][file] named by a file letter
    int field = 0;
    while (s[field] && s[field] != ' ' && strchr("KQkqABCDEFGHabcdefgh", s[field])) field++;
    if (s[field] != 0 && s[field] != ' ') field = 0;
    for (int i = 0; i < field; i++) {
        const char c = s[i];
        if (c == 'K') xfen[0] = 1;
        else if (c == 'Q') xfen[1] = 1;
        else if (c == 'k') xfen[2] = 1;
        else if (c == 'q') xfen[3] = 1;
        else if (c >= 'A' && c <= 'H') file_letters[1][c - 'A' + 1] = 1;
        else file_letters[0][c - 'a' + 1] = 1;
    }
    s += field;
    if (UCI_Chess960 != 1) {
        // a file letter names the usual rook when king and rook stand at home
        const int white_home = work[95] == 6, black_home = work[25] == -6;
        xfen[0] |= file_letters[1][8] && white_home && work[98] == 4;
        xfen[1] |= file_letters[1][1] && white_home && work[91] == 4;
        xfen[2] |= file_letters[0][8] && black_home && work[28] == -4;
        xfen[3] |= file_letters[0][1] && black_home && work[21] == -4;
        if (xfen[0]) {
            p->moved_K = 0;
            p->moved_RL = 0;
            rooks[1] = 98;
        }
        if (xfen[1]) {
            p->moved_K = 0;
            p->moved_RR = 0;
            rooks[0] = 91;
        }
        if (xfen[2]) {
            p->moved_k = 0;
            p->moved_rL = 0;
            rooks[3] = 28;
        }
        if (xfen[3]) {
            p->moved_k = 0;
            p->moved_rR = 0;
            rooks[2] = 21;
        }
    } else {
        rooks[0] = rooks[1] = rooks[2] = rooks[3] = 0;
    }

    // 7. en passant
    s = skip_blanks_and_dashes(s);
    if (*s >= 'a' && *s <= 'h') {
        int file = *s - 'a' + 1;
        if (s[1] == '3' || s[1] == '6') {
            p->ep_field = 10 * (10 - (s[1] - '0')) + file;
            s += 2;
        } else if (s[1] == ' ') {
            p->ep_field = p->color == 1 ? *s - 56 : *s - 26;
            s++;
        }
    }

    // 8. half-move clock, 9. move number
    s = skip_blanks_and_dashes(s);
    s = read_number(s, &p->fifty);
    s = skip_blanks_and_dashes(s);
    int n;
    read_number(s, &n);
    if (n == 0) p->halfmove_nr = p->color == 1 ? 1 : 2;
    else p->halfmove_nr = p->color == 1 ? 2 * n - 1 : 2 * n;

    // 10. the board
    for (int sq = 21; sq <= 98; sq++) p->squares[sq] = work[sq];

    // An en-passant square says that a pawn has just passed it with a double
    // step: the square and the one the pawn came from are empty, and the pawn
    // stands in front, on the rank for the side that moved. Any other square
    // names a capture that cannot be, and is cleared.
    if (p->ep_field != 0) {
        const int sq = p->ep_field, rank = 10 - sq / 10;
        const int mover = p->color == 1 ? -1 : 1;  // the side that made the double step
        const int from = sq + 10 * mover, pawn = sq - 10 * mover;
        const int rank_ok = rank == (p->color == 1 ? 6 : 3);
        if (!rank_ok || p->squares[sq] != 0 || p->squares[from] != 0 || p->squares[pawn] != mover) p->ep_field = 0;
    }

    // the Chess960 rights, now that the rooks can be found
    if (UCI_Chess960 == 1) {
        if (xfen[0]) outermost_rook(p, 1, 0);
        if (xfen[1]) outermost_rook(p, 1, 1);
        if (xfen[2]) outermost_rook(p, 0, 0);
        if (xfen[3]) outermost_rook(p, 0, 1);
        for (int white = 1; white >= 0; white--)
            for (int file = 8; file >= 1; file--)
                if (file_letters[white][file]) chess960_letter(p, file, white);
    }

    // 11. castling geometry of the kings
    if (p->moved_K == 0) kings[0] = p->wking;
    if (p->moved_k == 0) kings[1] = p->bking;

    // 12. piece counts
    for (int sq = 21; sq <= 98; sq++) {
        int c = p->squares[sq];
        if (c >= -5 && c <= 5 && c != 0) p->piece_count[c + 5]++;
    }

    // 13. slots in board order. Pieces beyond a side's seven piece slots (after
    // promotions) then take its free pawn slots, as a promoted pawn keeps its
    // own; a side with more than 15 men besides the king does not fit the
    // record (the front ends refuse such text): the surplus gets no slot rather
    // than a neighbour's.
    int next_wp = SLOT_WHITE_PAWNS, next_w = SLOT_WHITE_PIECES;
    int next_bp = SLOT_BLACK_PAWNS, next_b = SLOT_BLACK_PIECES;
    int surplus = 0;
    for (int sq = 21; sq <= 98; sq++) {
        int c = p->squares[sq];
        int *next = NULL, limit = 0;
        if (c == 1) {
            next = &next_wp;
            limit = SLOT_WHITE_PIECES;
        } else if (c >= 2 && c <= 5) {
            next = &next_w;
            limit = SLOT_BLACK_PAWNS;
        } else if (c == -1) {
            next = &next_bp;
            limit = SLOT_BLACK_PIECES;
        } else if (c >= -5 && c <= -2) {
            next = &next_b;
            limit = SLOT_LAST + 1;
        }
        if (next && *next < limit) {
            p->piece_list[*next] = sq;
            p->slot[sq] = *next;
            (*next)++;
        } else if (next && c != 1 && c != -1) {
            surplus = 1;
        }
    }
    for (int sq = 21; surplus && sq <= 98; sq++) {
        int c = p->squares[sq];
        if (c == 0 || c == 1 || c == -1 || c < -5 || c > 5 || p->slot[sq] != 0) continue;
        int *next = c > 0 ? &next_wp : &next_bp;
        int limit = c > 0 ? SLOT_WHITE_PIECES : SLOT_BLACK_PIECES;
        if (*next < limit) {
            p->piece_list[*next] = sq;
            p->slot[sq] = *next;
            (*next)++;
        }
    }

    // 14. the key
    sethash(p);
    assert(!fits_record(p) || position_ok(p));
    return 0;
}

char *fenwrite(Position *p, char *buf)
{
    char *w = buf;
    for (int row = 2; row <= 9; row++) {
        int empty = 0;
        for (int col = 1; col <= 8; col++) {
            int c = p->squares[row * 10 + col];
            if (c == 0 || c < -6 || c > 6) {
                empty++;
                continue;
            }
            if (empty) {
                *w++ = (char)('0' + empty);
                empty = 0;
            }
            *w++ = pieces[c + 6];
        }
        if (empty) *w++ = (char)('0' + empty);
        if (row < 9) *w++ = '/';
    }
    *w++ = ' ';
    *w++ = p->color == 1 ? 'w' : 'b';
    *w++ = ' ';
    char *castling = w;
    if (!p->moved_K && !p->moved_RL && p->wking == 95 && p->squares[98] == 4) *w++ = 'K';
    if (!p->moved_K && !p->moved_RR && p->wking == 95 && p->squares[91] == 4) *w++ = 'Q';
    if (!p->moved_k && !p->moved_rL && p->bking == 25 && p->squares[28] == -4) *w++ = 'k';
    if (!p->moved_k && !p->moved_rR && p->bking == 25 && p->squares[21] == -4) *w++ = 'q';
    if (w == castling) *w++ = '-';
    *w++ = ' ';
    int ep = p->ep_field;
    if ((ep >= 41 && ep <= 48) || (ep >= 71 && ep <= 78)) {
        *w++ = file_coord[ep % 10 - 1];
        *w++ = (char)('0' + 10 - ep / 10);
    } else if (ep == 0) {
        *w++ = '-';
    }
    *w++ = ' ';
    *w = 0;
    return buf;
}

// As fenwrite, with the castling rights as the castling rooks' file letters
// (upper case white, lower case black, each side's letters from the h-file
// down), the form fenread takes in Chess960 mode. A right is written only while
// its king and rook stand on their castling squares.
char *fenwrite_chess960(Position *p, char *buf)
{
    fenwrite(p, buf);
    char *field = strchr(buf, ' ') + 3;  // after the placement, the side and their blanks
    char *end = strchr(field, ' ');
    char letters[5];
    int n = 0;
    const int white_short = !p->moved_K && !p->moved_RL, white_long = !p->moved_K && !p->moved_RR;
    const int black_short = !p->moved_k && !p->moved_rL, black_long = !p->moved_k && !p->moved_rR;
    const int white_king = p->wking == kings[0], black_king = p->bking == kings[1];
    if (white_short && white_king && p->squares[rooks[1]] == 4) letters[n++] = (char)('A' + rooks[1] % 10 - 1);
    if (white_long && white_king && p->squares[rooks[0]] == 4) letters[n++] = (char)('A' + rooks[0] % 10 - 1);
    if (black_short && black_king && p->squares[rooks[3]] == -4) letters[n++] = (char)('a' + rooks[3] % 10 - 1);
    if (black_long && black_king && p->squares[rooks[2]] == -4) letters[n++] = (char)('a' + rooks[2] % 10 - 1);
    if (n == 0) letters[n++] = '-';
    letters[n] = 0;
    char rest[16];
    snprintf(rest, sizeof rest, "%s", end);  // the en-passant field and the closing blank
    snprintf(field, 90 - (size_t)(field - buf), "%s%s", letters, rest);
    return buf;
}
