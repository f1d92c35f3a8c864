#include "sales/pdf.h"

#include <utility>

namespace velmora {

TfrmPDF::TfrmPDF(const Store& store, std::filesystem::path dataFolder)
    : store_(store), dataFolder_(std::move(dataFolder)) {}

bool TfrmPDF::PrintDocument(const std::filesystem::path&, const TProposal*, const TInvoice*,
                            std::string* error) const {
  if (error) *error = "Impression PDF indisponible.";
  return false;
}

}  // namespace velmora
