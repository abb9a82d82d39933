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

namespace server_test {

// The report data module's design-time statements, each with the provider that serves it.
struct ProviderStatement {
    const char* provider;
    const char* sql;
};

inline const std::vector<ProviderStatement>& providerStatements() {
    static const std::vector<ProviderStatement> s = {
        {"DtsPEmpleado",
         "select nom_empl, ape_empl\nfrom bi_emple a, nm_contr b\nwhere a.cod_empr = b.cod_empr and\n"
         "           a.cod_empl = b.cod_empl and\n           a.cod_empr = :cod_empr and\n"
         "           a.cod_empl = :cod_empl and\n           b.nro_cont = :nro_cont\n"},
        {"DtsPNmConce", "select nom_conc, tip_conc, man_base\nfrom nm_conce\nwhere cod_empr = :cod_empr and\n"
                        "           cod_conc = :cod_conc\n"},
        {"DtsPNmBepro", "SELECT * FROM NM_BEPRO WHERE COD_EMPR = :COD_EMPR AND COD_PROV = :COD_PROV\n"},
        {"DtsPNmNcrcc", "SELECT COD_CUEN, COD_CTRP, COD_CONC, TIP_CONT FROM NM_NCRCC \nWHERE COD_EMPR = "
                        ":COD_EMPR AND CAM_RELA = '1'\n"},
        {"DtsPNmParco", "SELECT * FROM NM_PARCO WHERE COD_EMPR = :COD_EMPR\n"},
        {"DtsPNmProto",
         "SELECT COD_CONC FROM NM_PROTO\nWHERE COD_EMPR = :COD_EMPR\n"
         "  AND COD_PROT IN (SELECT PRO_TARD FROM NM_PCESA WHERE COD_EMPR = NM_PROTO.COD_EMPR)\n"},
        {"DtsPEmplProp",
         "SELECT COD_EMPL, NRO_CONT, SUM (VAL_LIQU) VAL_LIQU\nFROM NM_PROPA\nWHERE COD_EMPR = :COD_EMPR \n"
         "  AND COD_EMPL = :COD_EMPL\n  AND NRO_CONT = :NRO_CONT\n"
         "  AND FEC_LIQU BETWEEN :FEC_INIC AND :FEC_FINA\nGROUP BY COD_EMPL, NRO_CONT\n"},
        {"DtsPEntidades",
         "SELECT * FROM NM_ENTID \nWHERE TIP_ENTI = 'BAN' AND COD_SUCU = 0\n  AND COD_EMPR = :COD_EMPR\n"
         "ORDER BY COD_ENTI\n"},
        {"DtsPGnPapai", "SELECT * FROM GN_PAPAI \nWHERE COD_INTE = (SELECT pai_empr FROM gn_empre WHERE "
                        "cod_empr = :COD_INTE)\n"},
        {"DtsPAboEmpl",
         "SELECT SUM(CASE WHEN B.TIP_CONC = 'I' THEN A.VAL_ACUM ELSE (-1 * A.VAL_ACUM) END) VAL_ACUM\n"
         "FROM NM_PRENO A, NM_CONCE B\nWHERE B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = A.COD_CONC\n"
         "  AND A.COD_EMPR = :COD_EMPR \n  AND A.COD_EMPL = :COD_EMPL\n  AND A.NRO_CONT = :NRO_CONT\n"
         "  AND A.FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA\n"},
        {"DtsPNmAcumPren",
         "SELECT COD_EMPL, NRO_CONT, FEC_INIC, FEC_FINA, CAN_ACUM, NUM_DIAS, VAL_TOTA, NUM_DIAR, VAL_ACUM\n"
         "FROM NM_PRENO\nWHERE COD_EMPR = :COD_EMPR\n  AND COD_EMPL = :COD_EMPL\n  AND NRO_CONT = :NRO_CONT\n"
         "  AND COD_CONC = :COD_CONC\n  AND FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA\nORDER BY COD_CONC\n"},
        {"DtsPNmCuent",
         "SELECT B.NOM_ENTI, A.NRO_CUEN, A.TIP_MONE FROM NM_CUENT A, NM_ENTID B\n"
         "WHERE A.COD_EMPR = B.COD_EMPR\n  AND A.COD_ENTI = B.COD_ENTI\n  AND A.TIP_ENTI = B.TIP_ENTI\n"
         "  AND B.COD_SUCU = 0\n  AND A.COD_EMPR = :COD_EMPR\n  AND A.COD_EMPL = :COD_EMPL\n"
         "  AND A.NRO_CONT = :NRO_CONT\n  AND A.TIP_ENTI = :TIP_ENTI\n"},
        {"DtsPNmBases",
         "SELECT SUM(VAL_BASE) VAL_BASE\nFROM NM_BASES\nWHERE COD_EMPR = :COD_EMPR\n"
         "      AND COD_EMPL = :COD_EMPL\n      AND NRO_CONT = :NRO_CONT\n      AND PRO_CESO = :PRO_CESO\n"
         "      AND FEC_LIQU = :FEC_LIQU\n      AND CON_LIQU = :CON_LIQU\n      AND COD_CONC = :COD_CONC\n"},
        {"DtsPNmParen", "SELECT *\nFROM NM_PAREN\nWHERE COD_EMPR = :COD_EMPR\n"},
        {"DtsPNmPcesa", "SELECT * FROM NM_PCESA WHERE COD_EMPR = :COD_EMPR\n"},
        {"DtsPNmDiasn",
         "SELECT sum(NUM_DIAS) NUM_DIAS \nFROM NM_DIASN \nWHERE COD_EMPR = :COD_EMPR \n"
         "  AND COD_EMPL = :COD_EMPL\n  AND NRO_CONT = :NRO_CONT\n  AND (\n"
         "       FEC_DESD BETWEEN :FEC_INIC AND :FEC_HAST\n       OR \n"
         "       FEC_HAST BETWEEN :FEC_INIC AND :FEC_HAST\n      )\n"
         "  AND COD_CONC IN (SELECT COD_CONC FROM NM_CONCE WHERE COD_EMPR = :COD_EMPR AND INT_CONT = 'S')\n"},
        {"DtsPBiCargo",
         "SELECT A.COD_CARG, B.NOM_CARG \nFROM NM_CONTR A, BI_CARGO B\nWHERE A.COD_EMPR = B.COD_EMPR\n"
         "  AND A.COD_CARG = B.COD_CARG\n  AND A.COD_EMPR = :P_COD_EMPR\n  AND A.COD_EMPL = :P_COD_EMPL\n"
         "  AND A.NRO_CONT = :P_NRO_CONT\n"},
    };
    return s;
}

} // namespace server_test
