// tolvex server: the application server as a program of its own, over the database that the
// settings name, listening on HOST:PORT until it is stopped (SIGINT or SIGTERM).
#include <CLI/CLI.hpp>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include "host/commands.h"
#include "platform/rtl/exceptions.h"
#include "server/network.h"
#include "server/service.h"
#include "server/settings.h"

namespace host {

namespace {

struct ServerOptions {
    std::string listen = "127.0.0.1:7311";
    std::string settings = server::DefaultSettingsPath();
};

int serve(const ServerOptions& o) {
    // The memory of one call's rows serves the next call: freed memory stays in the process instead
    // of going back to the system and faulting in again, page by page, at every large selection.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // The stop signals are taken by a thread of their own, so that the server stops cleanly.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        const server::ServerSettings settings = server::ReadServerSettings(o.settings);
        auto service = std::make_shared<server::Service>(settings);
        service->SetNotices([](const std::string& notice) { std::cerr << "tolvex server: " + notice + "\n"; });
        try {
            service->Connect();
        } catch (const rtl::Exception& e) {
            // Served again as soon as the database answers.
            std::cerr << "tolvex server: " << e.Message() << "; se sirve en cuanto responda\n";
        }
        server::ListenOptions listen;
        listen.address = o.listen;
        listen.tlsCertificate = settings.tlsCertificate;
        listen.tlsKey = settings.tlsKey;
        server::NetworkServer network(service, listen, std::cerr);
        std::cout << "escuchando en " << o.listen.substr(0, o.listen.rfind(':')) << ":" << network.Port()
                  << (listen.tlsCertificate.empty() ? " (sin cifrar)" : " (TLS)") << std::endl;
        std::thread waiter([&] {
            int signal = 0;
            sigwait(&stop, &signal);
            network.Shutdown();
        });
        network.Wait();
        pthread_kill(waiter.native_handle(), SIGTERM); // ends the waiter when the server ended otherwise
        waiter.join();
        std::cout << "servidor detenido" << std::endl;
        return 0;
    } catch (const rtl::Exception& e) {
        std::cerr << "tolvex: " << e.Message() << "\n";
        return 2;
    }
}

} // namespace

void AddServerCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<ServerOptions>();
    CLI::App* cmd = app.add_subcommand("server", "sirve el servidor de aplicaciones en la red");
    cmd->add_option("--listen", options->listen,
                    "dirección y puerto (HOST:PUERTO; sin cifrar solo en 127.0.0.1, puerto 0: uno libre)")
        ->capture_default_str();
    cmd->add_option("--settings", options->settings, "configuración del servidor de aplicaciones")
        ->capture_default_str();
    cmd->callback([options, &exitCode] { exitCode = serve(*options); });
}

} // namespace host
