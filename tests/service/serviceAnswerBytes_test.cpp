// The sign-in answers of a small fixture, byte for byte: every record table
// filled with awkward values (markup, euro signs, control characters,
// characters outside Windows-1252, reals that tempt an exponent, booleans
// stored as 2) on each store. The expected payloads are files under data/;
// any change of how the service writes its answers shows here first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "protocol/answer.h"
#include "protocol/envelope.h"
#include "protocol/session.h"
#include "service/recordTables.h"
#include "service/serviceCore.h"
#include "tests/support/pgCluster.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const char* kInts[] = {"0", "1", "7", "-3", "123456789012"};
const char* kReals[] = {"0", "0.1", "-2.5", "1234.56", "0.0000001", "99999999.99", "0.3333333333333333", "1e17"};
const char* kTexts[] = {"", "Café crème", "Prix 5 € <net> & \"TTC\" 'x'", "a\x01z\tb\r\nc",
                        "]]></gzip>", "œŒšŽ…–—‘’“”•™ éàü 日本"};
const char* kDates[] = {"2024-02-29", "2023-12-31 23:59:59", "0000-00-00", ""};

std::string Value(FieldKind kind, int row, int col) {
  const size_t i = static_cast<size_t>(row * 7 + col);
  switch (kind) {
    case FieldKind::Int: return kInts[i % std::size(kInts)];
    case FieldKind::Bool: return std::to_string(i % 3);  // 2 goes out as 1
    case FieldKind::Real: return kReals[i % std::size(kReals)];
    case FieldKind::Date: return kDates[i % std::size(kDates)];
    default: return kTexts[i % std::size(kTexts)];
  }
}

// Rows of one table, every stored column filled; fixed holds the columns
// that tie a row to its owner.
void Fill(SqlConnection& conn, const TableDef& def, int rows, const std::map<std::string, std::string>& fixed) {
  std::vector<std::string> columns;
  std::vector<FieldKind> kinds;
  for (const auto* list : {&def.fields, &def.internal})
    for (const FieldDef& f : *list) {
      if (f.kind == FieldKind::Blank || std::string_view(f.name) == "id") continue;
      columns.push_back(f.name);
      kinds.push_back(f.kind);
    }
  RowInserter ins(conn, def, columns);
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> values;
    for (size_t c = 0; c < columns.size(); ++c) {
      auto it = fixed.find(columns[c]);
      values.push_back(it != fixed.end() ? it->second : Value(kinds[c], r, static_cast<int>(c)));
    }
    ASSERT_GT(ins.Insert(values), 0) << def.table << ": " << conn.LastError();
  }
}

void Exec(SqlConnection& conn, const std::string& sql) { ASSERT_TRUE(conn.Exec(sql)) << sql << conn.LastError(); }

void Seed(ServiceCore& core) {
  auto conn = core.Pool().Acquire();
  SqlTransaction txn(*conn, true);
  const std::map<std::string, std::string> none, sub = {{"subscriber_id", "1"}},
                                                 subPeriod = {{"subscriber_id", "1"}, {"fiscal_period_id", "2"}};
  Fill(*conn, GroupTable(), 2, none);
  Fill(*conn, FuncSupportTable(), 2, {{"group_id", "1"}});
  Fill(*conn, SubscriberTable(), 2, {{"group_id", "1"}});
  Fill(*conn, FiscalPeriodTable(), 2, {{"subscriber_id", "1"}, {"date_start", "2024-01-01"}});
  Fill(*conn, AccountCodeTable(), 3, none);
  Fill(*conn, ActivityCodeTable(), 3, none);
  Fill(*conn, PostTable(), 3, sub);
  Fill(*conn, CategoryTable(), 3, sub);
  Fill(*conn, ClientTable(), 4, sub);
  Fill(*conn, BudgetTable(), 3, {{"subscriber_id", "1"}, {"year", "2024"}});
  Fill(*conn, ScandocTable(), 4, sub);
  Fill(*conn, DocinfoTable(), 4, sub);
  Fill(*conn, ProposalTable(), 2, sub);
  Fill(*conn, InvoiceTable(), 5, sub);  // proposal_id 0 for some, not for others
  for (const char* owner : {"1", "2"}) Fill(*conn, JobTable(), 3, {{"owner_kind", "1"}, {"owner_id", owner}});
  for (const char* owner : {"1", "3", "5"}) Fill(*conn, JobTable(), 2, {{"owner_kind", "2"}, {"owner_id", owner}});
  Fill(*conn, BankflowTable(), 5, subPeriod);
  Fill(*conn, JournalTable(), 6, subPeriod);
  Fill(*conn, MatchTable(), 3, subPeriod);
  Fill(*conn, InitialPostTable(), 2, subPeriod);
  for (const char* rate : {"0", "5.5", "20"}) Exec(*conn, std::string("INSERT INTO vat_rates (rate) VALUES ('") + rate + "')");
  Exec(*conn, "INSERT INTO folders (id, parent_id, \"desc\", position) VALUES (1, 0, 'Achats & frais', 0)");
  Exec(*conn, "INSERT INTO folders (id, parent_id, \"desc\", position) VALUES (11, 1, 'Reçus <€>', 1)");
  Exec(*conn, "INSERT INTO folder_help (id, version, content) VALUES (1, 3, '')");
  ASSERT_TRUE(core.AddAccount(*conn, "abonne", "mot-de-passe", 2, 1, "Abonné"));
  ASSERT_TRUE(core.AddAccount(*conn, "superviseur", "mot-de-passe", 0, 0, "Superviseur"));
  ASSERT_TRUE(txn.Commit());
}

std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ServiceAnswerBytes : public ::testing::TestWithParam<SqlBackend> {};

TEST_P(ServiceAnswerBytes, SignInPayloadsAreThePinnedBytes) {
  const fs::path dir = fs::temp_directory_path() /
                       ("velmora_answer_bytes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                        (GetParam() == SqlBackend::Postgres ? "_pg" : ""));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ServiceConfig config;
  config.dbPath = (dir / "answers.sqlite").string();
  if (GetParam() == SqlBackend::Postgres) {
    std::string why;
    testing::PgCluster* cluster = testing::PgCluster::Shared(why);
    if (cluster == nullptr) GTEST_SKIP() << "PostgreSQL cannot start here: " << why;
    config.dbPath = cluster->CreateDatabase(why);
    ASSERT_FALSE(config.dbPath.empty()) << why;
    config.dataDir = (dir / "files").string();
    config.keyFile = (dir / "service.key").string();
  }
  {
    std::string error;
    auto core = ServiceCore::Open(config, error);
    ASSERT_TRUE(core) << error;
    Seed(*core);
    for (const char* login : {"abonne", "superviseur"}) {
      SCOPED_TRACE(login);
      Session s;
      s.loginName = login;
      s.loginPassword = "mot-de-passe";
      const ServiceReply reply = core->HandleCommand(BuildEnvelope(s, nullptr, 1, ""));
      ASSERT_EQ(reply.code, 0) << reply.body;
      const size_t open = reply.body.find("<![CDATA["), close = reply.body.rfind("]]></gzip>");
      ASSERT_NE(open, std::string::npos);
      ASSERT_NE(close, std::string::npos);
      std::string payload;
      ASSERT_TRUE(DecodePayload(std::string_view(reply.body).substr(open + 9, close - open - 9), payload));
      const fs::path expected = fs::path(VELMORA_TEST_DATA) / (std::string("signin-") + login + ".xml");
      if (std::getenv("VELMORA_WRITE_PINNED")) std::ofstream(expected, std::ios::binary) << payload;
      EXPECT_EQ(payload, ReadWhole(expected)) << "differs from " << expected;
    }
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceAnswerBytes, ::testing::Values(SqlBackend::Sqlite, SqlBackend::Postgres),
                         [](const auto& p) { return p.param == SqlBackend::Postgres ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace velmora
