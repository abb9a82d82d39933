/*
 * Carries application server calls over gRPC, with both ends in one place. On the server, Impl
 * turns a request into a call on the shared Service, streams a provider's rows through BatchSender
 * and logs one line per call. On the client, RemoteAppServer packs the arguments, keeps the
 * session token that login returned and turns a failed status back into an exception.
 * BridgeAppServer stands in front of it until Set_Appserver names an address. Both ends use the
 * same value layout and status codes, so a change to either has to be made on the two sides
 * together.
 */
#include "server/network.h"

#include <grpcpp/grpcpp.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"
#include "server/app_server.h"
#include "server/appserver.grpc.pb.h"

namespace server {

namespace pb = tolvex::appserver;
using rtl::Variant;
using rtl::VarType;
using Clock = std::chrono::steady_clock;

namespace {

// --- Values on the wire ----------------------------------------------------------------------------
// The layout of appserver.proto is the compact layout of values (platform/data/value_codec.h) with
// arrays inline. What arrives is checked byte by byte, as a client's bytes are outside input.

using ValueWriter = data::codec::Writer<data::codec::Arrays::Inline>;

std::string encoded(const Variant& v) {
    std::string out;
    ValueWriter(out).Value(v);
    return out;
}

// Reads exactly one value: bytes left over after it are refused as malformed, not ignored.
Variant decoded(const std::string& in) {
    data::codec::Checked r(in);
    Variant v = data::codec::GetValue<data::codec::Arrays::Inline>(r);
    if (!r.AtEnd()) data::codec::Malformed();
    return v;
}

// Like decoded, but for a counted list; it serves the arguments of Call in both directions.
std::vector<Variant> decodedList(std::string_view in) {
    data::codec::Checked r(in);
    std::vector<Variant> values = data::codec::GetList(r);
    if (!r.AtEnd()) data::codec::Malformed();
    return values;
}

// Runs as an argument of ProviderStream inside Provider's try, so a parameter that cannot be
// decoded ends the call before the statement starts.
runtime::ProviderRequest decode(const pb::ProviderRequest& in) {
    runtime::ProviderRequest r;
    r.provider = in.provider();
    r.commandText = in.command_text();
    for (const pb::Param& p : in.params())
        r.params.push_back({p.name(), static_cast<data::TFieldType>(p.data_type()),
                            static_cast<data::TParamType>(p.param_type()), decoded(p.value())});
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

// `what` is a Spanish noun phrase that goes into the message, so that the user learns which of the
// configured files failed.
std::string readFile(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw rtl::Exception(std::string("No se pudo leer ") + what + " " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when a socket cannot be bound to HOST:PORT because another one holds it.
bool addressInUse(const std::string& hostAndPort) {
    // Asked only after the server failed to start, to choose the message. A text without a port,
    // or one that getaddrinfo refuses, gives false, and the caller then reports an invalid
    // address.
    const size_t colon = hostAndPort.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = hostOf(hostAndPort);
    // AI_NUMERICHOST does no name lookup, so the one name accepted here is replaced by its number.
    if (host == "localhost") host = "127.0.0.1";
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), hostAndPort.substr(colon + 1).c_str(), &hints,
                      &found) != 0)
        return false;
    bool inUse = false;
    for (addrinfo* a = found; a && !inUse; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        // errno is read straight after bind, before close can change it. Other bind errors, such
        // as a missing permission, do not count as in use.
        inUse = ::bind(fd, a->ai_addr, a->ai_addrlen) != 0 && errno == EADDRINUSE;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return inUse;
}

// The client's address as the transport names it ("ipv4:127.0.0.1:5000" gives "127.0.0.1").
std::string peerAddress(const grpc::ServerContext& context) {
    // Only the part up to the first colon, the kind of address, is dropped; hostOf then removes
    // the port and any brackets.
    std::string peer = context.peer();
    const size_t kind = peer.find(':');
    if (kind != std::string::npos) peer = peer.substr(kind + 1);
    std::string host = hostOf(peer);
    // An address with a zone, such as "fe80::1%eth0", becomes "fe80::1_eth0".
    for (auto& c : host)
        if (c == '%') c = '_';
    return host;
}

// A client's text as a log line shows it: control characters escaped (\n, \t, \r, \xNN) and a
// backslash doubled, so that no text of the client's choosing starts a line or reads as an escape.
std::string escapedForLog(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and pass
    // the c < 0x20 test, so UTF-8 letters would be escaped.
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            // The high four bits give the first digit and the low four the second: 0x1b is written
            // as \x1b.
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

// The counterpart of DecodeValues: the list starts with its count, so the reader knows where it
// ends.
std::string EncodeValues(const std::vector<Variant>& values) {
    std::string out;
    ValueWriter(out).List(values);
    return out;
}

std::vector<Variant> DecodeValues(std::string_view bytes) {
    return decodedList(bytes);
}

// The rows lie one after another with no overall count, so reading goes on to the end of the
// bytes. They are appended to what `rows` already holds, which lets the client call this batch
// after batch.
void DecodeRows(std::string_view bytes, std::vector<std::vector<Variant>>& rows) {
    data::codec::Checked in(bytes);
    while (!in.AtEnd())
        rows.push_back(data::codec::GetList(in));
}

// Same layout as the overload above, but the table takes its row straight from the reader, without
// a vector per row in between.
void DecodeRows(std::string_view bytes, data::RowTable& rows) {
    data::codec::Checked in(bytes);
    while (!in.AtEnd())
        rows.push_back_checked(in);
}

// Decides whether traffic may go unencrypted, for the server and the client alike. It looks at the
// text and resolves no names; an empty host, as in ":5000", is not loopback, so listening on every
// interface needs TLS.
bool IsLoopbackAddress(const std::string& hostAndPort) {
    const std::string h = rtl::LowerCase(hostOf(hostAndPort));
    return h == "localhost" || h == "::1" || h.rfind("127.", 0) == 0;
}

// --- The server ------------------------------------------------------------------------------------

class NetworkServer::Impl final : public pb::AppServer::Service {
public:
    // The log is held by reference and has to outlive the server.
    Impl(std::shared_ptr<server::Service> service, std::ostream& log) : service_(std::move(service)), log_(log) {}

    // Runs one method call: the session is resumed from the token, the method runs, and the token,
    // the result and the arguments go back. gRPC may run several of these at once, so what belongs
    // to a call is kept in local variables.
    grpc::Status Call(grpc::ServerContext* context, const pb::CallRequest* request,
                      pb::CallReply* reply) override {
        const auto t0 = Clock::now();
        const bool login = rtl::SameText(request->method(), "ProgramLogin");
        std::string user = "-";
        try {
            std::vector<Variant> values = decodedList(request->args());
            // The arguments are pointers into `values`, so what the method assigns to them is what
            // the reply sends back. `values` must not grow or shrink while they are in use.
            runtime::CallArgs args;
            for (Variant& v : values)
                args.push_back(&v);
            // At login the user code is taken from the second element of the first argument's
            // array, so that a failed login is logged with the name it tried. It serves the log
            // alone, and CallUser replaces it when it is not empty.
            if (login && !values.empty() && values[0].IsArray() && values[0].ArrayCount() > 1)
                user = rtl::Trim(rtl::VarToStr(values[0][values[0].LowBound() + 1]));
            runtime::AppServerContext c;
            c.launchPermissions = request->launch_permissions();
            AppServer object(service_, c, false);
            object.Resume(request->token(), peerAddress(*context));
            Variant result;
            try {
                result = object.Call(request->method(), args);
            } catch (...) {
                // The user is read before Release, so that the error line can name who made the
                // call.
                if (!object.CallUser().empty()) user = object.CallUser();
                object.Release(); // a failed call leaves the session as it was
                throw;
            }
            if (!object.CallUser().empty()) user = object.CallUser();
            reply->set_token(object.Token());
            object.Release();
            // The values are encoded straight into the reply's own strings, which saves a copy of
            // each.
            ValueWriter(*reply->mutable_result()).Value(result);
            ValueWriter(*reply->mutable_args()).List(values);
            // The result is logged for a login only; for other methods it could be the user's
            // data.
            note(user, request->method(), 0, t0, login ? "resultado=" + rtl::VarToStr(result) : "");
            return grpc::Status::OK;
        } catch (const std::exception& e) {
            // Everything raised above ends here, malformed arguments included. ABORTED tells the
            // client that the text is the server's own message, which it raises as EOleException.
            note(user, request->method(), 0, t0, "error");
            return grpc::Status(grpc::StatusCode::ABORTED, e.what());
        }
    }

    // Streams a provider's rows while the statement runs. The outcomes are told apart in a fixed
    // order: too late, client gone, error, over the limit, complete.
    grpc::Status Provider(grpc::ServerContext* context, const pb::ProviderRequest* request,
                          grpc::ServerWriter<pb::ProviderBatch>* writer) override {
        const auto t0 = Clock::now();
        std::string user;
        const int maxMegabytes = service_->Settings().statementMaxMegabytes;
        // The shift turns megabytes into bytes: 256 becomes 268435456. A setting of 0 means no
        // limit, as Row tests.
        BatchSender out(*writer, static_cast<uint64_t>(maxMegabytes) << 20);
        // A client that stops reading stops the statement, and the statement's time runs on: past it,
        // the call ends, so that its connection and what the database keeps for its statement (a
        // snapshot, the tables' locks) are not held for as long as the client stays connected.
        const auto until = t0 + std::chrono::seconds(service_->Settings().statementTimeoutSeconds);
        // Atomic because the callback can find a write in progress only when it runs on another
        // thread than the one blocked in that write.
        std::atomic<bool> late{false};
        const CallerGone callerGone = [context, &out, &late, until] {
            // The time counts only while a write is waiting on the client. The exchange lets a
            // single call cancel; the cancellation makes the blocked Write return false, and the
            // sender then stops the statement.
            if (out.Writing() && Clock::now() > until && !late.exchange(true)) context->TryCancel();
            return context->IsCancelled();
        };
        std::vector<data::FieldDef> fields;
        try {
            // `user` is passed by address, so a name stored there before an exception is still at
            // hand for the log.
            fields = service_->ProviderStream(request->token(), decode(*request), out, &user, callerGone);
        } catch (const std::exception& e) {
            // Tested before Gone: a late call was cancelled from here, so it looks like a departed
            // client as well.
            if (late) return tooSlow(user, request->provider(), out.Rows(), t0);
            if (out.Gone() || context->IsCancelled()) return gone(user, request->provider(), out.Rows(), t0);
            note(user, request->provider(), out.Rows(), t0, "error");
            return grpc::Status(grpc::StatusCode::FAILED_PRECONDITION, e.what());
        }
        // Tested before Finish, so that rows cut off at the limit are reported as an error and
        // never completed as a full result.
        if (out.OverLimit()) {
            note(user, request->provider(), out.Rows(), t0, "limite");
            return grpc::Status(grpc::StatusCode::FAILED_PRECONDITION,
                                "La consulta superó el máximo de " + std::to_string(maxMegabytes) +
                                    " MB de datos del servidor de aplicaciones y se canceló: acote la selección");
        }
        if (late) return tooSlow(user, request->provider(), out.Rows(), t0);
        // Finish sends the remaining rows and can itself find the client gone, hence the same
        // answer for both cases.
        if (out.Gone() || !out.Finish(fields)) return gone(user, request->provider(), out.Rows(), t0);
        note(user, request->provider(), out.Rows(), t0, "");
        return grpc::Status::OK;
    }

    grpc::Status EndSession(grpc::ServerContext*, const pb::EndRequest* request, pb::EndReply*) override {
        const auto t0 = Clock::now();
        std::string user;
        try {
            // The session's user comes back from the service, so a token it refuses leaves the
            // name empty and the log shows "-".
            user = service_->EndSession(request->token());
        } catch (const std::exception& e) {
            note(user, "EndSession", 0, t0, "error");
            return grpc::Status(grpc::StatusCode::ABORTED, e.what());
        }
        note(user, "EndSession", 0, t0, "");
        return grpc::Status::OK;
    }

    std::unique_ptr<grpc::Server> server;
    // Filled through the pointer given to AddListeningPort when the server starts; it stays 0 when
    // the address could not be bound.
    int port = 0;

private:
    // Sends a provider's rows as the database produces them, in batches of at most kRowsPerBatch rows
    // or about kBatchBytes bytes. A write waits while the client has not read what was sent before
    // (the transport's flow control), and so does the statement. A client that is gone, or a
    // statement past `maxBytes` of rows, stops the statement.
    class BatchSender : public sql::RowReceiver {
    public:
        BatchSender(grpc::ServerWriter<pb::ProviderBatch>& writer, uint64_t maxBytes)
            : writer_(writer), maxBytes_(maxBytes) {
            // The size is tested after a row is added, so a batch can pass kBatchBytes by part of
            // a row; the spare room keeps most such batches from reallocating.
            batch_.mutable_rows()->reserve(kBatchBytes + 4096);
        }
        // The columns wait in the batch and leave with its first rows. The copy in fields_ is what
        // Finish looks at to see which types were still unknown when they were sent.
        void Fields(const std::vector<data::FieldDef>& fields) override {
            batch_.clear_fields();
            for (const data::FieldDef& f : fields)
                add(batch_.add_fields(), f);
            fields_ = fields;
        }
        // Appends the row to the batch and sends the batch once it is full. Returning false tells
        // the statement to stop, either because the limit was passed or because the client is
        // gone.
        bool Row(const std::vector<Variant>& row) override {
            std::string& rows = *batch_.mutable_rows();
            const size_t before = rows.size();
            ValueWriter(rows).List(row);
            bytes_ += rows.size() - before;
            ++count_;
            ++total_;
            // The limit counts encoded bytes over the whole call, not per batch. The row that
            // passes it is in the batch, but that batch is not sent.
            if (maxBytes_ > 0 && bytes_ > maxBytes_) {
                overLimit_ = true;
                return false;
            }
            return count_ < kRowsPerBatch && rows.size() < kBatchBytes ? true : send();
        }
        // The last batch: the rows not sent yet and the types that the values decided.
        bool Finish(const std::vector<data::FieldDef>& fields) {
            bool decided = false;
            // One column sent as Unknown is enough to send the types again.
            for (size_t i = 0; i < fields_.size() && i < fields.size(); ++i)
                decided = decided || fields_[i].type == data::TFieldType::Unknown;
            if (decided)
                for (const data::FieldDef& f : fields)
                    add(batch_.add_final_fields(), f);
            // Nothing is left to send. A result without rows does not stop here: sent_ is still
            // false, so one batch goes out and the client receives the columns.
            if (sent_ && count_ == 0 && !decided) return true;
            return send();
        }
        bool Gone() const { return gone_; }
        bool OverLimit() const { return overLimit_; }
        size_t Rows() const { return total_; }
        // A batch is being written: the transport waits for the client to take the ones before it.
        bool Writing() const { return writing_; }

    private:
        static void add(pb::Field* to, const data::FieldDef& f) {
            to->set_name(f.name);
            to->set_type(static_cast<int>(f.type));
            to->set_size(f.size);
            to->set_required(f.required);
        }
        // The flag is up exactly while Write may block, which is what the callback in Provider
        // reads to tell a slow client from a slow statement.
        bool send() {
            batch_.set_row_count(count_);
            writing_ = true;
            const bool written = writer_.Write(batch_);
            writing_ = false;
            if (!written) {
                gone_ = true;
                return false;
            }
            sent_ = true;
            // The fields are cleared after the first batch, so later ones carry rows alone; the
            // client appends whatever fields it receives and would otherwise get the columns
            // twice.
            batch_.clear_fields();
            batch_.mutable_rows()->clear();
            count_ = 0;
            return true;
        }

        grpc::ServerWriter<pb::ProviderBatch>& writer_;
        uint64_t maxBytes_;
        pb::ProviderBatch batch_;
        std::vector<data::FieldDef> fields_;
        int count_ = 0;
        // total_ is for the log line and bytes_ for the limit, so neither is reset between
        // batches; count_ is.
        size_t total_ = 0;
        uint64_t bytes_ = 0;
        bool sent_ = false, gone_ = false, overLimit_ = false;
        std::atomic<bool> writing_{false};
    };

    // For a call cancelled from this side; the log text sets it apart from a client that left.
    grpc::Status tooSlow(const std::string& user, const std::string& provider, size_t rows, Clock::time_point t0) {
        note(user, provider, rows, t0, "cancelada: el cliente no leyó las filas a tiempo");
        return grpc::Status(grpc::StatusCode::CANCELLED, "El cliente no leyó las filas a tiempo");
    }

    grpc::Status gone(const std::string& user, const std::string& provider, size_t rows, Clock::time_point t0) {
        // The client is gone: the statement was stopped and what the call held is freed here.
        note(user, provider, rows, t0, "cancelada");
        return grpc::Status(grpc::StatusCode::CANCELLED, "El cliente cerró la conexión");
    }

    // One line per call: who, what, how many rows, how long; never a secret nor a value. The user
    // code and the method or provider name come from the client and are written escaped.
    void note(const std::string& user, const std::string& what, size_t rows, Clock::time_point t0,
              const std::string& extra) {
        // Measured with the steady clock, so a change of the system's time does not distort it.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        // Calls run at the same time and share the stream; the lock keeps their lines whole, and
        // std::endl flushes each one.
        std::lock_guard lock(logMutex_);
        log_ << "tolvex server: usuario=" << (user.empty() ? "-" : escapedForLog(user)) << " llamada=" << escapedForLog(what)
             << " filas=" << rows << " ms=" << ms << (extra.empty() ? "" : " " + extra) << std::endl;
    }

    std::shared_ptr<server::Service> service_;
    std::ostream& log_;
    std::mutex logMutex_;
};

NetworkServer::NetworkServer(std::shared_ptr<Service> service, const ListenOptions& options, std::ostream& log)
    : impl_(std::make_unique<Impl>(std::move(service), log)) {
    // Either file is enough to ask for TLS, so a configuration with one of them missing raises an
    // error and does not fall back to plain text.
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
        // Without TLS, tokens and rows would cross the network in the clear, so other addresses
        // are refused.
        if (!IsLoopbackAddress(options.address))
            throw rtl::Exception("El servidor solo escucha sin cifrar en la dirección local (127.0.0.1): para " +
                                 options.address + " indique tlsCertificate y tlsKey en la configuración");
        credentials = grpc::InsecureServerCredentials();
    }
    grpc::ServerBuilder builder;
    // The port is this server's alone: a second server on it fails rather than sharing its clients.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    // Binding happens in BuildAndStart, and impl_->port has its value only from then on.
    builder.AddListeningPort(options.address, credentials, &impl_->port);
    builder.RegisterService(impl_.get());
    impl_->server = builder.BuildAndStart();
    if (!impl_->server || impl_->port == 0) {
        // The failed start does not say why, so the address is tried again here just to pick the
        // message.
        if (addressInUse(options.address))
            throw rtl::Exception("La dirección " + options.address + " ya está en uso");
        throw rtl::Exception("No se pudo escuchar en " + options.address + ": la dirección no es válida");
    }
}

// A constructor that raised never gets here, so the server exists. Waiting lets the running calls
// finish before impl_, which they use, is destroyed.
NetworkServer::~NetworkServer() {
    Shutdown();
    impl_->server->Wait();
}

// The port actually bound, which differs from the configured one when that was 0 and the system
// chose.
int NetworkServer::Port() const {
    return impl_->port;
}

// Blocks until Shutdown is called, from another thread, and the running calls have ended.
void NetworkServer::Wait() {
    impl_->server->Wait();
}

// The deadline is the present moment, so calls in progress are cancelled at once; a provider
// notices through IsCancelled.
void NetworkServer::Shutdown() {
    impl_->server->Shutdown(std::chrono::system_clock::now());
}

// --- The client ------------------------------------------------------------------------------------

namespace {

// One instance holds one session: the token that login returned goes with every later request and
// is given back in the destructor.
class RemoteAppServer : public runtime::IAppServer {
public:
    // The stub is built from channel_, not from the parameter, which has been moved from by then;
    // channel_ therefore has to stay declared before stub_.
    RemoteAppServer(const RemoteOptions& options, std::shared_ptr<grpc::Channel> channel)
        : options_(options), channel_(std::move(channel)), stub_(pb::AppServer::NewStub(channel_)) {}

    ~RemoteAppServer() override {
        if (token_.empty()) return;
        pb::EndRequest request;
        request.set_token(token_);
        pb::EndReply reply;
        grpc::ClientContext context;
        // Five seconds at most, so that closing the program does not hang on a server that does
        // not answer. The returned status is ignored.
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
        stub_->EndSession(&context, request, &reply); // a session not ended here ends with its time
    }

    Variant Call(const std::string& method, const runtime::CallArgs& args) override {
        pb::CallRequest request;
        request.set_token(token_);
        request.set_method(method);
        const bool login = rtl::SameText(method, "ProgramLogin");
        // The launch permissions travel with the login alone.
        if (login) request.set_launch_permissions(runtime::LaunchPermissions());
        {
            ValueWriter w(*request.mutable_args());
            // The count and then the values are what decodedList expects on the server; writing
            // them one by one avoids copying the arguments into a vector.
            w.Count(args.size());
            for (const Variant* a : args)
                w.Value(*a);
        }
        pb::CallReply reply;
        grpc::ClientContext context;
        deadline(context);
        const grpc::Status status = stub_->Call(&context, request, &reply);
        if (!status.ok()) fail(status, false);
        std::vector<Variant> values = decodedList(reply.args());
        // Writes the returned values into the caller's variables, which is how output parameters
        // come back. The shorter list sets the end, so a reply with a different count does not run
        // past either.
        for (size_t i = 0; i < values.size() && i < args.size(); ++i)
            *args[i] = std::move(values[i]);
        // The token changes at login only; a failed login raised above and leaves the earlier one
        // in place.
        if (login) token_ = reply.token();
        return decoded(reply.result());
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
            *param->mutable_value() = encoded(p.value);
        }
        grpc::ClientContext context;
        // The time limit covers the whole stream, not a single batch.
        deadline(context);
        std::unique_ptr<grpc::ClientReader<pb::ProviderBatch>> reader = stub_->Provider(&context, r);
        data::DataPacket packet;
        pb::ProviderBatch batch;
        try {
            while (reader->Read(&batch)) {
                for (const pb::Field& f : batch.fields())
                    packet.fields.push_back(
                        {f.name(), static_cast<data::TFieldType>(f.type()), f.size(), f.required()});
                // The row count only reserves memory, and a negative one counts as 0; how many
                // rows there are is decided by the bytes.
                packet.rows.reserve(packet.rows.size() + static_cast<size_t>(std::max(0, batch.row_count())));
                DecodeRows(batch.rows(), packet.rows);
                // The columns of undeclared type take the type that their values decided.
                for (int i = 0; i < batch.final_fields_size() && i < static_cast<int>(packet.fields.size()); ++i) {
                    data::FieldDef& f = packet.fields[static_cast<size_t>(i)];
                    // A column whose type was declared keeps it. For the others, the final types
                    // come with the last batch, after its rows were added, so the conversion
                    // reaches the whole column.
                    if (f.type != data::TFieldType::Unknown) continue;
                    f.type = static_cast<data::TFieldType>(batch.final_fields(i).type());
                    packet.rows.updateColumn(static_cast<size_t>(i),
                                             [type = f.type](Variant& v) { sql::ValueKinds::Convert(v, type); });
                }
            }
        } catch (const rtl::Exception&) {
            // Finish waits for the call to end. Cancelling first makes that prompt when the server
            // still has rows to send.
            context.TryCancel();
            reader->Finish();
            throw;
        }
        // Read returns false both at a normal end and when the call breaks off; the status alone
        // tells them apart, so a partial packet is not returned.
        const grpc::Status status = reader->Finish();
        if (!status.ok()) fail(status, true);
        return packet;
    }

private:
    // Before a call: a connection that was lost is made again (the server restarted, or another
    // one took its address), waiting up to reconnectSeconds; then the call's own time limit.
    void deadline(grpc::ClientContext& context) const {
        // GetState(true) also makes an idle channel start connecting. A ready one goes on without
        // waiting.
        if (channel_->GetState(true) != GRPC_CHANNEL_READY &&
            !channel_->WaitForConnected(std::chrono::system_clock::now() +
                                        std::chrono::seconds(options_.reconnectSeconds)))
            throw rtl::EOleException("No se pudo conectar con el servidor de aplicaciones " + options_.address);
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(options_.timeoutSeconds));
    }

    // Turns the status into the exception the program expects. ABORTED and FAILED_PRECONDITION
    // carry the server's own text; the latter becomes EDatabaseError for a provider, so a failed
    // statement is caught like a local one.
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
        case grpc::StatusCode::UNAVAILABLE:
        case grpc::StatusCode::CANCELLED:
            // The server stopped, or the network between them failed; the transport's own words
            // add nothing for the user.
            throw rtl::EOleException("Se perdió la comunicación con el servidor de aplicaciones " +
                                     options_.address + ": el servidor se detuvo o la red no responde");
        default:
            throw rtl::EOleException("Se perdió la comunicación con el servidor de aplicaciones " +
                                     options_.address + ": " + status.error_message());
        }
    }

    RemoteOptions options_;
    std::shared_ptr<grpc::Channel> channel_;
    std::unique_ptr<pb::AppServer::Stub> stub_;
    // Empty until a login succeeds, and then the destructor has no session to end.
    std::string token_;
};

} // namespace

std::unique_ptr<runtime::IAppServer> ConnectRemoteAppServer(const RemoteOptions& options) {
    if (rtl::Trim(options.address).empty())
        throw rtl::EOleException("No se ha indicado el servidor de aplicaciones (HOST:PUERTO)");
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    // The certificate given becomes the root that the server's certificate is checked against, in
    // place of the default ones.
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
    // A server that comes back (restarted, or another one on the same address) is tried again
    // within a second or two, rather than after the transport's growing pauses.
    grpc::ChannelArguments arguments;
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 200);
    arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 200);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 2000);
    auto channel = grpc::CreateCustomChannel(options.address, credentials, arguments);
    // Creating a channel does not wait for a connection; without this an unreachable server would
    // show up at the first call.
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
            // Two arguments are required because the address is read from the second one.
            if (args.size() != 2)
                throw rtl::EOleException("Número de parámetros incorrecto en la llamada a '" + method + "'");
            RemoteOptions o = base_;
            o.address = rtl::Trim(rtl::VarToStr(*args[1]));
            // Assigned only once the connection stands, so a failed attempt keeps the previous
            // server. A successful one destroys the previous object, which ends its session.
            remote_ = ConnectRemoteAppServer(o);
            return Variant();
        }
        return target().Call(method, args);
    }
    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override {
        return target().GetProviderData(request);
    }

private:
    // Both kinds of request pass through here, so either one made before Set_Appserver gets this
    // message and not a null pointer.
    runtime::IAppServer& target() {
        if (!remote_)
            throw rtl::EOleException("El puente local no conoce el servidor de aplicaciones: falta Set_Appserver");
        return *remote_;
    }

    RemoteOptions base_;
    std::unique_ptr<runtime::IAppServer> remote_;
};

} // namespace

// Installs the factories the runtime uses to reach a server. They capture `base` by value because
// they run after this function has returned.
void UseNetworkServers(const RemoteOptions& base, const std::vector<std::string>& bridgeGuids) {
    runtime::SetRemoteAppServerFactory([base](const runtime::AppServerContext& context) {
        RemoteOptions o = base;
        // The address comes from the context of the request; the certificate and the time limits
        // stay those of `base`.
        o.address = context.computerName;
        return ConnectRemoteAppServer(o);
    });
    // The same factory is registered under several identifiers, but each use makes a bridge of its
    // own, so callers do not share a connection or a session.
    runtime::AppServerFactory bridge = [base](const runtime::AppServerContext&) {
        return std::make_unique<BridgeAppServer>(base);
    };
    runtime::RegisterAppServerFactory(kLocalBridgeId, bridge);
    for (const std::string& guid : bridgeGuids)
        runtime::RegisterAppServerFactory(guid, bridge);
}

} // namespace server
