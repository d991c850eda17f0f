// The option EvalFile as a host uses it: a net file by a relative path or one
// with blanks, the tapered evaluation by name; a missing, short or damaged
// file gets one info string line and the evaluation stays; the net in use is
// named once, at the first search with the table that uses it; a weaker
// level keeps the tapered evaluation.
#include <gtest/gtest.h>
#include <string>
#include "nnue/random_net.h"
#include "uci_host.h"

namespace {

// What the engine says to a setoption line, the option echo lines left out.
std::string said(UciHost &host, const std::string &line)
{
    host.send(line);
    host.send("isready");
    std::string out = host.engine.read_until("readyok\n");
    size_t at = out.find("arg5: ");
    if (at != std::string::npos) out = out.substr(out.find('\n', at) + 1);
    return out;
}

int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

const std::string good = random_net(32, NET_ACT_SCRELU, 9);

TEST(UciEvalFile, RefusedFilesGetOneLineAndTheEvaluationStays)
{
    UciHost host({{"good.nnue", good},
                  {"my net.nnue", good},
                  {"short.nnue", good.substr(0, good.size() - 2)},
                  {"damaged.nnue", good.substr(0, 500) + "x" + good.substr(501)}});
    struct Case {
        const char *line, *answer;
    };
    // the first answer names the default evaluation, whichever the build has
    const std::string first = std::string(
                                  "info string EvalFile missing.nnue: no such file, or it cannot be read; "
                                  "the evaluation stays ") +
                              eval_default_name() + "\nreadyok\n";
    EXPECT_EQ(said(host, "setoption name EvalFile value missing.nnue"), first);
    static const Case cases[] = {
        {"setoption name EvalFile value good.nnue", "readyok\n"},
        {"setoption name EvalFile value short.nnue",
         "info string EvalFile short.nnue: 49394 bytes, where its header asks for 49396; the evaluation stays "
         "good.nnue\nreadyok\n"},
        {"setoption name EvalFile value damaged.nnue",
         "info string EvalFile damaged.nnue: checksum does not match: the file is damaged; the evaluation stays "
         "good.nnue\nreadyok\n"},
        {"setoption name EvalFile value   my net.nnue  ", "readyok\n"},
        {"setoption name EvalFile value missing.nnue",
         "info string EvalFile missing.nnue: no such file, or it cannot be read; the evaluation stays my "
         "net.nnue\nreadyok\n"},
        {"setoption name EvalFile value tapered", "readyok\n"},
        {"setoption name EvalFile value short.nnue",
         "info string EvalFile short.nnue: 49394 bytes, where its header asks for 49396; the evaluation stays "
         "tapered\nreadyok\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(said(host, c.line), c.answer);
    }
}

TEST(UciEvalFile, TheNetInUseIsNamedOnceAtTheFirstSearch)
{
    UciHost host({{"good.nnue", good}});
    const std::string named = "info string evaluation: net good.nnue, (768 -> 32) x 2 -> 1, SCReLU\n";
    // the original search (Hash 0) never uses the net
    said(host, "setoption name EvalFile value good.nnue");
    host.send("go depth 3");
    EXPECT_EQ(count(host.until_bestmove(), "info string"), 0);
    said(host, "setoption name Hash value 1");
    for (int i = 0; i < 2; i++) {
        host.send("go depth 4");
        const std::string out = host.until_bestmove();
        EXPECT_EQ(count(out, named), i == 0 ? 1 : 0) << out;
        EXPECT_EQ(count(out, "info string"), i == 0 ? 1 : 0) << out;
    }
    // sent again (as a host does before each game) it is not named again;
    // the tapered evaluation is never named, and a net chosen after it is
    said(host, "setoption name EvalFile value good.nnue");
    host.send("go depth 4");
    EXPECT_EQ(count(host.until_bestmove(), "info string"), 0);
    said(host, "setoption name EvalFile value tapered");
    host.send("go depth 4");
    EXPECT_EQ(count(host.until_bestmove(), "info string"), 0);
    said(host, "setoption name EvalFile value good.nnue");
    host.send("go depth 4");
    EXPECT_EQ(count(host.until_bestmove(), named), 1);
}

// The node counts and the answer of one search, without its times.
std::string trace(const std::string &out)
{
    std::string t;
    for (size_t at = out.find(" nodes "); at != std::string::npos; at = out.find(" nodes ", at + 1))
        t += out.substr(at, out.find(' ', at + 7) - at);
    return t + " " + out.substr(out.find("bestmove"));
}

// A weaker level's nodes were measured with the tapered evaluation, so a
// level searches with it whatever EvalFile names; full strength takes the net.
TEST(UciEvalFile, AWeakerLevelKeepsTheTaperedEvaluation)
{
    for (bool level : {true, false}) {
        std::string seen[2];
        for (int k = 0; k < 2; k++) {
            UciHost host({{"good.nnue", good}});
            said(host, "setoption name Hash value 1");
            said(host, std::string("setoption name UCI_LimitStrength value ") + (level ? "true" : "false"));
            said(host, "setoption name UCI_Elo value 1500");
            said(host, k == 0 ? "setoption name EvalFile value good.nnue" : "setoption name EvalFile value tapered");
            host.send("position startpos moves e2e4 e7e5 g1f3");
            host.send("go depth 6");
            const std::string out = host.until_bestmove();
            EXPECT_EQ(count(out, "info string evaluation"), level || k == 1 ? 0 : 1) << out;
            seen[k] = trace(out);
        }
        if (level) EXPECT_EQ(seen[0], seen[1]);
        else EXPECT_NE(seen[0], seen[1]);
    }
}

}  // namespace
