/*
 * Carries a command from its data to the transport and guards the answer until it is read.
 * SendCommand checks permission, records lastCommand, wraps the data in an envelope and lets
 * StartExchange pick transfer mode and file from that lastCommand. DownloadDocument and the
 * uploads go round that path: they build their own job, block in RunAndWait and leave lastCommand
 * alone. Both paths share answerWaiting_, which is raised when a worker exchange completes and
 * blocks new exchanges until AnswerTaken lowers it.
 */
#include "protocol/commandChannel.h"

#include <filesystem>

#include "protocol/commandCatalogue.h"
#include "protocol/envelope.h"
#include "protocol/requestData.h"
#include "protocol/store.h"

namespace velmora {

CommandChannel::CommandChannel(Session& session, Store& store, std::string localDataFolder)
    : session_(session), store_(store), localDataFolder_(std::move(localDataFolder)) {}

void CommandChannel::SetCompletionHandler(std::function<void()> handler) {
  if (!handler) {
    sender_.SetCompletionHandler({});
    return;
  }
  // Without a handler nobody would call AnswerTaken, so the empty case above installs no wrapper
  // and the flag is never raised.
  sender_.SetCompletionHandler([this, handler = std::move(handler)] {
    // Raised before the handler runs: the handler may lead straight to AnswerTaken, and raising
    // the flag afterwards would undo that and leave the channel blocked.
    answerWaiting_ = true;
    handler();
  });
}

void CommandChannel::SetRefusalHandler(std::function<void(const std::string&)> handler) {
  refusalHandler_ = std::move(handler);
}

void CommandChannel::SetDownloadFileResolver(std::function<std::string(int command)> resolver) {
  resolver_ = std::move(resolver);
}

void CommandChannel::SetWaitPump(std::function<void()> pump) { pump_ = std::move(pump); }

std::string CommandChannel::DigestHex(std::string_view bytes) {
  md5_.Write(bytes);
  return HexLower(md5_.Digest());
}

std::string CommandChannel::LocalPath(const std::string& name) const {
  namespace fs = std::filesystem;
  // The char8_t cast makes the path read the bytes as UTF-8; plain char would be taken in the
  // platform's narrow encoding and could spoil accented folder names on Windows.
  const fs::path folder(reinterpret_cast<const char8_t*>(localDataFolder_.c_str()));
  const std::u8string joined = (folder / fs::path(reinterpret_cast<const char8_t*>(name.c_str()))).u8string();
  return std::string(joined.begin(), joined.end());
}

std::string CommandChannel::DownloadFileFor(int command) const {
  switch (command) {
    // With no resolver set the id part is empty, so the name is just ".pdf" in the local folder.
    case 42: return LocalPath((resolver_ ? resolver_(42) : std::string()) + ".pdf");
    // For subscriber 7 this gives "logo7.jpg".
    case 106: return LocalPath("logo" + std::to_string(store_.currentSubscriber.id) + ".jpg");
    case 107: return LocalPath("logo" + (resolver_ ? resolver_(107) : std::string()) + ".jpg");
    case 300: return LocalPath("ver" + std::to_string(VELMORA_BUILD) + ".rtf");
    case 400: return LocalPath("folder_help.xml");
    default: return {};
  }
}

bool CommandChannel::SendCommand(int command, std::string_view dataUtf8) {
  // Permission comes before the busy check, so a forbidden command gets its refusal text even
  // while another exchange runs.
  const int reason =
      CommandPermission(session_.signedIn, store_.signedInGroupId, store_.currentFiscalPeriod, command);
  if (reason != 0) {
    if (refusalHandler_) refusalHandler_(PermissionRefusalText(reason));
    return false;
  }
  // One request at a time: a second one would overwrite the job the worker
  // is carrying, and its answer would be read as the first one's.
  if (Busy()) return false;
  const int previous = session_.lastCommand;
  // Must be set before StartExchange, which derives the mode and the download file from it; a
  // failed start puts the previous number back.
  session_.lastCommand = command;
  std::string body = BuildEnvelope(session_, store_.currentFiscalPeriod, command, dataUtf8);
  if (!StartExchange(session_.ServiceUrl(), std::move(body))) {
    session_.lastCommand = previous;
    return false;
  }
  return true;
}

bool CommandChannel::StartExchange(const std::string& url, std::string body) {
  // Checked here as well because StartExchange is public and can be called without SendCommand.
  if (answerWaiting_) return false;
  TransferJob job;
  job.url = url;
  job.body = std::move(body);
  job.mode = WorkerTransferMode(session_.lastCommand);
  if (job.mode == kModeMultipart) {
    // The only worker upload: the subscriber's logo, prepared by the form.
    job.localFile = LocalPath("vesk_logo.jpg");
    job.fileField = "logo";
  } else if (job.mode == kModeDownload) {
    job.localFile = DownloadFileFor(session_.lastCommand);
  }
  return sender_.Start(std::move(job));
}

bool CommandChannel::DownloadDocument(int scandocId) {
  if (answerWaiting_) return false;  // would replace the answer not yet read
  const std::string id = std::to_string(scandocId);
  TransferJob job;
  job.url = session_.ServiceUrl();
  // This one download carries no fiscal period element.
  job.body = BuildEnvelope(session_, nullptr, 42, RequestData().Int("scandoc_id", scandocId).str());
  job.mode = kModeDownload;
  // The name comes from the argument and not from the resolver, so document 15 is written to
  // "15.pdf".
  job.localFile = LocalPath(id + ".pdf");
  return sender_.RunAndWait(std::move(job), pump_);
}

bool CommandChannel::Upload(int command, const std::string& element, int id,
                            const std::string& filePath, const std::string& fileField) {
  if (answerWaiting_) return false;  // would replace the answer not yet read
  TransferJob job;
  job.url = session_.ServiceUrl();
  // The id travels as the single data element, after the fiscal period if one is open.
  job.body = BuildEnvelope(session_, store_.currentFiscalPeriod, command, RequestData().Int(element, id).str());
  job.mode = kModeMultipart;
  job.localFile = filePath;
  job.fileField = fileField;
  return sender_.RunAndWait(std::move(job), pump_);
}

bool CommandChannel::UploadDocument(const std::string& filePath, int folderId) {
  return Upload(41, "folder_id", folderId, filePath, "scandoc");
}

bool CommandChannel::UploadInvoicePdf(const std::string& filePath, int invoiceId) {
  return Upload(64, "invoice_id", invoiceId, filePath, "invoice");
}

}  // namespace velmora
