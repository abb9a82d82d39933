#pragma once
// A small application server for the runtime tests. It answers a few late-bound methods the way the
// real server's signatures go (arguments by reference, answer arrays replaced) and records what its
// providers are asked. Every object it creates is one session.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/app_server.h"
#include "platform/runtime/yprovider.h"

struct FakeSession {
    runtime::AppServerContext context;
    std::vector<std::string> calls;                 // method names in order
    std::vector<runtime::ProviderRequest> requests; // provider requests in order
    int company = 0;                                // set by AsignaEmpresa
    std::string protocol, host;                     // set by Set_Appserver
};

class FakeAppServer : public runtime::AppServerBase {
public:
    // provider: when set, "DtsP..." requests are answered by it; otherwise with one row naming the
    // provider and the command text.
    FakeAppServer(std::shared_ptr<FakeSession> session, runtime::YProvider* provider)
        : session_(std::move(session)), provider_(provider) {
        DefineMethod("ProgramLogin", 3, [this](const runtime::CallArgs& a) {
            session_->calls.push_back("ProgramLogin");
            const rtl::Variant& request = *a[0];
            if (request[0].AsString() != "ok") {
                *a[2] = rtl::Variant("Usuario desconocido");
                return rtl::Variant(1);
            }
            rtl::Variant answer = rtl::Variant::CreateArray(0, 1);
            answer[0] = "SQLITE";
            answer[1] = request[1];
            *a[1] = answer;
            *a[2] = rtl::Variant("");
            return rtl::Variant(0);
        });
        DefineMethod("Set_Appserver", 2, [this](const runtime::CallArgs& a) {
            session_->calls.push_back("Set_Appserver");
            session_->protocol = a[0]->AsString();
            session_->host = a[1]->AsString();
            return rtl::Variant();
        });
        DefineMethod("AsignaEmpresa", 1, [this](const runtime::CallArgs& a) {
            session_->calls.push_back("AsignaEmpresa");
            session_->company = (*a[0])[0].AsInteger();
            return rtl::Variant();
        });
    }

    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override {
        session_->requests.push_back(request);
        if (provider_) return provider_->GetData(request);
        data::DataPacket p;
        p.fields = {{"PROVIDER", data::TFieldType::String, 40, false},
                    {"COMPANY", data::TFieldType::Integer, 0, false},
                    {"TEXT", data::TFieldType::Memo, 0, false}};
        p.rows.push_back({rtl::Variant(request.provider), rtl::Variant(session_->company),
                          rtl::Variant(request.commandText)});
        return p;
    }

private:
    std::shared_ptr<FakeSession> session_;
    runtime::YProvider* provider_;
};

// Registers the fake server under the remote data module's and the bridge's identities for the
// lifetime of the object and keeps every session it creates.
class FakeServerRegistration {
public:
    static constexpr const char* kDcomGuid = "{6A1F0C52-9B1E-4C3D-8E51-1D2A3B4C5D6E}";
    static constexpr const char* kDcomName = "VQelvan.VQelvanDmr";
    static constexpr const char* kNetGuid = "{0B7E2D41-5C6F-4A8B-9D0E-7F1A2B3C4D5E}";
    static constexpr const char* kNetName = "VQelvanBD.VQelvan";

    explicit FakeServerRegistration(runtime::YProvider* provider = nullptr) {
        for (const char* id : {kDcomGuid, kDcomName, kNetGuid, kNetName})
            runtime::RegisterAppServerFactory(id, [this, provider](const runtime::AppServerContext& c) {
                auto s = std::make_shared<FakeSession>();
                s->context = c;
                sessions.push_back(s);
                return std::make_unique<FakeAppServer>(s, provider);
            });
    }
    ~FakeServerRegistration() {
        for (const char* id : {kDcomGuid, kDcomName, kNetGuid, kNetName})
            runtime::UnregisterAppServerFactory(id);
    }
    FakeServerRegistration(const FakeServerRegistration&) = delete;
    FakeServerRegistration& operator=(const FakeServerRegistration&) = delete;

    std::vector<std::shared_ptr<FakeSession>> sessions;
};
