/*
 * Decides whether an entry may be booked, writes its request, and does the arithmetic of the split
 * lines. ValidateSaisie runs the checks in a fixed order and returns the first refusal.
 * BuildSaisieXml calls it first, then looks up the same records and reads the same texts again
 * without testing the results, so whatever it dereferences or parses must have been covered by a
 * check. Both share UsesMultiPost, which keeps them on the same branch, and nothing is remembered
 * between calls.
 */
#include "matching/saisieRules.h"

#include <charconv>
#include <cstdio>

#include "accounts/postLookups.h"
#include "documents/documentRules.h"
#include "protocol/requestData.h"
#include "protocol/textValues.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// Zero passes and a negative number fails. LineComplete does not look at the sign, so a line can
// be complete in the panel and still be refused here.
bool ReadNonNegative(std::string_view text, double& value) {
  return ReadSaisieAmount(text, value) && value >= 0;
}

SaisieCheck Refuse(MessagePair message, SaisieField field, std::string detail = {}) {
  // A default SaisieCheck counts as passed, which is why the checks below return {} for success.
  SaisieCheck check;
  check.passed = false;
  check.message = message;
  check.detail = std::move(detail);
  check.field = field;
  return check;
}

// The post against the transaction, by the first digit of its account:
// class 9 books without money moving, sales are class 7, purchases anything
// but class 7.
SaisieCheck CheckPostAgainstTransaction(const TProductAndServices& post, SaisieTransaction t, SaisieField field) {
  const std::string_view code = post.accountingCode;
  // An empty code becomes '\0', which matches neither '7' nor '9'; calling front() on an empty
  // view would be undefined.
  const char first = code.empty() ? '\0' : code.front();
  const bool nonMonetary = t == kSaisieNonMonetary;
  // This settles class 9 both ways, so the two tests after it only concern the other classes. A
  // code starting with 7 fits a client invoice, one starting with 6 a supplier invoice, and
  // neither fits a non-monetary entry.
  if ((!nonMonetary && first == '9') || (nonMonetary && first != '9'))
    return Refuse(msgTransactionPostMismatch, field);
  if (IsClientTransaction(t) && first != '7') return Refuse(msgNeedSalesPost, field);
  if (IsSupplierTransaction(t) && first == '7') return Refuse(msgNeedPurchasePost, field);
  return {};
}

SaisieCheck CheckDate(int day, int month, std::string_view year, SaisieField field) {
  DateTime date;
  if (!ReadDateRow(day, month, year, date)) return Refuse(msgDateIncorrect, field, DateRowText(day, month, year));
  return {};
}

// The split lines are used only for an invoice or a credit note: a
// non-monetary entry books on the one post chosen in the tree.
bool UsesMultiPost(const SaisieInput& in) { return in.multiPost && in.transaction != kSaisieNonMonetary; }

SaisieCheck CheckMultiPostLines(const Store& store, const SaisieInput& in) {
  // The index is -1 until a line has been passed, so a split entry with nothing accepted stops
  // here.
  if (in.multi.lastUsedLine < 0) return Refuse(msgMultiPostEmpty, SaisieField::MultiPost);
  for (int i = 0; i <= in.multi.lastUsedLine && i < kMultiPostLines; ++i) {
    const SaisieMultiLine& line = in.multi.lines[static_cast<size_t>(i)];
    const TProductAndServices* post = line.postId > 0 ? store.FindPost(line.postId) : nullptr;
    if (post == nullptr) return Refuse(msgMultiPostLinePost, SaisieField::MultiPost, std::to_string(i + 1));
    if (SaisieCheck c = CheckPostAgainstTransaction(*post, in.transaction, SaisieField::MultiPost); !c.passed)
      return c;
  }
  return {};
}

// Kept apart from CheckMultiPostLines because ValidateSaisie tests the total, the contact type and
// the invoice number between the two.
SaisieCheck CheckMultiPostAmounts(const SaisieInput& in) {
  for (int i = 0; i <= in.multi.lastUsedLine && i < kMultiPostLines; ++i) {
    const SaisieMultiLine& line = in.multi.lines[static_cast<size_t>(i)];
    double beforeTax = 0, vat = 0;
    if (!ReadNonNegative(line.beforeTaxText, beforeTax) || !ReadNonNegative(line.vatText, vat))
      return Refuse(msgMultiPostLineAmounts, SaisieField::MultiPost, std::to_string(i + 1));
  }
  return {};
}

SaisieField FieldOfElement(std::string_view problem) {
  // The problem text is expected to start with the element's name and a colon. Any other element
  // gives None, and BuildSaisieXml then shows the problem text itself.
  if (problem.starts_with("name:")) return SaisieField::Name;
  if (problem.starts_with("comment:")) return SaisieField::Comment;
  if (problem.starts_with("number:")) return SaisieField::Number;
  return SaisieField::None;
}

int FolderOfCode(const Store& store, std::string_view code) {
  const TAccountCode* account = store.FindAccountCode(code);
  return account != nullptr ? account->folder_id : 0;
}

// What every entry ends with: the document's invoice, the contact and the
// classification the entry comes from.
void AppendTail(const Store& store, const SaisieInput& in, const TClient& contact, RequestData& data) {
  const TScandoc* doc = store.FindScandoc(in.documentId);
  const TDocExtraInfo* extra = store.FindDocExtraInfo(in.documentId);
  // A document or classification that is not found is passed on as id 0.
  data.Int("invoice_id", doc != nullptr ? doc->invoice_id : 0)
      .Int("client_id", contact.id)
      .Text("code_of_contact", contact.code_of_contact)
      .Int("extra_info_id", extra != nullptr ? extra->id : 0);
}

DateTime RowDate(int day, int month, std::string_view year) {
  DateTime date;
  // The result is not tested, so this is only for rows that ValidateSaisie has already accepted.
  ReadDateRow(day, month, year, date);
  return date;
}

}  // namespace

// --- multi-post lines ---

bool SaisieMultiPost::LineComplete(int line) const {
  if (line < 0 || line >= kMultiPostLines) return false;
  const SaisieMultiLine& l = lines[static_cast<size_t>(line)];
  double beforeTax = 0, vat = 0;
  return l.postId > 0 && ReadSaisieAmount(l.beforeTaxText, beforeTax) && ReadSaisieAmount(l.vatText, vat);
}

bool SaisieMultiPost::Next(int line) {
  if (!LineComplete(line)) return false;
  if (line > lastUsedLine) lastUsedLine = line;
  // On the last line, index 4, there is no next one and activeLine keeps its value.
  if (line < kMultiPostLines - 1) activeLine = line + 1;
  return true;
}

MultiPostTotals SaisieMultiPost::Totals() const {
  MultiPostTotals totals;
  double beforeTax = 0, vat = 0;
  for (int i = 0; i <= lastUsedLine && i < kMultiPostLines; ++i) {
    // An incomplete line inside the used range adds nothing to the sums and is not counted in
    // totals.lines.
    if (!LineComplete(i)) continue;
    const SaisieMultiLine& l = lines[static_cast<size_t>(i)];
    double b = 0, v = 0;
    ReadSaisieAmount(l.beforeTaxText, b);
    ReadSaisieAmount(l.vatText, v);
    beforeTax += b;
    vat += v;
    ++totals.lines;
  }
  // Fifteen significant digits, as the request writes them: 0.1 + 0.2 is 0.3.
  totals.beforeTax = RoundAmount(10, beforeTax);
  totals.vat = RoundAmount(10, vat);
  return totals;
}

std::string MultiPostBeforeTaxTotalText(const MultiPostTotals& totals) {
  // Two blanks here and one after "TOTAL TVA:" make both prefixes eleven characters long.
  return "TOTAL HT:  " + RequestAmount(totals.beforeTax);
}

std::string MultiPostVatTotalText(const MultiPostTotals& totals) { return "TOTAL TVA: " + RequestAmount(totals.vat); }

std::string TwoDecimals(double x) {
  char buffer[64];
  // std::to_chars writes "." whatever the locale. A value too long for the buffer in fixed
  // notation, such as 1e100, gives an empty text.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Round2(x), std::chars_format::fixed, 2);
  if (ec != std::errc()) return {};
  std::string text(buffer, end);
  // A tiny negative such as -0.001 can come out as minus zero; the sign is dropped.
  if (text == "-0.00") text = "0.00";
  return text;
}

// --- dates and amounts ---

int ExpandYear(int year) { return year >= 0 && year < 100 ? 2000 + year : year; }

bool ReadDateRow(int day, int month, std::string_view yearText, DateTime& date) {
  const std::string_view text = Trim(yearText);
  int year = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), year);
  // Parsing stops at the first character that is not a digit, so the end test is what refuses
  // "2015x". On every failure the caller's date stays untouched.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  // Expanded before the day is checked, so 29 February with "16" is tested in 2016.
  year = ExpandYear(year);
  if (!IsValidDate(year, month, day)) return false;
  date = EncodeDate(year, month, day);
  return true;
}

std::string DateRowText(int day, int month, std::string_view yearText) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/", day, month);
  // The year stays as typed: 31, 2 and "15" give "31/02/15", so the user recognises the input.
  return buffer + std::string(Trim(yearText));
}

bool ReadSaisieAmount(std::string_view text, double& value) { return ReadClassifiedAmount(text, value); }

// --- validation ---

SaisieCheck ValidateSaisie(const Store& store, const SaisieInput& in) {
  const TClient* contact = in.contactId > 0 ? store.FindClient(in.contactId) : nullptr;
  if (contact == nullptr) return Refuse(msgContactMustBeSelected, SaisieField::Contact);
  const bool nonMonetary = in.transaction == kSaisieNonMonetary;
  double amount = 0;

  // For this kind of contact the post comes from the contact's own account. The chosen post, the
  // split lines, the number, the separate tax amounts and the second date are not looked at.
  if (contact->supplier == kContactOther) {
    if (FindTopPostByAccountCode(store, contact->acc) == nullptr)
      return Refuse(msgContactAccountIncorrect, SaisieField::Contact);
    if (!nonMonetary && !ReadNonNegative(in.amountText, amount))
      return Refuse(msgIncorrectAmountTTC, SaisieField::Amount);
    return CheckDate(in.day1, in.month1, in.year1, SaisieField::Date1);
  }

  if (UsesMultiPost(in)) {
    if (SaisieCheck c = CheckMultiPostLines(store, in); !c.passed) return c;
  } else {
    // postId only has a meaning once an actual post is chosen, so both other choices are refused
    // before the lookup.
    if (in.postChoice == PostChoice::None) return Refuse(msgSelectPoste, SaisieField::Post);
    if (in.postChoice == PostChoice::Branch) return Refuse(msgChooseOneOfSubPoste, SaisieField::Post);
    const TProductAndServices* post = store.FindPost(in.postId);
    if (post == nullptr) return Refuse(msgPostNoLongerExists, SaisieField::Post);
    if (SaisieCheck c = CheckPostAgainstTransaction(*post, in.transaction, SaisieField::Post); !c.passed) return c;
  }

  // A non-monetary entry sends no amounts, number or second date, so none of them can refuse it.
  if (nonMonetary) return CheckDate(in.day1, in.month1, in.year1, SaisieField::Date1);

  if (!ReadNonNegative(in.amountText, amount)) return Refuse(msgIncorrectAmountTTC, SaisieField::Amount);
  const int kind = contact->supplier;
  // A contact of kind 2 fits both sides; a supplier, kind 1, is refused for a client invoice or
  // credit note.
  if ((IsClientTransaction(in.transaction) && kind != kContactClient && kind != kContactBoth) ||
      (IsSupplierTransaction(in.transaction) && kind != kContactSupplier && kind != kContactBoth))
    return Refuse(msgContactTypeMismatch, SaisieField::Contact);
  if (Trim(in.number).empty()) return Refuse(msgInvoiceNumberEmpty, SaisieField::Number);

  if (UsesMultiPost(in)) {
    if (SaisieCheck c = CheckMultiPostAmounts(in); !c.passed) return c;
  } else {
    // Only the verdict counts here; the value is dropped and BuildSaisieXml reads the text again.
    double part = 0;
    if (!ReadNonNegative(in.beforeTaxText, part)) return Refuse(msgBeforeTaxIncorrect, SaisieField::BeforeTax);
    if (!ReadNonNegative(in.vatText, part)) return Refuse(msgVatIncorrect, SaisieField::Vat);
  }
  if (SaisieCheck c = CheckDate(in.day1, in.month1, in.year1, SaisieField::Date1); !c.passed) return c;
  return CheckDate(in.day2, in.month2, in.year2, SaisieField::Date2);
}

// --- the request ---

SaisieRequest BuildSaisieXml(const Store& store, const SaisieInput& in) {
  SaisieRequest out;
  out.problem = ValidateSaisie(store, in);
  if (!out.problem.passed) return out;
  // Dereferenced without a test because the validation above has found this contact in the same
  // store. The post lookups below rest on the same ground.
  const TClient& contact = *store.FindClient(in.contactId);
  const bool nonMonetary = in.transaction == kSaisieNonMonetary;
  const DateTime date1 = RowDate(in.day1, in.month1, in.year1);
  RequestData data;

  if (contact.supplier == kContactOther) {
    const TProductAndServices& post = *FindTopPostByAccountCode(store, contact.acc);
    // Here transtype is 1 for a receipt and 2 for everything else, unlike the other branch, which
    // sends the transaction's own value.
    data.Int("category_id", post.id)
        .Int("subtype_id", FolderOfCode(store, post.accountingCode))
        .Int("matching_type", nonMonetary ? 0 : 2)
        .Int("scandoc_id", in.documentId)
        .Text("name", Trim(in.name))
        .Text("comment", Trim(in.comment))
        .Date("date", date1)
        .Int("transtype", in.transaction == kSaisieReceipt ? 1 : 2);
    if (!nonMonetary) {
      double amount = 0;
      ReadSaisieAmount(in.amountText, amount);
      data.Amount("amount", Round2(amount)).Int("vat", 0);
    }
    data.Text("accountingcode", post.accountingCode);
  } else {
    const bool multi = UsesMultiPost(in);
    data.Int("matching_type", nonMonetary ? 0 : 4)
        .Int("scandoc_id", in.documentId)
        .Text("name", Trim(in.name))
        .Text("comment", Trim(in.comment))
        .Date("date", date1);
    // A split entry has no single post; its category, folder and account code go out as lists
    // further down.
    const TProductAndServices* post = multi ? nullptr : store.FindPost(in.postId);
    if (post != nullptr)
      data.Int("category_id", post->id).Int("subtype_id", FolderOfCode(store, post->accountingCode));
    // The boxes count only for a contact that is purely client or purely supplier. For kind 2 no
    // caisse element is written, whatever is ticked.
    if (contact.supplier == kContactClient && in.checkBox1) data.Int("caisse", 1);
    if (contact.supplier == kContactSupplier && in.checkBox1) data.Int("caisse", 2);
    if (contact.supplier == kContactSupplier && in.checkBox2) data.Int("caisse", 3);
    if (!nonMonetary) {
      // The numbering crosses here: the second row, the due date, goes out as date1, and the first
      // row, the invoice date, as date2 as well as date.
      data.Int("transtype", in.transaction)
          .Date("date1", RowDate(in.day2, in.month2, in.year2))
          .Date("date2", date1)
          .Text("number", Trim(in.number));
      if (multi) {
        // Five parallel lists: position k in each belongs to the same line, so every pass must
        // append exactly once to all of them. With lastUsedLine 1 each list holds two items.
        CommaList beforeTax, vat, posts, folders, codes;
        for (int i = 0; i <= in.multi.lastUsedLine && i < kMultiPostLines; ++i) {
          const SaisieMultiLine& line = in.multi.lines[static_cast<size_t>(i)];
          const TProductAndServices& linePost = *store.FindPost(line.postId);
          double b = 0, v = 0;
          ReadSaisieAmount(line.beforeTaxText, b);
          ReadSaisieAmount(line.vatText, v);
          beforeTax.Amount(b);
          vat.Amount(v);
          posts.Int(linePost.id);
          folders.Int(FolderOfCode(store, linePost.accountingCode));
          codes.Text(linePost.accountingCode);
        }
        // The lists reuse the element names that carry single values in the other branch, with
        // multi_post set to 1 beside them.
        data.Int("multi_post", 1)
            .List("amount", beforeTax)
            .List("vat", vat)
            .List("category_id", posts)
            .List("subtype_id", folders)
            .List("accountingcode", codes);
      } else {
        double b = 0, v = 0;
        ReadSaisieAmount(in.beforeTaxText, b);
        ReadSaisieAmount(in.vatText, v);
        data.Amount("amount", Round2(b)).Amount("vat", Round2(v));
        if (post != nullptr) data.Text("accountingcode", post->accountingCode);
      }
    }
  }
  AppendTail(store, in, contact, data);

  // Asked once, after the last element is added, so it covers the tail too. On a refusal out.data
  // stays empty.
  if (!data.Sendable()) {
    const SaisieField field = FieldOfElement(data.Problem());
    // When the field is known the user is sent to it and the message stands alone; otherwise the
    // raw problem follows in brackets.
    out.problem = Refuse(msgTextUnsendable, field, field == SaisieField::None ? " (" + data.Problem() + ")" : "");
    return out;
  }
  out.data = data.str();
  return out;
}

}  // namespace velmora
