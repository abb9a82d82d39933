#pragma once
// The general library shared by the report programs: calendar and date arithmetic, rounding and number
// and text formatting, stopwatches and time arithmetic, and the session fields the library's callers set.
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

enum TTipoRedondeo { trNormal, trPorArriba, trPorAbajo };

// A range's two ends: index 0 the left end, index 1 the right end.
using TArrayVar = std::array<rtl::Variant, 2>;
using TArrayPalabras = std::vector<std::string>;

class TDtmGnLibre {
public:
    TDtmGnLibre() = default;
    TDtmGnLibre(const TDtmGnLibre&) = delete;
    TDtmGnLibre& operator=(const TDtmGnLibre&) = delete;

    // ---- calendar and date arithmetic
    uint16_t Year(rtl::TDateTime pTDFecha) const;
    uint16_t Month(rtl::TDateTime pTDFecha) const;
    uint16_t Day(rtl::TDateTime pTDFecha) const;
    rtl::TDateTime EneroPrimero(rtl::TDateTime pDTFecha) const;
    rtl::TDateTime DiciembreUltimo(rtl::TDateTime pDTFecha) const;
    rtl::TDateTime PrimerDiaDelMes(rtl::TDateTime pDTFecha) const;
    rtl::TDateTime UltimoDiaDelMes(rtl::TDateTime pDTFecha) const;
    bool EsBisiesto(uint16_t Year) const;
    rtl::TDateTime EncodeDateC(int16_t pSmAno, int16_t pSmMes, int16_t pSmDia) const;
    rtl::TDateTime SumaAFecha(int16_t pSmCantidad, char pChUnidad, rtl::TDateTime pTDFecha,
                              bool pBoAjusteUnDia) const;
    rtl::TDateTime SumaAFechaComerc(int16_t pSmCantidad, char pChUnidad, rtl::TDateTime pTDFecha,
                                    bool pBoAjusteUnDia, char pChTipoCalen) const;
    void ValidarLimFecCalComInic(uint16_t& pWoYear, uint16_t& pWoMonth, uint16_t& pWoDay) const;
    void ValidarLimFecCalCom(uint16_t& pWoYear, uint16_t& pWoMonth, uint16_t& pWoDay) const;
    int16_t DiasEntre(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
                      const std::string& pStTipoDeCalentario) const;
    int16_t DiasEntreConsol(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
                            const std::string& pStTipoDeCalentario) const;
    bool EsFecha(const rtl::Variant& pVrFecha) const;
    std::string NombreMes(int16_t pSmMes, char pChTipo) const;
    std::string FormatearFecha(rtl::TDateTime pTDFecha, const std::string& pStFormato) const;

    // ---- rounding and number and text formatting
    double RedondearFloat(double pExNumero, int16_t pSmPotenciaDiez) const;
    double RedondearValor(double pNumeroARedondear, int32_t pNumeroDeRedondeo,
                          TTipoRedondeo pTipoRedondeo) const;
    double RedondearVenez(double pExNumero) const;
    double FormatearFloat(const std::string& pStFormato, double pExNumero) const;
    std::string FormatFloatDef(const std::string& Format, const rtl::Variant& Value, double Default) const;
    std::string FStFormatearFlotante(double PExValFlot) const;
    std::string FormatearNumero(double pExNumero, const std::string& pStSeparador,
                                int16_t pSmDecimales) const;
    bool EsNumero(const rtl::Variant& pVrNumero) const;
    std::string CorregirLongitud(int16_t pSmLongitud, const std::string& pStCadena, char pChTruncamiento,
                                 char pChRelleno, char pChJustificacion) const;
    TArrayVar IntersecRangNum(const rtl::Variant& pVrRango1Izq, const rtl::Variant& pVrRango1Der,
                              const rtl::Variant& pVrRango2Izq, const rtl::Variant& pVrRango2Der) const;
    TArrayPalabras SepararPalabras(const std::string& pStFrase) const;

    // ---- stopwatches (numbers 1 to 5, shared by every instance) and time arithmetic
    rtl::TDateTime Cronometro(uint8_t pByCronometro, char pChAccion);
    void IniciarCronometro(uint8_t pByCronometro);
    rtl::TDateTime GetTiempoCronometro(uint8_t pByCronometro);
    rtl::TDateTime SumaATiempo(int16_t pSmCantidad, char pChUnidad, rtl::TDateTime pTDTiempo) const;
    std::string TimeEllapsed(rtl::TDateTime pDtHorInic, rtl::TDateTime pDtHorFina) const;

    int16_t gSmCodigoEmpresa = 0;
    std::ofstream gTxArcErro;
    std::ofstream gTxArcBand;
    bool gBoBanderasAbierto = false;
    bool gBoIndErro = false;
    std::string gStCodUsua;
    std::string gStCodProg;
    std::string gStRptDefinicion;
    std::string gStTituloRpt;
    rtl::TDateTime gDtFecProc = 0;
    int32_t gInRmtLogP = 0;
    int32_t gInRmtThrd = 0;
    rtl::Variant gDataIB;

private:
    bool gBoCacheLogErrores = false;
};
