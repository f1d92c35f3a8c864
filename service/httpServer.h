#pragma once
// The service's HTTP side: the three paths the client knows, served on a
// loopback address. Everything else answers 404.
//
// What it holds against a hostile or broken client: bodies are read only
// with a declared length under their path's cap; a connection that has not
// delivered its whole request by its deadline is dropped; each connection
// has a thread of its own (up to maxConnections), so a slow one never holds
// a thread another client needs; the listen queue is the system's largest.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "service/requestGate.h"
#include "service/serviceCore.h"

namespace velmora {

struct HttpLimits {
  // A request document posted alone, and the "inputmessage" field of an
  // upload; the upload cap is ServiceConfig::maxUploadBytes plus
  // uploadSlackBytes (the request and the form's framing).
  size_t commandBodyBytes = 2u * 1024u * 1024u;
  size_t uploadSlackBytes = 4u * 1024u * 1024u;
  // Headers and body of one request must have arrived within this time of
  // the connection's opening...
  std::chrono::milliseconds requestDeadline{30000};
  // ...plus, for an upload, one second per this many bytes it declares (the
  // slowest upload served), and the same again for writing the answer.
  size_t minBytesPerSecond = 32u * 1024u;
  // Connections served at once; further ones wait in the listen queue.
  int maxConnections = 256;
};

class ServiceHttpServer {
 public:
  explicit ServiceHttpServer(ServiceCore& core, bool logRequests = true, const HttpLimits& limits = {});
  ~ServiceHttpServer();
  ServiceHttpServer(const ServiceHttpServer&) = delete;
  ServiceHttpServer& operator=(const ServiceHttpServer&) = delete;

  // Binds host:port (port 0 picks a free one) and listens. False when the
  // address cannot be bound, a port another listener holds included.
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
