/*
 * Fills a payroll database with invented rows, which it hands to a DemoSink table by table. The
 * generator checks the options, lays out the months and then writes the shared tables, the
 * companies, a log session and the users. Within a company the work goes from employee to contract
 * to month, and month collects the payroll values before writing them to both value tables. Random
 * numbers come from streams derived from the seed and the entity, so an added or removed draw
 * changes whatever is drawn later from the same stream. The hashes of the users' secrets are
 * computed on another thread meanwhile.
 */
#include "server/demo_data.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "platform/rtl/bitmap.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "server/secret_hash.h"

namespace server {
namespace {

using rtl::TDateTime;
using rtl::Variant;
using Cols = std::vector<std::string>;
using Vals = std::vector<Variant>;

// splitmix64: small, fast and the same on every platform.
uint64_t mix64(uint64_t x) {
    // The constants are part of the demo data: changing one changes every stream made by Rng::For.
    // Unsigned arithmetic wraps around, as the algorithm needs.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A small generator whose whole state is one number. A copy continues independently from the same
// point, so functions that must share a sequence take it by reference.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    // A stream of its own for each entity, so that changing one size does not shift the others.
    static Rng For(uint64_t seed, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
        // The parts are mixed in one after the other, so (1, 2) and (2, 1) give different streams.
        // The first part tells the purposes apart: 1 company, 2 employee, 3 amounts, 4
        // pre-payroll. A new purpose needs a number of its own, or it would repeat the draws of
        // another.
        return Rng(mix64(mix64(mix64(seed ^ 0x5DEECE66DULL) ^ a) ^ (b * 0x9E3779B97F4A7C15ULL)) ^ c);
    }
    uint64_t next() {
        // The state moves by a fixed odd step and the output is a scrambled copy of it, so each of
        // the 2^64 states is passed once before the sequence repeats.
        state_ += 0x9E3779B97F4A7C15ULL;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int64_t between(int64_t lo, int64_t hi) {
        // Requires hi >= lo; callers with a computed range check that first. For between(8, 17)
        // there are 10 values, and a remainder of 3 gives 11.
        return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // True with the given chance in percent.
    bool chance(int percent) { return static_cast<int>(next() % 100) < percent; }

private:
    uint64_t state_;
};

Variant S(int v) {
    // Cuts to 16 bits, so this is for small codes. The largest concept code is 781: at most 400
    // concepts, of which 18 are core, leave 382 extra ones numbered from 400.
    return Variant(static_cast<int16_t>(v));
}
Variant I(int v) {
    return Variant(v);
}
Variant F(double v) {
    return Variant(v);
}
Variant M(int64_t cents) {
    // Amounts stay whole numbers of cents until this point, so the sums before it have no rounding
    // error of their own: 102500 becomes 1025.00.
    return Variant(static_cast<double>(cents) / 100.0);
} // an amount from cents
Variant T(std::string v) {
    return Variant(std::move(v));
}
Variant D(TDateTime v) {
    return Variant::FromDateTime(v);
}
Variant Null() {
    return Variant::Null();
}

std::string pad(int v, int width) {
    char buf[32];
    // Fills with zeros on the left but does not cut a longer number: pad(7, 3) is "007" and
    // pad(12345, 3) is "12345".
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// Concept codes every company has; the extra ones are numbered from 400.
enum Concept : int {
    // The codes here must stay below 400, where the extra concepts begin; they also end up in the
    // parameter row NM_PARCO and in the prototypes.
    kSueldo = 100,
    kAsigFamiliar = 105,
    kHorasExtras = 110,
    kBonificacion = 115,
    kVacTiempo = 120,
    kVacDinero = 121,
    kPrima = 130,
    kPrimaExtra = 131,
    kCesantia = 140,
    kTardanza = 150,
    kLicencia = 160,
    kIncapacidad = 165,
    kPension = 200,
    kSalud = 205,
    kRetencion = 210,
    kPrestamo = 220,
    kSindicato = 230,
    kAportePatronal = 300,
};

struct ConceptDef {
    int code;
    const char* name;  // country other than 6
    const char* name6; // country 6
    char type;         // I, E, A
    char manBase;
    char afeDian;
    char intCont;
};

// The size is written out, so a new concept needs a new number here as well. The smallest number
// of concepts that the options may ask for follows from it.
const std::array<ConceptDef, 18> kCoreConcepts = {{
    {kSueldo, "SUELDO BASICO", "REMUNERACION BASICA", 'I', 'N', 'N', 'N'},
    {kAsigFamiliar, "AUXILIO FAMILIAR", "ASIGNACION FAMILIAR", 'I', 'N', 'N', 'N'},
    {kHorasExtras, "HORAS EXTRAS", "HORAS EXTRAS", 'I', 'N', 'S', 'N'},
    {kBonificacion, "BONIFICACION", "BONIFICACION", 'I', 'N', 'N', 'N'},
    {kVacTiempo, "VACACIONES DISFRUTADAS", "VACACIONES GOZADAS", 'I', 'N', 'N', 'N'},
    {kVacDinero, "VACACIONES EN DINERO", "VACACIONES COMPENSADAS", 'I', 'N', 'N', 'N'},
    {kPrima, "PRIMA DE SERVICIOS", "GRATIFICACION", 'I', 'N', 'N', 'N'},
    {kPrimaExtra, "PRIMA EXTRALEGAL", "GRATIFICACION EXTRAORDINARIA", 'I', 'N', 'N', 'N'},
    {kCesantia, "CESANTIAS", "CTS", 'I', 'S', 'N', 'N'},
    {kTardanza, "DESCUENTO TARDANZAS", "DESCUENTO TARDANZAS", 'E', 'N', 'S', 'N'},
    {kLicencia, "LICENCIA NO REMUNERADA", "LICENCIA SIN GOCE", 'E', 'N', 'N', 'S'},
    {kIncapacidad, "INCAPACIDAD", "SUBSIDIO POR INCAPACIDAD", 'I', 'N', 'N', 'N'},
    {kPension, "APORTE PENSION", "APORTE AFP", 'E', 'N', 'N', 'N'},
    {kSalud, "APORTE SALUD", "SEGURO DE SALUD", 'E', 'N', 'N', 'N'},
    {kRetencion, "RETENCION EN LA FUENTE", "RENTA QUINTA CATEGORIA", 'E', 'N', 'N', 'N'},
    {kPrestamo, "DESCUENTO PRESTAMO", "DESCUENTO PRESTAMO", 'E', 'N', 'N', 'N'},
    {kSindicato, "CUOTA SINDICAL", "CUOTA SINDICAL", 'E', 'N', 'N', 'N'},
    {kAportePatronal, "APORTE PATRONAL SALUD", "APORTE EMPLEADOR", 'A', 'N', 'N', 'N'},
}};

// Provisions of the country-6 companies (NM_BEPRO); code 6 is inactive.
struct ProvisionDef {
    // Codes 2 and 4 have rules of their own elsewhere: 2 is provisioned for workers only, and 4 is
    // marked as based on the bonus.
    int code;
    const char* name;
    char active;
    // Code of one of the four prototypes that parameters() writes to NM_TPROT.
    int prototype;
    int percent100; // percentage times 100
};
// A percentage of 833 means 8.33 %, which keeps the provision in whole-number arithmetic: the
// amount is multiplied by it and divided by 10000.
const std::array<ProvisionDef, 6> kProvisions = {{
    {1, "ESSALUD", 'A', 1, 900},
    {2, "SENATI", 'A', 4, 75},
    {3, "PROVISION CTS", 'A', 2, 833},
    {4, "PROVISION GRATIFICACION", 'A', 2, 1667},
    {5, "PROVISION VACACIONES", 'A', 1, 833},
    {6, "SCTR", 'I', 1, 153},
}};

// Names are picked by the remainder of a draw, so a longer or shorter list gives most employees
// another name for the same seed, while their other values stay the same.
const std::array<const char*, 24> kFirstNames = {
    "JUAN",  "MARIA",    "CARLOS", "ANA",    "LUIS",     "CARMEN", "JOSE",    "ROSA",
    "JORGE", "PATRICIA", "MIGUEL", "ELENA",  "ANDRES",   "LUCIA",  "RICARDO", "SOFIA",
    "PEDRO", "VALERIA",  "RAUL",   "MONICA", "FERNANDO", "ISABEL", "ÓSCAR",   "NOEMÍ"};
// Some surnames contain Ñ, an accent or an apostrophe, so the data also exercises character
// encoding and quoting.
const std::array<const char*, 24> kSurnames = {
    "GARCIA", "RODRIGUEZ", "LOPEZ",  "MARTINEZ", "GONZALEZ", "PEREZ", "SANCHEZ", "RAMIREZ",
    "TORRES", "FLORES",    "RIVERA", "GOMEZ",    "DIAZ",     "CRUZ",  "MORALES", "REYES",
    "MUÑOZ",  "PEÑA",      "NÚÑEZ",  "CASTILLO", "VARGAS",   "ROJAS", "QUISPE",  "D'ALESSANDRO"};

struct CostCentre {
    int code;
    const char* name;
};
const std::array<CostCentre, 5> kCostCentres = {
    {{10, "ADMINISTRACION"}, {20, "VENTAS"}, {30, "PRODUCCION"}, {40, "LOGISTICA"}, {50, "SISTEMAS"}}};

struct Position {
    const char* code;
    const char* name;
};
// employee() compares the first code by its text to triple the salary of that position, so
// renaming it here alone would switch that rule off.
const std::array<Position, 6> kPositions = {{{"GER001", "GERENTE GENERAL"},
                                             {"ADM001", "ASISTENTE ADMINISTRATIVO"},
                                             {"VEN001", "EJECUTIVO DE VENTAS"},
                                             {"OPE001", "OPERARIO DE PRODUCCION"},
                                             {"LOG001", "AUXILIAR DE ALMACEN"},
                                             {"SIS001", "ANALISTA DE SISTEMAS"}}};

const std::array<const char*, 4> kCategories = {"EMPLEADO", "OBRERO", "EJECUTIVO", "PRACTICANTE"};

struct CompanyName {
    const char* shortName;
    const char* name;
};
// Both company lists must have the same length, because company() binds one reference to either of
// them and the length is part of an array's type.
const std::array<CompanyName, 4> kCompanies6 = {{{"ANDTEX", "TEXTILES ANDINOS S.A.C."},
                                                 {"PACSERV", "SERVICIOS DEL PACIFICO S.A.C."},
                                                 {"MINSUR", "MINERA SURANDINA S.A."},
                                                 {"AGROCOST", "AGROINDUSTRIAL LA COSTA S.A.C."}}};
const std::array<CompanyName, 4> kCompanies1 = {{{"INDVALLE", "INDUSTRIAS DEL VALLE S.A.S."},
                                                 {"CORIENTE", "COMERCIALIZADORA DEL ORIENTE LTDA."},
                                                 {"TRANSCAR", "TRANSPORTES DEL CARIBE S.A."},
                                                 {"LACSAB", "LACTEOS LA SABANA S.A.S."}}};

struct Bank {
    int code;
    const char* name;
};
// The codes run from 1 to 4 without a gap, which the change of bank in employee() relies on when
// it steps to the next code. Both bank lists also share one length so that either can be chosen.
const std::array<Bank, 4> kBanks6 = {{{1, "BANCO DE LOS ANDES"},
                                      {2, "BANCO CONTINENTAL DEL SUR"},
                                      {3, "CAJA MUNICIPAL CENTRO"},
                                      {4, "BANCO PACIFICO"}}};
const std::array<Bank, 4> kBanks1 = {
    {{1, "BANCO DE LA SABANA"}, {2, "BANCO CAFETERO"}, {3, "BANCO DEL LLANO"}, {4, "CORPORACION POPULAR"}}};

// Table columns, one object per table so the sink can reuse its prepared statement.
const Cols cPaise = {"COD_PAIS", "NOM_PAIS", "ABR_PAIS", "IND_PAIS",
                     "COD_MONE", "ACT_USUA", "ACT_HORA", "ACT_ESTA"};
// In each of these lists, names and values are matched by position: a column added or moved here
// needs the same change in every put() that uses the list.
const Cols cDivip = {"COD_PAIS", "COD_DPTO", "COD_MPIO", "COD_LOCA", "NOM_MPIO"};
const Cols cPapai = {"COD_INTE", "IDE_NDIG", "NOM_DOCU"};
const Cols cProgr = {"COD_PROG", "NOM_PROG"};
const Cols cEmpre = {"COD_EMPR", "INI_EMPR", "NOM_EMPR", "BMP_REPO", "NIT_EMPR",
                     "PAI_EMPR", "ACT_USUA", "ACT_HORA", "ACT_ESTA"};
const Cols cCcost = {"COD_EMPR", "COD_CCOS", "NOM_CCOS"};
const Cols cCargo = {"COD_EMPR", "COD_CARG", "NOM_CARG"};
const Cols cTipca = {"COD_EMPR", "TIP_CARG", "NOM_TIPC"};
const Cols cTnomi = {"COD_EMPR", "COD_TNOM", "NOM_TNOM"};
const Cols cPares = {"COD_EMPR", "COD_PARE", "NOM_PARE", "DIA_TOMA"};
const Cols cGprot = {"COD_EMPR", "COD_GPRO", "NOM_GPRO", "COD_PARE"};
const Cols cConce = {"COD_EMPR", "COD_CONC", "NOM_CONC", "TIP_CONC", "MAN_BASE",
                     "AFE_DIAN", "INT_CONT", "ACT_USUA", "ACT_HORA", "ACT_ESTA"};
const Cols cParen = {"COD_EMPR", "COD_SUEL", "DIA_NOMI", "SAL_MINI", "TIP_MONE"};
const Cols cPcesa = {"COD_EMPR", "PRO_TARD", "PRO_CESA", "PRO_PRIM"};
const Cols cTprot = {"COD_EMPR", "COD_PROT", "NOM_PROT", "POR_BASE"};
const Cols cProto = {"COD_EMPR", "COD_PROT", "COD_CONC", "POR_PROM"};
const Cols cNcrcc = {"COD_EMPR", "COD_CONC", "TIP_CONT", "CAM_RELA", "COD_CUEN", "COD_CTRP"};
const Cols cEntid = {"COD_EMPR", "TIP_ENTI", "COD_ENTI", "COD_SUCU", "NOM_ENTI", "NIT_ENTI"};
const Cols cBepro = {"COD_EMPR", "COD_PROV", "NOM_PROV", "IND_PROV", "TIP_PROV",
                     "COD_PROT", "COD_PROI", "POR_PROV", "COD_CONC", "TIP_BENE",
                     "TIP_PAGO", "NIT_BENE", "POR_PROI", "GRA_BASE", "PRO_VALN"};
const Cols cEmple = {"COD_EMPR", "COD_EMPL", "NOM_EMPL", "APE_EMPL", "COD_INTE"};
const Cols cPlant = {"COD_EMPR", "COD_EMPL", "TIP_CARG"};
const Cols cContr = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_CARG", "TIP_SALA", "COD_TNOM",
                     "COD_CENP", "COD_CCOS", "RMT_NIVE", "COD_GPRO", "COD_ARBO", "IDE_ARBO",
                     "COD_NIV1", "COD_NIV2", "COD_NIV3", "COD_NIV4", "COD_NIV5", "COD_NIV6",
                     "COD_NIV7", "FEC_INGR", "FEC_RETI", "FOR_PAGO", "IND_ACTI"};
const Cols cHsuel = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "FEC_NOVE",
                     "SUE_BASI", "CON_FIJ1", "CON_FIJ2", "CON_FIJ3"};
const Cols cCuent = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "TIP_ENTI", "COD_ENTI", "NRO_CUEN", "TIP_MONE"};
const Cols cHcuen = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "TIP_ENTI", "FEC_MOVI", "COD_ENTI", "NRO_CUEN"};
const Cols cCesan = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "FEC_CESA",
                     "BAS_LIQU", "VAL_CESA", "DIA_NOTR", "NUM_DIAS"};
const Cols cPrima = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "FEC_PAGO",
                     "BAS_LIQU", "VAL_PRIM", "DIA_NOTR", "NUM_DIAS"};
const Cols cBases = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "PRO_CESO",
                     "FEC_LIQU", "CON_LIQU", "COD_CONC", "VAL_BASE"};
const Cols cDiasn = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "RMT_DIAS", "COD_CONC",
                     "FEC_DESD", "FEC_HAST", "NUM_DIAS", "UNI_AUSE"};
// Used for NM_ACUMU and for NM_PRENO, so both tables must have all these columns.
const Cols cValues = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_CONC", "FEC_ACUM", "TIP_NOMI",
                      "SEC_CONC", "COD_CCOS", "CAN_ACUM", "VAL_ACUM", "FEC_INIC", "FEC_FINA",
                      "NUM_DIAS", "VAL_TOTA", "NUM_DIAR", "ACT_USUA", "ACT_HORA", "ACT_ESTA"};
const Cols cPropa = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_PROV", "FEC_LIQU",
                     "VAL_LIQU", "IND_PROV", "ACT_USUA", "ACT_HORA", "ACT_ESTA"};
const Cols cLogpr = {"ACT_USUA", "ACT_HORA", "ACT_ESTA", "COD_EMPR", "RMT_LOGP",
                     "COD_USUA", "COD_PROG", "FEC_PROC", "FEC_INIC", "FEC_FINA"};
const Cols cDloge = {"ACT_USUA", "ACT_HORA", "ACT_ESTA", "COD_EMPR", "RMT_LOGP",
                     "COD_USUA", "COD_PROG", "FEC_PROC", "RMT_THRD", "TXT_ERRO"};
const Cols cDlogf = {"ACT_USUA", "ACT_HORA", "ACT_ESTA", "COD_EMPR", "RMT_LOGP",
                     "COD_USUA", "COD_PROG", "FEC_PROC", "RMT_FLAG", "TXT_FLAG"};
const Cols cCormt = {"COD_EMPR", "NOM_TABL", "RMT_MAXI"};
const Cols cRgpro = {"ACT_USUA", "ACT_HORA", "ACT_ESTA", "COD_EMPR", "RMT_IPRO",
                     "COD_USUA", "COD_PROG", "FEC_PROC", "EST_PROC"};
const Cols cUsuar = {"COD_USUA", "NOM_USUA", "HAS_CLAV", "TIP_USUA", "PER_USUA", "IND_BLOQ", "MEN_BLOQ"};
const Cols cUempr = {"COD_USUA", "COD_EMPR"};

const Cols& parcoColumns() {
    // The company code followed by the 28 concept columns, in the order in which parameters()
    // lists the codes.
    static const Cols c = {"COD_EMPR", "COD_SUEL", "COD_VACT", "COD_VACD", "COD_PRI1", "COD_PRI2",
                           "COD_CESA", "COD_ICES", "COD_AUXT", "COD_RETE", "COD_SALU", "COD_PENS",
                           "COD_FSOL", "COD_EMBA", "COD_HEXD", "COD_HEXN", "COD_RECN", "COD_DOMI",
                           "COD_INCA", "COD_LICE", "COD_LNRE", "COD_SANC", "COD_BONI", "COD_COMI",
                           "COD_INDE", "COD_PRES", "COD_AHOR", "COD_SIND", "COD_NETO"};
    return c;
}

const char* const kProgram = "VQelvan";
const char* const kPayrollUser = "NOMINA";

// One month of the range: its first and last day.
struct Month {
    // Both days are whole dates without a time, and the last one belongs to the month.
    int year, month;
    TDateTime first, last;
};

// One payroll value, written to both value tables; the pre-payroll amount may differ.
struct PayRow {
    int conc = 0;
    // Payroll type for TIP_NOMI: N is the normal payroll, E and A are extra ones, V vacation, P
    // and X bonuses, C a periodic severance and D the final settlement.
    char type = 'N';
    TDateTime date = 0;
    double qty = 0;
    int64_t cents = 0;
    // Amount for the pre-payroll table, in cents. It equals the other amount except where month()
    // varies it.
    int64_t centsPreno = 0;
    // The month for ordinary values, but the liquidated period for a severance.
    TDateTime from = 0, to = 0;
    double days = 0;
    // Stays null except in severance rows, where it holds the base of the liquidation; the late
    // days below follow the same rule.
    Variant total = Variant::Null();
    Variant lateDays = Variant::Null();
};

PayRow payRow(int conc, char type, TDateTime date, double qty, int64_t cents, int64_t centsPreno,
              TDateTime from, TDateTime to, double days) {
    PayRow p;
    p.conc = conc;
    p.type = type;
    p.date = date;
    p.qty = qty;
    p.cents = cents;
    p.centsPreno = centsPreno;
    p.from = from;
    p.to = to;
    p.days = days;
    return p;
}

struct Contract {
    // Held as a double because the column is written as one; whole numbers of this size are exact
    // in it.
    double employee;
    std::string number;
    int ccos;
    // The same number is written as payroll type and as payroll group, so the codes in NM_TNOMI
    // and NM_GPROT have to agree with it.
    int group; // 1 empleados (commercial calendar), 2 obreros
    const char* position;
    char salaryType;
    // G is a bank transfer and C a cheque, as the payment summary reads them; E enters neither of
    // its totals.
    char payForm;
    int centre;
    TDateTime hired;
    // Both month indexes point into months_ and are inclusive, so a contract with equal indexes
    // has one month of payroll.
    int firstMonth; // index of the first month of the range in which it is active
    int lastMonth;  // index of the last one
    bool retires;
    // Has a meaning only when the contract ends inside the range.
    TDateTime retired;
    // January raises are not stored here; salaryAt() works them out from this amount.
    int64_t salaryCents; // at the start of the range (or at hiring)
    int64_t familyCents;
    int64_t transportCents;
    bool loan, union_;
    int vacationMonth; // 1..12
    int bank;
    // Month in which the pay account moves to the new bank, or -1 when the bank stays the same.
    int bankChangeMonth; // index, or -1
    int newBank;
    int cts; // AFC entity for country 6
    const char* ctsCurrency;
};

class Generator {
public:
    // Keeps references to the sink and the options, so both must outlive the generator.
    Generator(DemoSink& sink, const DemoOptions& o) : sink_(sink), o_(o) {}

    void run() {
        // First of all, because the later steps trust these limits; a bad option throws before a
        // thread starts or a row is written.
        validate();
        // The users' hashes are slow on purpose (a good part of a second for all of them): a thread
        // of its own computes them while the rows are generated. Leaving early waits for it.
        std::future<std::vector<std::string>> hashes = std::async(std::launch::async, [this] {
            // One hash per demo user, in the order of DemoUsers(), since users() pairs them by
            // index. The thread only reads the options, which do not change during the run, so no
            // lock is needed.
            std::vector<std::string> out;
            for (size_t i = 0; i < DemoUsers().size(); ++i)
                out.push_back(HashSecret(o_.secret));
            return out;
        });
        // The companies and the log both read the list of months, so it has to be complete before
        // them.
        buildMonths();
        general();
        for (int c = 1; c <= o_.companies; ++c)
            company(c);
        logs();
        // Waits for the thread if it is still working. An exception thrown while hashing comes out
        // here, after the other rows have gone to the sink.
        users(hashes.get());
    }

private:
    DemoSink& sink_;
    const DemoOptions& o_;
    std::vector<Month> months_;

    void put(const char* table, const Cols& cols, const Vals& vals) { sink_.insert(table, cols, vals); }

    void validate() const {
        auto fail = [](const std::string& m) { throw rtl::EConvertError("Datos de demostración: " + m); };
        // Two companies are the least that gives one of each kind of country, as countryOf()
        // alternates. The upper limit is what three digits in a company's name can hold.
        if (o_.companies < 2 || o_.companies > 999) fail("el número de empresas debe estar entre 2 y 999");
        // The employee's internal code has five digits, which sets the upper limit.
        if (o_.employeesPerCompany < 1 || o_.employeesPerCompany > 99999)
            fail("el número de empleados por empresa debe estar entre 1 y 99999");
        if (o_.months < 1 || o_.months > 600) fail("el número de meses debe estar entre 1 y 600");
        if (o_.concepts < static_cast<int>(kCoreConcepts.size()) || o_.concepts > 400)
            fail("el número de conceptos debe estar entre " + std::to_string(kCoreConcepts.size()) +
                 " y 400");
        // With at most 600 months, a start in the year 9000 ends by 9050, within the four-digit
        // years that the date functions take.
        if (o_.firstYear < 1900 || o_.firstYear > 9000 || o_.firstMonth < 1 || o_.firstMonth > 12)
            fail("el mes inicial no es válido");
        if (o_.secret.empty()) fail("falta la clave de los usuarios de demostración");
    }

    void buildMonths() {
        for (int k = 0; k < o_.months; ++k) {
            // Months are counted from January of the first year. Starting in November 2023, k = 3
            // gives 13, which is one year and month index 1: February 2024.
            int y = o_.firstYear + (o_.firstMonth - 1 + k) / 12;
            int m = (o_.firstMonth - 1 + k) % 12 + 1;
            months_.push_back(
                {y, m, rtl::EncodeDate(y, m, 1), rtl::EncodeDate(y, m, rtl::DaysInAMonth(y, m))});
        }
    }

    TDateTime rangeStart() const { return months_.front().first; }
    TDateTime rangeEnd() const { return months_.back().last; }
    // Audit stamp: the day after the value's date, during office hours.
    static TDateTime stamp(TDateTime day, Rng& r) {
        // Takes two draws from the caller's stream. A value dated 31 January is stamped on 1
        // February between 08:00 and 17:59.
        return day + 1 +
               rtl::EncodeTime(static_cast<int>(r.between(8, 17)), static_cast<int>(r.between(0, 59)), 0, 0);
    }

    // Odd company codes belong to the country with provisions and even ones to country 1, so
    // company 1 has provisions and company 2 has none.
    static int countryOf(int company) { return company % 2 == 1 ? kCountryWithProvisions : 1; }

    // Tables shared by all companies: countries, political divisions, country parameters, programs.
    void general() {
        // A fixed date instead of the clock, so that repeated runs write the same rows.
        TDateTime when = rtl::EncodeDateTime(2020, 1, 2, 9, 0, 0, 0);
        struct Country {
            int code;
            const char* name;
            const char* abbr;
            int prefix;
            int currency;
            int digits;
            const char* document;
        };
        const Country countries[] = {{1, "COLOMBIA", "COL", 57, 170, 10, "CEDULA"},
                                     {2, "ECUADOR", "ECU", 593, 840, 10, "CEDULA"},
                                     {6, "PERU", "PER", 51, 604, 8, "DNI"},
                                     {7, "MEXICO", "MEX", 52, 484, 0, "CURP"}};
        for (const auto& c : countries) {
            put("GN_PAISE", cPaise,
                {S(c.code), T(c.name), T(c.abbr), I(c.prefix), S(c.currency), T("ADMIN"), D(when), T("A")});
            // Zero digits stands for a document without a fixed numeric length and is written as
            // null.
            put("GN_PAPAI", cPapai, {S(c.code), c.digits ? S(c.digits) : Null(), T(c.document)});
        }
        struct Division {
            int country, dpto, mpio, loca;
            const char* name;
        };
        // A zero marks the levels below the one that the row names: 11, 0, 0 is a department, 11,
        // 1, 0 a municipality in it and 11, 1, 1 a locality of that municipality.
        const Division divisions[] = {
            {1, 11, 0, 0, "BOGOTA D.C."}, {1, 11, 1, 0, "BOGOTA"},     {1, 11, 1, 1, "USAQUEN"},
            {1, 11, 1, 2, "CHAPINERO"},   {1, 5, 0, 0, "ANTIOQUIA"},   {1, 5, 1, 0, "MEDELLIN"},
            {1, 5, 88, 0, "BELLO"},       {6, 15, 0, 0, "LIMA"},       {6, 15, 1, 0, "LIMA"},
            {6, 15, 1, 1, "MIRAFLORES"},  {6, 15, 1, 2, "SAN ISIDRO"}, {6, 4, 0, 0, "AREQUIPA"},
            {6, 4, 1, 0, "AREQUIPA"},     {6, 4, 1, 3, "YANAHUARA"},   {2, 17, 0, 0, "PICHINCHA"},
            {2, 17, 1, 0, "QUITO"}};
        for (const auto& d : divisions)
            put("GN_DIVIP", cDivip, {S(d.country), S(d.dpto), S(d.mpio), S(d.loca), T(d.name)});
        put("GN_PROGR", cProgr, {T(kProgram), T("Reporte Prenóm. o Acum. Inter-Fechas por Concepto")});
        put("GN_PROGR", cProgr, {T("VNmLiqui"), T("Liquidación de Nómina")});
        put("GN_PROGR", cProgr, {T("VGnUsuar"), T("Usuarios y Permisos")});
    }

    void company(int c) {
        const int country = countryOf(c);
        const bool six = country == kCountryWithProvisions;
        Rng r = Rng::For(o_.seed, 1, c);
        TDateTime when = rtl::EncodeDateTime(2020, 1, 2, 9, 0, 0, 0);

        const auto& names = six ? kCompanies6 : kCompanies1;
        // Companies of one country are every second code, so this numbers them within their list:
        // codes 1, 3, 5 and 7 take entries 0 to 3, and code 9 starts over at entry 0.
        const CompanyName& cn = names[((c - 1) / 2) % names.size()];
        std::string shortName = cn.shortName, longName = cn.name;
        // Once the list has been used up, the code is added to keep the names distinct. Company 9
        // has the first six letters of entry 0 followed by 009.
        if ((c - 1) / 2 >= static_cast<int>(names.size())) {
            shortName = shortName.substr(0, 6) + pad(c, 3);
            longName += " " + pad(c, 3);
        }
        // The step from company to company is larger than the random part (at most 999), so two
        // companies of one country cannot get the same number.
        double nit = six ? 20100000000.0 + c * 1000003.0 + static_cast<double>(r.between(0, 999))
                         : 900000000.0 + c * 10007.0 + static_cast<double>(r.between(0, 999));
        put("GN_EMPRE", cEmpre,
            {S(c), T(shortName), T(longName), Variant::FromBlob(DemoLogoBitmap(c)), F(nit), S(country),
             T("ADMIN"), D(when), T("A")});

        for (const auto& cc : kCostCentres)
            put("GN_CCOST", cCcost, {S(c), S(cc.code), T(cc.name)});
        for (const auto& p : kPositions)
            put("BI_CARGO", cCargo, {S(c), T(p.code), T(p.name)});
        for (const char* cat : kCategories)
            put("AC_TIPCA", cTipca, {S(c), T(cat), T(std::string("PERSONAL ") + cat)});
        // Payroll types, calendars and groups are all numbered 1 and 2 in step, which lets a
        // contract fill several columns from its one group number.
        put("NM_TNOMI", cTnomi, {S(c), S(1), T("NOMINA MENSUAL EMPLEADOS")});
        put("NM_TNOMI", cTnomi, {S(c), S(2), T("NOMINA MENSUAL OBREROS")});
        put("NM_PARES", cPares, {S(c), S(1), T("CALENDARIO COMERCIAL"), T("C")});
        put("NM_PARES", cPares, {S(c), S(2), T("CALENDARIO REAL"), T("R")});
        put("NM_GPROT", cGprot, {S(c), S(1), T("EMPLEADOS"), S(1)});
        put("NM_GPROT", cGprot, {S(c), S(2), T("OBREROS"), S(2)});

        // Concepts, parameters and banks come before the employees, whose rows refer to their
        // codes.
        concepts(c, six, when);
        parameters(c, six);
        banks(c, six);
        // Only these companies get rows in NM_BEPRO; month() writes provisions for the same ones.
        if (six)
            for (const auto& p : kProvisions)
                put("NM_BEPRO", cBepro,
                    {S(c), S(p.code), T(p.name), T(std::string(1, p.active)), T("P"), S(p.prototype), S(0),
                     F(p.percent100 / 100.0), S(kAportePatronal), T("E"), T("MEN"), F(20100000000.0 + p.code),
                     F(0.0), T(p.code == 4 ? "S" : "N"), T("N")});

        for (int e = 0; e < o_.employeesPerCompany; ++e)
            employee(c, six, e);
    }

    void concepts(int c, bool six, TDateTime when) {
        auto account = [&](int code, char type) {
            // Debit and credit accounts of the accounting relation.
            std::string debit = type == 'E' ? "2505" + pad(code, 4) : "5105" + pad(code, 4);
            std::string credit = type == 'E' ? "2370" + pad(code, 4) : "2505" + pad(code, 4);
            put("NM_NCRCC", cNcrcc, {S(c), S(code), T("N"), T("1"), T(debit), T(credit)});
        };
        for (const auto& k : kCoreConcepts) {
            put("NM_CONCE", cConce,
                {S(c), S(k.code), T(six ? k.name6 : k.name), T(std::string(1, k.type)),
                 T(std::string(1, k.manBase)), T(std::string(1, k.afeDian)), T(std::string(1, k.intCont)),
                 T("ADMIN"), D(when), T("A")});
            account(k.code, k.type);
        }
        // A second relation for the salary, which the accounting statements must not pick up.
        put("NM_NCRCC", cNcrcc, {S(c), S(kSueldo), T("N"), T("2"), T("51059999"), T("25059999")});
        for (int i = 0; i < extraConcepts(); ++i) {
            // Extra concepts alternate between income and deduction, and each kind has its own
            // numbering: i = 0 and 1 are both number 01, i = 2 and 3 number 02.
            char type = i % 2 == 0 ? 'I' : 'E';
            std::string name =
                (type == 'I' ? "INGRESO ADICIONAL " : "DESCUENTO ADICIONAL ") + pad(i / 2 + 1, 2);
            put("NM_CONCE", cConce,
                {S(c), S(400 + i), T(name), T(std::string(1, type)), T("N"), T(i % 4 == 0 ? "S" : "N"),
                 T("N"), T("ADMIN"), D(when), T("A")});
            account(400 + i, type);
        }
        // Marked A in TIP_CONT where the concepts have N, which tells the accounts of a provision
        // from those of a concept.
        if (six)
            for (const auto& p : kProvisions)
                put("NM_NCRCC", cNcrcc,
                    {S(c), S(p.code), T("A"), T("1"), T("6271" + pad(p.code, 4)),
                     T("4031" + pad(p.code, 4))});
    }

    // Cannot be negative, because validate() demands at least the core concepts.
    int extraConcepts() const { return o_.concepts - static_cast<int>(kCoreConcepts.size()); }

    void parameters(int c, bool six) {
        // The 28 concept codes of NM_PARCO, in column order; 0 where the company has no such concept.
        const int codes[28] = {kSueldo,     kVacTiempo,
                               kVacDinero,  kPrima,
                               kPrimaExtra, kCesantia,
                               0,           0,
                               kRetencion,  kSalud,
                               kPension,    0,
                               0,           kHorasExtras,
                               0,           0,
                               0,           kIncapacidad,
                               kLicencia,   kLicencia,
                               kTardanza,   kBonificacion,
                               0,           0,
                               kPrestamo,   0,
                               kSindicato,  0};
        // With the company in front there are 29 values for the 29 columns. The pairing is by
        // position: the sixth code, kCesantia, lands in COD_CESA.
        Vals v = {S(c)};
        for (int code : codes)
            v.push_back(S(code));
        put("NM_PARCO", parcoColumns(), v);
        // The minimum salary must match the one in employee(), from which the salaries are built.
        put("NM_PAREN", cParen,
            {S(c), S(kSueldo), S(30), six ? M(102500) : M(130000000), T(six ? "PEN" : "COP")});
        // The three numbers are prototypes written below: 3 for lateness, 2 for the severance base
        // and 1 for the bonus.
        put("NM_PCESA", cPcesa, {S(c), S(3), S(2), S(1)});
        struct Proto {
            int code;
            const char* name;
            std::vector<std::pair<int, double>> concepts;
        };
        // Prototype 2 takes 16.67 % of the bonus, about the sixth that severanceRow() adds to the
        // base. The codes are also used by the provisions and by NM_PCESA.
        const Proto protos[] = {
            {1,
             "BASE APORTES",
             {{kSueldo, 100}, {kAsigFamiliar, 100}, {kHorasExtras, 100}, {kBonificacion, 100}}},
            {2, "BASE CTS", {{kSueldo, 100}, {kAsigFamiliar, 100}, {kPrima, 16.67}}},
            {3, "TARDANZAS", {{kTardanza, 100}}},
            {4, "BASE SENATI", {{kSueldo, 100}, {kHorasExtras, 100}}},
        };
        for (const auto& p : protos) {
            put("NM_TPROT", cTprot, {S(c), S(p.code), T(p.name), F(100.0)});
            for (const auto& [conc, pct] : p.concepts)
                put("NM_PROTO", cProto, {S(c), S(p.code), S(conc), F(pct)});
        }
    }

    void banks(int c, bool six) {
        const auto& list = six ? kBanks6 : kBanks1;
        for (const auto& b : list)
            put("NM_ENTID", cEntid, {S(c), T("BAN"), S(b.code), S(0), T(b.name), F(800000000.0 + b.code)});
        // A branch of bank 2: the statements keep to the main office (branch 0).
        put("NM_ENTID", cEntid,
            {S(c), T("BAN"), S(2), S(1), T(std::string(list[1].name) + " - SUC. NORTE"), Null()});
        // The severance entities have to cover the codes that employee() gives out: 1 to 3 in
        // country 6, and 1 elsewhere.
        if (six)
            for (int i = 0; i < 3; ++i)
                put("NM_ENTID", cEntid, {S(c), T("AFC"), S(list[i].code), S(0), T(list[i].name), Null()});
        else
            put("NM_ENTID", cEntid, {S(c), T("AFC"), S(1), S(0), T("FONDO DE CESANTIAS PROTECCION"), Null()});
    }

    // Index of the month that contains the date, clamped to the range.
    int monthIndex(TDateTime d) const {
        for (int k = 0; k < static_cast<int>(months_.size()); ++k)
            if (d <= months_[k].last) return k;
        return static_cast<int>(months_.size()) - 1;
    }

    void employee(int c, bool six, int e) {
        // A stream for each employee, so raising the number of employees adds new ones without
        // altering those already there.
        Rng r = Rng::For(o_.seed, 2, c, static_cast<uint64_t>(e));
        // The step between employees exceeds the random part, which keeps the codes unique within
        // a company: e = 2 lies from 40002026 to 40003025, and e = 3 starts at 40003039.
        double code = six ? 40000000.0 + e * 1013.0 + static_cast<double>(r.between(0, 999))
                          : 1010000000.0 + e * 10007.0 + static_cast<double>(r.between(0, 9999));
        std::string first = kFirstNames[r.next() % kFirstNames.size()];
        if (r.chance(40)) first += std::string(" ") + kFirstNames[r.next() % kFirstNames.size()];
        std::string last = std::string(kSurnames[r.next() % kSurnames.size()]) + " " +
                           kSurnames[r.next() % kSurnames.size()];
        put("BI_EMPLE", cEmple, {S(c), F(code), T(first), T(last), T("E" + pad(e + 1, 5))});
        put("AC_PLANT", cPlant, {S(c), F(code), T(kCategories[r.next() % kCategories.size()])});

        // Starts with every field at zero, false or null, so what is not set below has a known
        // value.
        Contract k{};
        k.employee = code;
        k.number = "0001";
        k.ccos = kCostCentres[r.next() % kCostCentres.size()].code;
        k.group = r.chance(35) ? 2 : 1;
        k.position = kPositions[r.next() % kPositions.size()].code;
        k.salaryType = r.chance(10) ? 'I' : 'F';
        int pay = static_cast<int>(r.between(0, 99));
        // Of the 100 values, 0 to 79 are transfers, 80 to 94 cheques and the last five the
        // remaining form.
        k.payForm = pay < 80 ? 'G' : (pay < 95 ? 'C' : 'E');
        k.centre = static_cast<int>(r.between(1, 2));
        // Most contracts started before the range; some start inside it.
        if (r.chance(75)) {
            // One to twelve years before the first year of the range, so the hiring is earlier
            // than every month. Days stop at 28 to be valid in February too.
            int y = months_.front().year - static_cast<int>(r.between(1, 12));
            k.hired =
                rtl::EncodeDate(y, static_cast<int>(r.between(1, 12)), static_cast<int>(r.between(1, 28)));
            k.firstMonth = 0;
        } else {
            int m = static_cast<int>(r.between(0, static_cast<int64_t>(months_.size()) - 1));
            // Hiring falls between the 1st and the 15th, which leaves a partial first month for
            // the proration in month().
            k.hired = months_[m].first + static_cast<double>(r.between(0, 14));
            k.firstMonth = m;
        }
        k.lastMonth = static_cast<int>(months_.size()) - 1;
        // Every tenth employee leaves during the range; half of those come back on a second contract.
        k.retires = e % 10 == 7 && k.firstMonth + 2 < k.lastMonth;
        if (k.retires) {
            // The leaving month lies strictly between the first and the last one. The condition on
            // k.retires guarantees that the range is not empty: with months 0 and 11 it is 1 to
            // 10.
            int m = static_cast<int>(r.between(k.firstMonth + 1, k.lastMonth - 1));
            k.lastMonth = m;
            // Leaving falls on day 10 to 28, which exists in every month.
            k.retired = months_[m].first + static_cast<double>(r.between(9, 27));
        }
        int64_t minimum = six ? 102500 : 130000000;
        // In cents: 1025.00 to 10025.00 in steps of 100.00 for country 6, and 1300000.00 to
        // 7300000.00 in steps of 100000.00 elsewhere.
        k.salaryCents = minimum + (six ? r.between(0, 90) * 10000 : r.between(0, 60) * 10000000);
        if (std::string(k.position) == "GER001") k.salaryCents *= 3;
        k.familyCents = r.chance(50) ? minimum / 10 : 0;
        // Goes to salaries of up to twice the minimum outside country 6. It appears in the salary
        // history and is not paid as a concept of its own.
        k.transportCents = k.salaryCents <= 2 * minimum ? (six ? 0 : 16200000) : 0;
        k.loan = r.chance(25);
        k.union_ = r.chance(30);
        k.vacationMonth = static_cast<int>(r.between(1, 12));
        const auto& bankList = six ? kBanks6 : kBanks1;
        k.bank = bankList[r.next() % bankList.size()].code;
        // A change needs at least two months in the contract, and the test also keeps between()
        // from getting an empty range.
        k.bankChangeMonth = r.chance(20) && k.firstMonth < k.lastMonth
                                ? static_cast<int>(r.between(k.firstMonth + 1, k.lastMonth))
                                : -1;
        // Steps to the next code and from 4 back to 1, so the new bank always differs from the old
        // one.
        k.newBank = k.bank % 4 + 1;
        k.cts = static_cast<int>(r.between(1, 3));
        k.ctsCurrency = r.chance(20) ? "USD" : "PEN";
        // The draws above are made for both kinds of country and only then overruled here, so the
        // stream advances equally.
        if (!six) k.cts = 1;
        contract(c, six, k, r);

        // Of the employees 7, 17, 27 and so on who leave, 7, 27, 47 may return. The second
        // contract starts two months after the leaving month, and the last test leaves it at least
        // two months of payroll.
        if (k.retires && e % 20 == 7 && k.lastMonth + 3 <= static_cast<int>(months_.size()) - 1) {
            Contract k2 = k;
            k2.number = "0002";
            k2.firstMonth = k.lastMonth + 2;
            k2.hired = months_[k2.firstMonth].first;
            k2.lastMonth = static_cast<int>(months_.size()) - 1;
            k2.retires = false;
            // The new contract starts 5 % above the starting salary of the first: 200000 cents
            // become 210000.
            k2.salaryCents = k.salaryCents + k.salaryCents / 20;
            k2.bankChangeMonth = -1;
            contract(c, six, k2, r);
        }
    }

    // Salary in force in month k (raises each January after the range starts).
    int64_t salaryAt(const Contract& k, int m) const {
        // Raises of 5 % build on each other, in whole cents: 200000 becomes 210000 in the first
        // January and 220500 in the second. A first month that is itself a January brings no
        // raise.
        int64_t s = k.salaryCents;
        for (int i = k.firstMonth + 1; i <= m; ++i)
            if (months_[i].month == 1) s += s * 5 / 100;
        return s;
    }

    void contract(int c, bool six, const Contract& k, Rng& r) {
        // Writes the contract with its salary history and accounts, then runs its months in order.
        // The order matters because the unpaid days and the absence number are carried from one
        // month to the next.
        const Variant emp = F(k.employee), cont = T(k.number);
        put("NM_CONTR", cContr,
            {S(c),
             emp,
             cont,
             T(k.position),
             T(std::string(1, k.salaryType)),
             S(k.group),
             S(k.centre),
             S(k.ccos),
             I(k.ccos * 100 + k.group),
             S(k.group),
             S(1),
             T("OR"),
             I(1),
             I(k.ccos),
             I(k.ccos * 10 + k.group),
             I(0),
             I(0),
             I(0),
             I(0),
             D(k.hired),
             k.retires ? D(k.retired) : Null(),
             T(std::string(1, k.payForm)),
             T(k.retires ? "N" : "S")});

        // Salary history: the hiring, then every January raise inside the range.
        put("NM_HSUEL", cHsuel,
            {S(c), emp, cont, D(k.hired), M(k.salaryCents), M(k.familyCents), M(k.transportCents), M(0)});
        // Starts after the first month, as salaryAt() does, so that the history and the salaries
        // paid agree and the hiring row is not repeated.
        for (int m = k.firstMonth + 1; m <= k.lastMonth; ++m)
            if (months_[m].month == 1)
                put("NM_HSUEL", cHsuel,
                    {S(c), emp, cont, D(months_[m].first), M(salaryAt(k, m)), M(k.familyCents),
                     M(k.transportCents), M(0)});

        // Accounts: the pay account and, for country 6, the CTS deposit account.
        std::string account =
            pad(static_cast<int>(static_cast<int64_t>(k.employee) % 100000000), 10) + k.number.substr(2);
        // NM_CUENT holds the account in force and NM_HCUEN all of them by date, so after a change
        // the current row must match the newest one of the history.
        int bankNow = k.bankChangeMonth >= 0 ? k.newBank : k.bank;
        // Account numbers have 16 digits: a prefix, ten digits from the employee's code and two
        // from the contract. Employee 1010012345 with contract 0001 gets 0011, 0010012345 and 01.
        put("NM_HCUEN", cHcuen, {S(c), emp, cont, T("BAN"), D(k.hired), S(k.bank), T("0011" + account)});
        if (k.bankChangeMonth >= 0)
            put("NM_HCUEN", cHcuen,
                {S(c), emp, cont, T("BAN"), D(months_[k.bankChangeMonth].first + 9), S(k.newBank),
                 T("0022" + account)});
        put("NM_CUENT", cCuent,
            {S(c), emp, cont, T("BAN"), S(bankNow), T((k.bankChangeMonth >= 0 ? "0022" : "0011") + account),
             T(six ? "PEN" : "COP")});
        put("NM_HCUEN", cHcuen, {S(c), emp, cont, T("AFC"), D(k.hired), S(k.cts), T("0099" + account)});
        put("NM_CUENT", cCuent,
            {S(c), emp, cont, T("AFC"), S(k.cts), T("0099" + account), T(six ? k.ctsCurrency : "COP")});

        // Amounts and pre-payroll differences have separate streams, so a change in how the
        // pre-payroll varies leaves the accumulated amounts alone. The last character of the
        // contract number separates the two contracts of one employee.
        Rng amounts = Rng::For(o_.seed, 3, c, static_cast<uint64_t>(k.employee * 10) + k.number.back());
        Rng preno = Rng::For(o_.seed, 4, c, static_cast<uint64_t>(k.employee * 10) + k.number.back());
        int absenceSeq = 0;
        double unpaidDays = 0; // since the last severance liquidation
        for (int m = k.firstMonth; m <= k.lastMonth; ++m)
            month(c, six, k, m, r, amounts, preno, absenceSeq, unpaidDays);
    }

    void month(int c, bool six, const Contract& k, int m, Rng& r, Rng& amounts, Rng& preno, int& absenceSeq,
               double& unpaidDays) {
        const Month& mo = months_[m];
        const Variant emp = F(k.employee), cont = T(k.number);
        const int64_t salary = salaryAt(k, m);
        const bool lastOfContract = k.retires && m == k.lastMonth;
        // The month is cut to the days under contract. Hired on 10 April, an employee has 21 days
        // up to the 30th; a whole month counts as 30 whether it has 28 or 31.
        TDateTime from = std::max(mo.first, rtl::DateOf(k.hired));
        TDateTime to = lastOfContract ? k.retired : mo.last;
        // Commercial month of 30 days, prorated in the months of hiring and leaving.
        double days = (from == mo.first && to == mo.last) ? 30.0 : std::min(30.0, to - from + 1);
        std::vector<PayRow> rows;
        // Collects a value for the end of the method, where both tables are written. Its interval
        // is the whole month even when the days are prorated.
        auto add = [&](int conc, char type, TDateTime date, double qty, int64_t cents, int64_t centsPreno) {
            rows.push_back(payRow(conc, type, date, qty, cents, centsPreno, mo.first, mo.last, days));
        };
        // Gives the pre-payroll between 90 and 110 % of the amount: 100000 with a draw of 7
        // becomes 97000.
        auto vary = [&](int64_t cents) { return cents * (90 + preno.between(0, 20)) / 100; };

        // Absences of the month.
        double absentPaid = 0, absentUnpaid = 0;
        if (r.chance(10) && days >= 10) {
            bool unpaid = r.chance(50);
            int n = static_cast<int>(r.between(1, unpaid ? 3 : 5));
            TDateTime start = from + static_cast<double>(r.between(0, 20));
            // Moves an absence that would pass the last day back so that it ends on it: three days
            // from the 29th in a month of 30 become the 28th to the 30th. With at least 10 days in
            // the month and at most 5 of absence, it cannot slip before the start.
            if (start + n - 1 > to) start = to - n + 1;
            put("NM_DIASN", cDiasn,
                {S(c), emp, cont, I(++absenceSeq), S(unpaid ? kLicencia : kIncapacidad), D(start),
                 D(start + n - 1), F(n), T("D")});
            (unpaid ? absentUnpaid : absentPaid) = n;
        }
        // Added before the severance further down, which deducts the days accumulated so far.
        unpaidDays += absentUnpaid;

        // Normal payroll at the month's end (or the leaving day).
        double worked = days - absentPaid - absentUnpaid;
        // A thirtieth of the salary for each day worked: 300000 with 27 days gives 270000.
        int64_t basic = salary * static_cast<int64_t>(worked) / 30;
        // Base of the contributions and the withholding below. It has to gather the allowance,
        // sick pay, overtime and bonus before those are computed; vacation and extra concepts do
        // not enter it.
        int64_t income = basic;
        add(kSueldo, 'N', to, worked, basic, basic);
        if (k.familyCents) {
            add(kAsigFamiliar, 'N', to, 0, k.familyCents, k.familyCents);
            income += k.familyCents;
        }
        if (absentPaid > 0) {
            // Two thirds of a day's pay for each day: 300000 for three days is 300000 * 3 * 2 / 90
            // = 20000.
            int64_t v = salary * static_cast<int64_t>(absentPaid) * 2 / 90;
            add(kIncapacidad, 'N', to, absentPaid, v, v);
            income += v;
        }
        // Carries the days with an amount of 0, because the deduction is already in the smaller
        // basic salary.
        if (absentUnpaid > 0) add(kLicencia, 'N', to, absentUnpaid, 0, 0);
        if (amounts.chance(40)) {
            int hours = static_cast<int>(amounts.between(2, 24));
            // An hour is 1/240 of the month and is paid at 125 %: a salary of 240000 gives 1000
            // per hour, and 10 hours give 12500.
            int64_t v = salary / 240 * hours * 125 / 100;
            add(kHorasExtras, 'N', to, hours, v, vary(v));
            income += v;
        }
        if (amounts.chance(15)) {
            int64_t v = salary * amounts.between(5, 20) / 100;
            add(kBonificacion, 'N', to, 0, v, vary(v));
            income += v;
        }
        // Vacation days now and then paid inside the normal payroll.
        if (amounts.chance(5)) add(kVacTiempo, 'N', to, 1, salary / 30, salary / 30);
        if (amounts.chance(20)) {
            int minutes = static_cast<int>(amounts.between(10, 180));
            // The 14400 are the minutes of 240 hours: with a salary of 288000 a minute costs 20,
            // and 30 minutes cost 600.
            int64_t v = salary / 14400 * minutes;
            add(kTardanza, 'N', to, minutes, v, vary(v));
        }
        add(kPension, 'N', to, 0, income * (six ? 13 : 4) / 100, income * (six ? 13 : 4) / 100);
        // Country 6 still gets the row, with an amount of 0.
        add(kSalud, 'N', to, 0, six ? 0 : income * 4 / 100, six ? 0 : income * 4 / 100);
        // Withholding applies when the month's income passes twice the salary, or when the salary
        // itself is above 5000.00 in country 6 or 5000000.00 elsewhere.
        if (income > salary * 2 || salary > (six ? 500000 : 500000000))
            add(kRetencion, 'N', to, 0, income * 8 / 100, income * 8 / 100);
        if (k.loan) add(kPrestamo, 'N', to, 1, salary / 10, salary / 10);
        if (k.union_) add(kSindicato, 'N', to, 0, salary / 100, salary / 100);
        add(kAportePatronal, 'N', to, 0, income * 9 / 100, income * 9 / 100);
        // These draws come from the contract's own amounts stream, so another number of extra
        // concepts also changes the amounts drawn after them.
        for (int i = 0; i < extraConcepts(); ++i)
            if (amounts.chance(30)) {
                int64_t v = salary * amounts.between(1, 8) / 100;
                add(400 + i, 'N', to, static_cast<double>(amounts.between(0, 3)), v, vary(v));
            }

        // Extra payrolls of the month.
        if (!lastOfContract && amounts.chance(15)) {
            int64_t v = salary * amounts.between(5, 30) / 100;
            // Dated the 15th, apart from the normal payroll at the end of the month, so that
            // selections by date or by type can tell them apart.
            add(kBonificacion, 'E', mo.first + 14, 0, v, vary(v));
        }
        if (!lastOfContract && amounts.chance(10)) {
            int64_t v = salary / 240 * amounts.between(1, 8);
            add(kHorasExtras, 'A', mo.first + 19, 2, v, vary(v));
        }
        if (mo.month == k.vacationMonth && !lastOfContract) {
            add(kVacTiempo, 'V', mo.first, 15, salary / 2, salary / 2);
            if (amounts.chance(50)) add(kVacDinero, 'V', mo.first, 15, salary / 2, salary / 2);
        }
        if ((mo.month == 7 || mo.month == 12) && !lastOfContract) {
            // Country 6 receives a full month's pay, allowance included, and the others half of
            // it.
            int64_t v = (salary + k.familyCents) * (six ? 100 : 50) / 100;
            add(kPrima, 'P', mo.first + 14, 180, v, v);
            // The liquidation row uses the same date and value as the payroll row, so the two can
            // be matched.
            prima(c, k, mo.first + 14, salary + k.familyCents, v, unpaidDays);
        }
        // Goes to employees with an even code, so that part of the staff has it and part does not.
        if (mo.month == 12 && !lastOfContract && static_cast<int64_t>(k.employee) % 2 == 0) {
            int64_t v = salary * 30 / 100;
            add(kPrimaExtra, 'X', mo.first + 19, 0, v, v);
        }
        // Severance: country 6 deposits in May and November for the semester before; others in February.
        bool severance = six ? (mo.month == 5 || mo.month == 11) : mo.month == 2;
        if (severance && !lastOfContract) {
            // In May the period for country 6 is 1 November to 30 April, and in November it is 1
            // May to 31 October. The others settle the whole previous year.
            TDateTime periodEnd = six ? mo.first - 1 : rtl::EncodeDate(mo.year - 1, 12, 31);
            TDateTime periodStart = six ? rtl::IncMonth(mo.first, -6) : rtl::EncodeDate(mo.year - 1, 1, 1);
            // Someone hired after the period has nothing to settle in it; someone hired during it
            // starts from the hiring date.
            if (rtl::DateOf(k.hired) <= periodEnd)
                rows.push_back(severanceRow(c, six, k, m, std::max(periodStart, rtl::DateOf(k.hired)),
                                            periodEnd, mo.first + 14, 'C', salary, unpaidDays, amounts));
            // The count starts again whether or not a row was written, as the next settlement
            // covers a new period.
            unpaidDays = 0;
        }
        // Final settlement when the contract ends.
        if (lastOfContract) {
            // Goes back at most to the first day of the fifth month before: leaving in August
            // settles from 1 March, or from a later hiring.
            TDateTime periodStart = std::max(rtl::DateOf(k.hired), rtl::IncMonth(mo.first, -5));
            rows.push_back(severanceRow(c, six, k, m, periodStart, k.retired, k.retired, 'D', salary,
                                        unpaidDays, amounts));
            int64_t v = salary * 6 / 12;
            add(kPrima, 'D', k.retired, 90, v, v);
            add(kVacDinero, 'D', k.retired, 10, salary / 3, salary / 3);
        }

        // Both value tables.
        int seq = 0;
        // Each value goes to both tables with the same sequence number, dates and stamp, so the
        // rows pair up and can differ in the amount alone. The sequence begins at 1 in each month.
        for (const PayRow& p : rows) {
            ++seq;
            TDateTime at = stamp(p.date, r);
            for (int table = 0; table < 2; ++table)
                put(table == 0 ? "NM_ACUMU" : "NM_PRENO", cValues,
                    {S(c), emp, cont, S(p.conc), D(p.date), T(std::string(1, p.type)), I(seq), S(k.ccos),
                     F(p.qty), M(table == 0 ? p.cents : p.centsPreno), D(p.from), D(p.to), F(p.days), p.total,
                     p.lateDays, T(kPayrollUser), D(at), T("A")});
        }

        // Provisions of the month (country 6): each active provision, and the inactive one now and then.
        if (six) {
            TDateTime at = stamp(to, r);
            for (const auto& p : kProvisions) {
                // The inactive provision appears in about 30 % of the months; a draw is made for
                // it alone.
                if (p.active == 'I' && !r.chance(30)) continue;
                if (p.code == 2 && k.group != 2) continue; // training levy: workers only
                // With salary and allowance of 310000, a provision of 833 gives 25823, rounded
                // down to a whole cent.
                int64_t v = (salary + k.familyCents) * p.percent100 / 10000;
                put("NM_PROPA", cPropa,
                    {S(c), emp, cont, S(p.code), D(to), M(v), T(std::string(1, p.active)), T(kPayrollUser),
                     D(at), T("A")});
            }
        }
    }

    // A severance (CTS or cesantías) liquidation: its payroll row, its NM_CESAN row and its bases.
    PayRow severanceRow(int c, bool six, const Contract& k, int m, TDateTime from, TDateTime to,
                        TDateTime paid, char type, int64_t salary, double unpaidDays, Rng& amounts) {
        const Variant emp = F(k.employee), cont = T(k.number);
        int y1, m1, d1, y2, m2, d2;
        // The days are counted in months of 30, with day 31 taken as 30. From 1 November to 30
        // April this gives 360 - 210 + 29 + 1 = 180, and a full calendar year gives 360.
        rtl::DecodeDate(from, y1, m1, d1);
        rtl::DecodeDate(to, y2, m2, d2);
        // Commercial days of the period (30 per month).
        double days = (y2 - y1) * 360 + (m2 - m1) * 30 + (std::min(d2, 30) - std::min(d1, 30)) + 1;
        // Unpaid absences shorten the period, but not below zero, which would turn the settlement
        // negative.
        days = std::max(0.0, days - unpaidDays);
        int64_t sixth = six ? salary / 6 : 0; // the sixth of the bonus that the CTS base carries
        int64_t base = salary + k.familyCents + sixth;
        // The base covers a year of 360 days: 360000 for 180 days gives 180000.
        int64_t value = base * static_cast<int64_t>(days) / 360;
        double late = static_cast<double>(amounts.between(0, 3));
        put("NM_CESAN", cCesan, {S(c), emp, cont, D(paid), M(base), M(value), F(unpaidDays), F(days)});
        // The base rows add up to the base of the settlement: salary, allowance and sixth. Parts
        // that are 0 are left out. They are dated at the end of the period, while NM_CESAN has the
        // payment date.
        put("NM_BASES", cBases, {S(c), emp, cont, T("C"), D(to), S(kCesantia), S(kSueldo), M(salary)});
        if (k.familyCents)
            put("NM_BASES", cBases,
                {S(c), emp, cont, T("C"), D(to), S(kCesantia), S(kAsigFamiliar), M(k.familyCents)});
        if (sixth)
            put("NM_BASES", cBases, {S(c), emp, cont, T("C"), D(to), S(kCesantia), S(kPrima), M(sixth)});
        (void)m;
        // Returned rather than written, so that month() gives it a sequence number and sends it to
        // both tables with the other values.
        PayRow row = payRow(kCesantia, type, paid, days, value, value, from, to, days);
        row.total = M(base);
        row.lateDays = F(late);
        return row;
    }

    void prima(int c, const Contract& k, TDateTime paid, int64_t base, int64_t value, double unpaidDays) {
        // The caller's base already includes the family allowance, so one base row under the
        // salary concept is enough. The period is a fixed 180 days.
        put("NM_PRIMA", cPrima,
            {S(c), F(k.employee), T(k.number), D(paid), M(base), M(value), F(unpaidDays), F(180.0)});
        put("NM_BASES", cBases,
            {S(c), F(k.employee), T(k.number), T("P"), D(paid), S(kPrima), S(kSueldo), M(base)});
    }

    // One log session of company 1, as the general library leaves it.
    void logs() {
        // The session is dated on the last day of the data, so it stays within the generated
        // range.
        TDateTime day = rtl::DateOf(rangeEnd());
        TDateTime at = day + rtl::EncodeTime(18, 30, 0, 0);
        // The session ends 0.01 days after it starts, which is 14.4 minutes.
        put("GN_LOGPR", cLogpr,
            {T(kPayrollUser), D(at), T("A"), S(1), I(1), T(kPayrollUser), T(kProgram), D(day), D(at),
             D(at + 0.01)});
        const char* lines[] = {"<b>100:</b>  Inicio del proceso de reporte",
                               "<b>200:</b>  Empleado sin cuenta bancaria registrada",
                               "<b>300:</b>  Fin del proceso de reporte"};
        for (const char* line : lines)
            put("GN_DLOGE", cDloge,
                {T(kPayrollUser), D(at), T("A"), S(1), I(1), T(kPayrollUser), T(kProgram), D(day), I(1),
                 T(line)});
        for (int f = 1; f <= 2; ++f)
            put("GN_DLOGF", cDlogf,
                {T(kPayrollUser), D(at), T("A"), S(1), I(1), T(kPayrollUser), T(kProgram), D(day), I(f),
                 T(f == 1 ? "INICIO" : "FIN")});
        // The counter holds the highest flag number in use, so it must follow the loop above: two
        // flags, 2.
        put("GN_CORMT", cCormt, {S(1), T("GN_DLOGF"), I(2)});
        put("GN_RGPRO", cRgpro,
            {T(kPayrollUser), D(at), T("A"), S(1), I(1), T(kPayrollUser), T(kProgram), D(day), T("T")});
    }

    // `hashes` holds a hash of the secret for each demo user, each with its own salt.
    void users(const std::vector<std::string>& hashes) {
        for (size_t i = 0; i < DemoUsers().size(); ++i) {
            const DemoUser& u = DemoUsers()[i];
            // Needs one hash per user; the index pairs them with the list, which therefore must
            // keep its order between hashing and writing.
            put("GN_USUAR", cUsuar,
                {T(u.code), T(u.name), T(hashes[i]), T(std::string(1, u.type)), T(u.flags),
                 T(u.blocked ? "S" : "N"), u.blockMessage ? T(u.blockMessage) : Null()});
            // Companies are numbered from 1, so the last code is enough to describe the access:
            // all of them, the first one, or 0, for which the loop writes nothing.
            int last = u.companies == DemoUser::All ? o_.companies : (u.companies == DemoUser::First ? 1 : 0);
            for (int c = 1; c <= last; ++c)
                put("GN_UEMPR", cUempr, {T(u.code), S(c)});
        }
    }
};

} // namespace

int DemoMonthsThrough(const DemoOptions& options, const std::string& lastMonth) {
    // The length is tested first, so reading the fifth character stays within the text.
    const bool shaped = lastMonth.size() == 7 && lastMonth[4] == '-' &&
                        std::all_of(lastMonth.begin(), lastMonth.end(),
                                    [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
    // The conversion runs only on text of the right shape; otherwise the 0 leads to the error
    // below.
    const int year = shaped ? std::stoi(lastMonth.substr(0, 4)) : 0;
    const int month = shaped ? std::stoi(lastMonth.substr(5, 2)) : 0;
    if (!shaped || month < 1 || month > 12)
        throw rtl::EConvertError("El último mes \"" + lastMonth + "\" no es un mes AAAA-MM (por ejemplo 2024-12)");
    // Both ends count: from 2023-01 to 2024-12 is 12 + 11 + 1 = 24 months, and the same month
    // twice is 1.
    const int months = (year - options.firstYear) * 12 + (month - options.firstMonth) + 1;
    // A last month before the first gives 0 or less. The upper limit is not checked here but in
    // the generator.
    if (months < 1)
        throw rtl::EConvertError("El último mes " + lastMonth + " es anterior al primer mes de los datos (" +
                                 std::to_string(options.firstYear) + "-" + (options.firstMonth < 10 ? "0" : "") +
                                 std::to_string(options.firstMonth) + ")");
    return months;
}

int DemoCoreConceptCount() {
    return static_cast<int>(kCoreConcepts.size());
}

const std::vector<DemoUser>& DemoUsers() {
    // The accounts cover the different outcomes of a login: full access, no permission for the
    // program (the last flag is N), blocked with a message, and no company. The list is static, so
    // references to it stay valid.
    static const std::vector<DemoUser> users = {
        {"ADMIN", "ADMINISTRADOR DEL SISTEMA", 'A', "SSSSS", false, nullptr, DemoUser::All},
        {"NOMINA", "ANALISTA DE NOMINA", 'C', "SSSSS", false, nullptr, DemoUser::All},
        {"SINPERM", "USUARIO SIN PERMISO AL PROGRAMA", 'C', "SSSSN", false, nullptr, DemoUser::All},
        {"BLOQUEO", "USUARIO BLOQUEADO", 'C', "SSSSS", true,
         "Usuario bloqueado por el administrador. Comuníquese con el área de sistemas.", DemoUser::First},
        {"SINEMPR", "USUARIO SIN EMPRESAS", 'C', "SSSSS", false, nullptr, DemoUser::None},
    };
    return users;
}

std::string DemoLogoBitmap(int companyCode) {
    const int width = 80, height = 50;
    // A colour per company: a diagonal band on a light background, with a frame.
    Rng r = Rng::For(0x10605ULL, static_cast<uint64_t>(companyCode));
    // Values from 30 to 200 keep the colour darker than the background. The stream has a fixed
    // seed of its own, so a company's logo does not change with the seed of the data.
    const uint32_t cr = static_cast<uint32_t>(r.between(30, 200)),
                   cg = static_cast<uint32_t>(r.between(30, 200)),
                   cb = static_cast<uint32_t>(r.between(30, 200));
    return rtl::EncodeBmp24(width, height, [&](int x, int top) -> uint32_t {
        const int y = height - 1 - top; // the pattern is drawn from the bottom row up
        const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
        // Diagonal stripes that repeat every 40 pixels. The remainder can be negative, hence the
        // absolute value: in row 0, x = 50 leaves 10 and is coloured, x = 20 is not.
        const bool band = std::abs((x - y * 2) % 40) < 12;
        // The colour is packed as red, green and blue from the highest byte down, the same order
        // as in the background constant.
        return frame || band ? (cr << 16) | (cg << 8) | cb : 0xF5F5F0;
    });
}

void GenerateDemoData(DemoSink& sink, const DemoOptions& options) {
    // The generator is a temporary that lives until run() returns, so its references to the sink
    // and the options hold for the whole run. Errors in the options reach the caller as
    // exceptions.
    Generator(sink, options).run();
}

} // namespace server
