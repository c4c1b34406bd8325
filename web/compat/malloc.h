/* The browser's C library cannot hand freed memory back: a page's memory only
   grows. Trimming is then a request that releases nothing, as the call allows. */
#pragma once
#include_next <malloc.h>

#ifdef __cplusplus
extern "C" {
#endif
static inline int malloc_trim(unsigned long pad) {
  (void)pad;
  return 0;
}
#ifdef __cplusplus
}
#endif
