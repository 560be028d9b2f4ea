// The reader built for processors with AVX2 (chosen at run time); On Demand picks its
// kernels when it is compiled, so this file is compiled with those instructions enabled.
#define QXD_MAKE_READER makeHaswellReader
#include "reader_impl.inc"
