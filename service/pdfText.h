#pragma once
// The text a PDF file shows, read well enough to find one word in it: the
// number printed on an invoice the client sends. It reads the files the
// client's page layout writes (plain objects, Flate streams, fonts with a
// ToUnicode map or simple one-byte fonts), not every PDF there is.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The texts drawn between each BT and ET of every page's content, in
// drawing order, as UTF-8; a move to another line inside one text object
// becomes a blank. Empty when nothing can be read (no text, or a file this
// reader does not understand).
std::vector<std::string> PdfTextRuns(std::string_view pdf);

// True when one of the blank-separated words of the file's texts is exactly
// `word`.
bool PdfShowsWord(std::string_view pdf, std::string_view word);

// True when `number` is the word drawn right after the title "Facture" or
// "Avoir", where the client's layout prints an invoice's number: the same
// digits as a quantity or a date elsewhere on the page do not count.
bool PdfShowsInvoiceNumber(std::string_view pdf, std::string_view number);

}  // namespace velmora
