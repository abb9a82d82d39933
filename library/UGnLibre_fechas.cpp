// Calendar and date arithmetic: month and year limits, month folding, commercial (30/360) day counts.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

const char* const kUnidadInvalida = "Unidad de Tiempo inválida para la función SumaAFecha";

struct Fecha {
    uint16_t ano, mes, dia;
};

Fecha decodificar(rtl::TDateTime fecha) {
    int y, m, d;
    rtl::DecodeDate(fecha, y, m, d);
    return {static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
}

// Folds the month into 1..12 moving the year, clamps the day to the month's end and encodes the date.
// Works on plain integers so that sums of years or months never wrap before they are encoded.
rtl::TDateTime encodificarConDoblez(int ano, int mes, int dia) {
    int paso = mes > 0 ? 1 : -1;
    // For mes = 14 this gives 13 / 12 = 1 turn, so month 2 of the next year; for mes = 0 it gives
    // 12 / 12 = 1, so month 12 of the year before.
    if (mes < 1 || mes > 12) {
        // The same as subtracting 12 steps at a time, without looping over large amounts.
        int vueltas = paso > 0 ? (mes - 1) / 12 : (12 - mes) / 12;
        mes -= 12 * paso * vueltas;
        ano += paso * vueltas;
    }
    // Must follow the folding, since the leap-year test needs the final year: 31 January plus one
    // month becomes 29 February in 2024 and 28 in 2023. Days above 31 or below 1 go on to
    // EncodeDate unchanged.
    if (mes == 2) {
        if (dia >= 29 && dia <= 31) dia = rtl::IsLeapYear(ano) ? 29 : 28;
    } else if (mes == 4 || mes == 6 || mes == 9 || mes == 11) {
        if (dia == 31) dia = 30;
    }
    return rtl::EncodeDate(ano, mes, dia);
}

// The public day counts return int16_t, so a count outside -32768..32767 raises instead of
// wrapping. 32767 days are a little under 90 years.
int16_t comoCantidadDeDias(int64_t dias) {
    if (dias < std::numeric_limits<int16_t>::min() || dias > std::numeric_limits<int16_t>::max())
        throw rtl::ERangeError("La cantidad de días entre las fechas excede el rango permitido (" +
                               std::to_string(dias) + ")");
    return static_cast<int16_t>(dias);
}

// Whole days of a span, read through milliseconds so that a span of whole days is never one short.
int64_t diasCompletos(double span) {
    // A difference of 2.9999999999 days rounds to 259200000 ms and counts as 3. The division then
    // drops any part day.
    int64_t ms = std::llround(span * rtl::MSecsPerDay);
    return ms / 86400000LL;
}

} // namespace

uint16_t TDtmGnLibre::Year(rtl::TDateTime pTDFecha) const {
    return decodificar(pTDFecha).ano;
}
uint16_t TDtmGnLibre::Month(rtl::TDateTime pTDFecha) const {
    return decodificar(pTDFecha).mes;
}
uint16_t TDtmGnLibre::Day(rtl::TDateTime pTDFecha) const {
    return decodificar(pTDFecha).dia;
}

rtl::TDateTime TDtmGnLibre::EneroPrimero(rtl::TDateTime pDTFecha) const {
    return rtl::EncodeDate(Year(pDTFecha), 1, 1);
}

rtl::TDateTime TDtmGnLibre::DiciembreUltimo(rtl::TDateTime pDTFecha) const {
    return rtl::EncodeDate(Year(pDTFecha), 12, 31);
}

rtl::TDateTime TDtmGnLibre::PrimerDiaDelMes(rtl::TDateTime pDTFecha) const {
    Fecha f = decodificar(pDTFecha);
    return rtl::EncodeDate(f.ano, f.mes, 1);
}

// Takes the first day of the next month and steps back one. For 31 January 2024 the month sum is
// clamped to 29 February, which keeps it inside the next month; the time of day is dropped.
rtl::TDateTime TDtmGnLibre::UltimoDiaDelMes(rtl::TDateTime pDTFecha) const {
    return PrimerDiaDelMes(SumaAFecha(1, 'm', pDTFecha, false)) - 1;
}

bool TDtmGnLibre::EsBisiesto(uint16_t Year) const {
    return rtl::IsLeapYear(Year);
}

rtl::TDateTime TDtmGnLibre::EncodeDateC(int16_t pSmAno, int16_t pSmMes, int16_t pSmDia) const {
    return encodificarConDoblez(pSmAno, pSmMes, pSmDia);
}

// Years and months are re-encoded from their parts, so the result loses its time of day; days and
// weeks are added to the number and keep it. The unit may be in either letter case, and an unknown
// one raises.
rtl::TDateTime TDtmGnLibre::SumaAFecha(int16_t pSmCantidad, char pChUnidad, rtl::TDateTime pTDFecha,
                                       bool pBoAjusteUnDia) const {
    // Added before the sum, which matters at a month's end: 31 January 2024 plus one month gives
    // 29 February, but with the adjustment it gives 1 March.
    if (pBoAjusteUnDia) pTDFecha += 1;
    switch (std::toupper(static_cast<unsigned char>(pChUnidad))) {
    case 'A':
    case 'Y': {
        Fecha f = decodificar(pTDFecha);
        return encodificarConDoblez(f.ano + pSmCantidad, f.mes, f.dia);
    }
    case 'M': {
        Fecha f = decodificar(pTDFecha);
        return encodificarConDoblez(f.ano, f.mes + pSmCantidad, f.dia);
    }
    case 'D':
        return pTDFecha + pSmCantidad;
    case 'S':
        return pTDFecha + 7.0 * pSmCantidad;
    default:
        throw rtl::Exception(kUnidadInvalida);
    }
}

rtl::TDateTime TDtmGnLibre::SumaAFechaComerc(int16_t pSmCantidad, char pChUnidad, rtl::TDateTime pTDFecha,
                                             bool pBoAjusteUnDia, char pChTipoCalen) const {
    // This return comes before the adjustment below because SumaAFecha makes it itself; the other
    // order would add the day twice.
    if (std::toupper(static_cast<unsigned char>(pChUnidad)) != 'D' || pChTipoCalen != 'C')
        return SumaAFecha(pSmCantidad, pChUnidad, pTDFecha, pBoAjusteUnDia);
    if (pBoAjusteUnDia) pTDFecha += 1;
    // On the commercial calendar the 31st of a month is not a day: each one inside the span moves the
    // end one day further.
    int treintaiunos = 0;
    // Both ends are tested: 30 January plus 5 looks at 30 January to 4 February, finds one 31st
    // and returns 5 February. With a negative amount the loop does not run and the result is the
    // plain subtraction.
    for (int i = 0; i <= pSmCantidad; ++i)
        if (Day(pTDFecha + i) == 31) ++treintaiunos;
    return pTDFecha + pSmCantidad + treintaiunos;
}

void TDtmGnLibre::ValidarLimFecCalComInic(uint16_t&, uint16_t&, uint16_t& pWoDay) const {
    if (pWoDay == 31) pWoDay = 30;
}

// Moves a 31st or the last day of February to day 30. 28 February becomes 30 in 2023 but stays 28
// in 2024, where the limit is 29.
void TDtmGnLibre::ValidarLimFecCalCom(uint16_t& pWoYear, uint16_t& pWoMonth, uint16_t& pWoDay) const {
    uint16_t limite = 31;
    if (pWoMonth == 2) limite = EsBisiesto(pWoYear) ? 29 : 28;
    if (pWoDay == limite) pWoDay = 30;
}

namespace {

// The commercial count shared by both day counts; inicioConsol selects the start rule of DiasEntreConsol.
int64_t diasComerciales(const TDtmGnLibre& lib, rtl::TDateTime inicio, rtl::TDateTime fin,
                        bool inicioConsol) {
    Fecha a = decodificar(inicio);
    Fecha b = decodificar(fin);
    // True from the last day of one February to the day before the last of another, as from 29
    // February 2024 to 27 February 2025. The end moves on one day and the final + 1 is left out,
    // so DiasEntre gives 360 there.
    bool febreroCierre = a.mes == 2 && b.mes == 2 && a.dia == rtl::DaysInAMonth(a.ano, 2) &&
                         b.dia + 1 == rtl::DaysInAMonth(b.ano, 2);
    if (febreroCierre) ++b.dia;
    if (inicioConsol)
        lib.ValidarLimFecCalComInic(a.ano, a.mes, a.dia);
    else if (febreroCierre || a.mes != 2)
        lib.ValidarLimFecCalCom(a.ano, a.mes, a.dia);
    lib.ValidarLimFecCalCom(b.ano, b.mes, b.dia);
    // Otherwise both ends count: 1 to 31 January is 30 - 1 + 1 = 30. An end before the start gives
    // a negative difference.
    int64_t dias = 360LL * (b.ano - a.ano) + 30LL * (b.mes - a.mes) + (b.dia - a.dia);
    return febreroCierre ? dias : dias + 1;
}

} // namespace

int16_t TDtmGnLibre::DiasEntre(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
                               const std::string& pStTipoDeCalentario) const {
    // Only the first character chooses the calendar, and it must be a capital; an empty or unknown
    // text gives 0, not an error.
    if (pStTipoDeCalentario.empty()) return 0;
    switch (pStTipoDeCalentario[0]) {
    case 'A':
        return comoCantidadDeDias(diasCompletos(std::fabs(pDTFechaFin - pDTFechaIni)) + 1);
    case 'C':
        return comoCantidadDeDias(diasComerciales(*this, pDTFechaIni, pDTFechaFin, false));
    default:
        return 0;
    }
}

int16_t TDtmGnLibre::DiasEntreConsol(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
                                     const std::string& pStTipoDeCalentario) const {
    if (pStTipoDeCalentario.empty()) return 0;
    switch (pStTipoDeCalentario[0]) {
    case 'A': {
        // Signed, where DiasEntre takes the absolute difference: an end one day before the start
        // gives 0, two days before gives -1.
        int64_t ms = std::llround((pDTFechaFin - pDTFechaIni + 1) * rtl::MSecsPerDay);
        return comoCantidadDeDias(ms / 86400000LL);
    }
    case 'C':
        return comoCantidadDeDias(diasComerciales(*this, pDTFechaIni, pDTFechaFin, true));
    default:
        return 0;
    }
}

bool TDtmGnLibre::EsFecha(const rtl::Variant& pVrFecha) const {
    // The conversion itself is the test. Only its two conversion failures mean no; another
    // exception reaches the caller.
    try {
        pVrFecha.AsDateTime();
        return true;
    } catch (const rtl::EVariantTypeCastError&) {
        return false;
    } catch (const rtl::EConvertError&) {
        return false;
    }
}

std::string TDtmGnLibre::NombreMes(int16_t pSmMes, char pChTipo) const {
    static const char* const kNombres[12] = {"ENERO",      "FEBRERO", "MARZO",     "ABRIL",
                                             "MAYO",       "JUNIO",   "JULIO",     "AGOSTO",
                                             "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    // Keeps the index inside the table. Only a capital 'C' gives the full name; other types give
    // three letters, such as ENE.
    if (pSmMes < 1 || pSmMes > 12) return {};
    std::string nombre = kNombres[pSmMes - 1];
    return pChTipo == 'C' ? nombre : nombre.substr(0, 3);
}

std::string TDtmGnLibre::FormatearFecha(rtl::TDateTime pTDFecha, const std::string& pStFormato) const {
    // The pattern is lowered first, so DD/MM/YYYY and dd/mm/yyyy print alike; literal letters in
    // it are lowered too.
    return rtl::FormatDateTime(rtl::LowerCase(pStFormato), pTDFecha);
}
