/*
 * The readers' checks in value_codec.h all end in this one exception.
 */
#include "platform/data/value_codec.h"

#include "platform/rtl/exceptions.h"

namespace data::codec {

void Malformed() {
    throw rtl::EOleException("Valor mal formado recibido del servidor de aplicaciones");
}

} // namespace data::codec
