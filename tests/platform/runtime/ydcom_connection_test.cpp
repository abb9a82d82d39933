/*
 * Exercises which registered server a YDCOMConnection reaches, how late-bound calls and provider
 * requests travel to it, and how failures come back as EOleException. Most tests register the fake
 * server, point a connection at one of its two identities, then open it directly or let the first
 * call connect. The fake server records each connect as a session, in order, so the index of a
 * session tells which connect made it. State such as the chosen company lives in the session, not
 * in the connection.
 */
#include "platform/runtime/ydcom_connection.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fake_app_server.h"
#include "platform/rtl/exceptions.h"

namespace {

using Reg = FakeServerRegistration;

// The two targets as the start-up sets them.
void pointAtRemoteModule(YDCOMConnection& c, const std::string& host) {
    c.ComputerName = host;
    c.ServerGUID = Reg::kDcomGuid;
    c.ServerName = Reg::kDcomName;
    // The package's identity is tried before the platform's own, so both of its fields are emptied
    // here; a value left from the bridge would still win.
    c.SetServerGUID.clear();
    c.SetServerName.clear();
    c.PublicToken.clear();
}

void pointAtBridge(YDCOMConnection& c) {
    c.ComputerName.clear();
    // Both pairs get the same identity, so it makes no difference which one is tried first.
    c.ServerGUID = c.SetServerGUID = Reg::kNetGuid;
    c.ServerName = c.SetServerName = Reg::kNetName;
    c.PublicToken = "0123456789ABCDEF";
}

TEST(YDCOMConnection, EachTargetReachesItsRegisteredIdentity) {
    Reg reg;
    YDCOMConnection dcom("DCOMCnction");
    pointAtRemoteModule(dcom, "srvnomina.example");
    dcom.SetConnected(true);
    ASSERT_TRUE(dcom.Connected());
    ASSERT_EQ(reg.sessions.size(), 1u);
    EXPECT_EQ(reg.sessions[0]->context.identity, Reg::kDcomGuid);
    EXPECT_EQ(reg.sessions[0]->context.progId, Reg::kDcomName);
    EXPECT_EQ(reg.sessions[0]->context.computerName, "srvnomina.example");
    EXPECT_EQ(reg.sessions[0]->context.token, "");

    YDCOMConnection bridge("DCOMCnction");
    pointAtBridge(bridge);
    bridge.Open();
    ASSERT_EQ(reg.sessions.size(), 2u);
    EXPECT_EQ(reg.sessions[1]->context.identity, Reg::kNetGuid);
    EXPECT_EQ(reg.sessions[1]->context.progId, Reg::kNetName);
    EXPECT_EQ(reg.sessions[1]->context.token, "0123456789ABCDEF");
    EXPECT_NE(dcom.SessionId(), bridge.SessionId());
}

TEST(YDCOMConnection, PackageIdentityWinsAndNamesIgnoreCase) {
    Reg reg;
    YDCOMConnection c;
    pointAtRemoteModule(c, "");
    c.ServerGUID.clear();
    c.SetServerName = "vqelvanbd.vqelvan"; // the package's own name, in other letters
    c.Open();
    // The server name still names the other identity, yet the package's name is taken. It is
    // reported in its registered letters, not as typed.
    EXPECT_EQ(reg.sessions.at(0)->context.identity, Reg::kNetName);
    EXPECT_EQ(c.ConnectedIdentity(), Reg::kNetName);
}

TEST(YDCOMConnection, UnknownOrMissingIdentityIsATransportFailure) {
    Reg reg;
    YDCOMConnection c("DCOMCnction");
    c.ServerName = "Otro.Servidor";
    try {
        c.Open();
        FAIL() << "connected to an unregistered server";
    } catch (const rtl::EOleException& e) {
        // The message joins the connection's name, the reason and the identities that were tried;
        // here there is just a name to list.
        EXPECT_EQ(e.Message(), "DCOMCnction: Clase no registrada: Otro.Servidor");
    }
    EXPECT_FALSE(c.Connected());
    EXPECT_TRUE(reg.sessions.empty());

    // The package's identity set to the platform's own: each is named once, GUID first.
    YDCOMConnection twice("DCOMCnction");
    twice.ServerGUID = twice.SetServerGUID = "{0000-OTRO}";
    twice.ServerName = twice.SetServerName = "Otro.Servidor";
    try {
        twice.Open();
        FAIL() << "connected to an unregistered server";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.Message(), "DCOMCnction: Clase no registrada: {0000-OTRO} Otro.Servidor");
    }

    YDCOMConnection none;
    EXPECT_THROW(none.Open(), rtl::EOleException);
    // AppServer connects on demand, so with nothing to connect to it fails the same way as Open.
    EXPECT_THROW(none.AppServer(), rtl::EOleException);
}

TEST(YDCOMConnection, FactoryFailureLeavesTheConnectionClosed) {
    // This factory stands for a server that is registered but cannot start. Its plain
    // runtime_error has to reach the caller as EOleException with the same text.
    runtime::RegisterAppServerFactory(
        "Roto.Servidor", [](const runtime::AppServerContext&) -> std::unique_ptr<runtime::IAppServer> {
            throw std::runtime_error("el servidor no arrancó");
        });
    YDCOMConnection c;
    c.ServerName = "Roto.Servidor";
    try {
        c.Open();
        FAIL();
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.Message(), "el servidor no arrancó");
    }
    EXPECT_FALSE(c.Connected());
    // The registration is not tied to the connection, so it is taken back here and does not reach
    // other tests.
    runtime::UnregisterAppServerFactory("Roto.Servidor");
}

TEST(YDCOMConnection, LateBoundCallsPassArgumentsByReference) {
    Reg reg;
    YDCOMConnection c;
    pointAtBridge(c);
    // AppServer connects on demand.
    rtl::Variant request = rtl::Variant::ArrayOf({"ok", "NOMINA"});
    // Bounds 0 to -1 make an empty array. The server replaces it through the pointer, and it comes
    // back with bounds 0 to 1.
    rtl::Variant answer = rtl::Variant::CreateArray(0, -1);
    rtl::Variant error;
    rtl::Variant result = c.AppServer().Call("ProgramLogin", {&request, &answer, &error});
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(result.AsInteger(), 0);
    ASSERT_TRUE(answer.IsArray());
    EXPECT_EQ(answer.LowBound(), 0);
    EXPECT_EQ(answer.HighBound(), 1);
    EXPECT_EQ(answer[0].AsString(), "SQLITE");
    EXPECT_EQ(answer[1].AsString(), "NOMINA");

    // Changes the first element of the same request; the next call sees it because the argument
    // goes by pointer. The refusal comes as result 1 with its text in `error`, not as an
    // exception.
    request[0] = "mal";
    EXPECT_EQ(c.AppServer().Call("ProgramLogin", {&request, &answer, &error}).AsInteger(), 1);
    EXPECT_EQ(error.AsString(), "Usuario desconocido");

    rtl::Variant protocol("TCP"), host("srv1");
    c.AppServer().Call("set_appserver", {&protocol, &host}); // late binding ignores the case of names
    EXPECT_EQ(reg.sessions.at(0)->protocol, "TCP");
    EXPECT_EQ(reg.sessions.at(0)->host, "srv1");
}

TEST(YDCOMConnection, BadCallsRaiseTheTransportException) {
    Reg reg;
    YDCOMConnection c;
    pointAtBridge(c);
    rtl::Variant a, b;
    EXPECT_THROW(c.AppServer().Call("NoExiste", {&a}), rtl::EOleException);
    EXPECT_THROW(c.AppServer().Call("Set_Appserver", {&a}), rtl::EOleException); // wrong argument count
    // The argument count is right here, but a null pointer among the arguments is refused as well.
    EXPECT_THROW(c.AppServer().Call("Set_Appserver", {&a, nullptr}), rtl::EOleException);

    runtime::AppServerDispatch server = c.AppServer();
    c.Close();
    // A dispatch taken before the close does not connect again: its call raises. Asking the
    // connection for AppServer anew is what reconnects.
    EXPECT_THROW(server.Call("Set_Appserver", {&a, &b}), rtl::EOleException);
}

TEST(YDCOMConnection, EachConnectionKeepsItsOwnSession) {
    Reg reg;
    YDCOMConnection one, two;
    pointAtBridge(one);
    pointAtRemoteModule(two, "localhost");
    rtl::Variant company = rtl::Variant::ArrayOf({rtl::Variant(12)});
    one.AppServer().Call("AsignaEmpresa", {&company});

    data::TParams none;
    // The second column of the fake answer is the session's company. `two` was never opened, so
    // its request connects on demand, in a session without a company, 0.
    EXPECT_EQ(one.GetProviderData("DtsPTemporal", "SELECT 1", none).rows.at(0).at(1).AsInteger(), 12);
    EXPECT_EQ(two.GetProviderData("DtsPTemporal", "SELECT 1", none).rows.at(0).at(1).AsInteger(), 0);

    // A new connect is a new session: the company is not carried over.
    one.Close();
    // 0 is the id of a connection that is not open.
    EXPECT_EQ(one.SessionId(), 0u);
    EXPECT_EQ(one.GetProviderData("DtsPTemporal", "SELECT 1", none).rows.at(0).at(1).AsInteger(), 0);
    // One session for each connect: `one`, `two`, and `one` again after its close.
    EXPECT_EQ(reg.sessions.size(), 3u);
}

} // namespace
