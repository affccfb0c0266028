/*
 * Wraps _exit, which skips atexit handlers and the flushing of streams.
 */
#include "ProcessExit.h"

#include <unistd.h>

void exitAtOnce(int code) { ::_exit(code); }
