#include "service/httpServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <mutex>

namespace velmora {

struct ServiceHttpServer::Impl {
  httplib::Server server;
  ServiceCore& core;
  bool log;
  std::mutex logMutex;

  Impl(ServiceCore& c, bool l) : core(c), log(l) {}

  void Send(httplib::Response& res, const ServiceReply& reply) {
    res.status = reply.httpStatus;
    res.set_content(reply.body, reply.contentType.c_str());
  }

  // One line per request: command, account kind is not known here, so the
  // command and result only. Logins, passwords and signatures never appear.
  void Log(const char* path, const ServiceReply& reply, double ms) {
    if (!log) return;
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stderr, "%s cmd=%d code=%d http=%d bytes=%zu %.1fms\n", path, reply.command, reply.code,
                 reply.httpStatus, reply.body.size(), ms);
  }
};

ServiceHttpServer::ServiceHttpServer(ServiceCore& core, bool logRequests)
    : impl_(std::make_unique<Impl>(core, logRequests)) {
  Impl* impl = impl_.get();
  auto& srv = impl->server;
  // An upload carries one file plus the request: the file's cap and room
  // for the rest.
  srv.set_payload_max_length(core.Config().maxUploadBytes + 4u * 1024u * 1024u);
  srv.set_read_timeout(30, 0);
  // Answers go out as soon as they are written: with Nagle's delay a
  // kept-alive connection would wait for the peer's delayed acknowledgement.
  srv.set_tcp_nodelay(true);
  srv.set_write_timeout(60, 0);
  // One service per port: a second one started on a taken port fails to
  // bind instead of sharing it. The library's default would let two
  // listeners share the port (SO_REUSEPORT) or leave it open to takeover
  // (SO_REUSEADDR on Windows).
  srv.set_socket_options([](socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    // A restart may bind while the last run's connections wait out their
    // close; that lets no second listener in.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  });

  srv.Post("/vesk/index_v200.php", [impl](const httplib::Request& req, httplib::Response& res) {
    auto start = std::chrono::steady_clock::now();
    ServiceReply reply;
    if (req.is_multipart_form_data()) {
      std::vector<UploadPart> parts;
      std::string body;
      for (const auto& [name, part] : req.files) {
        if (name == "inputmessage")
          body = part.content;
        else
          parts.push_back({name, part.filename, part.content});
      }
      reply = impl->core.HandleCommand(body, parts);
    } else {
      reply = impl->core.HandleCommand(req.body);
    }
    impl->Send(res, reply);
    impl->Log("/vesk/index_v200.php",
              reply, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  });
  srv.Post("/vesk/updateAppNewVer.php", [impl](const httplib::Request& req, httplib::Response& res) {
    ServiceReply reply = impl->core.HandleUpdateDownload(req.get_param_value("login"),
                                                         req.get_param_value("signature"));
    impl->Send(res, reply);
    impl->Log("/vesk/updateAppNewVer.php", reply, 0);
  });
  srv.Get("/kerbridge/GuideUtilisateur.pdf", [impl](const httplib::Request&, httplib::Response& res) {
    impl->Send(res, impl->core.UserGuide());
  });
}

ServiceHttpServer::~ServiceHttpServer() { Stop(); }

bool ServiceHttpServer::Bind(const std::string& host, int port) {
  if (port == 0) {
    port_ = impl_->server.bind_to_any_port(host);
    return port_ > 0;
  }
  if (!impl_->server.bind_to_port(host, port)) return false;
  port_ = port;
  return true;
}

bool ServiceHttpServer::Run() { return impl_->server.listen_after_bind(); }

bool ServiceHttpServer::Start(const std::string& host, int port) {
  if (!Bind(host, port)) return false;
  thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
  for (int i = 0; i < 500 && !impl_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return impl_->server.is_running();
}

void ServiceHttpServer::Stop() {
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace velmora
