// The error display: a failure shown through the host's error library under its one-letter kind.
#include "shell/UPARAREP.h"

#include "host/host_abi.h"
#include "platform/os/library.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

std::string ClaseDeError(const rtl::Exception* E) {
    if (!E) return "G";
    if (E->InheritsFrom("EOutOfResources")) return "R";
    if (E->InheritsFrom("EOutOfMemory")) return "";
    if (E->InheritsFrom("EDatabaseError")) return "D";
    if (E->InheritsFrom("EConvertError")) return "C";
    return "X";
}

void TfrmFormaReporte::AppException(vcl::TObject*, const rtl::Exception* E) {
    try {
        if (!gHVQuError) gHVQuError = os::LoadLibrary("VQuError.dll");
        if (!gHVQuError) throw rtl::Exception(kMsgSinLibreriaErrores);
        auto mostrar =
            reinterpret_cast<PGnMostrarErrorFunc>(os::GetProcAddress(gHVQuError, "PGnMostrarError"));
        if (!mostrar) {
            // No display in the host library: the failure is not lost, the default display shows it.
            vcl::Application().ShowException(E);
        } else {
            const std::string clase = ClaseDeError(E);
            if (clase.empty()) throw rtl::EOutOfMemory(E->Message());
            const std::u16string titulo = rtl::Utf8ToUtf16(NotasTolvex->TituloForma);
            const std::u16string tipo = rtl::Utf8ToUtf16(clase);
            const std::u16string nombreClase = rtl::Utf8ToUtf16(E ? E->ClassName() : "");
            const std::u16string mensaje = rtl::Utf8ToUtf16(E ? E->Message() : "");
            const TolvexErrorInfo info{nombreClase.c_str(), mensaje.c_str()};
            mostrar(Handle(), titulo.c_str(), tipo.c_str(), 0, E ? &info : nullptr);
        }
    } catch (...) {
        vcl::Screen().SetCursor(vcl::crDefault);
        throw;
    }
    vcl::Screen().SetCursor(vcl::crDefault);
}
