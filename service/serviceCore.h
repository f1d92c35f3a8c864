#pragma once
// The local service: reads one signed request, checks who sends it and what
// that account may reach, runs the command in one transaction of its store and
// answers with the envelope and gzip payload the client reads. The HTTP
// layer (service/httpServer.h) only moves bytes in and out of it.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/passwordVault.h"
#include "service/storage.h"

namespace velmora {

struct ServiceConfig {
  std::string dbPath;
  std::string dataDir;   // stored files: docs/<id>.pdf, logos/<subscriber id>.jpg; "" = <db>.files
  std::string keyFile;   // the password key; "" = <db>.key, created when missing
  int appVer = 205;      // the newest client build announced in <AppVer>
  std::string appSum;    // its installer's MD5 in <AppSum>; computed from updateFile when empty
  std::string updateFile;                      // served by /vesk/updateAppNewVer.php; "" = none
  std::string updateSigningKey;  // PEM Ed25519 private key that signs updateFile at start-up; "" = unsigned
  std::string updateSignature;   // updateFile's detached signature, hex; made from updateSigningKey when empty
  size_t maxUploadBytes = 20u * 1024u * 1024u;  // one uploaded PDF
  size_t maxLogoBytes = 1024u * 1024u;          // one uploaded logo
};

// Reads "name = value" lines (# starts a comment) into the config: db,
// data_dir, key_file, app_ver, app_sum, update_file, update_signing_key,
// max_upload_mb, max_logo_kb. False, with the reason, on an unknown name or a bad value.
bool LoadServiceSettings(const std::string& path, ServiceConfig& config, std::string& error);

// One part of a multipart upload.
struct UploadPart {
  std::string name;      // form field name
  std::string fileName;  // as the client named it (may be empty)
  std::string content;
};

struct ServiceReply {
  int httpStatus = 200;
  std::string contentType = "text/xml; charset=iso-8859-1";
  std::string body;
  int command = 0;  // for the request log
  int code = 0;     // 0 success; the envelope's code otherwise
};

// Error codes of the envelope.
enum ServiceError {
  kErrLogin = 1,        // unknown login, wrong password or signature
  kErrRight = 2,        // the account may not do this
  kErrClosed = 3,       // the fiscal period is closed
  kErrInvalid = 4,      // the data of the command is not acceptable
  kErrNotFound = 5,     // the record or file does not exist
  kErrUnsupported = 6,  // a command this service does not run (yet)
  kErrInternal = 7,     // storage failure
  kErrMalformed = 8,    // the request is not a readable envelope
};

class ServiceCore {
 public:
  // Opens (and creates) the database, the data folder and the key.
  static std::unique_ptr<ServiceCore> Open(const ServiceConfig& config, std::string& error);

  // POST /vesk/index_v200.php: body is the request document (the field
  // "inputmessage" of a multipart post), parts the uploaded files.
  ServiceReply HandleCommand(std::string_view body, const std::vector<UploadPart>& parts = {});
  // POST /vesk/updateAppNewVer.php (form fields login and signature): the
  // update, or with wantSignature (form field sig=1) its detached signature.
  ServiceReply HandleUpdateDownload(std::string_view login, std::string_view signature, bool wantSignature = false);
  // GET /kerbridge/GuideUtilisateur.pdf
  ServiceReply UserGuide() const;

  // Accounts. The login must be unused by every kind of account.
  // kind 0 super user, 1 functional support (refId its id), 2 subscriber.
  bool AddAccount(SqlConnection& conn, std::string_view login, std::string_view password, int kind, long long refId,
                  std::string_view name);
  bool IsEmpty();
  // The password as stored for that login ("" when it cannot be sealed).
  std::string SealPassword(std::string_view password, std::string_view login) const {
    return vault_.Seal(password, login);
  }

  SqlPool& Pool() { return pool_; }
  const ServiceConfig& Config() const { return config_; }
  std::string DocumentPath(long long scandocId) const;
  std::string LogoPath(long long subscriberId) const;

 private:
  ServiceCore(const ServiceConfig& config, const PasswordVault::Key& key);
  // Reads the envelope, signs the account in, applies the catalogue's rules
  // and settles the subscriber and period, then runs the command's handler
  // from service/commands/.
  ServiceReply RunCommand(std::string_view body, const std::vector<UploadPart>& parts);

  // Repeated failed sign-ins: after kMaxFailures in a row a login is refused
  // for kLockSeconds, whatever password comes, so passwords cannot be
  // guessed at network speed. A success clears the count. The counts live
  // in the database (login_failures), so that every process over it counts
  // the same failures.
  static constexpr int kMaxFailures = 5;
  static constexpr int kLockSeconds = 60;
  static constexpr long long kForgetSeconds = 24 * 3600;
  struct LoginState {
    bool known = false;   // the login has failures counted
    bool locked = false;  // refused whatever password comes
    bool failed = false;  // the store did not answer: nothing can be counted
  };
  LoginState ReadLoginState(SqlConnection& conn, const std::string& login);
  void NoteLoginResult(SqlConnection& conn, const std::string& login, const LoginState& state, bool ok);

  ServiceConfig config_;
  PasswordVault vault_;
  SqlPool pool_;
  std::atomic<unsigned> failuresSincePrune_{0};
};

// Creates the file's folder, then writes it whole or not at all (SaveFile).
bool WriteFileWhole(const std::string& path, std::string_view bytes);
std::optional<std::string> ReadFileBytes(const std::string& path);

// A small, valid one-page PDF showing the lines (UTF-8; written with the
// standard WinAnsi fonts, so Windows-1252 characters only).
std::string MakeSimplePdf(const std::vector<std::string>& lines);
// True for bytes that are a PDF file: the "%PDF-" header and an "%%EOF"
// marker in the last kilobyte.
bool LooksLikePdf(std::string_view bytes);
// True for bytes that begin as a JPEG file (SOI followed by a marker).
bool LooksLikeJpeg(std::string_view bytes);

}  // namespace velmora
