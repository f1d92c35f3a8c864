#include "tools/storeJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "protocol/cp1252.h"
#include "protocol/parser.h"

namespace velmora {
namespace {

// A small JSON writer: objects and arrays nest, commas come by themselves.
class Json {
 public:
  std::string Take() { return std::move(out_); }

  Json& Key(std::string_view name) {
    Separate();
    String(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
  }

  void Begin(char open) {
    Separate(open == '{');
    out_ += open;
    first_.push_back(true);
  }
  void End(char close) {
    first_.pop_back();
    if (first_.empty()) out_ += '\n';
    out_ += close;
  }

  void Value(int v) {
    Separate();
    out_ += std::to_string(v);
  }
  void Value(bool v) {
    Separate();
    out_ += v ? "true" : "false";
  }
  void Value(double v) {
    Separate();
    if (!std::isfinite(v)) {
      out_ += "null";
      return;
    }
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, res.ptr);
  }
  void Value(DateTime d) { Value(std::string_view(ToIsoDateTime(d))); }
  void Value(std::string_view s) {
    Separate();
    String(s);
  }
  void Value(const std::string& s) { Value(std::string_view(s)); }
  void Value(const char* s) { Value(std::string_view(s)); }
  void Null() {
    Separate();
    out_ += "null";
  }

  template <class V>
  void Field(std::string_view name, const V& v) {
    Key(name);
    Value(v);
  }

 private:
  // Top-level keys and the records of top-level lists start a line.
  void Separate(bool objectStart = false) {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
    if (first_.size() == 1 || (first_.size() == 2 && objectStart)) out_ += '\n';
  }

  void String(std::string_view s) {
    // Texts are UTF-8; anything else is shown as the Windows-1252 it most
    // likely was rather than producing invalid JSON.
    std::string repaired;
    if (!IsValidUtf8(s)) {
      repaired = Cp1252ToUtf8(s);
      s = repaired;
    }
    out_ += '"';
    for (char c : s) {
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out_ += buf;
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }

  std::string out_;
  std::vector<bool> first_;
  bool afterKey_ = false;
};

void Write(Json& j, const TAccountCode& r) {
  j.Field("id", r.id);
  j.Field("code", r.code);
  j.Field("desc", r.desc);
  j.Field("folder_id", r.folder_id);
  j.Field("cname", r.cname);
  j.Field("matching", r.matching);
  j.Field("budget", r.budget);
  j.Field("nosub", r.nosub);
  j.Field("tiers", r.tiers);
  j.Field("debOrCred", r.debOrCred);
  j.Field("vat", r.vat);
  j.Field("dosier", r.dosier);
}

void Write(Json& j, const TProductAndServices& r) {
  j.Field("id", r.id);
  j.Field("parent_id", r.parent_id);
  j.Field("accountingCode", r.accountingCode);
  j.Field("name", r.name);
  j.Field("comment", r.comment);
  j.Field("vat", r.vat);
  j.Field("positiveBalance", r.positiveBalance);
}

void Write(Json& j, const TCategories& r) {
  j.Field("id", r.id);
  j.Field("parent_id", r.parent_id);
  j.Field("name", r.name);
  j.Field("comment", r.comment);
  j.Field("vat", r.vat);
  j.Field("retailPrice", r.retailPrice);
  j.Field("unittype", r.unittype);
}

void Write(Json& j, const TClient& r) {
  j.Field("id", r.id);
  j.Field("legalName", r.legalName);
  j.Field("paymentMethod", r.paymentMethod);
  j.Field("address1", r.address1);
  j.Field("address2", r.address2);
  j.Field("postalCode", r.postalCode);
  j.Field("town", r.town);
  j.Field("country", r.country);
  j.Field("origin", r.origin);
  j.Field("phone", r.phone);
  j.Field("fax", r.fax);
  j.Field("email", r.email);
  j.Field("contactName", r.contactName);
  j.Field("contactPrename", r.contactPrename);
  j.Field("webSite", r.webSite);
  j.Field("status", r.status);
  j.Field("vats", r.vats);
  j.Field("clientType", r.clientType);
  j.Field("comments", r.comments);
  j.Field("supplier", r.supplier);
  j.Field("code_of_contact", r.code_of_contact);
  j.Field("acc", r.acc);
  j.Field("positiveAsClient", r.positiveAsClient);
  j.Field("positiveAsSupplier", r.positiveAsSupplier);
}

template <class Range>
void Array(Json& j, std::string_view name, const Range& values) {
  j.Key(name);
  j.Begin('[');
  for (const auto& v : values) j.Value(v);
  j.End(']');
}

void Write(Json& j, const TBudget& r) {
  j.Field("id", r.id);
  j.Field("productandservice_id", r.productandservice_id);
  j.Field("acc", r.acc);
  j.Field("total", r.total);
  Array(j, "amounts", r.amounts);
  Array(j, "comments", r.comments);
  j.Field("year", r.year);
  j.Field("distrib", r.distrib);
  j.Field("debit", r.debit);
}

void Write(Json& j, const TScandoc& r) {
  j.Field("id", r.id);
  j.Field("dateText", r.dateText);
  j.Field("date", r.date);
  j.Field("name", r.name);
  j.Field("subtype_id", r.subtype_id);
  j.Field("category_id", r.category_id);
  j.Field("date_creation", r.date_creation);
  j.Field("invoice_id", r.invoice_id);
  j.Field("status", r.status);
  j.Field("number", r.number);
  j.Field("accstatus", r.accstatus);
  j.Field("comment", r.comment);
  j.Field("deleted", r.deleted);
  j.Field("validated", r.validated);
  j.Field("engage", r.engage);
}

void Write(Json& j, const TDocExtraInfo& r) {
  j.Field("id", r.id);
  j.Field("doc_id", r.doc_id);
  j.Field("doc_type", r.doc_type);
  j.Field("client_id", r.client_id);
  j.Field("name", r.name);
  j.Field("comment", r.comment);
  j.Field("number", r.number);
  j.Field("amount", r.amount);
  j.Field("vat", r.vat);
  j.Field("date1", r.date1);
  j.Field("date2", r.date2);
  j.Field("transtype", r.transtype);
  j.Field("dosier", r.dosier);
}

void Write(Json& j, const TProposalJob& r) {
  j.Field("category_id", r.category_id);
  j.Field("type_id", r.type_id);
  j.Field("details", r.details);
  j.Field("amount", r.amount);
  j.Field("vat", r.vat);
  j.Field("discount_type", r.discount_type);
  j.Field("discount_value", r.discount_value);
  j.Field("num", r.num);
  j.Field("id", r.id);
  j.Field("id1", r.id1);
  j.Field("id2", r.id2);
}

template <class T>
void Records(Json& j, std::string_view name, const OwnedList<T>& list);

void Write(Json& j, const TProposal& r) {
  j.Field("id", r.id);
  j.Field("number", r.number);
  j.Field("date", r.date);
  j.Field("client_id", r.client_id);
  j.Field("status", r.status);
  Records(j, "jobs", r.jobs);
  j.Field("totalTTC", r.totalTTC);
  j.Field("totalVAT", r.totalVAT);
  j.Field("responsible", r.responsible);
}

void Write(Json& j, const TInvoice& r) {
  j.Field("id", r.id);
  j.Field("number", r.number);
  j.Field("proposal_id", r.proposal_id);
  j.Field("client_id", r.client_id);
  j.Field("deadline", r.deadline);
  j.Field("day_creation", r.day_creation);
  j.Field("status", r.status);
  j.Field("hasJobs", r.hasJobs);
  Records(j, "jobs", r.jobs);
  j.Field("totalTTC", r.totalTTC);
  j.Field("totalVAT", r.totalVAT);
  j.Field("totalDiscount", r.totalDiscount);
  j.Field("invoice_type", r.invoice_type);
  j.Field("ex1", r.ex1);
  j.Field("ex2", r.ex2);
  j.Field("responsible", r.responsible);
}

void Write(Json& j, const TSubscriberExtraInfo& x) {
  const std::pair<const char*, const std::string*> fields[] = {
      {"ext1", &x.ext1},
      {"ext2", &x.ext2},
      {"ext3", &x.ext3},
      {"ext4", &x.ext4},
      {"ext5", &x.ext5},
      {"ext6", &x.ext6},
      {"ext7", &x.ext7},
      {"ext8", &x.ext8},
      {"ext9", &x.ext9},
      {"ext10", &x.ext10},
      {"ext11", &x.ext11},
      {"ext12", &x.ext12},
      {"ext13", &x.ext13},
      {"ext14", &x.ext14},
      {"ext15", &x.ext15},
      {"ext16", &x.ext16},
      {"client_code", &x.client_code},
      {"supplier_code", &x.supplier_code},
      {"journal_code1", &x.journal_code1},
      {"journal_code2", &x.journal_code2},
      {"journal_code3", &x.journal_code3},
      {"journal_code4", &x.journal_code4},
      {"journal_code5", &x.journal_code5},
      {"journal_code6", &x.journal_code6},
      {"journal_code7", &x.journal_code7},
      {"journal_code8", &x.journal_code8},
      {"journal_code9", &x.journal_code9},
  };
  for (const auto& [name, value] : fields) j.Field(name, *value);
}

void Write(Json& j, const TSubscriber& r) {
  j.Field("id", r.id);
  j.Field("group_id", r.group_id);
  j.Field("login", r.login);
  // A support dump is read and passed around; the password is not its business.
  j.Field("password", r.password.empty() ? "" : "********");
  j.Field("legalname", r.legalname);
  j.Field("vattype", r.vattype);
  j.Field("company_legal_type", r.company_legal_type);
  j.Field("siret", r.siret);
  j.Field("rcs", r.rcs);
  j.Field("vat_num", r.vat_num);
  j.Field("capital", r.capital);
  j.Field("manager_social_status", r.manager_social_status);
  j.Field("naf", r.naf);
  j.Field("bank_accounting_number", r.bank_accounting_number);
  j.Field("bank_code_number", r.bank_code_number);
  j.Field("bank_branch_code_number", r.bank_branch_code_number);
  j.Field("bank_rib", r.bank_rib);
  j.Field("bank_name", r.bank_name);
  j.Field("bank_address_street", r.bank_address_street);
  j.Field("bank_address_postalcode", r.bank_address_postalcode);
  j.Field("bank_address_town", r.bank_address_town);
  j.Field("address1", r.address1);
  j.Field("address2", r.address2);
  j.Field("postalcode", r.postalcode);
  j.Field("town", r.town);
  j.Field("country", r.country);
  j.Field("phone", r.phone);
  j.Field("fax", r.fax);
  j.Field("email", r.email);
  j.Field("website", r.website);
  j.Field("contactname", r.contactname);
  j.Field("contactprename", r.contactprename);
  j.Field("origin_of_vat", r.origin_of_vat);
  j.Field("clients_country_type", r.clients_country_type);
  j.Field("financial_start_date", r.financial_start_date);
  j.Field("financial_end_date", r.financial_end_date);
  j.Field("proposal_num", r.proposal_num);
  j.Field("invoice_num", r.invoice_num);
  j.Field("invoice_deadline_type", r.invoice_deadline_type);
  j.Field("accounting_firm_name", r.accounting_firm_name);
  j.Field("accounting_firm_address", r.accounting_firm_address);
  j.Field("accounting_firm_phone", r.accounting_firm_phone);
  j.Field("status", r.status);
  j.Field("origin", r.origin);
  j.Field("comments", r.comments);
  j.Field("date_creation", r.date_creation);
  j.Field("logo", r.logo);
  j.Field("iban", r.iban);
  j.Field("swift", r.swift);
  j.Field("internal_invoice", r.internal_invoice);
  j.Field("accounting_type", r.accounting_type);
  j.Field("contractant", r.contractant);
  j.Key("extra");
  j.Begin('{');
  Write(j, r.extra);
  j.End('}');
}

void Write(Json& j, const TFuncSupport& r) {
  j.Field("id", r.id);
  j.Field("group_id", r.group_id);
  j.Field("name", r.name);
  j.Field("login", r.login);
}

void Write(Json& j, const TGroup& r) {
  j.Field("id", r.id);
  j.Field("name", r.name);
}

void Write(Json& j, const TNafCode& r) {
  j.Field("code", r.code);
  j.Field("desc", r.desc);
}

void Write(Json& j, const TBankflow& r) {
  j.Field("id", r.id);
  j.Field("date1", r.date1);
  j.Field("debit", r.debit);
  j.Field("credit", r.credit);
  j.Field("label", r.label);
  j.Field("comment", r.comment);
  j.Field("balance", r.balance);
  j.Field("matched", r.matched);
  j.Field("source", r.source);
}

void Write(Json& j, const TJournal& r) {
  j.Field("id", r.id);
  j.Field("date", r.date);
  j.Field("date_lettrage", r.date_lettrage);
  j.Field("doctype", r.doctype);
  j.Field("scandoc_id", r.scandoc_id);
  j.Field("category_id", r.category_id);
  j.Field("credit", r.credit);
  j.Field("debit", r.debit);
  j.Field("label", r.label);
  j.Field("date_creation", r.date_creation);
  j.Field("vat", r.vat);
  j.Field("parent_id", r.parent_id);
  j.Field("acc", r.acc);
  j.Field("client_id", r.client_id);
  j.Field("transaction_type", r.transaction_type);
  j.Field("tier_sasie", r.tier_sasie);
}

void Write(Json& j, const TFolder& r) {
  j.Field("id", r.id);
  j.Field("desc", r.desc);
  j.Field("reserved", r.reserved);
  Records(j, "subFolders", r.subFolders);
}

void Write(Json& j, const TFolderHelp& r) {
  j.Field("id", r.id);
  j.Field("name", r.name);
  j.Field("title", r.title);
  Array(j, "items", r.items);
  Array(j, "paragraphs", r.paragraphs);
}

void Write(Json& j, const TMatchLine& r) {
  j.Field("scandoc_id", r.scandoc_id);
  j.Field("bankflow_id", r.bankflow_id);
  j.Field("debit", r.debit);
  j.Field("credit", r.credit);
  j.Field("post_id", r.post_id);
  j.Field("folder_id", r.folder_id);
}

void Write(Json& j, const TInitialPost& r) {
  j.Field("id", r.id);
  j.Field("poste_id", r.poste_id);
  j.Field("debit", r.debit);
  j.Field("credit", r.credit);
}

void Write(Json& j, const TFiscalPeriod& r) {
  j.Field("id", r.id);
  j.Field("date_start", r.date_start);
  j.Field("date_end", r.date_end);
  j.Field("status", r.status);
}

template <class T>
void Object(Json& j, const T& record) {
  j.Begin('{');
  Write(j, record);
  j.End('}');
}

template <class T>
void Records(Json& j, std::string_view name, const OwnedList<T>& list) {
  j.Key(name);
  j.Begin('[');
  for (const auto& r : list) {
    if (r) Object(j, *r);
    else j.Null();
  }
  j.End(']');
}

template <class T>
void Ids(Json& j, std::string_view name, const std::vector<T*>& list) {
  j.Key(name);
  j.Begin('[');
  for (const T* r : list) {
    if (r) j.Value(r->id);
    else j.Null();
  }
  j.End(']');
}

// Calls fn(name, count) for every list, in the order the store declares them.
template <class Fn>
void ForEachListCount(const Store& s, Fn fn) {
  fn("accountCodeList", s.accountCodeList.size());
  fn("postList", s.postList.size());
  fn("categoryList", s.categoryList.size());
  fn("clientList", s.clientList.size());
  fn("budgetList", s.budgetList.size());
  fn("scandocList", s.scandocList.size());
  fn("docExtraInfoList", s.docExtraInfoList.size());
  fn("proposalList", s.proposalList.size());
  fn("invoiceList", s.invoiceList.size());
  fn("subscriberList", s.subscriberList.size());
  fn("funcSupportList", s.funcSupportList.size());
  fn("groupList", s.groupList.size());
  fn("nafCodeList", s.nafCodeList.size());
  fn("bankflowList", s.bankflowList.size());
  fn("journalList", s.journalList.size());
  fn("folderList", s.folderList.size());
  fn("folderHelpList", s.folderHelpList.size());
  fn("matchLineList", s.matchLineList.size());
  fn("initialPostList", s.initialPostList.size());
  fn("fiscalPeriodList", s.fiscalPeriodList.size());
  fn("vatRateList", s.vatRateList.size());
  fn("periodScandocList", s.periodScandocList.size());
  fn("periodInvoiceList", s.periodInvoiceList.size());
}

}  // namespace

std::string StoreToJson(const Store& s) {
  Json j;
  j.Begin('{');
  Records(j, "accountCodeList", s.accountCodeList);
  Records(j, "postList", s.postList);
  Records(j, "categoryList", s.categoryList);
  Records(j, "clientList", s.clientList);
  Records(j, "budgetList", s.budgetList);
  Records(j, "scandocList", s.scandocList);
  Records(j, "docExtraInfoList", s.docExtraInfoList);
  Records(j, "proposalList", s.proposalList);
  Records(j, "invoiceList", s.invoiceList);
  Records(j, "subscriberList", s.subscriberList);
  Records(j, "funcSupportList", s.funcSupportList);
  Records(j, "groupList", s.groupList);
  Records(j, "nafCodeList", s.nafCodeList);
  Records(j, "bankflowList", s.bankflowList);
  Records(j, "journalList", s.journalList);
  Records(j, "folderList", s.folderList);
  Records(j, "folderHelpList", s.folderHelpList);
  Records(j, "matchLineList", s.matchLineList);
  Records(j, "initialPostList", s.initialPostList);
  Records(j, "fiscalPeriodList", s.fiscalPeriodList);
  Array(j, "vatRateList", s.vatRateList);
  Ids(j, "periodScandocList", s.periodScandocList);
  Ids(j, "periodInvoiceList", s.periodInvoiceList);
  j.Key("currentSubscriber");
  Object(j, s.currentSubscriber);
  j.Key("currentFiscalPeriod");
  if (s.currentFiscalPeriod) Object(j, *s.currentFiscalPeriod);
  else j.Null();
  Array(j, "fiscalMonthOrder", s.fiscalMonthOrder);
  j.Field("signedInGroupId", s.signedInGroupId);
  j.Field("managerName", s.managerName);
  j.Field("helpVersion", s.helpVersion);
  j.Field("accountCodesLoaded", s.accountCodesLoaded);
  j.Field("foldersLoaded", s.foldersLoaded);
  j.Field("parseErrorText", s.parseErrorText);
  j.End('}');
  std::string out = j.Take();
  out += '\n';
  return out;
}

std::string StoreSummary(const Store& s) {
  std::string out;
  ForEachListCount(s, [&out](const char* name, size_t count) {
    out.append(name).append(" ").append(std::to_string(count)).append("\n");
  });
  return out;
}

bool RunEntryForCommand(Store& s, int command, bool managerAnswer, std::string_view payload) {
  switch (command) {
    case 1:
      return managerAnswer ? ParseLoginManager(s, payload) : ParseLoginSubscriber(s, payload);
    case 105:
      return ParseLoginSubscriber(s, payload);
    case 11: case 12: case 14: case 15:
      s.ClearPosts();
      return ParsePosts(s, payload);
    case 16:
      s.ClearInitialPosts();
      return ParseInitialPosts(s, payload);
    case 17: case 18: case 19:
      s.ClearCategories();
      return ParseCategories(s, payload);
    case 21: case 22: case 24: case 25:
      s.ClearClients();
      return ParseClients(s, payload);
    case 31: case 32: case 34:
      s.ClearBudgets();
      return ParseBudgets(s, payload);
    case 40:
      s.ClearDocExtraInfo();
      return ParseDocinfo(s, payload);
    case 41: case 46:
      s.ClearScandocs();
      return ParseScandocs(s, payload);
    case 64:
      s.ClearScandocs();
      if (!ParseScandocs(s, payload)) return false;
      s.ClearInvoices();
      return ParseInvoices(s, payload);
    case 51: case 52: case 53: case 58: case 59:
      s.ClearProposals();
      return ParseProposals(s, payload);
    case 61: case 62: case 67: case 68:
      s.ClearInvoices();
      return ParseInvoices(s, payload);
    case 66: {
      int number = 0;
      return ParseInvoiceNumber(s, payload, number);
    }
    case 71: case 72:
      s.ClearScandocs();
      s.ClearBankflows();
      s.ClearJournal();
      s.ClearMatchLines();
      s.ClearInvoices();
      return ParseMatchingRefresh(s, payload);
    case 81: case 82:
      s.ClearBankflows();
      return ParseBankflows(s, payload);
    case 99:
      s.ClearScandocs();
      s.ClearBankflows();
      s.ClearJournal();
      s.ClearBudgets();
      s.ClearInitialPosts();
      s.ClearInvoices();
      return ParsePeriodRefresh(s, payload);
    case 101: case 117:
      s.ClearGroups();
      return ParseGroups(s, payload);
    case 102: case 104: case 116:
      s.ClearSubscribers();
      return ParseSubscribers(s, payload);
    case 111: case 118:
      s.ClearFuncSupports();
      return ParseFuncSupports(s, payload);
    case 400:
      s.ClearFolderHelp();
      return LoadFolderHelpText(s, payload) >= 0;
    case 401: case 403:
      s.ClearAccountCodes();
      return ParseAccountCodes(s, payload);
    default:
      return false;
  }
}

}  // namespace velmora
