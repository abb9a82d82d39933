#include "platform/runtime/vnotas.h"

#include "platform/rtl/exceptions.h"

namespace runtime {

bool TVNotas::ExistenNotas() const {
    if (!servidor_ || !servidor_->Connected()) return false;
    rtl::Variant forma(Forma), usuario(Usuario);
    try {
        return servidor_->AppServer().Call("ExistenNotas", {&forma, &usuario}).AsBoolean();
    } catch (const rtl::EOleException&) {
        // A server without notes: the method is not there.
        return false;
    }
}

} // namespace runtime
