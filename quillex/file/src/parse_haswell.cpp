// The reader built for processors with AVX2 (chosen at run time); On Demand picks its
// kernels when it is compiled, so this file is compiled with those instructions enabled.
#define QXD_PARSE_FN parseHaswell
#include "reader_impl.inc"
