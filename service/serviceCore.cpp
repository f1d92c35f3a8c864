/*
 * Turns a request body into a reply: the XML envelope is parsed, its sender signed in against the
 * accounts table, the catalogue's rules applied, the subscriber and period settled, and a handler
 * from the command table run on a CommandContext. Open must succeed first, since it settles the
 * configuration, the key and the schema that later calls rely on. Command and update requests
 * share the sign-in helpers, whose failure counts live in the database. The free functions at the
 * end read and write files, recognise PDF and JPEG bytes, build a small PDF and parse the settings
 * file.
 */
#include "service/serviceCore.h"

#include <pugixml.hpp>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "protocol/commandCatalogue.h"
#include "protocol/cp1252.h"
#include "protocol/md5.h"
#include "protocol/saveFile.h"
#include "service/answerWriter.h"
#include "service/commands/commandContext.h"
#include "service/commands/commandTable.h"
#include "service/recordTables.h"
#include "service/schema.h"
#include "service/updateSigner.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

std::string ToUpperHex(std::string hex) {
  // toupper is undefined for negative values, and a plain char above 127 may be negative, hence
  // the cast to unsigned char first.
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// httpStatus keeps its default of 200: a refused command is still a normal HTTP answer, and the
// refusal is in the envelope. The code is also copied into the reply because RunCommand decides by
// it whether to commit.
ServiceReply Error(int command, int code, std::string_view message) {
  ServiceReply r;
  r.command = command;
  r.code = code;
  r.body = BuildErrorAnswer(code, message);
  return r;
}

}  // namespace

ServiceCore::ServiceCore(const ServiceConfig& config, const PasswordVault::Key& key)
    : config_(config), vault_(key), pool_(config.dbPath) {}

std::unique_ptr<ServiceCore> ServiceCore::Open(const ServiceConfig& input, std::string& error) {
  ServiceConfig config = input;
  if (config.dbPath.empty()) {
    error = "no database file given";
    return nullptr;
  }
  if (IsPostgresAddress(config.dbPath) && (config.dataDir.empty() || config.keyFile.empty())) {
    // Several processes share one PostgreSQL database: they must share the
    // stored files and the key too, so both are named, never guessed.
    error = "a PostgreSQL database needs --data-dir and --key-file (the same for every process)";
    return nullptr;
  }
  // Defaults are derived from the database path, so "v.db" gives "v.db.files" and "v.db.key". This
  // must come after the PostgreSQL test above, where the path is a server address and would give
  // meaningless file names.
  if (config.dataDir.empty()) config.dataDir = config.dbPath + ".files";
  if (config.keyFile.empty()) config.keyFile = config.dbPath + ".key";
  std::error_code ec;
  fs::create_directories(fs::path(config.dataDir) / "docs", ec);
  fs::create_directories(fs::path(config.dataDir) / "logos", ec);
  if (ec) {
    error = "cannot create the data folder " + config.dataDir;
    return nullptr;
  }
  // The key is needed before the core exists, because the vault is constructed from it. On failure
  // LoadOrCreateKey is relied on to have filled error.
  auto key = PasswordVault::LoadOrCreateKey(config.keyFile, true, error);
  if (!key) return nullptr;
  // A sum given in the settings wins and the update file is then not read here. Otherwise an
  // unreadable file stops the start, rather than announcing an update without its sum.
  if (config.appSum.empty() && !config.updateFile.empty()) {
    auto bytes = ReadFileBytes(config.updateFile);
    if (!bytes) {
      error = "cannot read the update file " + config.updateFile;
      return nullptr;
    }
    config.appSum = ToUpperHex(DigestHex(*bytes));
  }
  // Signing happens once, at start, and only when no ready signature was configured. An empty
  // result means failure, so a service asked to sign never starts unsigned.
  if (config.updateSignature.empty() && !config.updateSigningKey.empty() && !config.updateFile.empty()) {
    config.updateSignature = SignUpdateFile(config.updateSigningKey, config.updateFile, error);
    if (config.updateSignature.empty()) return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it. From here on each failure
  // returns nullptr and the unique_ptr destroys the half-opened core.
  std::unique_ptr<ServiceCore> core(new ServiceCore(config, *key));
  auto conn = core->pool_.Acquire();
  if (!conn) {
    error = "cannot open the database " + (IsPostgresAddress(config.dbPath) ? std::string("server") : config.dbPath) +
            ": " + conn->LastError();
    return nullptr;
  }
  std::string schemaError;
  // The schema is brought up to date before the core is handed out, so no command of this process
  // runs against older tables.
  if (!CreateSchema(*conn, &schemaError)) {
    error = "cannot create the schema: " + schemaError;
    return nullptr;
  }
  return core;
}

// The file name is made from the numeric id alone, for example id 42 gives docs/42.pdf under the
// data folder. Names sent by the client play no part in it.
std::string ServiceCore::DocumentPath(long long scandocId) const {
  return (fs::path(config_.dataDir) / "docs" / (std::to_string(scandocId) + ".pdf")).string();
}

std::string ServiceCore::LogoPath(long long subscriberId) const {
  return (fs::path(config_.dataDir) / "logos" / (std::to_string(subscriberId) + ".jpg")).string();
}

// False also covers a database that cannot be reached or queried, so a caller must not read false
// as proof that accounts exist.
bool ServiceCore::IsEmpty() {
  auto conn = pool_.Acquire();
  if (!conn) return false;
  SqlStatement q(*conn, "SELECT COUNT(*) FROM accounts");
  return q.Step() && q.Int(0) == 0;
}

bool ServiceCore::AddAccount(SqlConnection& conn, std::string_view login, std::string_view password, int kind,
                             long long refId, std::string_view name) {
  // The password is sealed together with its login, and the sign-in passes the same login to Open.
  // Code that changes a login must therefore seal the password again under the new one. An empty
  // result means sealing failed, and no row is written.
  std::string sealed = vault_.Seal(password, login);
  if (sealed.empty() || login.empty()) return false;
  SqlStatement q(conn, "INSERT INTO accounts (login, kind, ref_id, name, password_sealed) VALUES (?, ?, ?, ?, ?)");
  q.Bind(1, login).Bind(2, kind).Bind(3, static_cast<int64_t>(refId)).Bind(4, name).Bind(5, sealed);
  return q.Run();
}

ServiceReply ServiceCore::HandleCommand(std::string_view body, const std::vector<UploadPart>& parts) {
  // Nothing thrown below (memory exhaustion, a library's surprise) may reach
  // the HTTP layer: it becomes an internal error answer.
  try {
    return RunCommand(body, parts);
  } catch (const std::exception&) {
    // The command number is 0 because the exception may have come before the envelope was read.
    return Error(0, kErrInternal, "Erreur interne du service.");
  }
}

ServiceReply ServiceCore::RunCommand(std::string_view body, const std::vector<UploadPart>& parts) {
  // The request is Windows-1252 bytes under an ISO-8859-1 declaration; it is
  // read as UTF-8 after conversion, whatever it declares.
  const std::string utf8 = Cp1252ToUtf8(body);
  pugi::xml_document doc;
  if (!doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
    return Error(0, kErrMalformed, "Requête illisible : le document XML n'est pas valide.");
  pugi::xml_node req = doc.child("Request");
  long long cmd = 0;
  // The range is checked while the number is still a long long, so the cast to int below cannot
  // lose digits. Until this point errors carry command 0; after it they carry the real number.
  if (!req || !ReadInteger(req.child("cmd").text().get(), cmd) || cmd <= 0 || cmd > 100000)
    return Error(0, kErrMalformed, "Requête illisible : numéro de commande absent ou invalide.");
  const int command = static_cast<int>(cmd);

  auto conn = pool_.Acquire();
  if (!conn) return Error(command, kErrInternal, "Erreur interne du service : base de données indisponible.");

  // The context receives a node of doc, and pugixml nodes are handles that own nothing: doc must
  // stay alive as long as run does.
  CommandContext run(*this, *conn, command, req.child("data"), parts);
  run.login = req.child("login").text().get();
  const std::string signature(Trim(req.child("signature").text().get()));
  const std::string timestamp = req.child("timestamp").text().get();
  // The element is optional. When absent, envelopeSubscriber keeps its initial value; when present
  // but not a number, the request is refused instead of being treated as naming nobody.
  if (pugi::xml_node s = req.child("subscriber_id")) {
    if (!ReadInteger(s.text().get(), run.envelopeSubscriber))
      return Error(command, kErrMalformed, "Requête illisible : identifiant d'abonné invalide.");
  }

  // Looked up early because its writes flag decides the kind of transaction. A missing handler is
  // reported only after the sign-in, so a stranger gets the login refusal whatever command was
  // sent.
  const CommandHandlerEntry* handler = FindHandler(command);
  const bool write = handler != nullptr && handler->writes;

  // Who is it? The same refusal for an unknown login and a wrong password.
  // Checked before the command's transaction, in statements of their own:
  // a failed sign-in counts whatever becomes of the command.
  const char* kBadLogin = "Identifiant ou mot de passe incorrect.";
  const LoginState state = ReadLoginState(*conn, run.login);
  if (state.failed) return Error(command, kErrInternal, "Erreur interne du service : base de données indisponible.");
  // A locked login is turned away before its password is looked at, with the usual message, and
  // this attempt is not added to the count.
  if (state.locked) return Error(command, kErrLogin, kBadLogin);
  {
    SqlStatement q(*conn, "SELECT id, kind, ref_id, name, password_sealed FROM accounts WHERE login = ?");
    q.Bind(1, run.login);
    // An empty login is refused without running the query and counts as a failure like an unknown
    // one. A query that failed is a storage error instead, and must not count against the login.
    if (run.login.empty() || !q.Step()) {
      if (q.Failed()) return Error(command, kErrInternal, "Erreur interne du service : base de données indisponible.");
      NoteLoginResult(*conn, run.login, state, false);
      return Error(command, kErrLogin, kBadLogin);
    }
    run.accountId = q.Int(0);
    run.kind = static_cast<int>(q.Int(1));
    run.refId = q.Int(2);
    run.name = q.Text(3);
    auto password = vault_.Open(q.Text(4), run.login);
    // A stored password that cannot be opened says nothing about what the client sent, so the
    // refusal is not counted as a failed attempt.
    if (!password) return Error(command, kErrLogin, kBadLogin);
    // The client signs command, password and timestamp joined by colons, in Windows-1252 bytes.
    // Command 12 with password "abc" and timestamp "1000" gives the digest of "12:abc:1000".
    // Without the conversion, a password with accents would give another digest than the client's.
    std::string expected = DigestHex(Utf8ToCp1252(std::to_string(command) + ":" + *password + ":" + timestamp));
    std::string given = signature;
    // DigestHex gives lower-case digits, so the received signature is lowered to make its case
    // irrelevant.
    for (char& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!ConstantTimeEquals(expected, given)) {
      NoteLoginResult(*conn, run.login, state, false);
      return Error(command, kErrLogin, kBadLogin);
    }
    NoteLoginResult(*conn, run.login, state, true);
  }

  // Everything from here to the handler reads and writes through this transaction. Commit is
  // called in one place, after a successful writing handler, so every earlier return leaves
  // without committing.
  SqlTransaction txn(*conn, write);
  if (!txn.Ok()) return Error(command, kErrInternal, "Erreur interne du service : base de données occupée.");
  // A functional support takes its group from its own row, and its name too when the account has
  // none. An account whose row is gone is refused like a bad login.
  if (run.kind == 1) {
    SqlStatement g(*conn, "SELECT group_id, name FROM func_supports WHERE id = ?");
    g.Bind(1, static_cast<int64_t>(run.refId));
    if (!g.Step()) return Error(command, kErrLogin, kBadLogin);
    run.groupId = g.Int(0);
    if (run.name.empty()) run.name = g.Text(1);
  }

  // What may it do? The catalogue's rules, checked here whatever the client
  // checked before sending.
  if (ServiceHasRule(command, 'S') && run.kind != 0)
    return Error(command, kErrRight, "Seul le super utilisateur peut exécuter cette commande.");
  // This rule shuts out only subscribers (kind 2), so super users and functional supports both
  // pass, whereas the S rule above lets only kind 0 through.
  if (ServiceHasRule(command, 'F') && run.kind == 2)
    return Error(command, kErrRight, "Seul un gestionnaire peut exécuter cette commande.");
  // Two different answers: a number absent from the catalogue is unknown, while one that is listed
  // but has no handler is not supported yet. Testing the handler first would hide the difference.
  if (FindCommand(command) == nullptr)
    return Error(command, kErrUnsupported, "Commande " + std::to_string(command) + " inconnue de ce service.");
  if (handler == nullptr)
    return Error(command, kErrUnsupported,
                 "La commande " + std::to_string(command) + " n'est pas encore prise en charge par ce service local.");

  // A subscriber account may name itself or nobody: with refId 7, the values 0 and 7 pass and 8 is
  // refused. It stands before the reach is examined, so it also covers commands that work on the
  // account alone.
  if (run.kind == 2 && run.envelopeSubscriber != 0 && run.envelopeSubscriber != run.refId)
    return Error(command, kErrRight, "Vous n'avez pas accès aux données de cet abonné.");

  // The reach says how much must be settled before the handler runs: nothing for Account,
  // otherwise a subscriber, and for Period a fiscal period as well. NamedSubscriber takes the id
  // from the command's data instead of the envelope, and that id goes through ResolveSubscriber
  // like the other.
  const CommandReach reach = ReachOf(command);
  if (reach != CommandReach::Account) {
    long long wanted = run.envelopeSubscriber;
    if (reach == CommandReach::NamedSubscriber) {
      long long fromData = 0;
      if (!run.HasDataInt("subscriber_id", fromData) || fromData <= 0)
        return Error(command, kErrInvalid, "L'identifiant de l'abonné est manquant.");
      wanted = fromData;
    }
    if (auto err = run.ResolveSubscriber(wanted)) return *err;
    if (reach == CommandReach::Period) {
      // The period is resolved after the subscriber it belongs to. The C rule is tested only in
      // this branch, so a command that must respect a closed period needs the Period reach.
      if (auto err = run.ResolvePeriod()) return *err;
      if (run.periodId == 0) return Error(command, kErrInvalid, "Cet abonné n'a aucun exercice fiscal.");
      if (ServiceHasRule(command, 'C') && run.periodStatus == 1)
        return Error(command, kErrClosed, "L'exercice fiscal est clôturé : cette opération n'est pas permise.");
    }
  }

  ServiceReply reply = handler->handler(run);
  // A failed commit replaces the handler's success, so the client is never told that unsaved data
  // was saved. The new code then also triggers the file clean-up below.
  if (reply.code == 0 && write && !txn.Commit()) {
    reply = Error(command, kErrInternal, "Erreur interne du service : enregistrement impossible.");
  }
  // The transaction does not cover the file system. A file the handler stored is removed here when
  // the command fails, or it would stay behind without the row that refers to it.
  if (reply.code != 0 && !run.writtenFile.empty()) {
    std::error_code ec;
    fs::remove(run.writtenFile, ec);
  }
  return reply;
}

// The table keys logins by their digest: a request may carry a login of
// megabytes, and the table's keys must stay small whatever comes.
static std::string FailureKey(const std::string& login) { return DigestHex(login); }

// Wall-clock time, because these values are stored in the database and compared by other processes
// and after restarts, which a steady clock would not allow.
static long long NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ServiceCore::LoginState ServiceCore::ReadLoginState(SqlConnection& conn, const std::string& login) {
  LoginState state;
  SqlStatement q(conn, "SELECT failures, locked_until FROM login_failures WHERE login_key = ?");
  q.Bind(1, FailureKey(login));
  if (q.Step()) {
    state.known = true;
    // Both conditions are needed, since an expired lock keeps its high count until the next
    // failure or success. With 5 failures and a lock until 1060, the login is locked at 1059 and
    // free at 1060, while known stays true.
    state.locked = q.Int(0) >= kMaxFailures && NowSeconds() < q.Int(1);
  } else if (q.Failed()) {
    // Without the store the sign-in cannot be counted: refused.
    state.failed = true;
  }
  return state;
}

void ServiceCore::NoteLoginResult(SqlConnection& conn, const std::string& login, const LoginState& state, bool ok) {
  const std::string key = FailureKey(login);
  if (ok) {
    // Only a login that failed before costs a write on success.
    if (state.known) {
      SqlStatement d(conn, "DELETE FROM login_failures WHERE login_key = ?");
      d.Bind(1, key).Run();
    }
    return;
  }
  // One statement, so that failures counted at once by several processes
  // all count: the row is locked by the update (PostgreSQL) or the file by
  // the write (SQLite). A count that reaches the limit starts the lock;
  // failures that were on their way meanwhile do not lift it; the next
  // failure after it ran out starts a new count.
  const long long now = NowSeconds();
  // With a limit of 5, the first failure inserts 1, the next three raise it to 4, and the fifth
  // stores 5 and a lock until now + 60. A sixth during the lock stores 6 and leaves the end alone,
  // as 6 is not the limit. After the lock ends, a failure restarts at 1. The CASE expressions all
  // see the row as it was before the update. ON CONFLICT needs login_key to be unique.
  SqlStatement u(conn,
                 "INSERT INTO login_failures (login_key, failures, locked_until, last_failure) VALUES (?, 1, 0, ?) "
                 "ON CONFLICT (login_key) DO UPDATE SET "
                 "failures = CASE WHEN login_failures.failures >= ? AND login_failures.locked_until <= ? THEN 1 "
                 "ELSE login_failures.failures + 1 END, "
                 "locked_until = CASE WHEN login_failures.failures + 1 = ? THEN ? ELSE login_failures.locked_until END, "
                 "last_failure = excluded.last_failure");
  // The placeholders follow the statement's text: 2 is the time of this failure, 3 and 4 test for
  // an expired lock, 5 and 6 start a new one. The current time is therefore bound twice.
  u.Bind(1, key).Bind(2, static_cast<int64_t>(now)).Bind(3, kMaxFailures).Bind(4, static_cast<int64_t>(now));
  u.Bind(5, kMaxFailures).Bind(6, static_cast<int64_t>(now + kLockSeconds));
  u.Run();
  // Counts of invented logins do not pile up for ever: a count with no
  // failure for a day and no running lock is forgotten.
  if (++failuresSincePrune_ % 1024 == 0) {
    SqlStatement p(conn, "DELETE FROM login_failures WHERE last_failure < ? AND locked_until < ?");
    p.Bind(1, static_cast<int64_t>(now - kForgetSeconds)).Bind(2, static_cast<int64_t>(now)).Run();
  }
}

ServiceReply ServiceCore::HandleUpdateDownload(std::string_view login, std::string_view signature,
                                               bool wantSignature) {
  // The reply starts as a refusal, and every early return below sends it unchanged. Unknown login,
  // wrong signature, lock and storage failure thus look the same from outside.
  ServiceReply r;
  r.httpStatus = 403;
  r.contentType = "text/plain; charset=utf-8";
  r.body = "refused";
  const std::string who(login);
  auto conn = pool_.Acquire();
  if (!conn) return r;
  const LoginState state = ReadLoginState(*conn, who);
  if (state.locked || state.failed) return r;
  SqlStatement q(*conn, "SELECT password_sealed FROM accounts WHERE login = ?");
  q.Bind(1, login);
  if (login.empty() || !q.Step()) {
    if (!q.Failed()) NoteLoginResult(*conn, who, state, false);
    return r;
  }
  auto password = vault_.Open(q.Text(0), login);
  if (!password) return r;
  std::string given(Trim(signature));
  for (char& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // This signature covers login and password only, for example the digest of "anna:abc", unlike a
  // command's, which also takes in the command number and timestamp.
  if (!ConstantTimeEquals(DigestHex(Utf8ToCp1252(who + ":" + *password)), given)) {
    NoteLoginResult(*conn, who, state, false);
    return r;
  }
  NoteLoginResult(*conn, who, state, true);
  // Whether an update exists is told only after the sign-in succeeded; before that the answer
  // stays 403.
  if (config_.updateFile.empty()) {
    r.httpStatus = 404;
    r.body = "no update";
    return r;
  }
  if (wantSignature) {
    if (config_.updateSignature.empty()) {
      r.httpStatus = 404;
      r.body = "no signature";
      return r;
    }
    r.httpStatus = 200;
    r.body = config_.updateSignature;
    return r;
  }
  // The file is read again for each download, while its sum and signature were fixed in Open.
  // Replacing it under a running service makes them disagree, so a new update needs a restart.
  auto bytes = ReadFileBytes(config_.updateFile);
  if (!bytes) {
    r.httpStatus = 404;
    r.body = "no update";
    return r;
  }
  r.httpStatus = 200;
  r.contentType = "application/octet-stream";
  r.body = std::move(*bytes);
  return r;
}

ServiceReply ServiceCore::UserGuide() const {
  ServiceReply r;
  r.contentType = "application/pdf";
  r.body = MakeSimplePdf({"Velmora - Guide de l'utilisateur", "",
                          "1. Connectez-vous avec votre identifiant et votre mot de passe.",
                          "2. Ajoutez vos documents PDF dans les enveloppes de l'exercice.",
                          "3. Pointez vos documents avec les lignes bancaires.",
                          "4. Consultez le grand livre, le journal et la TVA.",
                          "", "Service local de démonstration."});
  return r;
}

// ---------------------------------------------------------------------------

bool WriteFileWhole(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  const fs::path target(path);
  // The result is not checked: if the folder could not be made, the write below fails and reports
  // it.
  fs::create_directories(target.parent_path(), ec);
  std::string error;
  // The fs::path and the third argument select SaveFile's overload, so this is not a recursion.
  // Its error text is dropped and only success or failure is returned.
  return WriteFileWhole(target, bytes, error);
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  // Binary mode keeps Windows from translating line ends, which would change digests and damage
  // PDF files. An existing empty file gives an empty string; nullopt means it could not be opened.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool LooksLikePdf(std::string_view bytes) {
  if (bytes.size() < 16 || bytes.substr(0, 5) != "%PDF-") return false;
  // For 5000 bytes the search starts at 3976; a file of 1024 bytes or less is searched from its
  // beginning, which avoids wrapping the unsigned subtraction.
  const size_t tail = bytes.size() > 1024 ? bytes.size() - 1024 : 0;
  return bytes.find("%%EOF", tail) != std::string_view::npos;
}

bool LooksLikeJpeg(std::string_view bytes) {
  return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::string MakeSimplePdf(const std::vector<std::string>& lines) {
  // 12-point text starts at height 780 and each T* moves down 15 points. The 52nd line sits at 15
  // and the 53rd at 0, so longer input runs off the page; no second page is made.
  std::string content = "BT /F1 12 Tf 15 TL 56 780 Td\n";
  for (const auto& line : lines) {
    content += "(";
    for (char c : Utf8ToCp1252(line)) {
      // Parentheses delimit a PDF string and the backslash escapes, so each of them needs a
      // backslash in front or the text would end early.
      if (c == '(' || c == ')' || c == '\\') content += '\\';
      content += c;
    }
    content += ") Tj T*\n";
  }
  content += "ET\n";
  // The position in this list fixes the object number, index 0 being object 1. The references such
  // as "5 0 R" are written by hand, so inserting or reordering objects means renumbering them.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream"};
  // The second line is a PDF comment with four bytes above 127, the customary sign for transfer
  // tools that the file is binary.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at its number. The two
    // header lines take 15 bytes, so the first offset is 15.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char buf[24];
    // A cross-reference entry must be exactly 20 bytes, including the space before the newline,
    // because readers compute its position. The buffer of 24 leaves room for the terminator.
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
    pdf += buf;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Values are stored as lines are read, so names not mentioned keep what config held, a repeated
// name takes its last value, and after a failure the earlier lines have already been applied.
bool LoadServiceSettings(const std::string& path, ServiceConfig& config, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the settings file " + path;
    return false;
  }
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // The rest of the line is cut at the first #, wherever it stands, so a value cannot contain
    // one.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    if (Trim(line).empty()) continue;
    // Only the first equals sign separates, so "db = a=b" gives the name db and the value "a=b".
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = path + ":" + std::to_string(lineNo) + ": expected name = value";
      return false;
    }
    const std::string key(Trim(line.substr(0, eq))), value(Trim(line.substr(eq + 1)));
    long long n = 0;
    // Fills n and accepts both bounds; on failure it sets the error with the line number. Callers
    // may cast n only after it returned true.
    auto number = [&](long long min, long long max) {
      if (!ReadInteger(value, n) || n < min || n > max) {
        error = path + ":" + std::to_string(lineNo) + ": bad number for " + key;
        return false;
      }
      return true;
    };
    // An empty text value is accepted and equals not giving it: Open then derives data_dir or
    // key_file, but refuses an empty db.
    if (key == "db") config.dbPath = value;
    else if (key == "data_dir") config.dataDir = value;
    else if (key == "key_file") config.keyFile = value;
    else if (key == "app_sum") config.appSum = ToUpperHex(value);
    else if (key == "update_file") config.updateFile = value;
    else if (key == "update_signing_key") config.updateSigningKey = value;
    else if (key == "app_ver") {
      if (!number(0, 1000000)) return false;
      config.appVer = static_cast<int>(n);
    } else if (key == "max_upload_mb") {
      if (!number(1, 1024)) return false;
      // The upper bound of 1024 gives 1073741824 bytes, which still fits a 32-bit size_t.
      config.maxUploadBytes = static_cast<size_t>(n) * 1024 * 1024;
    } else if (key == "max_logo_kb") {
      if (!number(1, 65536)) return false;
      config.maxLogoBytes = static_cast<size_t>(n) * 1024;
    } else {
      error = path + ":" + std::to_string(lineNo) + ": unknown setting " + key;
      return false;
    }
  }
  return true;
}

}  // namespace velmora
