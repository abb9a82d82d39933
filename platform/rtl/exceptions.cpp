#include "platform/rtl/exceptions.h"

namespace rtl {

void Abort() { throw EAbort("Operación cancelada"); }

void CheckListIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw EListError("Índice de lista fuera de límites (" + std::to_string(index) + ")");
}

} // namespace rtl
