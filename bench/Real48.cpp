#include "bench/Real48.h"

// Out of line so that the inlined conversions stay short.
void real48_detail::throwOverflow() {
    throw FloatingPointOverflow();
}
