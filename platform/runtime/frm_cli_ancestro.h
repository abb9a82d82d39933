#pragma once
// TFrmCliAncestro: the base class of the product's client forms: loads the user's language texts
// from the application server and applies them to forms and data modules, and calls named remote
// functions.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/variant.h"
#include "platform/runtime/vlngdefi.h"
#include "platform/runtime/yclient_dataset.h"
#include "platform/vcl/forms.h"

namespace runtime {

// The server's provider of language texts and the statement it is asked. Rows: NOM_FORM (form or
// data module name), NOM_COMP (component name, empty for the form's caption), TXT_TRAD (the text).
inline constexpr const char* kProveedorTraducciones = "DtsPTraducciones";

class TFrmCliAncestro : public vcl::TForm {
    VCL_CLASS(TFrmCliAncestro, vcl::TForm)
    explicit TFrmCliAncestro(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {}

    // Loads the texts of the user's language for `programa` and company `empresa` through `cds`
    // (a client dataset on the connection; its provider and statement are set here; it is closed
    // afterwards). A server without the provider, a failed open or an empty result leave no texts:
    // the language is optional, so nothing is raised. Returns the number of texts loaded.
    int InicLanguage(YClientDataSet* cds, int16_t empresa, const std::string& programa);

    // Applies the loaded texts to a form or data module: the caption of each named component it owns
    // (controls and menu items), and a form's own caption for an entry without a component name. No
    // texts loaded: nothing changes.
    void Traducir(vcl::TComponent* component);

    const std::vector<TTextoIdioma>& TextosIdioma() const { return textos_; }

    // Calls the server method `FunctionName` with (pDataIn, pDataOut, pStError) by reference; pDataOut
    // and pStError start empty. Returns the method's integer result; a call the server refuses (no
    // such method, closed connection) returns -1 with its message in pStError.
    int ExecRemoteFunction(YDCOMConnection& connection, const std::string& FunctionName,
                           const rtl::Variant& pDataIn, rtl::Variant& pDataOut, std::string& pStError);

private:
    std::vector<TTextoIdioma> textos_;
};

} // namespace runtime

using runtime::TFrmCliAncestro;
