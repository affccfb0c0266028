#pragma once

// Ends this process with code at once: no exit handlers, no destructors of statics, no
// flushing of C streams. What must last has to be on disk before.
[[noreturn]] void exitAtOnce(int code);
