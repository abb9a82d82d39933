// The application server over the network, on a loopback port that each test opens and closes: the
// same answers as in process, rows in batches, the session's token, TLS with a certificate made here,
// one log line per call without secrets or values, and the transport's failures in Spanish.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "demo_server.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/ydcom_connection.h"
#include "server/app_server.h"
#include "server/network.h"

using rtl::Variant;
using namespace server;

namespace {

// The positions matter: the company goes in fifth, at index 4, as an integer among strings. It
// defaults to 1, and the comparison with the in-process service passes 2.
Variant loginRequest(const std::string& user, const std::string& secret, int company = 1) {
    return Variant::ArrayOf({Variant("S-1"), Variant(user), Variant(secret), Variant("C"), Variant(company),
                             Variant("VQelvan"), Variant("127.0.0.1"), Variant("DCOM")});
}

// All three arguments go by address and two come back changed: the answer, reset here to an empty
// array (bounds 0 to -1) so that nothing of an earlier login remains, and the error text, copied
// out after the call. The login code itself is the return value, so callers can compare it and
// print the error beside it.
int login(runtime::IAppServer& server, const std::string& user, const std::string& secret, Variant& answer,
          std::string& error) {
    Variant request = loginRequest(user, secret), err(std::string{});
    answer = Variant::CreateArray(0, -1);
    const int result = server.Call("ProgramLogin", {&request, &answer, &err}).AsInteger();
    error = rtl::VarToStr(err);
    return result;
}

class NetworkTest : public ::testing::TestWithParam<std::string> {
protected:
    // A skip returns from here before anything is built, and the test body does not run. TearDown
    // still does, and resetting a null network is harmless. Otherwise the order is fixed: the
    // service needs the demo's settings, the listener needs the service, and the address needs the
    // port that the listener got.
    void SetUp() override {
        if (GetParam() == "PG" && !std::getenv("TOLVEX_PG_DSN"))
            GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        demo = &server_test::demoServer(GetParam(), "srvn");
        service = std::make_shared<Service>(demo->settings);
        network = std::make_unique<NetworkServer>(service, ListenOptions{}, log);
        address = "127.0.0.1:" + std::to_string(network->Port());
    }
    void TearDown() override { network.reset(); }

    // Each call opens a connection of its own, so a test can hold several clients with separate
    // sessions against the one server.
    std::unique_ptr<runtime::IAppServer> client() {
        RemoteOptions o;
        o.address = address;
        return ConnectRemoteAppServer(o);
    }

    server_test::DemoServer* demo = nullptr;
    std::shared_ptr<Service> service;
    // The server holds this stream by reference, since a stream cannot be copied. Declared before
    // the network, it is also destroyed after it.
    std::ostringstream log;
    std::unique_ptr<NetworkServer> network;
    std::string address;
};

TEST_P(NetworkTest, MethodsAndProvidersAnswerAsInProcess) {
    auto remote = client();
    Variant answer;
    std::string error;
    ASSERT_EQ(login(*remote, "NOMINA", "demo", answer, error), kLoginOk) << error;
    EXPECT_EQ(answer.HighBound(), 15);
    EXPECT_EQ(answer[7].AsString(), "1,2");
    EXPECT_EQ(answer[11].AsString(), "1CSSSSS");
    // The wrong password goes through a temporary client, which leaves the session of the first
    // one as it was for the calls below.
    EXPECT_EQ(login(*client(), "NOMINA", "otra", answer, error), kLoginFailed);
    EXPECT_EQ(error, kBadLogin);

    Variant company = Variant::ArrayOf({Variant(2)});
    // Moves the remote session from company 1 to 2. The in-process login further down asks for 2
    // directly, so both sides read as the same company.
    remote->Call("AsignaEmpresa", {&company});
    Variant codes = Variant::ArrayOf({Variant(1), Variant(11)}), names = Variant::CreateArray(0, -1),
            err(std::string{});
    EXPECT_EQ(remote->Call("DiviPol", {&codes, &names, &err}).AsInteger(), 0);
    EXPECT_EQ(names[1].AsString(), "BOGOTA D.C.");
    // A method failure is the server's message; an unknown method, the transport's failure.
    Variant other = Variant::ArrayOf({Variant(99)});
    EXPECT_THROW(remote->Call("AsignaEmpresa", {&other}), rtl::EOleException);
    EXPECT_THROW(remote->Call("NoExiste", {}), rtl::EOleException);

    // More rows than one batch, with their types, the same as the service gives in process.
    runtime::ProviderRequest request;
    request.provider = "DtsPTemporal";
    // Rows are compared by position, so the order must be the same in both runs. COD_CONC and
    // SEC_CONC are sorted on without being selected, to separate rows that the other columns leave
    // tied.
    request.commandText = "SELECT COD_EMPR, COD_EMPL, NRO_CONT, FEC_ACUM, VAL_ACUM FROM NM_ACUMU ORDER BY "
                          "COD_EMPL, NRO_CONT, COD_CONC, FEC_ACUM, SEC_CONC";
    const data::DataPacket far = remote->GetProviderData(request);
    Service::LoginResult local = service->Login(loginRequest("NOMINA", "demo", 2), "", "");
    const data::DataPacket near = service->ProviderData(local.token, request);
    // Two empty results would also be equal, hence the minimum. The size checks after it are
    // ASSERTs because the loops index the near packet with the far packet's counts.
    ASSERT_GT(near.rows.size(), 100u);
    ASSERT_EQ(far.rows.size(), near.rows.size());
    ASSERT_EQ(far.fields.size(), near.fields.size());
    for (size_t i = 0; i < far.fields.size(); ++i) {
        EXPECT_EQ(far.fields[i].name, near.fields[i].name);
        EXPECT_EQ(far.fields[i].type, near.fields[i].type);
        EXPECT_EQ(far.fields[i].size, near.fields[i].size);
    }
    for (size_t r = 0; r < far.rows.size(); ++r)
        for (size_t c = 0; c < far.fields.size(); ++c)
            ASSERT_TRUE(far.rows[r][c] == near.rows[r][c] && far.rows[r][c].Type() == near.rows[r][c].Type())
                << r << "," << c;
    // An empty selection still names its fields.
    request.commandText = "SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE WHERE 1 = 0";
    const data::DataPacket none = remote->GetProviderData(request);
    EXPECT_EQ(none.fields.size(), 2u);
    EXPECT_TRUE(none.rows.empty());
    // This token came straight from the service, so no client will end its session.
    service->EndSession(local.token);
}

TEST_P(NetworkTest, ASessionIsNeededAndTheLogHoldsNoSecretNorValue) {
    auto anonymous = client();
    runtime::ProviderRequest request;
    request.provider = "DtsPTemporal";
    request.commandText = "SELECT COD_EMPR FROM GN_EMPRE WHERE NOM_EMPR <> 'VALOR-DE-LA-SENTENCIA'";
    // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
    try {
        anonymous->GetProviderData(request);
        ADD_FAILURE() << "served without a session";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), kNotLoggedIn);
    }
    auto remote = client();
    Variant answer;
    std::string error;
    ASSERT_EQ(login(*remote, "NOMINA", "clave-secreta-larga", answer, error), kLoginFailed);
    ASSERT_EQ(login(*remote, "NOMINA", "demo", answer, error), kLoginOk);
    data::TParams params;
    request.commandText = "SELECT COD_EMPR FROM GN_EMPRE WHERE NOM_EMPR <> :N";
    request.params.push_back({"N", data::TFieldType::String, data::TParamType::Input,
                              Variant("VALOR-DEL-PARAMETRO")});
    EXPECT_EQ(remote->GetProviderData(request).rows.size(), 1u);
    // Must come before the log is read: the EndSession line looked for below is written by this.
    remote.reset(); // ends the session

    const std::string text = log.str();
    // The search is for bare substrings, so "demo" may not appear anywhere in the log, not even
    // inside a longer word.
    for (const char* hidden : {"clave-secreta-larga", "demo", "VALOR-DE-LA-SENTENCIA", "VALOR-DEL-PARAMETRO"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << "\n" << text;
    EXPECT_NE(text.find("usuario=NOMINA llamada=DtsPTemporal filas=1 ms="), std::string::npos) << text;
    EXPECT_NE(text.find("usuario=NOMINA llamada=ProgramLogin filas=0"), std::string::npos) << text;
    EXPECT_NE(text.find("usuario=NOMINA llamada=EndSession"), std::string::npos) << text;
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    // One line for each call: the refused query without a session, the failed login, the good
    // login, the query with a parameter and EndSession. The anonymous client is still open here
    // and adds none.
    EXPECT_EQ(lines, 5u) << text;
}

TEST_P(NetworkTest, ConnectionsOfTheProgramReachTheServerDirectlyOrThroughTheBridge) {
    // Registers factories for the whole process, not for this test alone, which is why the last
    // two lines take them out again. The options carry no address: each connection below supplies
    // its own.
    UseNetworkServers(RemoteOptions{});
    // Protocol DCOM: the remote data module on the host that the connection names.
    runtime::YDCOMConnection direct;
    direct.ServerName = kRemoteDataModuleId;
    direct.ComputerName = address;
    direct.Open();
    Variant answer;
    std::string error;
    ASSERT_EQ(login(direct.server(), "NOMINA", "demo", answer, error), kLoginOk) << error;
    EXPECT_EQ(direct.GetProviderData("DtsGnEmpre", "", {}).rows.at(0).at(0).AsInteger(), 1);
    // Any other protocol: the local bridge, pointed at the server by Set_Appserver.
    runtime::YDCOMConnection bridge;
    bridge.ServerName = kLocalBridgeId;
    bridge.Open();
    Variant protocol("TCP"), host(address);
    // Has to come after Open and before the login, which the bridge can only pass on once it knows
    // the host.
    bridge.AppServer().Call("Set_Appserver", {&protocol, &host});
    ASSERT_EQ(login(bridge.server(), "NOMINA", "demo", answer, error), kLoginOk) << error;
    EXPECT_EQ(bridge.GetProviderData("DtsGnEmpre", "", {}).rows.at(0).at(0).AsInteger(), 1);
    runtime::SetRemoteAppServerFactory({});
    runtime::UnregisterAppServerFactory(kLocalBridgeId);
}

// The parameter is also the suffix of the test's name, so a new engine's string must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, NetworkTest, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });

// TLS with a self-signed certificate; plain text only on loopback; an unreachable server.
TEST(NetworkTransport, TlsPlainTextOnLoopbackOnlyAndUnreachableServer) {
    server_test::DemoServer& demo = server_test::demoServer("SQLITE", "srvn");
    auto service = std::make_shared<Service>(demo.settings);
    std::ostringstream log;

    ListenOptions open;
    // All interfaces, with port 0 for the system to choose. With neither certificate nor key the
    // constructor itself throws, whereas the fixture's default options open without them.
    open.address = "0.0.0.0:0";
    EXPECT_THROW(NetworkServer(service, open, log), rtl::Exception);

    const std::string dir = server_test::makeTempDir();
    const std::string cert = dir + "/servidor.pem", key = dir + "/servidor.key";
    // With -nodes the key has no passphrase, so the server can load it unattended. The alternative
    // names must cover the host the client dials, here localhost. The openssl command has to be on
    // the path, or the next assertion stops the test.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
                             " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                             key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ListenOptions tls;
    tls.address = "127.0.0.1:0";
    tls.tlsCertificate = cert;
    tls.tlsKey = key;
    NetworkServer secure(service, tls, log);
    RemoteOptions o;
    o.address = "localhost:" + std::to_string(secure.Port());
    // Being self-signed, the certificate is its own authority, so the client is given the same
    // file to verify against.
    o.caCertificate = cert;
    auto remote = ConnectRemoteAppServer(o);
    Variant answer;
    std::string error;
    EXPECT_EQ(login(*remote, "NOMINA", "demo", answer, error), kLoginOk) << error;
    // A client that does not speak TLS gets nowhere.
    RemoteOptions plain;
    // The same port as the TLS client but with no CA certificate. The failure is expected from
    // connecting, before any call is made.
    plain.address = o.address;
    plain.connectSeconds = 2;
    EXPECT_THROW(ConnectRemoteAppServer(plain), rtl::EOleException);
    // Nor does a plain-text client to another machine start at all.
    plain.address = "192.0.2.1:7311";
    EXPECT_THROW(ConnectRemoteAppServer(plain), rtl::EOleException);

    // A port where nothing listens.
    RemoteOptions nobody;
    // The port is read while the server still runs. Once Shutdown and Wait are done, it is a port
    // known to have just been given up.
    nobody.address = "127.0.0.1:" + std::to_string(secure.Port());
    secure.Shutdown();
    secure.Wait();
    nobody.connectSeconds = 2;
    try {
        ConnectRemoteAppServer(nobody);
        ADD_FAILURE() << "connected to a stopped server";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.Message(), "No se pudo conectar con el servidor de aplicaciones " + nobody.address);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
