// The screen gallery against the demo service: every state it promises is
// written, a screen is reached through its ribbon button or shot on its own,
// and a login that cannot sign in is reported without stopping the rest.
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <sstream>

#include "tests/support/shellFixture.h"
#include "tools/gallery.h"

namespace velmora::testing {
namespace {

// An empty screen that carries only a module tag. With the tag of a ribbon button it can be
// reached through that button; with 0 it belongs to none.
class ListProbe : public TfrmBase {
 public:
  ListProbe(ShellServices& s, int tag) : TfrmBase(s) { moduleTag = tag; }
};

class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dir_.isValid());
    std::string error;
    ASSERT_TRUE(demo_.Start(std::filesystem::path(dir_.path().toStdString()) / "service", error)) << error;
  }
  void TearDown() override {
    // Registered screens outlive the test, so every slot is given an empty factory again.
    for (int id = 0; id < kScreenCount; ++id) RegisterScreen(static_cast<ScreenId>(id), {});
    demo_.Stop();
  }
  QString Out() const { return dir_.filePath(QStringLiteral("out")); }
  bool Written(const char* name) const { return QFileInfo::exists(Out() + QLatin1Char('/') + QLatin1String(name)); }

  QTemporaryDir dir_;
  DemoService demo_;
};

TEST_F(Gallery, ReadsTheLoginsTheServicePrints) {
  // The login lines stand between a heading and an address line, as in the service's output. The
  // reader must skip both and return the logins alone.
  std::istringstream printed("Société de démonstration prête. Identifiants :\n" + DemoLoginLines(demo_.logins()) +
                             "velmora-service: http://127.0.0.1:1/vesk/index_v200.php\n");
  const std::vector<GalleryLogin> read = ReadDemoLogins(printed);
  // Fatal on purpose: the loop indexes both lists by the same i.
  ASSERT_EQ(read.size(), demo_.logins().size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].kind, demo_.logins()[i].kind);
    EXPECT_EQ(read[i].login, demo_.logins()[i].login);
    EXPECT_EQ(read[i].password, demo_.logins()[i].password);
  }
}

TEST_F(Gallery, WritesEveryStateAndEveryScreen) {
  const int clientsTag = FindRibbonButton("btnClients")->tag;
  RegisterScreen(kScreenClient, [clientsTag](ShellServices& s) { return new ListProbe(s, clientsTag); });
  RegisterScreen(kScreenEditJob, [](ShellServices& s) { return new ListProbe(s, 0); });  // no button opens it

  GalleryOptions options;
  options.server = demo_.address();
  options.outDir = Out();
  // The first login works and the second has a wrong password. That makes Run return false with a
  // single problem, while the pictures of the first are still written.
  options.logins = {{"abonné", "conseil", demo_.passwords().subscriber},
                    {"abonné", "menuiserie", "pas-le-bon"}};
  ScreenGallery gallery(options);
  QStringList problems;
  EXPECT_FALSE(gallery.Run(problems));
  ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(problems[0].startsWith(QStringLiteral("menuiserie cannot sign in"))) << problems[0].toStdString();

  // The clients pictures come from the probe that shares its tag with btnClients. The other probe
  // has no button and is shot alone; ListProbe declares no Q_OBJECT, so its meta object gives the
  // base's name, hence "TfrmBase" in that file name.
  for (const char* name : {"login-fr.png", "login-en.png", "login-dark-fr.png", "login-refused-fr.png",
                           "conseil-fr.png", "conseil-en.png", "conseil-page-contacts-fr.png",
                           "conseil-clients-fr.png", "conseil-clients-en.png", "settings-dialog-fr.png",
                           "settings-dialog-security-fr.png", "warnings-panel-fr.png", "conseil-dark-fr.png",
                           "screen-TfrmBase-fr.png"})
    EXPECT_TRUE(Written(name)) << name;
  EXPECT_FALSE(Written("menuiserie-fr.png"));
  // As many names as files: nothing was written unreported, and no picture overwrote another under
  // the same name.
  EXPECT_EQ(gallery.written().size(), QDir(Out()).entryList(QDir::Files).size());
  EXPECT_EQ(QImage(Out() + QStringLiteral("/conseil-clients-fr.png")).size(), QSize(1280, 720));
}

}  // namespace
}  // namespace velmora::testing
