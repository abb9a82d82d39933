#pragma once
// TJxCmbCodigo: a combo box that carries a code for each displayed item. Codigos() and Items()
// correspond by position; ItemIndex selects both. A person's choice by caption raises OnChange.
#include <string>

#include "platform/rtl/classes.h"
#include "platform/vcl/stdctrls.h"

namespace runtime {

class TJxCmbCodigo : public vcl::TComboBox {
    VCL_CLASS(TJxCmbCodigo, vcl::TComboBox)
    explicit TJxCmbCodigo(vcl::TComponent* AOwner) : vcl::TComboBox(AOwner) {}

    rtl::TStringList& Codigos() { return codigos_; }
    const rtl::TStringList& Codigos() const { return codigos_; }

    // The code at ItemIndex; "" when nothing is selected. A code list shorter than the items raises
    // the list-index error (rtl::EStringListError).
    std::string CodigoActual() const;
    // The position of `code` in the code list (exact text comparison), -1 when absent.
    int IndiceDeCodigo(const std::string& code) const;

private:
    rtl::TStringList codigos_;
};

} // namespace runtime

using runtime::TJxCmbCodigo;
