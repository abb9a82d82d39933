/*
 * Translates between the combo's selected position and its parallel list of codes, where
 * duplicates resolve to the first match.
 */
#include "platform/runtime/jxcmbcodigo.h"

namespace runtime {

std::string TJxCmbCodigo::CodigoActual() const {
    int index = ItemIndex();
    if (index < 0) return {};
    return codigos_[index];
}

int TJxCmbCodigo::IndiceDeCodigo(const std::string& code) const {
    for (int i = 0; i < codigos_.Count(); ++i)
        if (codigos_[i] == code) return i;
    return -1;
}

} // namespace runtime
