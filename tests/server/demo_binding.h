#pragma once
// Values for the parameters of the program's statements, naming a country-6 demo contract with a
// severance (CTS) liquidation, so that the per-employee statements find rows.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/data/params.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

namespace server_test {

struct DemoContract {
    rtl::Variant employee, contract, liquidation;
};

// Finds the contract: COD_EMPL, NRO_CONT, FEC_LIQU, first row.
inline const char* demoContractQuery() {
    return "SELECT COD_EMPL, NRO_CONT, FEC_LIQU FROM NM_BASES WHERE COD_EMPR = 1 AND PRO_CESO = 'C' AND "
           "COD_EMPL IN (SELECT COD_EMPL FROM NM_PROPA WHERE COD_EMPR = 1) ORDER BY COD_EMPL, FEC_LIQU";
}

// Sets every parameter of the list by its name; a name without a rule is a test failure.
inline void bindDemoValues(data::TParams& params, const DemoContract& k) {
    for (int i = 0; i < params.Count(); ++i) {
        data::TParam& p = params[i];
        std::string n = p.Name();
        for (auto& ch : n)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (n == "FEC_LIQU")
            p.SetValue(k.liquidation);
        else if (n == "CON_LIQU")
            p.SetAsSmallInt(140);
        else if (n.find("INIC") != std::string::npos)
            p.SetAsDateTime(rtl::EncodeDate(2023, 1, 1));
        else if (n.find("FINA") != std::string::npos || n.find("HAST") != std::string::npos ||
                 n.find("LIQU") != std::string::npos)
            p.SetAsDateTime(rtl::EncodeDate(2024, 12, 31));
        else if (n == "COD_EMPL" || n == "P_COD_EMPL")
            p.SetValue(k.employee);
        else if (n == "NRO_CONT" || n == "P_NRO_CONT")
            p.SetValue(k.contract);
        else if (n == "COD_CONC")
            p.SetAsSmallInt(100);
        else if (n == "PRO_CESO")
            p.SetAsString("C");
        else if (n == "TIP_ENTI")
            p.SetAsString("AFC");
        else if (n == "TIP_CONC")
            p.SetAsString("I");
        else if (n.find("EMPR") != std::string::npos || n == "COD_PROT" || n == "COD_PROV" || n == "COD_INTE")
            p.SetAsSmallInt(1);
        else if (n.find("THRD") != std::string::npos || n.find("LOGP") != std::string::npos)
            p.SetAsInteger(1);
        else if (n.find("USUA") != std::string::npos)
            p.SetAsString("NOMINA");
        else if (n.find("PROG") != std::string::npos)
            p.SetAsString("VQelvan");
        else
            ADD_FAILURE() << "no value for " << p.Name();
    }
}

} // namespace server_test
