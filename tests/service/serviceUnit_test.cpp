// The service's own pieces: the payload writer, the gzip member, the sealed
// passwords, the settings file, the file checks, the command table and the
// printed demo logins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "protocol/answer.h"
#include "protocol/commandCatalogue.h"
#include "service/answerWriter.h"
#include "service/commands/commandTable.h"
#include "service/demoSeed.h"
#include "service/passwordVault.h"
#include "service/recordTables.h"
#include "service/schema.h"
#include "service/serviceCore.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The third argument of Element chooses the euro's byte: true gives A7, the section sign, and
// false gives 80, its Windows-1252 byte. The inputs are UTF-8 and the checks run on converted
// bytes, so û leaves as the single byte FB.
TEST(ServicePayload, EuroGoesAsSectionSignOnlyInEuroFixedFields) {
  PayloadXml xml;
  xml.Element("name", "Prix 5 € <net> & \"TTC\"", true);
  xml.Element("town", "Coût 5 €", false);
  const std::string bytes = xml.Finish();
  EXPECT_NE(bytes.find("<name>Prix 5 \xA7 &lt;net&gt; &amp; &quot;TTC&quot;</name>"), std::string::npos);
  EXPECT_NE(bytes.find("<town>Co\xFBt 5 \x80</town>"), std::string::npos);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);
}

TEST(ServicePayload, ControlCharactersAreDroppedAndCdataEndIsEscaped) {
  PayloadXml xml;
  // The letter after \x01 must not be a hex digit: with a b there the compiler would read \x01b as
  // one character. The 01 byte is dropped, the tab stays, and the > signs turn into entities,
  // which breaks the marker up.
  xml.Element("comment", std::string("a\x01z\tb]]></gzip>"));
  const std::string bytes = xml.Finish();
  EXPECT_NE(bytes.find("<comment>az\tb]]&gt;&lt;/gzip&gt;</comment>"), std::string::npos);
  EXPECT_EQ(bytes.find("]]></gzip>"), std::string::npos);
}

TEST(ServiceFormatReal, ShortestDecimalWithoutExponent) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"}, {12.5, "12.5"}, {100.0, "100"}, {-3.1, "-3.1"}, {1234.56, "1234.56"}, {1e-7, "0.0000001"},
      {1e15, "1000000000000000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatReal(value), text) << value;
}

TEST(ServiceGzip, DecodesBackAndNeverHoldsTheCdataEnd) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::string payload(static_cast<size_t>(rng() % 4000), '\0');
    for (char& c : payload) c = static_cast<char>(rng() & 0xFF);
    if (round % 3 == 0) payload += "]]></gzip>]]></gzip>";
    const std::string member = GzipMember(payload);
    ASSERT_FALSE(member.empty());
    // The member travels in a CDATA section inside the gzip element, so this byte run in it would
    // end the answer's data early.
    EXPECT_EQ(member.find("]]></gzip>"), std::string::npos);
    std::string back;
    ASSERT_TRUE(DecodePayload(member, back));
    // Blanks may have been added after the document to avoid the marker.
    ASSERT_GE(back.size(), payload.size());
    // The payload must be the head of the decoded bytes, with nothing but blanks behind it. The
    // search starts at the payload's end and also gives npos when no blank was added.
    EXPECT_EQ(back.substr(0, payload.size()), payload);
    EXPECT_EQ(back.find_first_not_of(' ', payload.size()), std::string::npos);
  }
}

// Two writers get the same rows; one spills after each row, the other keeps the document whole
// until Finish. The members must be equal byte for byte, not just decode to the same text, for
// three rows as well as for 30000.
TEST(ServiceGzip, APayloadSpilledAsItGrowsIsTheSameMember) {
  std::mt19937 rng(11);
  for (const size_t items : {size_t(3), size_t(4000), size_t(30000)}) {
    PayloadXml spilled, whole;
    for (size_t i = 0; i < items; ++i) {
      const std::string text = "ligne " + std::to_string(rng() % 100000) + std::string(rng() % 40, 'x');
      spilled.Element("row", text);
      whole.Element("row", text);
      spilled.Spill();
    }
    SCOPED_TRACE(items);
    EXPECT_EQ(spilled.FinishMember(), GzipMember(whole.Finish()));
  }
}

TEST(ServiceAnswers, SuccessAndErrorEnvelopesReadByTheClient) {
  AnswerInfo info;
  info.appVer = 206;
  info.appSum = "0123456789ABCDEF0123456789ABCDEF";
  info.functionalSupport = true;
  TAnswerHeader header;
  ASSERT_TRUE(ParseAnswerHeader(BuildSuccessAnswer(info, "<a>x</a>"), header));
  EXPECT_EQ(header.code, 0);
  EXPECT_EQ(header.appVer, 206);
  EXPECT_EQ(header.appSum, info.appSum);
  EXPECT_TRUE(header.functionalSupport);
  EXPECT_EQ(header.data, "<a>x</a>");

  // In the error text the less-than, greater-than and ampersand signs become one blank each: the
  // blank and the sign after clôturé give two blanks, and the run after fermé gives four. The
  // apostrophe stays.
  ASSERT_TRUE(ParseAnswerHeader(BuildErrorAnswer(3, "L'exercice est clôturé <fermé> & verrouillé"), header));
  EXPECT_EQ(header.code, 3);
  // Taken as it stands by the client: no entity, no markup, Windows-1252.
  EXPECT_EQ(header.errMsg, "L'exercice est cl\xF4tur\xE9  ferm\xE9    verrouill\xE9");
}

class ServiceVault : public ::testing::Test {
 protected:
  // KeyFromHex gives an optional, and 64 hex digits make a key of 32 bytes. key stands before
  // vault because members are built in the order they are declared, and vault is made from key.
  PasswordVault::Key key = *PasswordVault::KeyFromHex(std::string(64, 'a'));
  PasswordVault vault{key};
};

TEST_F(ServiceVault, SealedPasswordOpensOnlyWithItsKeyAndLogin) {
  const std::string sealed = vault.Seal("s3cret-é", "alice");
  EXPECT_EQ(sealed.find("s3cret"), std::string::npos);
  EXPECT_NE(vault.Seal("s3cret-é", "alice"), sealed);  // a fresh nonce each time
  ASSERT_TRUE(vault.Open(sealed, "alice"));
  EXPECT_EQ(*vault.Open(sealed, "alice"), "s3cret-é");
  EXPECT_FALSE(vault.Open(sealed, "bob"));
  PasswordVault other(*PasswordVault::KeyFromHex(std::string(64, 'b')));
  EXPECT_FALSE(other.Open(sealed, "alice"));
  std::string tampered = sealed;
  // The new character differs from the old one whatever that was: a 0 becomes 1, and anything else
  // becomes 0.
  tampered[10] = tampered[10] == '0' ? '1' : '0';
  EXPECT_FALSE(vault.Open(tampered, "alice"));
  EXPECT_FALSE(vault.Open("v1:zz", "alice"));
  EXPECT_FALSE(vault.Open("", "alice"));
}

TEST(ServiceVaultKey, CreatedOnceThenReadBackAndBadFilesRefused) {
  // The name can be the same from one run to the next, so a folder left behind is removed first;
  // otherwise its svc.key would be there for the first call, which expects none.
  const fs::path dir = fs::temp_directory_path() / ("velmora_key_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;
  const std::string path = (dir / "svc.key").string();
  EXPECT_FALSE(PasswordVault::LoadOrCreateKey(path, false, error));
  auto created = PasswordVault::LoadOrCreateKey(path, true, error);
  ASSERT_TRUE(created) << error;
  // Creation is allowed here too, yet the existing key must be read back: a new one would leave
  // passwords sealed with the first impossible to open.
  auto again = PasswordVault::LoadOrCreateKey(path, true, error);
  ASSERT_TRUE(again);
  EXPECT_EQ(*created, *again);
  std::ofstream(dir / "bad.key") << "not a key";
  EXPECT_FALSE(PasswordVault::LoadOrCreateKey((dir / "bad.key").string(), true, error));
  fs::remove_all(dir);
}

TEST(ServiceSettings, ReadsKnownNamesAndRefusesTheRest) {
  const fs::path file = fs::temp_directory_path() / "velmora_service_settings_test.conf";
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"app_ver = 206\napp_sum = abc\n# comment\n\nmax_upload_mb=2\n", true},
                        {"app_ver = lots\n", false},
                        {"max_upload_mb = 0\n", false},
                        {"password = x\n", false},
                        {"just words\n", false}};
  for (const auto& c : cases) {
    std::ofstream(file) << c.text;
    ServiceConfig config;
    std::string error;
    EXPECT_EQ(LoadServiceSettings(file.string(), config, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(config.appVer, 206);
      // The sum is kept in upper case however the file writes it, and the limit is kept in bytes:
      // 2 megabytes become 2097152.
      EXPECT_EQ(config.appSum, "ABC");
      EXPECT_EQ(config.maxUploadBytes, 2u * 1024 * 1024);
    }
  }
  fs::remove(file);
}

TEST(ServiceFiles, PdfAndJpegChecks) {
  const std::string pdf = MakeSimplePdf({"Facture n° 12", "Total : 120 €"});
  EXPECT_TRUE(LooksLikePdf(pdf));
  // The cross-reference table points at each object.
  const size_t xref = pdf.find("xref\n");
  ASSERT_NE(xref, std::string::npos);
  EXPECT_NE(pdf.find("startxref\n" + std::to_string(xref) + "\n%%EOF"), std::string::npos);
  // The entry of object 0 is 20 bytes long: ten digits, a blank, five digits, a blank, f, a blank
  // and a newline. Adding 20 lands on the entry of object 1, whose first ten digits are its byte
  // offset.
  const size_t first = pdf.find("0000000000 65535 f \n") + 20;
  EXPECT_EQ(pdf.compare(static_cast<size_t>(std::stoul(pdf.substr(first, 10))), 7, "1 0 obj"), 0);

  struct Case {
    std::string bytes;
    bool pdf;
  };
  const Case cases[] = {{pdf, true},
                        {"%PDF-1.4\nno end marker at all......", false},
                        {"\xFF\xD8\xFF\xE0 jpeg bytes %%EOF", false},
                        {"", false},
                        {"%PDF-1.4 %%EOF", false},  // too short to be a document
                        {"Hello %PDF-1.4 .......... %%EOF", false}};
  for (const auto& c : cases) EXPECT_EQ(LooksLikePdf(c.bytes), c.pdf) << c.bytes;
  EXPECT_TRUE(LooksLikeJpeg("\xFF\xD8\xFF\xE0xx"));
  EXPECT_FALSE(LooksLikeJpeg(pdf));
}

TEST(ServiceFiles, WrittenWholeOrNotAtAll) {
  const fs::path dir = fs::temp_directory_path() / "velmora_service_files_test";
  fs::remove_all(dir);
  // The docs folder does not exist yet, so the first write has to create it; the second replaces
  // the file.
  const std::string path = (dir / "docs" / "7.pdf").string();
  ASSERT_TRUE(WriteFileWhole(path, "first"));
  ASSERT_TRUE(WriteFileWhole(path, "second version"));
  EXPECT_EQ(*ReadFileBytes(path), "second version");
  // A target that is a folder cannot be replaced: the old content stays.
  fs::create_directories(dir / "folder.pdf");
  EXPECT_FALSE(WriteFileWhole((dir / "folder.pdf").string(), "x"));
  // No temporary file left behind by either.
  for (const fs::path& folder : {dir, dir / "docs"})
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_TRUE(e.path().filename() == "docs" || e.path().filename() == "7.pdf" ||
                  e.path().filename() == "folder.pdf")
          << e.path();
  fs::remove_all(dir);
}

TEST(ServiceStorage, SectionsCarryStoredTextsSafely) {
  const fs::path db = fs::temp_directory_path() / "velmora_service_section_test.sqlite";
  fs::remove(db);
  {
    SqlConnection conn(db.string());
    ASSERT_TRUE(CreateSchema(conn));
    // Insert takes its values in the order of this column list. A column left out, such as
    // comments, is still sent, as an empty element.
    RowInserter ins(conn, ClientTable(), {"subscriber_id", "legalName", "town", "status"});
    // Texts that look like SQL or markup are stored and sent as plain text.
    ASSERT_GT(ins.Insert({"4", "Robert'); DROP TABLE clients;--", "<b>Nîmes</b>", "1"}), 0);
    ASSERT_GT(ins.Insert({"5", "Autre abonné", "Paris", "1"}), 0);
    PayloadXml xml;
    ASSERT_TRUE(WriteSection(conn, ClientTable(), xml, "subscriber_id = ?", {4}));
    const std::string text = xml.Buffer();
    EXPECT_NE(text.find("<legalName>Robert&apos;); DROP TABLE clients;--</legalName>"), std::string::npos);
    EXPECT_NE(text.find("<town>&lt;b&gt;N\xEEmes&lt;/b&gt;</town>"), std::string::npos);
    EXPECT_EQ(text.find("Autre abonné"), std::string::npos);
    EXPECT_NE(text.find("<status>1</status><comments></comments>"), std::string::npos);
  }
  // The connection closed with the block above, so the database can be deleted, with the two side
  // files SQLite keeps in write-ahead mode.
  fs::remove(db);
  fs::remove(db.string() + "-wal");
  fs::remove(db.string() + "-shm");
}

TEST(ServiceCommandTable, EachHandlerRunsOneCatalogueCommand) {
  int previous = 0;
  for (const CommandHandlerEntry& entry : CommandHandlers()) {
    EXPECT_GT(entry.number, previous) << "registered twice or out of order: " << entry.number;
    previous = entry.number;
    EXPECT_NE(FindCommand(entry.number), nullptr) << entry.number;
    EXPECT_NE(entry.handler, nullptr) << entry.number;
    // FindHandler must return the address of the table's own entry, not of a copy, so
    // CommandHandlers has to give out the same table again.
    EXPECT_EQ(FindHandler(entry.number), &entry);
  }
  EXPECT_EQ(FindHandler(0), nullptr);
  EXPECT_EQ(FindHandler(31), nullptr);  // in the catalogue, not run yet
  EXPECT_EQ(FindHandler(9999), nullptr);
}

// Character offset of the first occurrence of needle in a UTF-8 line.
size_t CharacterColumn(const std::string& line, const std::string& needle) {
  // A UTF-8 character has one byte that does not start with the bits 10, and the loop counts
  // those. For "é:" the bytes are C3 A9 3A; C3 counts and A9 does not, so the colon is at column 1
  // though its byte offset is 2.
  const size_t at = line.find(needle);
  if (at == std::string::npos) return std::string::npos;
  size_t column = 0;
  for (size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

TEST(ServiceDemoLogins, ColumnsAlignByCharactersNotBytes) {
  // The third password has 22 characters in 23 bytes, so a width taken from bytes would put its
  // description a column off. The descriptions must still line up on the three lines, so the
  // shorter passwords are padded to match.
  const std::vector<DemoLogin> logins = {
      {"super utilisateur", "superviseur", "demo-super", "administre"},
      {"abonné", "boulangerie", "demo-abonne", "Boulangerie Martin SARL"},
      {"gestionnaire", "gestionnaire2", "mot-de-passe-très-long", "groupe Cabinet Durand & Associés"}};
  std::istringstream text(DemoLoginLines(logins));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), logins.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(lines[i].rfind("  " + logins[i].kind + " ", 0), 0u);
    EXPECT_EQ(CharacterColumn(lines[i], logins[i].login), CharacterColumn(lines[0], logins[0].login));
    EXPECT_EQ(CharacterColumn(lines[i], " mot de passe "), CharacterColumn(lines[0], " mot de passe "));
    EXPECT_EQ(CharacterColumn(lines[i], logins[i].description), CharacterColumn(lines[0], logins[0].description));
  }
  // The widths the list always had, for short texts.
  EXPECT_EQ(CharacterColumn(lines[1], "boulangerie"), 2u + 18u + 1u);
}

}  // namespace
}  // namespace velmora
