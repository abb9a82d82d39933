/*
 * Fills textos_ from a table of translations read through a client dataset, writes those texts
 * into component captions, and forwards calls by name to the application server. InicLanguage has
 * to run before Traducir, which returns at once while the list is empty. A failed load ends as a
 * return of 0 and a refused remote call as -1, so callers test results instead of catching
 * exceptions.
 */
#include "platform/runtime/frm_cli_ancestro.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"

namespace runtime {

int TFrmCliAncestro::InicLanguage(YClientDataSet* cds, int16_t empresa, const std::string& programa) {
    // Cleared ahead of the null check, so a call without a dataset also drops the texts of an
    // earlier load.
    textos_.clear();
    if (!cds) return 0;
    try {
        cds->Close();
        cds->ProviderName = kProveedorTraducciones;
        cds->SetCommandText("SELECT NOM_FORM, NOM_COMP, TXT_TRAD FROM GN_TRADU"
                            " WHERE COD_EMPR = :PSM_COD_EMPR AND COD_PROG = :PST_COD_PROG");
        cds->ParamByName("PSM_COD_EMPR").SetAsSmallInt(empresa);
        cds->ParamByName("PST_COD_PROG").SetAsString(programa);
        cds->Open();
        data::TField* forma = cds->FindField("NOM_FORM");
        data::TField* componente = cds->FindField("NOM_COMP");
        data::TField* texto = cds->FindField("TXT_TRAD");
        // NOM_COMP may be absent: its rows then get an empty component name, which Traducir takes
        // as the form's own caption.
        if (forma && texto) {
            for (cds->First(); !cds->Eof(); cds->Next())
                textos_.push_back(TTextoIdioma{rtl::Trim(forma->AsString()),
                                               componente ? rtl::Trim(componente->AsString()) : std::string(),
                                               texto->AsString()});
        }
        cds->Close();
    } catch (const std::exception&) {
        // The language texts are optional: a server without them leaves the forms as designed.
        textos_.clear();
        // Close can raise in its turn; its own try keeps that error from escaping the handler.
        try {
            cds->Close();
        } catch (const std::exception&) {
        }
    }
    return static_cast<int>(textos_.size());
}

void TFrmCliAncestro::Traducir(vcl::TComponent* component) {
    if (!component || textos_.empty()) return;
    // The loop goes on after a match because one form has many entries; of two entries for the
    // same component, the later one stays.
    for (const TTextoIdioma& t : textos_) {
        if (!rtl::SameText(t.Forma, component->Name())) continue;
        // An unknown name that yields null fails both casts below, so the entry is skipped.
        vcl::TComponent* target = t.Componente.empty() ? component : component->FindComponent(t.Componente);
        if (auto* control = dynamic_cast<vcl::TControl*>(target))
            control->SetCaption(t.Texto);
        else if (auto* item = dynamic_cast<vcl::TMenuItem*>(target))
            item->Caption = t.Texto;
    }
}

int TFrmCliAncestro::ExecRemoteFunction(YDCOMConnection& connection, const std::string& FunctionName,
                                        const rtl::Variant& pDataIn, rtl::Variant& pDataOut,
                                        std::string& pStError) {
    pDataOut = rtl::Variant();
    pStError.clear();
    // Arguments travel by address, so the server method gets a copy and the caller's const input
    // stays unchanged.
    rtl::Variant in = pDataIn;
    rtl::Variant error{std::string()};
    try {
        rtl::Variant result = connection.AppServer().Call(FunctionName, {&in, &pDataOut, &error});
        // The text is taken on success too: a method can return its integer together with a
        // message of its own.
        pStError = rtl::VarToStr(error);
        return result.AsInteger();
    } catch (const rtl::EOleException& e) {
        pStError = e.Message();
        return -1;
    }
}

} // namespace runtime
