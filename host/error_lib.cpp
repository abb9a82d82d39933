// libVQuError.so: the host's error display. There is no error window: each failure is one line on
// standard error, and a listener installed by the host hears of it too.
#include <cstdio>
#include <string>

#include "host/host_abi.h"
#include "host/text.h"

namespace {

TolvexErrorListener& listener() {
    static TolvexErrorListener l = nullptr;
    return l;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void PGnMostrarError(uint32_t, const char16_t* title,
                                                                       const char16_t* kind, int32_t,
                                                                       const TolvexErrorInfo* error) {
    const std::string k = host::FromUtf16(kind);
    const std::string t = host::FromUtf16(title);
    const std::string m = error ? host::FromUtf16(error->message) : std::string();
    std::fprintf(stderr, "error: %s | %s | %s\n", host::OneLine(k).c_str(), host::OneLine(t).c_str(),
                 host::OneLine(m).c_str());
    std::fflush(stderr);
    if (listener()) listener()(k.c_str(), t.c_str(), m.c_str());
}

extern "C" __attribute__((visibility("default"))) void VQuErrorSetListener(TolvexErrorListener l) {
    listener() = l;
}
