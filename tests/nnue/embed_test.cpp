// tests/nnue/embed_test.cpp: the assembler text that builds the default net
// into the program, applied to a random net the build writes: the bytes
// arrive whole, on a cache line, and read as the net they are.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include "nnue/nnue.h"
#include "nnue/random_net.h"

__asm__(NET_INCBIN("embed_test_start", "embed_test_end", EMBED_TEST_NET));
extern "C" const unsigned char embed_test_start[], embed_test_end[];

TEST(NetEmbed, TheFileComesWholeIntoTheProgram)
{
    const std::string want = random_net(32, NET_ACT_SCRELU, 7);  // as tests/CMakeLists.txt writes it
    const size_t size = (size_t)(embed_test_end - embed_test_start);
    ASSERT_EQ(size, want.size());
    EXPECT_EQ(std::string((const char *)embed_test_start, size), want);
    EXPECT_EQ((uintptr_t)embed_test_start % 64, 0u);
    EXPECT_EQ(net_check(embed_test_start, size), nullptr);
}
