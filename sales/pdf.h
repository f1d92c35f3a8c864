#pragma once
// The one page layout of invoices, credit notes and proposals, drawn on A4
// with QPdfWriter. Its callers (the proposals and invoices screens) name the
// file after the document id; the file is replaced whole or not at all.
#include <filesystem>
#include <string>

#include "protocol/store.h"

namespace velmora {

class TfrmPDF {
 public:
  // dataFolder holds the subscribers' logos ("logo" + id + ".jpg").
  TfrmPDF(const Store& store, std::filesystem::path dataFolder);

  // Exactly one of proposal and invoice is given (an invoice wins when both
  // are). False with a message in the user's language when the file could
  // not be written; an existing file at path is then left as it was.
  bool PrintDocument(const std::filesystem::path& path, const TProposal* proposal, const TInvoice* invoice,
                     std::string* error = nullptr) const;

 private:
  const Store& store_;
  std::filesystem::path dataFolder_;
};

}  // namespace velmora
