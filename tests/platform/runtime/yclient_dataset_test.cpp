/*
 * Exercises how a YClientDataSet turns its text and lines into one statement, derives its
 * parameters from the markers in it and sends both through a YDCOMConnection to a named provider.
 * The fixture registers a fake server, points the connection at it by GUID and name, and points
 * the dataset at the connection. An open then leaves a request in the fake session, and the tests
 * read provider, text and parameters back from there. A request therefore exists only after an
 * open has gone through.
 */
#include "platform/runtime/yclient_dataset.h"

#include <gtest/gtest.h>

#include "fake_app_server.h"
#include "platform/rtl/exceptions.h"

namespace {

class YClientDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.ComputerName = "srvnomina";
        conn.ServerGUID = FakeServerRegistration::kDcomGuid;
        conn.ServerName = FakeServerRegistration::kDcomName;
        qry.RemoteServer = &conn;
        qry.ProviderName = "DtsPNmRpren";
    }
    // Reads the first session, so it suits tests that connect once. With no session yet, at(0)
    // throws; back() needs at least one request, so call it after an Open.
    const runtime::ProviderRequest& lastRequest() const { return reg.sessions.at(0)->requests.back(); }

    // Declaration order matters: members are destroyed in reverse, so the dataset goes before the
    // connection it points to, and the connection before the registration.
    FakeServerRegistration reg;
    YDCOMConnection conn{"DCOMCnction"};
    YClientDataSet qry{"QryNmRpren"};
};

TEST_F(YClientDataSetTest, CommandTextAndLinesAreOneStatement) {
    qry.SetCommandText("SELECT *\r\nFROM NM_PRENO\nWHERE COD_EMPR = :PSM_COD_EMPR");
    ASSERT_EQ(qry.SQL().Count(), 3);
    EXPECT_EQ(qry.SQL()[1], "FROM NM_PRENO");
    // The command text stays as set until the lines change.
    EXPECT_EQ(qry.CommandText(), "SELECT *\r\nFROM NM_PRENO\nWHERE COD_EMPR = :PSM_COD_EMPR");

    qry.SQL().Add("ORDER BY COD_EMPL");
    // Once a line is added the text is rebuilt from the lines, each followed by a single "\n", the
    // last one too, so the "\r\n" of the original is gone.
    EXPECT_EQ(qry.CommandText(),
              "SELECT *\nFROM NM_PRENO\nWHERE COD_EMPR = :PSM_COD_EMPR\nORDER BY COD_EMPL\n");
    qry.SQL().Clear();
    EXPECT_EQ(qry.CommandText(), "");
    EXPECT_EQ(qry.ParamCount(), 0);
}

TEST_F(YClientDataSetTest, ParametersFollowTheMarkersAndKeepValuesByName) {
    // The third colon stands inside a quoted literal, so it makes no parameter and the count is 2.
    qry.SetCommandText("SELECT * FROM T WHERE A = :PSM_COD_EMPR AND B = :PDT_FECHA AND C = ':NO_ES'");
    ASSERT_EQ(qry.ParamCount(), 2);
    qry.ParamByName("PSM_COD_EMPR").SetAsSmallInt(12);
    qry.ParamByName("PDT_FECHA").SetAsDateTime(rtl::EncodeDate(2026, 1, 31));

    // Lines that name the company parameter again, in other letters, and drop the date.
    qry.SQL().Clear();
    qry.SQL().Add("SELECT * FROM T WHERE A = :psm_cod_empr");
    qry.SQL().Add("  AND D = :PST_NUEVO OR A = :PSM_COD_EMPR");
    ASSERT_EQ(qry.ParamCount(), 3);
    // Every marker has its own parameter, even for a repeated name. The value 12 and its type
    // outlive the cleared lines and return to both spellings of the name, at 0 and 2, while the
    // new name at 1 starts null.
    EXPECT_EQ(qry.Params()[0].AsInteger(), 12);
    EXPECT_EQ(qry.Params()[0].DataType(), data::TFieldType::SmallInt);
    EXPECT_TRUE(qry.Params()[1].IsNull());
    EXPECT_EQ(qry.Params()[2].AsInteger(), 12);
    EXPECT_EQ(qry.Params().FindParam("PDT_FECHA"), nullptr);
}

TEST_F(YClientDataSetTest, ProviderReceivesTheStatementAsLeftByBeforeOpen) {
    qry.SetCommandText("select * from nm_preno p where p.cod_empr = :PSM_COD_EMPR\norder by 1");
    qry.SQL().Add("-- added just before the open");
    std::string seen;
    // The handler runs before the statement is sent, so what it leaves in the dataset is what the
    // provider gets.
    qry.BeforeOpen = [&](data::TDataSet&) {
        seen = qry.CommandText();
        // Cutting at "order" drops the sort and the line added after it but keeps the line break
        // before it, which is why the added condition starts a line of its own.
        std::string text = seen.substr(0, seen.find("order"));
        qry.SetCommandText(text + " AND P.TIP_NOMI IN ('N') ");
        qry.SQL().Add("ORDER BY 1");
    };
    qry.ParamByName("PSM_COD_EMPR").SetAsSmallInt(3);
    qry.Open();

    EXPECT_EQ(seen, "select * from nm_preno p where p.cod_empr = :PSM_COD_EMPR\norder by 1\n-- added just "
                    "before the open\n");
    const auto& r = lastRequest();
    EXPECT_EQ(r.provider, "DtsPNmRpren");
    EXPECT_EQ(
        r.commandText,
        "select * from nm_preno p where p.cod_empr = :PSM_COD_EMPR\n AND P.TIP_NOMI IN ('N') \nORDER BY 1\n");
    ASSERT_EQ(r.params.size(), 1u);
    EXPECT_EQ(r.params[0].value.AsInteger(), 3); // the value survived the rewrite
    // The fake server answers with the statement it was sent, so this closes the round trip from
    // request to field.
    EXPECT_EQ(qry.FieldByName("TEXT").AsString(), r.commandText);
}

TEST_F(YClientDataSetTest, TypedParametersReachTheProviderInMarkerOrder) {
    qry.SetCommandText("SELECT :PSM_COD_EMPR, :PDT_INI, :PST_TIPO, :PFL_VALOR, :PDT_INI");
    qry.ParamByName("PSM_COD_EMPR").SetAsSmallInt(70000); // cut to 16 bits
    // A date parameter drops the time of day: 10:30 on 1 December arrives as 1 December at
    // midnight.
    qry.ParamByName("PDT_INI").SetAsDate(rtl::EncodeDateTime(2025, 12, 1, 10, 30, 0, 0));
    qry.ParamByName("PST_TIPO").SetAsString("N");
    qry.ParamByName("PFL_VALOR").SetAsFloat(1234.5);
    qry.Open();

    const auto& p = lastRequest().params;
    ASSERT_EQ(p.size(), 5u);
    struct Expect {
        const char* name;
        data::TFieldType type;
        rtl::Variant value;
    };
    // 70000 keeps its low 16 bits: 70000 - 65536 = 4464. PDT_INI was set once by name, yet both of
    // its markers carry the value.
    const Expect expected[] = {
        {"PSM_COD_EMPR", data::TFieldType::SmallInt, rtl::Variant(4464)},
        {"PDT_INI", data::TFieldType::Date, rtl::Variant::FromDateTime(rtl::EncodeDate(2025, 12, 1))},
        {"PST_TIPO", data::TFieldType::String, rtl::Variant("N")},
        {"PFL_VALOR", data::TFieldType::Float, rtl::Variant(1234.5)},
        {"PDT_INI", data::TFieldType::Date, rtl::Variant::FromDateTime(rtl::EncodeDate(2025, 12, 1))},
    };
    for (size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].name, expected[i].name);
        EXPECT_EQ(p[i].dataType, expected[i].type);
        EXPECT_EQ(p[i].paramType, data::TParamType::Input);
        EXPECT_EQ(p[i].value, expected[i].value);
    }
}

TEST_F(YClientDataSetTest, ProviderAndConnectionCanChangeAtRunTime) {
    qry.SetCommandText("SELECT 1");
    qry.Open();
    EXPECT_EQ(qry.FieldByName("PROVIDER").AsString(), "DtsPNmRpren");
    qry.Close();

    YDCOMConnection other;
    other.ServerName = FakeServerRegistration::kNetName;
    qry.ProviderName = "DtsPTemporal";
    qry.RemoteServer = &other; // one dataset's connection handed to another
    qry.Open();
    EXPECT_EQ(qry.FieldByName("PROVIDER").AsString(), "DtsPTemporal");
    // Sessions are listed in the order of connecting: the second connection opened its own, and
    // the first still holds the one request from before the change.
    ASSERT_EQ(reg.sessions.size(), 2u);
    EXPECT_EQ(reg.sessions[1]->requests.size(), 1u);
    EXPECT_EQ(reg.sessions[0]->requests.size(), 1u);
}

TEST_F(YClientDataSetTest, MissingConnectionOrProviderRefusesTheOpen) {
    qry.SetCommandText("SELECT 1");
    // A name made of blanks counts as no provider.
    qry.ProviderName = " ";
    EXPECT_THROW(qry.Open(), rtl::EDatabaseError);
    EXPECT_FALSE(qry.Active());
    qry.ProviderName = "DtsPNmRpren";
    qry.RemoteServer = nullptr;
    try {
        qry.Open();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        // rfind with position 0 can match at the start alone, so this asks whether the message
        // begins with the dataset's name.
        EXPECT_EQ(e.Message().rfind("QryNmRpren: ", 0), 0u) << e.Message();
    }
    EXPECT_FALSE(qry.Active());
    // Both refusals come before any connect, also the first one, where the connection was still
    // assigned.
    EXPECT_FALSE(conn.Connected());
}

} // namespace
