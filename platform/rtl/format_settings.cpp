// The format settings: the Spanish defaults and the process's settings read from the environment's
// numeric and monetary conventions.
#include <climits>
#include <clocale>
#include <locale.h>

#include "platform/rtl/sysutils.h"

namespace rtl {

TFormatSettings TFormatSettings::Defaults() {
    TFormatSettings fs;
    fs.LongMonthNames = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                         "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    fs.ShortMonthNames = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
    fs.LongDayNames = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    fs.ShortDayNames = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
    return fs;
}

namespace {
// The runtime's negative currency pattern (0..15) for the C library's sign and symbol positions.
int negativeCurrencyFormat(bool symbolFirst, bool space, int signPosn) {
    switch (signPosn) {
    case 0: return symbolFirst ? (space ? 14 : 0) : (space ? 15 : 4);          // parentheses
    case 2: return symbolFirst ? (space ? 11 : 3) : (space ? 10 : 7);          // sign after all
    case 3: return symbolFirst ? (space ? 9 : 1) : (space ? 13 : 6);           // sign before symbol
    case 4: return symbolFirst ? (space ? 12 : 2) : (space ? 10 : 7);          // sign after symbol
    default: return symbolFirst ? (space ? 9 : 1) : (space ? 8 : 5);           // sign before all
    }
}

// Reads the environment's numeric and monetary conventions without changing the process locale.
void applyLocale(TFormatSettings& fs) {
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return;
    locale_t old = uselocale(loc);
    const lconv* lc = localeconv();
    if (lc) {
        // Only single-byte separators fit the settings; anything else keeps the default.
        if (lc->decimal_point && lc->decimal_point[0] && !lc->decimal_point[1])
            fs.DecimalSeparator = lc->decimal_point[0];
        if (lc->thousands_sep && lc->thousands_sep[0] && !lc->thousands_sep[1])
            fs.ThousandSeparator = lc->thousands_sep[0];
        if (lc->currency_symbol && lc->currency_symbol[0]) {
            fs.CurrencyString = lc->currency_symbol;
            if (lc->p_cs_precedes != CHAR_MAX && lc->p_sep_by_space != CHAR_MAX)
                fs.CurrencyFormat = (lc->p_cs_precedes ? 0 : 1) + (lc->p_sep_by_space ? 2 : 0);
            if (lc->n_cs_precedes != CHAR_MAX && lc->n_sep_by_space != CHAR_MAX && lc->n_sign_posn != CHAR_MAX)
                fs.NegCurrFormat = negativeCurrencyFormat(lc->n_cs_precedes, lc->n_sep_by_space, lc->n_sign_posn);
            if (lc->frac_digits != CHAR_MAX && lc->frac_digits <= 4) fs.CurrencyDecimals = lc->frac_digits;
        }
    }
    uselocale(old);
    freelocale(loc);
    // The two separators must differ or numbers could not be read back.
    if (fs.ThousandSeparator == fs.DecimalSeparator) fs.ThousandSeparator = fs.DecimalSeparator == ',' ? '.' : ',';
}
} // namespace

TFormatSettings& FormatSettings() {
    static TFormatSettings fs = [] {
        TFormatSettings s = TFormatSettings::Defaults();
        applyLocale(s);
        return s;
    }();
    return fs;
}

void InitFormatSettingsFromLocale() {
    TFormatSettings s = TFormatSettings::Defaults();
    applyLocale(s);
    FormatSettings() = s;
}

} // namespace rtl
