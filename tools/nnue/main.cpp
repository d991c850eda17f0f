// tools/nnue/main.cpp: the trainer's command line (build/vemo-train).
//   vemo-train train [options] FILE...   trains a net on record files
//   vemo-train check NET FILE [options]  the file's integer scores against its floats
//   vemo-train stats FILE...             what the records hold; the scale their results fit
//   vemo-train make-records EPD OUT COUNT [SEED]
//                                        records from walks, scored by the tapered evaluation
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "console/console.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "train.h"

// Runs one of four jobs picked by the first argument: training a net, checking a quantised net
// file against floats, summarising record files, or making test records from random walks. Each
// job gets argv moved on by two, so its argv[0] is its own first argument and not the program's
// name. Bad arguments end with code 2, files that cannot be read or written with code 1, and
// training returns whatever train_run gives. The jobs share no state but meet in the record
// format: make-records writes scores from White's side, and check and stats turn them to the side
// to move when they read them.
static void usage()
{
    fprintf(stderr,
            "usage: vemo-train train [options] FILE...\n"
            "  --hidden N (256)             units per side\n"
            "  --activation screlu|crelu    (screlu)\n"
            "  --threads N (1)\n"
            "  --batch N (16384)\n"
            "  --epochs N (20)              passes over the training records\n"
            "  --lr X (0.001)               AdamW's first rate\n"
            "  --schedule cosine|step       (cosine)\n"
            "  --lr-end X (0.01)            cosine: the end's rate as a fraction of --lr\n"
            "  --step-epochs N (8), --gamma X (0.3)  step: the rate times X every N epochs\n"
            "  --decay X (0.01)             decoupled weight decay of the weights\n"
            "  --lambda X (0.7)             the score's share of the target, the rest the result's\n"
            "  --mirror                     each sample read mirrored (a <-> h) in half the epochs\n"
            "  --scale X (400)              centipawns per unit of the sigmoid's argument\n"
            "  --validation FILE            held-out records (default: the last part of each file)\n"
            "  --validation-fraction X (0.01)\n"
            "  --seed N (1)\n"
            "  --out PREFIX (net)           writes PREFIX.nnue, PREFIX-eN.nnue, PREFIX.ckpt each epoch\n"
            "  --resume CKPT                goes on after the checkpoint's epoch\n"
            "  --stop-after N               stops after epoch N, to be resumed (the schedule still spans --epochs)\n"
            "       vemo-train check NET FILE [--count N] [--print N] [--checkpoint CKPT] [--lambda X]\n"
            "       vemo-train stats FILE...\n"
            "       vemo-train make-records EPD OUT COUNT [SEED]\n");
}

// ---- train ------------------------------------------------------------------------------------
static int train_main(int argc, char **argv)
{
    TrainOptions o;
    // Options and record files may be mixed in any order: whatever does not begin with two dashes
    // is taken as a file.
    for (int i = 0; i < argc; i++) {
        const std::string a = argv[i];
        if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
            o.files.push_back(a);
            continue;
        }
        // The one option without a value, so it is handled before the test below; otherwise it
        // would swallow the argument after it.
        if (a == "--mirror") {
            o.mirror = true;
            continue;
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "vemo-train: %s needs a value\n", a.c_str());
            return 2;
        }
        // Stepping i here keeps the loop from reading the value again as a file name.
        const char *v = argv[++i];
        // Options with a fixed set of words test name and value together, so "--activation relu"
        // matches no branch and ends in the last else, whose message therefore names the value
        // too. Numbers go through atoi and atof, which give 0 for text; for --hidden, --threads,
        // --batch, --epochs, --step-epochs and --scale the range check after the loop then refuses
        // it.
        if (a == "--hidden") o.hidden = atoi(v);
        else if (a == "--activation" && !strcmp(v, "screlu")) o.activation = NET_ACT_SCRELU;
        else if (a == "--activation" && !strcmp(v, "crelu")) o.activation = NET_ACT_CRELU;
        else if (a == "--threads") o.threads = atoi(v);
        else if (a == "--batch") o.batch = atoi(v);
        else if (a == "--epochs") o.epochs = atoi(v);
        else if (a == "--lr") o.lr = atof(v);
        else if (a == "--schedule" && !strcmp(v, "cosine")) o.schedule = SCHEDULE_COSINE;
        else if (a == "--schedule" && !strcmp(v, "step")) o.schedule = SCHEDULE_STEP;
        else if (a == "--lr-end") o.lr_end = atof(v);
        else if (a == "--step-epochs") o.step_epochs = atoi(v);
        else if (a == "--gamma") o.gamma = atof(v);
        else if (a == "--decay") o.decay = atof(v);
        else if (a == "--lambda") o.lambda = atof(v);
        else if (a == "--scale") o.scale = atof(v);
        else if (a == "--validation") o.validation = v;
        else if (a == "--validation-fraction") o.validation_fraction = atof(v);
        else if (a == "--seed") o.seed = strtoull(v, nullptr, 10);
        else if (a == "--out") o.out = v;
        else if (a == "--resume") o.resume = v;
        else if (a == "--stop-after") o.stop_after = atoi(v);
        else {
            fprintf(stderr, "vemo-train: unknown option or value: %s %s\n", a.c_str(), v);
            return 2;
        }
    }
    // Lambda may be 0 (results alone) or 1 (scores alone). The validation fraction may be 0 but
    // must stay below 1. The limit of 4096 units is the one net_parse applies, so raising it here
    // alone would train nets whose files cannot be read back.
    if (o.files.empty() || o.hidden < 1 || o.hidden > 4096 || o.threads < 1 || o.batch < 1 || o.epochs < 1 ||
        o.step_epochs < 1 || o.lambda < 0 || o.lambda > 1 || o.scale <= 0 || o.validation_fraction < 0 ||
        o.validation_fraction >= 1) {
        usage();
        return 2;
    }
    return train_run(o, nullptr);
}

// ---- check ------------------------------------------------------------------------------------
// Scores every record with the file's integers as the engine must, and with
// floats: the dequantised parameters, and the checkpoint's when given (the
// float net the file was quantised from).
static int check_main(int argc, char **argv)
{
    // The comma runs usage() for its output and then yields 2 as the exit code; the other jobs use
    // the same form.
    if (argc < 2) return usage(), 2;
    // A count of -1 stands for the whole file; a print of 0 lists no records.
    long count = -1, print = 0;
    double lambda = 0.7;
    std::string ckpt;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--count")) count = atol(argv[i + 1]);
        else if (!strcmp(argv[i], "--print")) print = atol(argv[i + 1]);
        else if (!strcmp(argv[i], "--checkpoint")) ckpt = argv[i + 1];
        else if (!strcmp(argv[i], "--lambda")) lambda = atof(argv[i + 1]);
        else return usage(), 2;
    }
    QuantNet q;
    std::string why;
    if (!net_read(argv[0], &q, &why)) {
        fprintf(stderr, "vemo-train: %s: %s\n", argv[0], why.c_str());
        return 1;
    }
    RecordFiles files;
    if (!records_open({argv[1]}, &files, &why)) {
        fprintf(stderr, "vemo-train: %s\n", why.c_str());
        return 1;
    }
    // The layout comes from the file's own header, so the float copy has the same shape as the
    // integers it is compared with.
    const NetLayout L = net_layout(q.head.hidden, q.head.activation);
    std::vector<float> deq(L.total), scratch(4 * L.hidden);
    net_dequantise(q, L, deq.data());
    std::vector<float> fp;
    if (!ckpt.empty()) {
        NetLayout C;
        int epoch;
        uint64_t step;
        std::vector<float> m, v;
        // The read must come first: C is only filled, and worth comparing, once it has succeeded.
        // If the read works but the shapes differ, why is still empty, which is how the message
        // below tells the two cases apart.
        if (!checkpoint_read(ckpt, &C, &epoch, &step, &fp, &m, &v, &why) || C.hidden != L.hidden ||
            C.activation != L.activation) {
            fprintf(stderr, "vemo-train: %s\n", why.empty() ? "the checkpoint's net is not the file's" : why.c_str());
            return 1;
        }
    }
    // The scale is the file's own, not an option, so the targets and the centipawn scores below
    // use the same one as the integer evaluation.
    const double scale = q.head.scale;
    // A negative count, or one past the end, means all records: --count 500 on a file of 200
    // checks 200.
    const size_t n = count < 0 || (size_t)count > files.total ? files.total : (size_t)count;
    double diff_deq = 0, max_deq = 0, diff_fp = 0, max_fp = 0, loss_q = 0, loss_fp = 0;
    int64_t first = 0;
    char fen[96];
    for (size_t i = 0; i < n; i++) {
        const TrainingRecord *r = files.base[0] + i;
        Sample s;
        sample_of(r, lambda, scale, &s);
        const int64_t iq = quant_eval(q, r);
        // The float net's output is the sigmoid's argument; times scale it becomes centipawns, the
        // unit quant_eval returns.
        const double fd = net_forward<float>(L, deq.data(), s, scratch.data()) * scale;
        diff_deq += fabs(fd - iq);
        max_deq = fmax(max_deq, fabs(fd - iq));
        // Scores become expected results before they are compared with the target: 0 cp gives 0.5,
        // and 400 cp at scale 400 gives 1 / (1 + e^-1), about 0.73.
        const double pq = 1 / (1 + exp(-iq / scale));
        loss_q += (pq - s.target) * (pq - s.target);
        if (!fp.empty()) {
            // The same record through the parameters before rounding, so this difference includes
            // what quantising lost, while the one above shows only the integer arithmetic.
            const double ff = net_forward<float>(L, fp.data(), s, scratch.data()) * scale;
            diff_fp += fabs(ff - iq);
            max_fp = fmax(max_fp, fabs(ff - iq));
            const double pf = 1 / (1 + exp(-ff / scale));
            loss_fp += (pf - s.target) * (pf - s.target);
        }
        if ((long)i < print) printf("%s ; %lld\n", record_fen(r, fen), (long long)iq);
        if (i == 0) first = iq;
    }
    printf("%s: hidden %u, %s, checksum %08x; %zu records of %s\n", argv[0], q.head.hidden,
           q.head.activation == NET_ACT_SCRELU ? "screlu" : "crelu", q.head.checksum, n, argv[1]);
    // With no records the means below would divide by zero.
    if (n == 0) return 0;
    printf("integer score of the first record: %lld (side to move)\n", (long long)first);
    printf("integer - dequantised float: mean |d| %.3f cp, max %.3f cp\n", diff_deq / n, max_deq);
    if (!fp.empty()) printf("integer - checkpoint float: mean |d| %.3f cp, max %.3f cp\n", diff_fp / n, max_fp);
    printf("loss (squared error, lambda %.2f): integer %.6f", lambda, loss_q / n);
    if (!fp.empty()) printf(", checkpoint float %.6f", loss_fp / n);
    printf("\n");
    return 0;
}

// ---- stats ------------------------------------------------------------------------------------
// What the records hold, and the scale at which the scores best predict the
// results: a target whose two parts agree needs --scale near it.
static int stats_main(int argc, char **argv)
{
    if (argc < 1) return usage(), 2;
    RecordFiles files;
    std::string why;
    if (!records_open(std::vector<std::string>(argv, argv + argc), &files, &why)) {
        fprintf(stderr, "vemo-train: %s\n", why.c_str());
        return 1;
    }
    if (files.total == 0) return printf("no records\n"), 0;
    // at most about ten million of them, evenly spread
    std::vector<std::pair<float, float>> pairs;  // score and result, side to move's
    // results is indexed by the record's result, seen from White: 0 a loss, 1 a draw, 2 a win.
    uint64_t results[3] = {0, 0, 0}, black = 0, big = 0;
    double abs_sum = 0;
    // 25,000,000 records give a stride of 3 and about 8.3 million pairs; below ten million the
    // stride is 1 and each record is read. It starts afresh in each file, so a short file still
    // contributes its first record.
    const size_t stride = files.total / 10000000 + 1;
    for (size_t f = 0; f < files.base.size(); f++)
        for (size_t i = 0; i < files.count[f]; i += stride) {
            const TrainingRecord *r = files.base[f] + i;
            results[r->result]++;
            black += r->black;
            abs_sum += abs(r->score);
            big += abs(r->score) > 1000;
            // Score and result are stored from White's side and must be turned together. A White
            // win scored +120 with Black to move becomes the pair (-120, 0).
            const float score = r->black ? -r->score : r->score, result = r->result * 0.5f;
            pairs.push_back({score, r->black ? 1 - result : result});
        }
    const double n = (double)pairs.size();
    // Mean squared gap between the sigmoid of score / scale and the result. Each call walks
    // through all pairs, so calls are what the search below has to save.
    auto error = [&](double scale) {
        double e = 0;
        for (const auto &q : pairs) {
            const double d = 1 / (1 + exp(-q.first / scale)) - q.second;
            e += d * d;
        }
        return e / n;
    };
    // The search assumes a single minimum between 20 and 2000. The first inner points are about
    // 776 and 1244, and each round keeps 0.618 of the interval, so 18 rounds bring 1980 below 0.5.
    double lo = 20, hi = 2000;  // golden section
    const double g = (sqrt(5.0) - 1) / 2;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo), ea = error(a), eb = error(b);
    while (hi - lo > 0.5) {
        // The smaller error shows which outer part to drop. The surviving inner point becomes the
        // other inner point of the new interval, so one new error call per round is enough. The
        // assignments depend on their order: hi must take b before b takes a, and the new a needs
        // the new hi.
        if (ea < eb) hi = b, b = a, eb = ea, a = hi - g * (hi - lo), ea = error(a);
        else lo = a, a = b, ea = eb, b = lo + g * (hi - lo), eb = error(b);
    }
    printf("%zu records in %zu files (%.0f read)\n", files.total, files.base.size(), n);
    // Shares are of the records read, not of the files' total.
    printf("results from White's side: wins %.1f%%, draws %.1f%%, losses %.1f%%; Black to move %.1f%%\n",
           100 * results[2] / n, 100 * results[1] / n, 100 * results[0] / n, 100 * black / n);
    printf("mean |score| %.0f cp; beyond 1000 cp %.2f%%\n", abs_sum / n, 100 * big / n);
    // The middle of the last interval is the answer. A figure close to 20 or 2000 means the error
    // was still falling towards that end, so the best scale may lie outside the range. 400 is the
    // default of --scale, printed for comparison.
    printf("the results fit sigmoid(score / %.0f) best (squared error %.5f; at 400: %.5f)\n", (lo + hi) / 2,
           error((lo + hi) / 2), error(400));
    return 0;
}

// ---- make-records -----------------------------------------------------------------------------
// Records to test the trainer before self-play data exists: random walks of
// up to a dozen plies from the suite's positions, scored by the tapered
// evaluation, with a result made up from that score (a win beyond a pawn and
// a half, else a draw), so the target is a consistent function of the board.
static int make_records_main(int argc, char **argv)
{
    if (argc < 3) return usage(), 2;
    const long want = atol(argv[2]);
    // Everything random below comes from this one number, so the same suite, count and seed repeat
    // the same walks.
    uint64_t state = argc > 3 ? strtoull(argv[3], nullptr, 10) : 1;
    FILE *in = fopen(argv[0], "r");
    if (in == nullptr) return fprintf(stderr, "vemo-train: cannot open %s\n", argv[0]), 1;
    std::vector<std::string> fens;
    char line[512];
    while (fgets(line, sizeof line, in)) {
        std::string fen = line;
        // Cuts off the depth fields and the line end; a line without either is kept whole, as
        // substr accepts npos. Lines without a slash hold no board and are dropped.
        fen = fen.substr(0, fen.find_first_of(";\r\n"));
        if (fen.find('/') != std::string::npos) fens.push_back(fen);
    }
    fclose(in);
    if (fens.empty()) return fprintf(stderr, "vemo-train: no positions in %s\n", argv[0]), 1;
    engine_start();
    std::vector<TrainingRecord> out;
    static Position pos;
    Move list[256];
    // i counts attempts and runs through the start positions in a circle, while the loop ends on
    // records kept; a rejected walk therefore moves on to the next position. A count of zero or
    // less writes an empty file.
    for (long i = 0; (long)out.size() < want; i++) {
        // A linear congruential step modulo 2^64. Its low bits repeat after short periods, so the
        // code below takes its numbers from the high bits.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        init(&pos);
        fenread(&pos, fens[i % fens.size()].c_str());
        pos.material = material_recount(&pos);
        // The top four bits give 0 to 15, and the remainder folds 13, 14 and 15 onto 0, 1 and 2;
        // walks are thus 0 to 12 plies long, with those three lengths twice as likely.
        const int plies = (int)(state >> 60) % 13;
        int ply = 0;
        for (; ply < plies; ply++) {
            const int n = makemovelist(&pos, list);
            // Also keeps the remainder below from dividing by zero. A walk cut short here has an
            // empty move list and is thrown out after the loop.
            if (n == 0) break;
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            domove(list[(state >> 33) % n], &pos);
        }
        // Only positions where imschach is false and a move exists are kept, as the static score
        // is all that labels them.
        if (imschach(&pos) || makemovelist(&pos, list) == 0) continue;
        const int stm = eval_tapered(&pos, nullptr);
        // eval_tapered scores for the side to move, records hold White's view. With Black to move
        // and +200, white is -200, below -150, so the result is a Black win.
        const int white = pos.color == -1 ? -stm : stm;
        const int result = white > 150 ? RESULT_WHITE_WINS : white < -150 ? RESULT_BLACK_WINS : RESULT_DRAW;
        TrainingRecord r;
        record_pack(&pos, white, result, ply, &r);
        out.push_back(r);
    }
    // The records are written as they lie in memory, so a change to TrainingRecord's layout
    // changes the file format.
    if (!write_file(argv[1], out.data(), out.size() * sizeof(TrainingRecord)))
        return fprintf(stderr, "vemo-train: cannot write %s\n", argv[1]), 1;
    printf("%zu records into %s\n", out.size(), argv[1]);
    return 0;
}

// A missing or unknown job name falls through to the usage text and code 2.
int main(int argc, char **argv)
{
    if (argc >= 2 && !strcmp(argv[1], "train")) return train_main(argc - 2, argv + 2);
    if (argc >= 2 && !strcmp(argv[1], "check")) return check_main(argc - 2, argv + 2);
    if (argc >= 2 && !strcmp(argv[1], "stats")) return stats_main(argc - 2, argv + 2);
    if (argc >= 2 && !strcmp(argv[1], "make-records")) return make_records_main(argc - 2, argv + 2);
    usage();
    return 2;
}
