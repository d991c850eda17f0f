// nnue/embed.cpp: the default net's bytes, put into the program by the
// assembler when it is built, so that a build needs no file at run time.
// VEMO_NET_FILE is the path CMake passes: nets/vemo.nnue, or an empty file
// in the build folder when the tree has no net.
#include "nnue/nnue.h"
#ifndef VEMO_NET_FILE
#error "VEMO_NET_FILE names the net to embed (CMakeLists.txt sets it)"
#endif

__asm__(NET_INCBIN("vemo_net_start", "vemo_net_end", VEMO_NET_FILE));
