#include "platform/QeHeap.h"

#include <malloc.h>

namespace QeHeap {

void Install()
{
#if defined(__GLIBC__)
    // Setting either fixes the bound the allocator would otherwise move as blocks come and go.
    mallopt(M_MMAP_THRESHOLD, int(MappedFrom));
    mallopt(M_TRIM_THRESHOLD, int(KeptFree));
#endif
}

} // namespace QeHeap
