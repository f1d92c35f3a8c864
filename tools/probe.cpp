/*
 * Runs one service command from command-line arguments and prints its answer. RunProbe checks the
 * arguments and resolves the data first, then builds a Probe, whose Run makes up to three
 * exchanges over one session, store and sender: sign-in, opening a subscriber, and the command
 * itself. Send leaves each answer in payload_ and, where the store is wanted, has ReadIntoStore
 * parse it. The sign-in answers must be parsed before the command is built, since they bring the
 * fiscal period sent with it. The first failing exchange ends the run with its status.
 */
#include "tools/probe.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "protocol/answer.h"
#include "protocol/commandCatalogue.h"
#include "protocol/cp1252.h"
#include "protocol/envelope.h"
#include "protocol/requestData.h"
#include "protocol/requestSender.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "protocol/textValues.h"
#include "sales/totals.h"
#include "tools/storeJson.h"

namespace velmora {

namespace {

constexpr const char* kHelp = R"(Usage: velmora-probe --server HOST[:PORT] --login NAME --password PW
                     [--subscriber ID] [--period ID] [--json | --store] CMD [DATA]

Signs in to the Velmora service (command 1), opens subscriber ID with command
105 when --subscriber is given (manager accounts), then sends command CMD with
DATA as the inner content of its <data> element (UTF-8, already escaped, as a
screen builds it) and writes the decoded answer payload to standard output.
With CMD 1 only the sign-in is sent.

DATA is the text itself, @FILE for the content of FILE, or - for standard
input (a bank import is longer than a command line allows); one final line
break of a file or of standard input is dropped.

As the client does, the current fiscal period that the sign-in (or command
105) brought goes with CMD as <fiscal_period_id>; --period sends another one,
and --period 0 sends none.

Commands whose answer is a file (42, 106, 107, 300, 400) write the file's
bytes to standard output; with --json or --store, the folder help of 400 is
loaded into the store as the client loads its downloaded file. Uploads (41,
64, 103) are not sent by the probe. The client-side permission rule is not
applied: the service decides.

  --server HOST[:PORT]  the service's address; the endpoint is
                        http://HOST[:PORT]/vesk/index_v200.php
  --login NAME          the account's login
  --password PW         its password (signs every request, never sent)
  --subscriber ID       a manager's subscriber to work on
  --period ID           the fiscal period id sent with CMD (0: none)
  --json                print the store that the answers fill, as JSON, with
                        proposal and invoice totals computed as the client
                        computes them
  --store               print one line per store list with its count
  --help                this text

When an answer cannot be read whole, a note on standard error says what the
store holds now. Exit status: 0 success; 1 the service answered with an error
(its message, in UTF-8, on standard error); 2 transport or envelope failure
("Connection error" or "parser error" on standard error) or bad arguments.
)";

// subscriber and period are optionals so that an explicit 0 differs from an option not given:
// period 0 sends no fiscal period, while an absent one means the store's current period.
struct Options {
  std::string server, login, password, data;
  std::optional<int> subscriber, period;
  int command = 0;
  bool json = false, store = false, help = false;
};

// Options and positional arguments may be mixed in any order, and a repeated option keeps its last
// value. On failure o may be partly filled. Help takes effect after the loop, so an unknown option
// next to --help is still an error, while the required options are not asked for.
bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, even with a leading dash, and moves i onto
    // it so that the loop does not read it again. In "--login bob 5", i goes from --login to bob,
    // and the loop's own step then reaches 5.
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
      if (!ReadInteger(text, n)) {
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
      // A lone "-" must get through as DATA, hence the size test. Dashes and digits alone also
      // count as positional: "-5" is kept as data, while "-5x" is refused as an unknown option.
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
  // The emptiness test has to stand before positional[0] is read. ReadInteger also stores the
  // command number in o as a side effect of this check.
  if (positional.empty() || positional.size() > 2 || !ReadInteger(positional[0], o.command)) {
    error = "give one command number, optionally followed by its data";
    return false;
  }
  if (positional.size() == 2) o.data = positional[1];
  if (o.json && o.store) {
    error = "--json and --store exclude each other";
    return false;
  }
  // A null entry passes, so a number that the catalogue does not list can still be sent.
  const CommandInfo* info = FindCommand(o.command);
  if (info != nullptr && (info->transfer[1] == '1')) {
    error = "command " + positional[0] + " uploads a file; the probe does not send uploads";
    return false;
  }
  return true;
}

// DATA as the command line gives it: the text itself, @FILE, or - for
// standard input. One final line break of a file or of the input is dropped,
// as editors and shells add it.
bool ResolveData(std::string& data, std::istream& in, std::string& error) {
  std::string read;
  if (data == "-") {
    read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      error = "cannot read DATA from standard input";
      return false;
    }
  } else if (data.size() > 1 && data[0] == '@') {
    const std::string name = data.substr(1);
    // Going through u8string makes path take the bytes as UTF-8 instead of the platform's narrow
    // encoding, which matters for accented names on Windows.
    const std::filesystem::path path(std::u8string(name.begin(), name.end()));
    std::ifstream file(path, std::ios::binary);
    if (file) read.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file || file.bad()) {
      error = "cannot read DATA from the file \"" + name + "\"";
      return false;
    }
  } else {
    // Plain text is kept as given, including a final line break; a lone "@" also ends up here
    // because of the size test above.
    return true;
  }
  // The order lets one call remove either LF or CRLF: "ab\r\n" becomes "ab", and "ab\n\n" keeps
  // one break as "ab\n".
  if (read.ends_with('\n')) read.pop_back();
  if (read.ends_with('\r')) read.pop_back();
  data = std::move(read);
  return true;
}

// "clientList 2 -> 1, ..." for the lists whose counts differ between two
// StoreSummary texts (the same lists in the same order).
std::string CountChanges(const std::string& before, const std::string& after) {
  std::istringstream a(before), b(after);
  std::string nameA, nameB, out;
  size_t countA = 0, countB = 0;
  // Walks both texts in step, one name and count at a time, and ends with the shorter. The names
  // are not compared with each other, so texts with a different order would give wrong pairs
  // without any sign of it.
  while (a >> nameA >> countA && b >> nameB >> countB) {
    if (countA == countB) continue;
    if (!out.empty()) out += ", ";
    out += nameA + " " + std::to_string(countA) + " -> " + std::to_string(countB);
  }
  return out;
}

// Serves one Run. It keeps references to the options and streams, so these must outlive it.
class Probe {
 public:
  Probe(const Options& o, std::ostream& out, std::ostream& err) : o_(o), out_(out), err_(err) {
    session_.loginName = o.login;
    session_.loginPassword = o.password;
    session_.serverAddress = o.server;
  }

  int Run() {
    // No period can go with the sign-in, since the store is still empty and its answer is what
    // fills it.
    int status = Send(1, "", nullptr);
    if (status != kProbeSuccess || o_.command == 1) return Finish(status);
    // BuildEnvelope gets session_ for every request, so a session field must be set before the
    // Send it concerns; activeSubscriberId is likewise set ahead of command 105.
    session_.signedIn = true;
    if (o_.subscriber) {
      session_.activeSubscriberId = *o_.subscriber;
      status = Send(105, RequestData().Int("subscriber_id", *o_.subscriber).str(), store_.currentFiscalPeriod);
      if (status != kProbeSuccess) return Finish(status);
    }
    // As the client: the current fiscal period goes with every later command.
    const TFiscalPeriod* period = store_.currentFiscalPeriod;
    // Declared outside the if because period may point at it until Send returns. With --period 7
    // the request gets a period that has just its id set; with --period 0 the pointer becomes
    // null.
    TFiscalPeriod chosen;
    if (o_.period) {
      chosen.id = *o_.period;
      period = *o_.period != 0 ? &chosen : nullptr;
    }
    status = Send(o_.command, o_.data, period);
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
    // Set for each exchange because sender_ is shared and the right limit depends on the command.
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
    // Describes the latest exchange. Finish reads it to decide whether a line break may be added
    // to the output.
    fileAnswer_ = WorkerTransferMode(command) == kModeDownload;
    if (fileAnswer_) {
      // The file's bytes are what the client writes to disk and loads from it.
      payload_ = text;
    } else {
      TAnswerHeader header;
      // Both this failure and a service error return before payload_ is assigned, so it keeps the
      // last successful answer.
      if (!ParseAnswerHeader(text, header)) {
        err_ << "parser error\n";
        return kProbeTransportError;
      }
      // As the main window does: every code of 0 or below is a success.
      if (header.code > 0) {
        err_ << ServiceTextToUtf8(header.errMsg) << "\n";
        return kProbeServiceError;
      }
      // Must be set before ReadIntoStore runs below, which uses it to choose the manager or the
      // subscriber parser for command 1.
      if (command == 1) managerLogin_ = header.functionalSupport;
      payload_ = header.data;
    }
    // The sign-in answers always fill the store: the current fiscal period
    // they bring goes with the later commands.
    const bool signIn = command == 1 || command == 105;
    // An empty payload is not parsed and leaves the store as it was. Without --json or --store,
    // the answer to an ordinary command is printed without being parsed.
    if ((signIn || o_.json || o_.store) && !payload_.empty()) ReadIntoStore(command);
    return kProbeSuccess;
  }

  // Runs the parser entry the main window runs for the answer, then the
  // totals the proposal and invoice screens compute from what it read.
  void ReadIntoStore(int command) {
    // Both snapshots must be taken before the parser entry runs, since it empties lists before
    // reading and the old content is then gone.
    const std::string jsonBefore = StoreToJson(store_);
    const std::string countsBefore = StoreSummary(store_);
    // Otherwise the text of an earlier answer could be reported as the reason for this one's
    // failure.
    store_.parseErrorText.clear();
    const bool read = RunEntryForCommand(store_, command, command == 1 && managerLogin_, payload_);
    ComputeProposalTotals(store_);
    ComputeInvoiceTotals(store_);
    // A failed read only produces a note: Send still returns kProbeSuccess, the run goes on and
    // Finish prints the store as it stands.
    if (read) return;
    const std::string why = store_.parseErrorText.empty() ? "" : " (" + store_.parseErrorText + ")";
    if (StoreToJson(store_) == jsonBefore) {
      // No entry for the command, or one that failed before changing anything.
      err_ << "note: nothing of the answer to command " << command
           << " went into the store; it holds what it held before" << why << "\n";
      return;
    }
    const std::string changes = CountChanges(countsBefore, StoreSummary(store_));
    err_ << "note: the answer to command " << command << " could not be read whole" << why
         << "; as in the client, the lists it replaces were emptied first and hold only the records read"
            " before the failure"
         << (changes.empty() ? "" : ": " + changes) << "\n";
  }

  // On failure nothing goes to out_, because Send has already written the message to err_.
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
    // Writing with an explicit length keeps zero bytes, which a file answer may contain.
    out_.write(payload_.data(), std::streamsize(payload_.size()));
    // An extra byte would alter a file, so only a text payload that lacks a final line break gets
    // one.
    if (!fileAnswer_ && !payload_.empty() && payload_.back() != '\n') out_ << "\n";
    return kProbeSuccess;
  }

  const Options& o_;
  std::ostream& out_;
  std::ostream& err_;
  Session session_;
  Store store_;
  TRequestSender sender_;
  // Replaced by each successful exchange, so a full run prints the command's answer and not that
  // of the sign-in.
  std::string payload_;
  bool fileAnswer_ = false;
  bool managerLogin_ = false;
};

}  // namespace

int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, std::istream& in) {
  Options o;
  std::string error;
  // The data is not resolved when help is asked for, so --help does not wait for standard input.
  // Errors found here end the run before a request is sent.
  if (!ParseArgs(args, o, error) || (!o.help && !ResolveData(o.data, in, error))) {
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

int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunProbe(args, out, err, std::cin);
}

}  // namespace velmora
