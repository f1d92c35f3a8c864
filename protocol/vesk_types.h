#pragma once
// The records the service sends, named as the answers' elements, fields in
// the order the service declares them. Texts are UTF-8.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "protocol/vdate.h"

namespace velmora {

using SArray12 = std::array<std::string, 12>;

struct TAccountCode {
  int id = 0;
  std::string code;
  std::string desc;
  int folder_id = 0;
  std::string cname;
  int matching = 0;
  int budget = 0;
  int nosub = 0;
  int tiers = 0;
  int debOrCred = 0;
  std::string vat;
  std::string dosier;
};

// A post of the chart of accounts.
struct TProductAndServices {
  int id = 0;
  int parent_id = 0;
  std::string accountingCode;
  std::string name;
  std::string comment;
  double vat = 0.0;
  bool positiveBalance = false;
};

// A catalogue category (parent_id <= 0) or article (parent_id = its category).
struct TCategories {
  int id = 0;
  int parent_id = 0;
  std::string name;
  std::string comment;
  double vat = 0.0;
  std::string retailPrice;
  int unittype = 0;
};

// A contact: client (supplier 0), supplier (1) or another body (2, 3).
struct TClient {
  int id = 0;
  std::string legalName;
  int paymentMethod = 0;
  std::string address1;
  std::string address2;
  std::string postalCode;
  std::string town;
  std::string country;
  int origin = 0;
  std::string phone;
  std::string fax;
  std::string email;
  std::string contactName;
  std::string contactPrename;
  std::string webSite;
  int status = 0;
  std::string vats;
  int clientType = 0;
  std::string comments;
  int supplier = 0;
  std::string code_of_contact;
  std::string acc;
  bool positiveAsClient = false;
  bool positiveAsSupplier = false;
};

struct TBudget {
  int id = 0;
  int productandservice_id = 0;
  std::string acc;
  double total = 0.0;
  std::array<double, 12> amounts{};  // fiscal months 1..12
  SArray12 comments;
  int year = 0;
  int distrib = 0;
  bool debit = false;
};

// A scanned document.
struct TScandoc {
  int id = 0;
  std::string dateText;
  DateTime date;
  std::string name;
  int subtype_id = 0;
  int category_id = 0;
  DateTime date_creation;
  int invoice_id = 0;
  int status = 0;
  int number = 0;
  int accstatus = 0;
  std::string comment;
  bool deleted = false;
  bool validated = false;
  int engage = 0;
};

// The classification of a document.
struct TDocExtraInfo {
  int id = 0;
  int doc_id = 0;
  int doc_type = 0;
  int client_id = 0;
  std::string name;
  std::string comment;
  std::string number;
  double amount = 0.0;
  double vat = 0.0;
  DateTime date1;
  DateTime date2;
  int transtype = 0;
  int dosier = 0;
};

// One line of a proposal or an invoice.
struct TProposalJob {
  int category_id = 0;
  int type_id = 0;
  std::string details;
  double amount = 0.0;
  double vat = 0.0;
  int discount_type = 0;
  double discount_value = 0.0;
  int num = 0;
  int id = 0;
  int id1 = 0;
  int id2 = 0;
};

struct TProposal {
  int id = 0;
  std::string number;
  DateTime date;
  int client_id = 0;
  int status = 0;
  std::vector<std::unique_ptr<TProposalJob>> jobs;
  double totalTTC = 0.0;
  double totalVAT = 0.0;
  std::string responsible;
};

struct TInvoice {
  int id = 0;
  std::string number;
  int proposal_id = 0;
  int client_id = 0;
  DateTime deadline;
  DateTime day_creation;
  int status = 0;
  // Only an invoice not made from a proposal (proposal_id 0) has lines of its
  // own; otherwise hasJobs is false and the proposal's lines are used.
  bool hasJobs = false;
  std::vector<std::unique_ptr<TProposalJob>> jobs;
  double totalTTC = 0.0;
  double totalVAT = 0.0;
  double totalDiscount = 0.0;
  int invoice_type = 0;
  std::string ex1;
  std::string ex2;
  std::string responsible;
};

struct TSubscriberExtraInfo {
  std::string ext1, ext2, ext3, ext4, ext5, ext6, ext7, ext8;
  std::string ext9, ext10, ext11, ext12, ext13, ext14, ext15, ext16;
  std::string client_code;
  std::string supplier_code;
  std::string journal_code1, journal_code2, journal_code3, journal_code4, journal_code5;
  std::string journal_code6, journal_code7, journal_code8, journal_code9;
};

// A client company of the service.
struct TSubscriber {
  int id = 0;
  int group_id = 0;
  std::string login;
  std::string password;
  std::string legalname;
  int vattype = 0;
  int company_legal_type = 0;
  std::string siret;
  std::string rcs;
  std::string vat_num;
  double capital = 0.0;
  int manager_social_status = 0;
  std::string naf;
  std::string bank_accounting_number;
  std::string bank_code_number;
  std::string bank_branch_code_number;
  std::string bank_rib;
  std::string bank_name;
  std::string bank_address_street;
  std::string bank_address_postalcode;
  std::string bank_address_town;
  std::string address1;
  std::string address2;
  std::string postalcode;
  std::string town;
  std::string country;
  std::string phone;
  std::string fax;
  std::string email;
  std::string website;
  std::string contactname;
  std::string contactprename;
  int origin_of_vat = 0;
  int clients_country_type = 0;
  DateTime financial_start_date;
  DateTime financial_end_date;
  int proposal_num = 0;
  int invoice_num = 0;
  int invoice_deadline_type = 0;
  std::string accounting_firm_name;
  std::string accounting_firm_address;
  std::string accounting_firm_phone;
  int status = 0;
  int origin = 0;
  std::string comments;
  DateTime date_creation;
  bool logo = false;
  std::string iban;
  std::string swift;
  bool internal_invoice = false;
  int accounting_type = 0;
  int contractant = 0;
  TSubscriberExtraInfo extra;
};

// A manager account ("functional support").
struct TFuncSupport {
  int id = 0;
  int group_id = 0;
  std::string name;
  std::string login;
};

struct TGroup {
  int id = 0;
  std::string name;
};

// An activity (NAF) code.
struct TNafCode {
  std::string code;
  std::string desc;
};

// A bank line.
struct TBankflow {
  int id = 0;
  DateTime date1;
  double debit = 0.0;
  double credit = 0.0;
  std::string label;
  std::string comment;
  double balance = 0.0;
  int matched = 0;
  int source = 0;
};

// A journal row.
struct TJournal {
  int id = 0;
  DateTime date;
  DateTime date_lettrage;
  int doctype = 0;
  int scandoc_id = 0;
  int category_id = 0;
  double credit = 0.0;
  double debit = 0.0;
  std::string label;
  DateTime date_creation;
  int vat = 0;
  int parent_id = 0;
  std::string acc;
  int client_id = 0;
  int transaction_type = 0;
  bool tier_sasie = false;
};

// A document type, with its subtypes (a subtype has none of its own).
struct TFolder {
  int id = 0;
  std::string desc;
  std::string reserved;  // kept empty
  std::vector<std::unique_ptr<TFolder>> subFolders;
};

struct TFolderHelp {
  int id = 0;
  std::string name;
  std::string title;
  std::vector<std::string> items;
  std::vector<std::string> paragraphs;
};

// One link between a document and a bank line.
struct TMatchLine {
  int scandoc_id = 0;
  int bankflow_id = 0;
  double debit = 0.0;
  double credit = 0.0;
  int post_id = 0;
  int folder_id = 0;
};

// An opening balance of a post.
struct TInitialPost {
  int id = 0;
  int poste_id = 0;
  double debit = 0.0;
  double credit = 0.0;
};

struct TFiscalPeriod {
  int id = 0;
  DateTime date_start;
  DateTime date_end;
  int status = 0;  // 1 closed, 0 open
};

// Owning list of records: records never move once appended, so derived lists
// and indexes may keep plain pointers until the list is cleared.
template <class T>
using OwnedList = std::vector<std::unique_ptr<T>>;

}  // namespace velmora
