#pragma once
// What a command's handler works with: the request's data and files, the
// signed-in account, the subscriber and fiscal period settled for the
// command, and the storage, inside the command's one transaction. Handlers
// reach the storage through this object only, so that a change of storage
// stays here and in the sections, not in every handler.
#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/textValues.h"  // Trim, ReadInteger: the one rule for values
#include "service/serviceCore.h"
#include "service/storage.h"

namespace velmora {

class PayloadXml;

struct CommandContext {
  CommandContext(ServiceCore& c, SqlConnection& k, int cmd, pugi::xml_node d, const std::vector<UploadPart>& p)
      : core(c), conn(k), command(cmd), data(d), parts(p) {}
  ServiceCore& core;
  SqlConnection& conn;
  int command = 0;
  pugi::xml_node data;
  const std::vector<UploadPart>& parts;

  // The signed-in account.
  long long accountId = 0;
  int kind = -1;  // 0 super user, 1 functional support, 2 subscriber
  long long refId = 0;
  long long groupId = -1;  // the functional support's group
  std::string login;
  std::string name;
  // What the command works on.
  long long envelopeSubscriber = 0;
  long long subscriberId = 0;
  long long periodId = 0;
  int periodStatus = 0;

  std::string writtenFile;  // a file written by this command, removed when it does not commit

  ServiceReply Fail(int code, std::string_view message) const;
  // The envelope around the payload; manager marks a manager's sign-in.
  ServiceReply Success(PayloadXml& xml, bool manager = false) const;
  // A file answer: the raw bytes with HTTP 200.
  ServiceReply File(std::string contentType, std::string bytes) const;

  long long DataInt(const char* element, long long fallback = 0) const;
  bool HasDataInt(const char* element, long long& out) const;
  // The uploaded part of that form field, nullptr when none came.
  const UploadPart* Part(std::string_view field) const;
  // The PDF uploaded in that form field, or a refusal: none came, it is
  // larger than max_upload_mb, or it is not a PDF.
  std::optional<ServiceReply> UploadedPdf(std::string_view field, const UploadPart*& part) const;

  // May this account reach the subscriber's data?
  bool MayReach(long long subscriber) const;
  // Chooses the subscriber of a subscriber-data command (a refusal when the
  // account may not reach it).
  std::optional<ServiceReply> ResolveSubscriber(long long wanted);
  // The period named by <fiscal_period_id>, which must be the subscriber's,
  // else its latest one.
  std::optional<ServiceReply> ResolvePeriod();
  void LatestPeriod();
};

}  // namespace velmora
