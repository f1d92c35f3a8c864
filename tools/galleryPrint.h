#pragma once
// The printed documents in the gallery: the signed-in subscriber's first
// invoice and first proposal printed to PDF as the screens print them, and
// their first page rendered to a PNG, so that the gallery shows what a
// subscriber's client receives. A subscriber without invoices gets a sample
// invoice on the subscriber's own letterhead.
#include <QString>
#include <QStringList>

#include <filesystem>

#include "protocol/store.h"

namespace velmora {

// Writes outDir/prefix-pdf-invoice.png (and -pdf-proposal.png when the store
// has a proposal); the paths written go to `written`, failures to `problems`.
void ShootPrintedPages(const Store& store, const std::filesystem::path& dataFolder, const QString& outDir,
                       const QString& prefix, QStringList& written, QStringList& problems);

}  // namespace velmora
