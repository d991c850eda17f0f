// io/log.cpp: the protocol log's handle and switches.
#include "io/io.h"

FILE *fz1 = NULL;
int LOGGING = 1;
int LOG = 0;
char log_file[250] = "Vemo.log";
