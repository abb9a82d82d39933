// Rounding rules, number texts, fitting a text to a length, splitting phrases and intersecting ranges.
//
// The rounding rules are stated for zero and positive numbers; a negative number is rounded as its
// magnitude and keeps its sign, so every rule is symmetric around zero.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

// 10 raised to a whole exponent; exact for the exponents in practical use.
double potenciaDiez(int exponente) {
    return std::pow(10.0, exponente);
}

double conSigno(double x, double magnitud) {
    return std::signbit(x) ? -magnitud : magnitud;
}

// Rounds a non-negative value to a whole number, a half rounding up.
double medioArriba(double q) {
    double entero = std::trunc(q);
    return q - entero >= 0.5 ? entero + 1 : entero;
}

// The decimal text of a value rounded to a number of decimals, a half away from zero, decided on the
// value's 15 significant digits (the digits the value is read and written with) so that 12.005 reads
// as written and not as its nearest binary neighbour. Returns the magnitude's digits, at least
// decimales + 1 of them, and whether the rounded value is negative.
std::string digitosRedondeados(double x, int decimales, bool& negativo) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
    // buffer: d.dddddddddddddde[+-]xx
    std::string digitos;
    digitos += buffer[0];
    digitos.append(buffer + 2, 14);
    int exponente = std::atoi(buffer + 17);
    int enteros = exponente + 1;         // digits before the decimal point (may be zero or negative)
    int conservar = enteros + decimales; // digits that survive the rounding
    std::string resultado;
    if (conservar < 0) {
        resultado = "0";
    } else {
        resultado = digitos.substr(0, static_cast<size_t>(std::min(conservar, 15)));
        if (conservar > 15) resultado.append(static_cast<size_t>(conservar - 15), '0');
        bool subir = conservar < 15 && digitos[static_cast<size_t>(conservar)] >= '5';
        if (resultado.empty()) resultado = "0";
        if (subir) {
            int i = static_cast<int>(resultado.size()) - 1;
            while (i >= 0 && resultado[static_cast<size_t>(i)] == '9')
                resultado[static_cast<size_t>(i--)] = '0';
            if (i < 0)
                resultado.insert(resultado.begin(), '1');
            else
                ++resultado[static_cast<size_t>(i)];
        }
    }
    size_t primero = resultado.find_first_not_of('0');
    negativo = std::signbit(x) && primero != std::string::npos;
    if (primero == std::string::npos) primero = resultado.size();
    resultado.erase(0, primero);
    if (resultado.size() < static_cast<size_t>(decimales) + 1)
        resultado.insert(0, static_cast<size_t>(decimales) + 1 - resultado.size(), '0');
    return resultado;
}

} // namespace

double TDtmGnLibre::RedondearFloat(double pExNumero, int16_t pSmPotenciaDiez) const {
    // A negative power divides by the exact positive power rather than multiplying by an inexact 0.01.
    double magnitud = std::fabs(pExNumero);
    if (pSmPotenciaDiez < 0) {
        double p = potenciaDiez(-pSmPotenciaDiez);
        return conSigno(pExNumero, medioArriba(magnitud * p) / p);
    }
    double p = potenciaDiez(pSmPotenciaDiez);
    return conSigno(pExNumero, medioArriba(magnitud / p) * p);
}

double TDtmGnLibre::RedondearValor(double pNumeroARedondear, int32_t pNumeroDeRedondeo,
                                   TTipoRedondeo pTipoRedondeo) const {
    if (pNumeroDeRedondeo == 0)
        throw rtl::EZeroDivide("El número de redondeo de RedondearValor no puede ser cero");
    double q = pNumeroARedondear / pNumeroDeRedondeo;
    double magnitud = std::fabs(q);
    double entero = std::trunc(magnitud);
    if (magnitud == entero) return pNumeroARedondear;
    double r = entero;
    switch (pTipoRedondeo) {
    case trNormal:
        r = medioArriba(magnitud);
        break;
    case trPorArriba:
        r = entero + 1;
        break;
    case trPorAbajo:
        break;
    }
    return static_cast<double>(pNumeroDeRedondeo) * conSigno(q, r);
}

double TDtmGnLibre::RedondearVenez(double pExNumero) const {
    double x = std::fabs(pExNumero);
    double t = std::trunc(x);
    double c = (x - t) * 100;
    // The fourth and further decimals first decide the third (an exact half to even), which then
    // decides the second.
    double d = std::nearbyint((c - std::trunc(c)) * 10);
    if (d >= 5) x = t + (std::trunc(c) + 1) / 100;
    double centesimas = x * 100;
    double entero = std::trunc(centesimas);
    return conSigno(pExNumero, (entero + std::trunc(2 * (centesimas - entero))) / 100);
}

double TDtmGnLibre::FormatearFloat(const std::string& pStFormato, double pExNumero) const {
    return rtl::StrToFloat(rtl::FormatFloat(pStFormato, pExNumero));
}

std::string TDtmGnLibre::FormatFloatDef(const std::string& Format, const rtl::Variant& Value,
                                        double Default) const {
    return rtl::FormatFloat(Format, EsNumero(Value) ? Value.AsDouble() : Default);
}

std::string TDtmGnLibre::FStFormatearFlotante(double PExValFlot) const {
    std::string texto = rtl::FloatToStr(PExValFlot);
    size_t coma = texto.find(',');
    if (coma != std::string::npos) texto[coma] = '.';
    return texto;
}

std::string TDtmGnLibre::FormatearNumero(double pExNumero, const std::string& pStSeparador,
                                         int16_t pSmDecimales) const {
    if (std::isnan(pExNumero)) return "NAN";
    if (std::isinf(pExNumero)) return pExNumero < 0 ? "-INF" : "INF";
    int decimales = pSmDecimales < 0 ? 0 : pSmDecimales;
    bool negativo = false;
    std::string digitos = digitosRedondeados(pExNumero, decimales, negativo);
    size_t enteros = digitos.size() - static_cast<size_t>(decimales);
    std::string texto = negativo ? "-" : "";
    texto += digitos.substr(0, enteros);
    if (decimales > 0) texto += pStSeparador + digitos.substr(enteros);
    return texto;
}

bool TDtmGnLibre::EsNumero(const rtl::Variant& pVrNumero) const {
    try {
        pVrNumero.AsDouble();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string TDtmGnLibre::CorregirLongitud(int16_t pSmLongitud, const std::string& pStCadena,
                                          char pChTruncamiento, char pChRelleno,
                                          char pChJustificacion) const {
    int longitud = rtl::Utf8Length(pStCadena);
    if (longitud == pSmLongitud) return pStCadena;
    if (longitud < pSmLongitud) {
        std::string relleno(static_cast<size_t>(pSmLongitud - longitud), pChRelleno);
        if (pChJustificacion == 'D') return relleno + pStCadena;
        if (pChJustificacion == 'I') return pStCadena + relleno;
        return {};
    }
    int conservar = pSmLongitud < 0 ? 0 : pSmLongitud;
    if (pChTruncamiento == 'D') return rtl::Utf8Left(pStCadena, conservar);
    if (pChTruncamiento == 'I') return rtl::Utf8Right(pStCadena, conservar);
    return {};
}

TArrayVar TDtmGnLibre::IntersecRangNum(const rtl::Variant& pVrRango1Izq, const rtl::Variant& pVrRango1Der,
                                       const rtl::Variant& pVrRango2Izq,
                                       const rtl::Variant& pVrRango2Der) const {
    const rtl::Variant& izquierda = pVrRango1Izq.Compare(pVrRango2Izq) >= 0 ? pVrRango1Izq : pVrRango2Izq;
    const rtl::Variant& derecha = pVrRango1Der.Compare(pVrRango2Der) <= 0 ? pVrRango1Der : pVrRango2Der;
    if (izquierda.Compare(derecha) <= 0) return {izquierda, derecha};
    return {rtl::Variant::Null(), rtl::Variant::Null()};
}

TArrayPalabras TDtmGnLibre::SepararPalabras(const std::string& pStFrase) const {
    TArrayPalabras palabras;
    std::string palabra;
    // A gathered word counts when it holds anything but blanks and control characters.
    auto cerrar = [&] {
        for (unsigned char c : palabra)
            if (c > ' ') {
                palabras.push_back(palabra);
                break;
            }
        palabra.clear();
    };
    for (char c : pStFrase) {
        if (c == ' ')
            cerrar();
        else
            palabra += c;
    }
    cerrar();
    return palabras;
}
