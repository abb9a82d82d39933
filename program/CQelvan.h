#pragma once
// The program library's exported entries, the objects it creates at open and frees at close, and the
// tokenizer of the filter argument.
#include <cstdint>
#include <string>

#include "library/UGnLibre.h"

class TfrmFormaReporte;

// The parameters form seen as the base report form: the target of the resize entries.
extern TfrmFormaReporte* gFrmReporte;

// Splits the filter text into the tokens of gSlParametros; the filter text becomes the first token
// that begins with "AND" (or empty when none does).
void SepararParametros(std::string& pStFiltro);

// The nine open arguments as UTF-8 (the first is never read).
struct TArgumentosApertura {
    std::string protocolo, login1, servidor, usuario, login2, permisos, filtro, version;
};

// Open steps 1 to 5: the arguments into the session globals, the filter tokens, the server identities
// and the version texts.
void AsignarArgumentos(const TArgumentosApertura& args);
// The open entry's steps, common to VQuLoadDll and VQuLoadDllW; returns the form's window handle.
uint32_t AbrirPrograma(const TArgumentosApertura& args);
// The close entry's steps.
void CerrarPrograma();
// Creates the program's long-lived objects in their order.
void CrearFormas();

extern "C" {
uint32_t VQuLoadDll(uint32_t unused, const char16_t* protocol, const char16_t* login1, const char16_t* server,
                    const char16_t* user, const char16_t* login2, const char16_t* permissions,
                    const char16_t* filter, const char16_t* version);
uint32_t VQuLoadDllW(uint32_t unused, const char16_t* protocol, const char16_t* login1,
                     const char16_t* server, const char16_t* user, const char16_t* login2,
                     const char16_t* permissions, const char16_t* filter, const char16_t* version);
void VQuUnLoadDll();
void getServerGuidNet(char16_t** value);
void getServerNameNet(char16_t** value);
void getServerPublicT(char16_t** value);
const char16_t* getServerGuidNetW(const char16_t** value);
const char16_t* getServerNameNetW(const char16_t** value);
const char16_t* getServerPublicTW(const char16_t** value);
void CambiarAltura(int32_t Alto);
void CambiarTamano(int32_t Alto, int32_t Ancho);
void CambiarTamanoW(const char16_t* Alto, const char16_t* Ancho);
}
