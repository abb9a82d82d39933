#include "platform/rtl/exceptions.h"

namespace rtl {

void Abort() { throw EAbort("Operation aborted"); }

void CheckListIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace rtl
