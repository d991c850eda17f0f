// io/log.cpp: the protocol log's handle and switches, and the record of a
// received line, which the command loop and the search's poll both write.
#include "io/io.h"

FILE *fz1 = NULL;
int LOGGING = 1;
int LOG = 0;
char log_file[250] = "Vemo.log";

// The switches and the name back to their start-up values; an open log stays
// its owner's to close.
void reset_log_globals()
{
    LOGGING = 1;
    LOG = 0;
    snprintf(log_file, sizeof log_file, "%s", "Vemo.log");
}

void log_received(const char *line, int len)
{
    if (fz1 == NULL) return;
    // the record ends its line whatever the host ended it with (LF, CR LF, or nothing at the end of input)
    if (len > 0 && line[len - 1] == '\n') len--;
    if (len > 0 && line[len - 1] == '\r') len--;
    fprintf(fz1, ">>> RECEIVED FROM GUI >>> ");
    fwrite(line, 1, (size_t)len, fz1);
    fputc('\n', fz1);
    fflush(fz1);
}
