// The reader built for any x86-64 (or other) processor.
#define QXD_PARSE_FN parseGeneric
#include "reader_impl.inc"
