// The reader built for any x86-64 (or other) processor.
#define QXD_MAKE_READER makeGenericReader
#include "reader_impl.inc"
