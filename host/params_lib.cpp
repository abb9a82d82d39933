// libVQuParams.so: keeps the launch hand-over text that the host menu leaves for a program.
#include <string>

#include "host/host_abi.h"

namespace {

std::u16string& pending() {
    static std::u16string text;
    return text;
}

std::u16string& handedOut() {
    static std::u16string text;
    return text;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char16_t* GetParams() {
    handedOut() = pending();
    return handedOut().c_str();
}

extern "C" __attribute__((visibility("default"))) void SetParams(const char16_t* text) {
    pending() = text ? std::u16string(text) : std::u16string();
}
