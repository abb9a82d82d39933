#include "server/network.h"

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "server/app_server.h"
#include "server/appserver.grpc.pb.h"

namespace server {

namespace pb = tolvex::appserver;
using rtl::Variant;
using rtl::VarType;
using Clock = std::chrono::steady_clock;

namespace {

// --- Values on the wire ----------------------------------------------------------------------------

void encode(const Variant& v, pb::Value& out) {
    out.set_type(static_cast<int>(v.Type()));
    switch (v.Type()) {
    case VarType::Empty:
    case VarType::Null:
        break;
    case VarType::Boolean:
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64:
        out.set_integer(v.AsInt64());
        break;
    case VarType::Currency:
        out.set_integer(v.AsCurrency().scaled);
        break;
    case VarType::Double:
        out.set_real(v.AsDouble());
        break;
    case VarType::Date:
        out.set_real(v.AsDateTime());
        break;
    case VarType::String:
    case VarType::Blob:
        out.set_text(v.AsBlob());
        break;
    case VarType::Array:
        out.set_low(v.LowBound());
        for (const Variant& item : v.Items())
            encode(item, *out.add_items());
        break;
    }
}

Variant decode(const pb::Value& in) {
    switch (static_cast<VarType>(in.type())) {
    case VarType::Empty:
        return Variant();
    case VarType::Null:
        return Variant::Null();
    case VarType::Boolean:
        return Variant(in.integer() != 0);
    case VarType::SmallInt:
        return Variant(static_cast<int16_t>(in.integer()));
    case VarType::Integer:
        return Variant(static_cast<int>(in.integer()));
    case VarType::Int64:
        return Variant(static_cast<long long>(in.integer()));
    case VarType::Currency:
        return Variant(rtl::Currency{in.integer()});
    case VarType::Double:
        return Variant(in.real());
    case VarType::Date:
        return Variant::FromDateTime(in.real());
    case VarType::String:
        return Variant(in.text());
    case VarType::Blob:
        return Variant::FromBlob(in.text());
    case VarType::Array: {
        Variant a = Variant::CreateArray(in.low(), in.low() + in.items_size() - 1);
        for (int i = 0; i < in.items_size(); ++i)
            a[in.low() + i] = decode(in.items(i));
        return a;
    }
    }
    throw rtl::EOleException("Valor de tipo desconocido recibido del servidor de aplicaciones");
}

runtime::ProviderRequest decode(const pb::ProviderRequest& in) {
    runtime::ProviderRequest r;
    r.provider = in.provider();
    r.commandText = in.command_text();
    for (const pb::Param& p : in.params())
        r.params.push_back({p.name(), static_cast<data::TFieldType>(p.data_type()),
                            static_cast<data::TParamType>(p.param_type()), decode(p.value())});
    return r;
}

std::string hostOf(const std::string& hostAndPort) {
    std::string h = hostAndPort;
    if (!h.empty() && h[0] == '[') {
        const size_t close = h.find(']');
        return close == std::string::npos ? h : h.substr(1, close - 1);
    }
    const size_t colon = h.rfind(':');
    if (colon != std::string::npos && h.find(':') == colon) h = h.substr(0, colon);
    return h;
}

std::string readFile(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw rtl::Exception(std::string("No se pudo leer ") + what + " " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The client's address as the transport names it ("ipv4:127.0.0.1:5000" gives "127.0.0.1").
std::string peerAddress(const grpc::ServerContext& context) {
    std::string peer = context.peer();
    const size_t kind = peer.find(':');
    if (kind != std::string::npos) peer = peer.substr(kind + 1);
    std::string host = hostOf(peer);
    for (auto& c : host)
        if (c == '%') c = '_';
    return host;
}

} // namespace

bool IsLoopbackAddress(const std::string& hostAndPort) {
    const std::string h = rtl::LowerCase(hostOf(hostAndPort));
    return h == "localhost" || h == "::1" || h.rfind("127.", 0) == 0;
}

// --- The server ------------------------------------------------------------------------------------

class NetworkServer::Impl final : public pb::AppServer::Service {
public:
    Impl(std::shared_ptr<server::Service> service, std::ostream& log) : service_(std::move(service)), log_(log) {}

    grpc::Status Call(grpc::ServerContext* context, const pb::CallRequest* request,
                      pb::CallReply* reply) override {
        const auto t0 = Clock::now();
        std::vector<Variant> values;
        for (const pb::Value& v : request->args())
            values.push_back(decode(v));
        runtime::CallArgs args;
        for (Variant& v : values)
            args.push_back(&v);
        std::string user = userOf(request->token());
        const bool login = rtl::SameText(request->method(), "ProgramLogin");
        if (login && !values.empty() && values[0].IsArray() && values[0].ArrayCount() > 1)
            user = rtl::Trim(rtl::VarToStr(values[0][values[0].LowBound() + 1]));
        try {
            runtime::AppServerContext c;
            c.launchPermissions = request->launch_permissions();
            AppServer object(service_, c);
            object.Resume(request->token(), peerAddress(*context));
            Variant result;
            try {
                result = object.Call(request->method(), args);
            } catch (...) {
                object.Release(); // a failed call leaves the session as it was
                throw;
            }
            reply->set_token(object.Token());
            object.Release();
            encode(result, *reply->mutable_result());
            for (const Variant& v : values)
                encode(v, *reply->add_args());
            note(user, request->method(), 0, t0, login ? "resultado=" + rtl::VarToStr(result) : "");
            return grpc::Status::OK;
        } catch (const std::exception& e) {
            note(user, request->method(), 0, t0, "error");
            return grpc::Status(grpc::StatusCode::ABORTED, e.what());
        }
    }

    grpc::Status Provider(grpc::ServerContext*, const pb::ProviderRequest* request,
                          grpc::ServerWriter<pb::ProviderBatch>* writer) override {
        const auto t0 = Clock::now();
        const std::string user = userOf(request->token());
        data::DataPacket packet;
        try {
            packet = service_->ProviderData(request->token(), decode(*request));
        } catch (const std::exception& e) {
            note(user, request->provider(), 0, t0, "error");
            return grpc::Status(grpc::StatusCode::FAILED_PRECONDITION, e.what());
        }
        size_t next = 0;
        do {
            pb::ProviderBatch batch;
            if (next == 0)
                for (const data::FieldDef& f : packet.fields) {
                    pb::Field* field = batch.add_fields();
                    field->set_name(f.name);
                    field->set_type(static_cast<int>(f.type));
                    field->set_size(f.size);
                    field->set_required(f.required);
                }
            const size_t end = std::min(packet.rows.size(), next + kRowsPerBatch);
            for (; next < end; ++next) {
                pb::Row* row = batch.add_rows();
                for (const Variant& v : packet.rows[next])
                    encode(v, *row->add_values());
            }
            if (!writer->Write(batch)) {
                // The client is gone: what the call held is freed here.
                note(user, request->provider(), next, t0, "cancelada");
                return grpc::Status(grpc::StatusCode::CANCELLED, "El cliente cerró la conexión");
            }
        } while (next < packet.rows.size());
        note(user, request->provider(), packet.rows.size(), t0, "");
        return grpc::Status::OK;
    }

    grpc::Status EndSession(grpc::ServerContext*, const pb::EndRequest* request, pb::EndReply*) override {
        const auto t0 = Clock::now();
        const std::string user = userOf(request->token());
        try {
            service_->EndSession(request->token());
        } catch (const std::exception& e) {
            note(user, "EndSession", 0, t0, "error");
            return grpc::Status(grpc::StatusCode::ABORTED, e.what());
        }
        note(user, "EndSession", 0, t0, "");
        return grpc::Status::OK;
    }

    std::unique_ptr<grpc::Server> server;
    int port = 0;

private:
    std::string userOf(const std::string& token) {
        if (token.empty()) return "-";
        try {
            auto s = service_->FindSession(token);
            return s ? s->user : "-";
        } catch (...) {
            return "-";
        }
    }

    // One line per call: who, what, how many rows, how long; never a secret nor a value.
    void note(const std::string& user, const std::string& what, size_t rows, Clock::time_point t0,
              const std::string& extra) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        std::lock_guard lock(logMutex_);
        log_ << "tolvex server: usuario=" << (user.empty() ? "-" : user) << " llamada=" << what
             << " filas=" << rows << " ms=" << ms << (extra.empty() ? "" : " " + extra) << std::endl;
    }

    std::shared_ptr<server::Service> service_;
    std::ostream& log_;
    std::mutex logMutex_;
};

NetworkServer::NetworkServer(std::shared_ptr<Service> service, const ListenOptions& options, std::ostream& log)
    : impl_(std::make_unique<Impl>(std::move(service), log)) {
    const bool tls = !options.tlsCertificate.empty() || !options.tlsKey.empty();
    std::shared_ptr<grpc::ServerCredentials> credentials;
    if (tls) {
        if (options.tlsCertificate.empty() || options.tlsKey.empty())
            throw rtl::Exception("Para TLS se necesitan el certificado y su clave (tlsCertificate y tlsKey)");
        grpc::SslServerCredentialsOptions ssl;
        ssl.pem_key_cert_pairs.push_back({readFile(options.tlsKey, "la clave del certificado"),
                                          readFile(options.tlsCertificate, "el certificado")});
        credentials = grpc::SslServerCredentials(ssl);
    } else {
        if (!IsLoopbackAddress(options.address))
            throw rtl::Exception("El servidor solo escucha sin cifrar en la dirección local (127.0.0.1): para " +
                                 options.address + " indique tlsCertificate y tlsKey en la configuración");
        credentials = grpc::InsecureServerCredentials();
    }
    grpc::ServerBuilder builder;
    builder.AddListeningPort(options.address, credentials, &impl_->port);
    builder.RegisterService(impl_.get());
    impl_->server = builder.BuildAndStart();
    if (!impl_->server || impl_->port == 0)
        throw rtl::Exception("No se pudo escuchar en " + options.address +
                             ": la dirección no es válida o el puerto está ocupado");
}

NetworkServer::~NetworkServer() {
    Shutdown();
    impl_->server->Wait();
}

int NetworkServer::Port() const {
    return impl_->port;
}

void NetworkServer::Wait() {
    impl_->server->Wait();
}

void NetworkServer::Shutdown() {
    impl_->server->Shutdown(std::chrono::system_clock::now());
}

// --- The client ------------------------------------------------------------------------------------

namespace {

class RemoteAppServer : public runtime::IAppServer {
public:
    RemoteAppServer(const RemoteOptions& options, std::shared_ptr<grpc::Channel> channel)
        : options_(options), stub_(pb::AppServer::NewStub(channel)) {}

    ~RemoteAppServer() override {
        if (token_.empty()) return;
        pb::EndRequest request;
        request.set_token(token_);
        pb::EndReply reply;
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
        stub_->EndSession(&context, request, &reply); // a session not ended here ends with its time
    }

    Variant Call(const std::string& method, const runtime::CallArgs& args) override {
        pb::CallRequest request;
        request.set_token(token_);
        request.set_method(method);
        const bool login = rtl::SameText(method, "ProgramLogin");
        if (login) request.set_launch_permissions(runtime::LaunchPermissions());
        for (const Variant* a : args)
            encode(*a, *request.add_args());
        pb::CallReply reply;
        grpc::ClientContext context;
        deadline(context);
        const grpc::Status status = stub_->Call(&context, request, &reply);
        if (!status.ok()) fail(status, false);
        for (int i = 0; i < reply.args_size() && i < static_cast<int>(args.size()); ++i)
            *args[static_cast<size_t>(i)] = decode(reply.args(i));
        if (login) token_ = reply.token();
        return decode(reply.result());
    }

    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override {
        pb::ProviderRequest r;
        r.set_token(token_);
        r.set_provider(request.provider);
        r.set_command_text(request.commandText);
        for (const runtime::ProviderParam& p : request.params) {
            pb::Param* param = r.add_params();
            param->set_name(p.name);
            param->set_data_type(static_cast<int>(p.dataType));
            param->set_param_type(static_cast<int>(p.paramType));
            encode(p.value, *param->mutable_value());
        }
        grpc::ClientContext context;
        deadline(context);
        std::unique_ptr<grpc::ClientReader<pb::ProviderBatch>> reader = stub_->Provider(&context, r);
        data::DataPacket packet;
        pb::ProviderBatch batch;
        while (reader->Read(&batch)) {
            for (const pb::Field& f : batch.fields())
                packet.fields.push_back({f.name(), static_cast<data::TFieldType>(f.type()), f.size(), f.required()});
            for (const pb::Row& row : batch.rows()) {
                std::vector<Variant> values;
                values.reserve(static_cast<size_t>(row.values_size()));
                for (const pb::Value& v : row.values())
                    values.push_back(decode(v));
                packet.rows.push_back(std::move(values));
            }
        }
        const grpc::Status status = reader->Finish();
        if (!status.ok()) fail(status, true);
        return packet;
    }

private:
    void deadline(grpc::ClientContext& context) const {
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(options_.timeoutSeconds));
    }

    [[noreturn]] void fail(const grpc::Status& status, bool provider) const {
        switch (status.error_code()) {
        case grpc::StatusCode::ABORTED:
            throw rtl::EOleException(status.error_message());
        case grpc::StatusCode::FAILED_PRECONDITION:
            if (provider) throw rtl::EDatabaseError(status.error_message());
            throw rtl::EOleException(status.error_message());
        case grpc::StatusCode::DEADLINE_EXCEEDED:
            throw rtl::EOleException("El servidor de aplicaciones " + options_.address +
                                     " no respondió a tiempo");
        default:
            throw rtl::EOleException("Se perdió la comunicación con el servidor de aplicaciones " +
                                     options_.address + ": " + status.error_message());
        }
    }

    RemoteOptions options_;
    std::unique_ptr<pb::AppServer::Stub> stub_;
    std::string token_;
};

} // namespace

std::unique_ptr<runtime::IAppServer> ConnectRemoteAppServer(const RemoteOptions& options) {
    if (rtl::Trim(options.address).empty())
        throw rtl::EOleException("No se ha indicado el servidor de aplicaciones (HOST:PUERTO)");
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    if (!options.caCertificate.empty()) {
        grpc::SslCredentialsOptions ssl;
        ssl.pem_root_certs = readFile(options.caCertificate, "el certificado del servidor");
        credentials = grpc::SslCredentials(ssl);
    } else {
        if (!IsLoopbackAddress(options.address))
            throw rtl::EOleException("Sin cifrado solo se conecta con un servidor de esta máquina: para " +
                                     options.address + " indique el certificado del servidor");
        credentials = grpc::InsecureChannelCredentials();
    }
    auto channel = grpc::CreateChannel(options.address, credentials);
    if (!channel->WaitForConnected(std::chrono::system_clock::now() + std::chrono::seconds(options.connectSeconds)))
        throw rtl::EOleException("No se pudo conectar con el servidor de aplicaciones " + options.address);
    return std::make_unique<RemoteAppServer>(options, channel);
}

namespace {

// The local bridge: forwards to the network server that Set_Appserver names.
class BridgeAppServer : public runtime::IAppServer {
public:
    explicit BridgeAppServer(RemoteOptions base) : base_(std::move(base)) {}

    Variant Call(const std::string& method, const runtime::CallArgs& args) override {
        if (rtl::SameText(method, "Set_Appserver")) {
            if (args.size() != 2)
                throw rtl::EOleException("Número de parámetros incorrecto en la llamada a '" + method + "'");
            RemoteOptions o = base_;
            o.address = rtl::Trim(rtl::VarToStr(*args[1]));
            remote_ = ConnectRemoteAppServer(o);
            return Variant();
        }
        return target().Call(method, args);
    }
    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override {
        return target().GetProviderData(request);
    }

private:
    runtime::IAppServer& target() {
        if (!remote_)
            throw rtl::EOleException("El puente local no conoce el servidor de aplicaciones: falta Set_Appserver");
        return *remote_;
    }

    RemoteOptions base_;
    std::unique_ptr<runtime::IAppServer> remote_;
};

} // namespace

void UseNetworkServers(const RemoteOptions& base, const std::vector<std::string>& bridgeGuids) {
    runtime::SetRemoteAppServerFactory([base](const runtime::AppServerContext& context) {
        RemoteOptions o = base;
        o.address = context.computerName;
        return ConnectRemoteAppServer(o);
    });
    runtime::AppServerFactory bridge = [base](const runtime::AppServerContext&) {
        return std::make_unique<BridgeAppServer>(base);
    };
    runtime::RegisterAppServerFactory(kLocalBridgeId, bridge);
    for (const std::string& guid : bridgeGuids)
        runtime::RegisterAppServerFactory(guid, bridge);
}

} // namespace server
