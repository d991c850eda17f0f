// fuzz/fuzz_support.h: what every fuzz target shares: a private working folder,
// the program's start-up state before each input, and the position invariants.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "movegen/movegen.h"

// Moves a search may make before the clock check stops it. A search the harness
// starts itself sees no input, and one an input starts ("go infinite",
// "analyze") may get no "stop" before its lines end.
enum { FUZZ_NODE_CAP = 4000 };

// Once per process, from LLVMFuzzerInitialize: a private temporary working folder
// (removed at exit), standard output to /dev/null (VEMO_FUZZ_STDOUT=1 keeps it),
// no input (input_silent: a search runs to the node cap), the direction table
// and the hash keys. Adds an
// -artifact_prefix naming the start folder unless one is given.
void fuzz_initialize(int *argc, char ***argv);

// Before each input, as the program starts: enters the working folder (the
// engine's files are relative names), every global back to its start-up value,
// the defaults, `p` loaded with the start position; then, as main() does, the
// configuration file (when read_config) and the protocol log.
void fuzz_start_engine(Position *p, int read_config);

// Closes the protocol log if it is open.
void fuzz_close_log();

// After each input: log closed, no input again, back in the start folder, where
// libFuzzer keeps its corpus.
void fuzz_finish_input();

// Writes `name` in the working folder with exactly these bytes.
void fuzz_write_file(const char *name, const uint8_t *data, size_t size);

// Aborts with a message naming `where` and the broken promise when p fails
// position_ok or its undo stack is overrun.
void fuzz_check_position(const Position *p, const char *where);

// Aborts with a message (libFuzzer reports it as a crash with the input).
[[noreturn]] void fuzz_fail(const char *where, const char *what, int value);
