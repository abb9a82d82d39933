// Stopwatches and time arithmetic.
#include <array>
#include <cctype>
#include <cmath>

#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"

namespace {

// Start times of stopwatches 1 to 5: one set for the whole process, at the date origin until started.
std::array<rtl::TDateTime, 5> gCronometros{};

rtl::TDateTime& cronometro(uint8_t numero) {
    if (numero < 1 || numero > gCronometros.size())
        throw rtl::ERangeError("Número de cronómetro inválido para la función Cronometro: " +
                               std::to_string(numero) + " (se admiten del 1 al 5)");
    return gCronometros[numero - 1];
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

rtl::TDateTime TDtmGnLibre::Cronometro(uint8_t pByCronometro, char pChAccion) {
    switch (pChAccion) {
    case 'I': {
        rtl::TDateTime ahora = rtl::Now();
        cronometro(pByCronometro) = ahora;
        return ahora;
    }
    case 'R': {
        rtl::TDateTime inicio = cronometro(pByCronometro);
        return rtl::Now() - inicio;
    }
    default:
        throw rtl::Exception("Accion inválida para la función Cronometro");
    }
}

void TDtmGnLibre::IniciarCronometro(uint8_t pByCronometro) {
    Cronometro(pByCronometro, 'I');
}

rtl::TDateTime TDtmGnLibre::GetTiempoCronometro(uint8_t pByCronometro) {
    return Cronometro(pByCronometro, 'R');
}

rtl::TDateTime TDtmGnLibre::SumaATiempo(int16_t pSmCantidad, char pChUnidad, rtl::TDateTime pTDTiempo) const {
    int hora, minuto, segundo, milisegundo;
    rtl::DecodeTime(pTDTiempo, hora, minuto, segundo, milisegundo);
    int64_t unidad = 0;
    switch (std::toupper(static_cast<unsigned char>(pChUnidad))) {
    case 'H':
        unidad = 3600000;
        break;
    case 'M':
        unidad = 60000;
        break;
    case 'S':
        unidad = 1000;
        break;
    case 'L':
        unidad = 1;
        break;
    default:
        break;
    }
    // Carry and borrow between the fields through the total of milliseconds; a result before midnight
    // or of 24 hours or more is refused by the time encoder.
    int64_t total = ((hora * 60LL + minuto) * 60 + segundo) * 1000 + milisegundo + unidad * pSmCantidad;
    int64_t horas = floorDiv(total, 3600000);
    int64_t resto = total - horas * 3600000;
    return rtl::EncodeTime(static_cast<int>(horas), static_cast<int>(resto / 60000),
                           static_cast<int>(resto % 60000 / 1000), static_cast<int>(resto % 1000));
}

std::string TDtmGnLibre::TimeEllapsed(rtl::TDateTime pDtHorInic, rtl::TDateTime pDtHorFina) const {
    // To the nearest millisecond: a span of whole seconds held in binary floating point may fall a hair
    // short of its last millisecond.
    int64_t ms = std::llround((pDtHorFina - pDtHorInic) * rtl::MSecsPerDay);
    int64_t dias = ms / 86400000;
    ms -= dias * 86400000;
    int64_t horas = ms / 3600000;
    ms -= horas * 3600000;
    int64_t minutos = ms / 60000;
    ms -= minutos * 60000;
    int64_t segundos = ms / 1000;
    return std::to_string(dias) + "D:" + std::to_string(horas) + "H:" + std::to_string(minutos) +
           "M:" + std::to_string(segundos) + "S.";
}
