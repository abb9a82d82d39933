#pragma once
// Calls sent straight to a server's network interface, as any client may send them.
#include <grpcpp/grpcpp.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/variant.h"
#include "server/appserver.grpc.pb.h"
#include "server/network.h"

namespace server_test {

inline rtl::Variant loginRequest(const std::string& user, const std::string& secret) {
    using rtl::Variant;
    return Variant::ArrayOf({Variant("S-1"), Variant(user), Variant(secret), Variant("A"), Variant(1),
                             Variant("VQelvan"), Variant("127.0.0.1"), Variant("DCOM")});
}

class Client {
public:
    explicit Client(const std::string& address)
        : stub_(tolvex::appserver::AppServer::NewStub(
              grpc::CreateChannel(address, grpc::InsecureChannelCredentials()))) {}

    struct Answer {
        grpc::Status status;
        std::vector<rtl::Variant> args;
        std::string token;
    };
    // A method; the client gives up after `seconds`.
    Answer Call(const std::string& token, const std::string& method, const std::vector<rtl::Variant>& args,
                int seconds = 120) {
        tolvex::appserver::CallRequest request;
        request.set_token(token);
        request.set_method(method);
        request.set_args(server::EncodeValues(args));
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(seconds));
        tolvex::appserver::CallReply reply;
        Answer a;
        a.status = stub_->Call(&context, request, &reply);
        if (a.status.ok()) {
            a.args = server::DecodeValues(reply.args());
            a.token = reply.token();
        }
        return a;
    }
    // ProgramLogin: the error text ("" on success) and the new token.
    Answer Login(const std::string& user, const std::string& secret) {
        return Call("", "ProgramLogin", {loginRequest(user, secret), rtl::Variant(), rtl::Variant(std::string())});
    }
    // A generic provider's statement: the status and the first value of each row. The client gives up
    // after `seconds` (the call is then cancelled).
    grpc::Status Rows(const std::string& token, const std::string& sql, std::vector<rtl::Variant>* first = nullptr,
                      int seconds = 120) {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(seconds));
        tolvex::appserver::ProviderRequest request;
        request.set_token(token);
        request.set_provider("DtsPTemporal");
        request.set_command_text(sql);
        auto reader = stub_->Provider(&context, request);
        tolvex::appserver::ProviderBatch batch;
        std::vector<std::vector<rtl::Variant>> rows;
        while (reader->Read(&batch))
            server::DecodeRows(batch.rows(), rows);
        if (first)
            for (const auto& row : rows)
                first->push_back(row.at(0));
        return reader->Finish();
    }

private:
    std::unique_ptr<tolvex::appserver::AppServer::Stub> stub_;
};

} // namespace server_test
