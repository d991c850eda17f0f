// Placeholders that let every part link while other parts are still being written.
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Each one is weak: the real definition replaces it at link time.
#include <stdio.h>
#include "console/console.h"
#include "eval/eval.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/search.h"
#include "uci/uci.h"
#include "verify/verify.h"
#define WEAK __attribute__((weak))
WEAK int  a_depth;
WEAK void console_user_move(Position *p, const char *word) { fprintf(stdout, "\nconsole_user_move: not built yet\n"); }
WEAK void cmd_st(int n) { fprintf(stdout, "\ncmd_st: not built yet\n"); }
WEAK void cmd_sd(int n) { fprintf(stdout, "\ncmd_sd: not built yet\n"); }
WEAK void cmd_analyze(Position *p) { fprintf(stdout, "\ncmd_analyze: not built yet\n"); }
WEAK void cmd_undo(Position *p) { fprintf(stdout, "\ncmd_undo: not built yet\n"); }
WEAK void cmd_new(Position *p) { fprintf(stdout, "\ncmd_new: not built yet\n"); }
WEAK void pv_output(Position *p) { fprintf(stdout, "\npv_output: not built yet\n"); }
WEAK void cmd_values() { fprintf(stdout, "\ncmd_values: not built yet\n"); }
WEAK void cmd_value() { fprintf(stdout, "\ncmd_value: not built yet\n"); }
WEAK void cmd_testsort() { fprintf(stdout, "\ncmd_testsort: not built yet\n"); }
WEAK void cmd_pv() { fprintf(stdout, "\ncmd_pv: not built yet\n"); }
WEAK void cmd_show(Position *p) { fprintf(stdout, "\ncmd_show: not built yet\n"); }
WEAK void cmd_cap(Position *p) { fprintf(stdout, "\ncmd_cap: not built yet\n"); }
WEAK void cmd_sort(Position *p) { fprintf(stdout, "\ncmd_sort: not built yet\n"); }
WEAK void cmd_se(Position *p) { fprintf(stdout, "\ncmd_se: not built yet\n"); }
WEAK void cmd_info(Position *p) { fprintf(stdout, "\ncmd_info: not built yet\n"); }
WEAK void cmd_stack(Position *p) { fprintf(stdout, "\ncmd_stack: not built yet\n"); }
WEAK void cmd_piece(Position *p) { fprintf(stdout, "\ncmd_piece: not built yet\n"); }
WEAK void cmd_showPiece(Position *p) { fprintf(stdout, "\ncmd_showPiece: not built yet\n"); }
WEAK void cmd_hash() { fprintf(stdout, "\ncmd_hash: not built yet\n"); }
WEAK int evalnega(Position *p) { return 0; }
WEAK void state(Position *p) { fprintf(stdout, "\nstate: not built yet\n"); }
WEAK int material_recount(Position *p) { return 0; }
WEAK extern const int  see_values[13] = {};
WEAK int see(Position *p, int t, int u) { return 0; }
WEAK extern const char *const wert_figur2[13] = {};
WEAK void translate(int sq) { fprintf(stdout, "\ntranslate: not built yet\n"); }
WEAK void translate3(int sq) { fprintf(stdout, "\ntranslate3: not built yet\n"); }
WEAK void promotion(int kind) { fprintf(stdout, "\npromotion: not built yet\n"); }
WEAK void figur3(int code) { fprintf(stdout, "\nfigur3: not built yet\n"); }
WEAK void zugausgabe(Position *p, Move *list, int n) { fprintf(stdout, "\nzugausgabe: not built yet\n"); }
WEAK int scan_input(const char *text, Position *p) { return 0; }
WEAK extern const char *const wert_figur2b[13] = {};
WEAK void ausgabe_file(Position p, FILE *f) { fprintf(stdout, "\nausgabe_file: not built yet\n"); }
WEAK void translate_file(int sq, FILE *f) { fprintf(stdout, "\ntranslate_file: not built yet\n"); }
WEAK void promotion_file(int kind, FILE *f) { fprintf(stdout, "\npromotion_file: not built yet\n"); }
WEAK void promotion2(int kind) { fprintf(stdout, "\npromotion2: not built yet\n"); }
WEAK char * translate2(int sq) { return nullptr; }
WEAK StackEntry  movestack[STACK_SIZE];
WEAK MoveList  list_test[64];
WEAK MoveList  list_qs[64];
WEAK MoveList  list2;
WEAK MoveList  list22;
WEAK extern const int  mv_s[8] = {};
WEAK extern const int  mv_k[8] = {};
WEAK extern const int  mv_r[4] = {};
WEAK extern const int  mv_b[4] = {};
WEAK extern const int  mv_q[8] = {};
WEAK unsigned  char direction[99 * 99];
WEAK Position  p_test;
WEAK int attack_w(Position *p, int sq) { return 0; }
WEAK int attack_b(Position *p, int sq) { return 0; }
WEAK int imschach(Position *p) { return 0; }
WEAK int direct(int a, int b) { return 0; }
WEAK int attack2(int a, int b) { return 0; }
WEAK void init_d_table() { fprintf(stdout, "\ninit_d_table: not built yet\n"); }
WEAK int t_mv_p_w(Position *p, int a, int b) { return 0; }
WEAK int t_mv_p_b(Position *p, int a, int b) { return 0; }
WEAK int t_mv_B_w(Position *p, int a, int b) { return 0; }
WEAK int t_mv_B_b(Position *p, int a, int b) { return 0; }
WEAK int t_mv_k_w(Position *p, int a, int b) { return 0; }
WEAK int t_mv_k_b(Position *p, int a, int b) { return 0; }
WEAK int t_mv_RW_s(Position *p) { return 0; }
WEAK int t_mv_RW_l(Position *p) { return 0; }
WEAK int t_mv_RB_s(Position *p) { return 0; }
WEAK int t_mv_RB_l(Position *p) { return 0; }
WEAK int makemovelist(Position *p, Move *list) { return 0; }
WEAK int makepseudocaptures(Position *p, Move *list) { return 0; }
WEAK int count_legal_moves(Position *p) { return 0; }
WEAK void domove(Move m, Position *p) { fprintf(stdout, "\ndomove: not built yet\n"); }
WEAK void undomove(Position *p) { fprintf(stdout, "\nundomove: not built yet\n"); }
WEAK int  value_piece[15];
WEAK int  square_value[15][120];
WEAK int  square_movesort[15][120];
WEAK void build_square_tables() { fprintf(stdout, "\nbuild_square_tables: not built yet\n"); }
WEAK int reflect_square(int s) { return 0; }
WEAK void set_default_piece_values() { fprintf(stdout, "\nset_default_piece_values: not built yet\n"); }
WEAK uint32_t  search_time;
WEAK uint32_t  start_search;
WEAK uint64_t  search_budget;
WEAK int  search_depth;
WEAK int  exit_search;
WEAK int  checknodes;
WEAK int  checknodes_qs;
WEAK int  update_output;
WEAK int  UCI_mode;
WEAK int  CONSOLE;
WEAK int  QS_SEARCH;
WEAK int  Null_move;
WEAK int  ponder_mode;
WEAK int  PONDER_STOP;
WEAK uint64_t  bkup_time;
WEAK int  DEBUG;
WEAK int64_t  calctime;
WEAK uint64_t  inc_totalmoves;
WEAK uint64_t  inc_qnodes;
WEAK int  null_move_calls;
WEAK int  null_move_cutoffs;
WEAK int  beta_one;
WEAK int  beta_not_one;
WEAK int  sel_depth;
WEAK int  ALPHA_VAL;
WEAK int  alpha_value;
WEAK Move  current_move_show;
WEAK int  currmove_number;
WEAK int  legal_moves;
WEAK Move  bkup;
WEAK int bioskey() { return 0; }
WEAK int check_input() { return 0; }
WEAK void start_clock(uint64_t budget_ms) { fprintf(stdout, "\nstart_clock: not built yet\n"); }
WEAK int clock_check(int margin) { return 0; }
WEAK int time_is_up(uint32_t now, int margin) { return 0; }
WEAK void uci_output() { fprintf(stdout, "\nuci_output: not built yet\n"); }
WEAK void console_output() { fprintf(stdout, "\nconsole_output: not built yet\n"); }
WEAK void showtime(double t) { fprintf(stdout, "\nshowtime: not built yet\n"); }
WEAK extern const int  qm_rate[13][12] = {};
WEAK extern const int  value_index[21] = {};
WEAK Move  killer[KILLER_SIZE];
WEAK Move  killer2[KILLER_SIZE];
WEAK Move  mate_killer1[KILLER_SIZE];
WEAK Move  mate_killer2[KILLER_SIZE];
WEAK void rate_moves(Position *p, Move *list, int n, int d) { fprintf(stdout, "\nrate_moves: not built yet\n"); }
WEAK void rate_moves_qs(Position *p, Move *list, int n, int ply_now) { fprintf(stdout, "\nrate_moves_qs: not built yet\n"); }
WEAK void shellsort(Move *list, int n) { fprintf(stdout, "\nshellsort: not built yet\n"); }
WEAK void clear_killers() { fprintf(stdout, "\nclear_killers: not built yet\n"); }
WEAK Move  pv[64][64];
WEAK int  pv_length[65];
WEAK void pv_open(int r) { fprintf(stdout, "\npv_open: not built yet\n"); }
WEAK void pv_record(int r, Move m) { fprintf(stdout, "\npv_record: not built yet\n"); }
WEAK int check_draw(Position *p) { return 0; }
WEAK int qsearch(Position *p, int alpha, int beta, int qd) { return 0; }
WEAK int alphabeta2(Position *p, int alpha, int beta, int depth, int permission) { return 0; }
WEAK int root(Position *p, int alpha, int beta, int d) { return 0; }
WEAK Position  p2;
WEAK int  own_book;
WEAK int  RESEARCH_VALUE;
WEAK int uci() { return 0; }
WEAK int32_t  w_time;
WEAK int32_t  b_time;
WEAK int32_t  w_inc;
WEAK int32_t  b_inc;
WEAK int  S_DEPTH;
WEAK int  M_DEPTH;
WEAK int  PONDER;
WEAK int  book_depth;
WEAK int  hash_size;
WEAK int config() { return 0; }
WEAK void open_log() { fprintf(stdout, "\nopen_log: not built yet\n"); }
WEAK uint64_t  nodes;
WEAK uint64_t  upper;
WEAK uint64_t  lower;
WEAK uint64_t  result[256];
WEAK uint64_t  result2[256];
WEAK int perft(Position *p, int d) { return 0; }
WEAK int perft_total(Position *p, int d) { return 0; }
WEAK int bench(Position *p, int d) { return 0; }
WEAK int divide(Position *p, int d) { return 0; }
WEAK int divide2(Position *p, int d) { return 0; }
WEAK int divide3(Position *p, int d) { return 0; }
WEAK void cmd_perft(Position *p, int n) { fprintf(stdout, "\ncmd_perft: not built yet\n"); }
WEAK void cmd_perft2(Position *p, int n) { fprintf(stdout, "\ncmd_perft2: not built yet\n"); }
WEAK void cmd_divide(Position *p, int n) { fprintf(stdout, "\ncmd_divide: not built yet\n"); }
WEAK void cmd_divide2(Position *p, int n) { fprintf(stdout, "\ncmd_divide2: not built yet\n"); }
WEAK int suite_parse_line(const char *line, uint64_t expected[SUITE_DEPTHS + 1]) { return 0; }
WEAK void cmd_testmovegen(Position *p) { fprintf(stdout, "\ncmd_testmovegen: not built yet\n"); }
