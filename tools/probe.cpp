#include "tools/probe.h"

#include <charconv>
#include <optional>

#include "protocol/answer.h"
#include "protocol/commandCatalogue.h"
#include "protocol/envelope.h"
#include "protocol/requestSender.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "tools/storeJson.h"

namespace velmora {

namespace {

constexpr const char* kHelp = R"(Usage: velmora-probe --server HOST[:PORT] --login NAME --password PW
                     [--subscriber ID] [--period ID] [--json | --store] CMD [DATA]

Signs in to the Velmora service (command 1), opens subscriber ID with command
105 when --subscriber is given (manager accounts), sends the current fiscal
period ID with the next command when --period is given, then sends command
CMD with DATA as the inner content of its <data> element (UTF-8, already
escaped, as a screen builds it) and writes the decoded answer payload to
standard output. With CMD 1 only the sign-in is sent.

Commands whose answer is a file (42, 106, 107, 300, 400) write the file's
bytes to standard output. Uploads (41, 64, 103) are not sent by the probe.
The client-side permission rule is not applied: the service decides.

  --server HOST[:PORT]  the service's address; the endpoint is
                        http://HOST[:PORT]/vesk/index_v200.php
  --login NAME          the account's login
  --password PW         its password (signs every request, never sent)
  --subscriber ID       a manager's subscriber to work on
  --period ID           the fiscal period id sent with CMD
  --json                print the store that the answers fill, as JSON
  --store               print one line per store list with its count
  --help                this text

Exit status: 0 success; 1 the service answered with an error (its message on
standard error); 2 transport or envelope failure ("Connection error" or
"parser error" on standard error) or bad arguments.
)";

bool ParseNumber(const std::string& text, int& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

struct Options {
  std::string server, login, password, data;
  std::optional<int> subscriber, period;
  int command = 0;
  bool json = false, store = false, help = false;
};

bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    auto number = [&](std::optional<int>& into) {
      std::string text;
      int n = 0;
      if (!value(text)) return false;
      if (!ParseNumber(text, n)) {
        error = a + " needs a number, not \"" + text + "\"";
        return false;
      }
      into = n;
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--server") {
      if (!value(o.server)) return false;
    } else if (a == "--login") {
      if (!value(o.login)) return false;
    } else if (a == "--password") {
      if (!value(o.password)) return false;
    } else if (a == "--subscriber") {
      if (!number(o.subscriber)) return false;
    } else if (a == "--period") {
      if (!number(o.period)) return false;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--store") {
      o.store = true;
    } else if (a.size() > 1 && a[0] == '-' && a.find_first_not_of("-0123456789") != std::string::npos) {
      error = "unknown option " + a;
      return false;
    } else {
      positional.push_back(a);
    }
  }
  if (o.help) return true;
  if (o.server.empty() || o.login.empty()) {
    error = "--server and --login are required";
    return false;
  }
  if (positional.empty() || positional.size() > 2 || !ParseNumber(positional[0], o.command)) {
    error = "give one command number, optionally followed by its data";
    return false;
  }
  if (positional.size() == 2) o.data = positional[1];
  if (o.json && o.store) {
    error = "--json and --store exclude each other";
    return false;
  }
  const CommandInfo* info = FindCommand(o.command);
  if (info != nullptr && (info->transfer[1] == '1')) {
    error = "command " + positional[0] + " uploads a file; the probe does not send uploads";
    return false;
  }
  return true;
}

class Probe {
 public:
  Probe(const Options& o, std::ostream& out, std::ostream& err) : o_(o), out_(out), err_(err) {
    session_.loginName = o.login;
    session_.loginPassword = o.password;
    session_.serverAddress = o.server;
  }

  int Run() {
    int status = Send(1, "", nullptr);
    if (status != kProbeSuccess || o_.command == 1) return Finish(status);
    session_.signedIn = true;
    if (o_.subscriber) {
      session_.activeSubscriberId = *o_.subscriber;
      status = Send(105, "<subscriber_id>" + std::to_string(*o_.subscriber) + "</subscriber_id>", nullptr);
      if (status != kProbeSuccess) return Finish(status);
    }
    TFiscalPeriod period;
    if (o_.period) period.id = *o_.period;
    status = Send(o_.command, o_.data, o_.period ? &period : nullptr);
    return Finish(status);
  }

 private:
  // One exchange; keeps the payload of the last successful answer.
  int Send(int command, const std::string& data, const TFiscalPeriod* period) {
    TransferJob job;
    job.url = session_.ServiceUrl();
    job.body = BuildEnvelope(session_, period, command, data);
    job.mode = kModePost;  // file answers are kept as text and printed as they are
    // ... so such a text may be as large as a downloaded file.
    TransferLimits limits = sender_.limits();
    limits.maxTextBytes = WorkerTransferMode(command) == kModeDownload ? kMaxAnswerFileBytes : kMaxAnswerTextBytes;
    sender_.SetLimits(limits);
    if (!sender_.RunAndWait(std::move(job))) {
      err_ << "Connection error";
      const std::string why = sender_.lastError();
      if (!why.empty()) err_ << " (" << why << ")";
      err_ << "\n";
      return kProbeTransportError;
    }
    const std::string text = sender_.answerText();
    if (WorkerTransferMode(command) == kModeDownload) {
      payload_ = text;
      fileAnswer_ = true;
      return kProbeSuccess;
    }
    fileAnswer_ = false;
    TAnswerHeader header;
    if (!ParseAnswerHeader(text, header)) {
      err_ << "parser error\n";
      return kProbeTransportError;
    }
    // As the main window does: every code of 0 or below is a success.
    if (header.code > 0) {
      err_ << header.errMsg << "\n";
      return kProbeServiceError;
    }
    if (command == 1) managerLogin_ = header.functionalSupport;
    payload_ = header.data;
    if ((o_.json || o_.store) && !payload_.empty() &&
        !RunEntryForCommand(store_, command, command == 1 && managerLogin_, payload_)) {
      // Some answers carry nothing the client parses; the dump says what is there.
      err_ << "note: the answer to command " << command << " left the store as it was"
           << (store_.parseErrorText.empty() ? "" : " (" + store_.parseErrorText + ")") << "\n";
    }
    return kProbeSuccess;
  }

  int Finish(int status) {
    if (status != kProbeSuccess) return status;
    if (o_.json) {
      out_ << StoreToJson(store_) << "\n";
      return kProbeSuccess;
    }
    if (o_.store) {
      out_ << StoreSummary(store_);
      return kProbeSuccess;
    }
    out_.write(payload_.data(), std::streamsize(payload_.size()));
    if (!fileAnswer_ && !payload_.empty() && payload_.back() != '\n') out_ << "\n";
    return kProbeSuccess;
  }

  const Options& o_;
  std::ostream& out_;
  std::ostream& err_;
  Session session_;
  Store store_;
  TRequestSender sender_;
  std::string payload_;
  bool fileAnswer_ = false;
  bool managerLogin_ = false;
};

}  // namespace

int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  std::string error;
  if (!ParseArgs(args, o, error)) {
    err << "velmora-probe: " << error << "\n(velmora-probe --help explains the options)\n";
    return kProbeTransportError;
  }
  if (o.help) {
    out << kHelp;
    return kProbeSuccess;
  }
  Probe probe(o, out, err);
  return probe.Run();
}

}  // namespace velmora
