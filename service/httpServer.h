#pragma once
// The service's HTTP side: the three paths the client knows, served on a
// loopback address by a pool of worker threads. Everything else answers 404.
#include <memory>
#include <string>
#include <thread>

#include "service/serviceCore.h"

namespace velmora {

class ServiceHttpServer {
 public:
  explicit ServiceHttpServer(ServiceCore& core, bool logRequests = true);
  ~ServiceHttpServer();
  ServiceHttpServer(const ServiceHttpServer&) = delete;
  ServiceHttpServer& operator=(const ServiceHttpServer&) = delete;

  // Binds host:port (port 0 picks a free one). False when the address
  // cannot be bound, a port another listener holds included.
  bool Bind(const std::string& host, int port);
  int Port() const { return port_; }
  // Serves until Stop (blocking).
  bool Run();
  // Serves on a background thread (tests, benchmarks).
  bool Start(const std::string& host, int port);
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace velmora
