#pragma once
// The binary interface between the host `tolvex`, the program library (CQelvan.yarq) and the host's
// own libraries (libVQuParams.so, libVQuError.so). Texts cross it as zero-terminated UTF-16
// (char16_t, native byte order); inside, both sides use UTF-8.
#include <cstdint>

extern "C" {

// ---- entries of the program library that the host calls

// Opens the program with the session's values and returns the window handle of its form (a
// vcl::HWND, found again with vcl::FindControl). The first argument is never read. Argument order:
// protocol, first login value, server host, user code, second login value (the user's secret),
// permission string, filter text, "version;version date". A null pointer counts as an empty text.
using VQuLoadDllWFunc = uint32_t (*)(uint32_t unused, const char16_t* protocol, const char16_t* login1,
                                     const char16_t* server, const char16_t* user, const char16_t* login2,
                                     const char16_t* permissions, const char16_t* filter,
                                     const char16_t* version);
// Closes and frees the program's objects.
using VQuUnLoadDllFunc = void (*)();
// Changes the form's maximum height (and width).
using CambiarAlturaFunc = void (*)(int32_t alto);
using CambiarTamanoFunc = void (*)(int32_t alto, int32_t ancho);

// ---- libVQuParams.so: the pending launch hand-over text

// The pending hand-over text ("" when none). The pointer is the library's own copy, valid until the
// next call of GetParams or SetParams; the caller does not free it.
const char16_t* GetParams();
// Replaces the pending hand-over text (a null pointer empties it).
void SetParams(const char16_t* text);

// ---- libVQuError.so: the host's error display

// The failure being shown: its class name (such as "EConvertError") and its message.
struct TolvexErrorInfo {
    const char16_t* className;
    const char16_t* message;
};

// Shows a failure: writes "error: KIND | TITLE | MESSAGE" as one line to standard error (line breaks
// inside the texts become blanks). `window` is the program form's handle, `kind` one letter (R, D, C,
// X or G), `code` is reserved (0); `error` is null when there is no failure object.
void PGnMostrarError(uint32_t window, const char16_t* title, const char16_t* kind, int32_t code,
                     const TolvexErrorInfo* error);

// Lets the host learn every error shown (kind, title, message in UTF-8); null removes the listener.
using TolvexErrorListener = void (*)(const char* kind, const char* title, const char* message);
void VQuErrorSetListener(TolvexErrorListener listener);

using GetParamsFunc = const char16_t* (*)();
using SetParamsFunc = void (*)(const char16_t*);
using PGnMostrarErrorFunc = void (*)(uint32_t, const char16_t*, const char16_t*, int32_t,
                                     const TolvexErrorInfo*);
using VQuErrorSetListenerFunc = void (*)(TolvexErrorListener);

} // extern "C"
