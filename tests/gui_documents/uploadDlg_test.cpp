/*
 * Runs the upload and download dialogs against a ShellServices that records each transfer instead
 * of making it. OKBtnClick works through the prepared files before it returns, so a user's click
 * in mid-transfer is played from the during hook, called inside each transfer. Tests set the hooks
 * first, then call Prepare and OKBtnClick, and compare the recorded calls with the dialog's
 * counts, failures and result. Warnings and the folder override outlive a test and are reset.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <fstream>
#include <functional>

#include "documents/downloadAlldocDlg.h"
#include "documents/envelopTree.h"
#include "documents/uploadDlg.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "shell/baseForm.h"
#include "shell/commandOutcome.h"
#include "shell/folders.h"
#include "shell/progress.h"
#include "shell/warnings.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// The window's services as the transfer dialogs use them: each transfer
// runs `during` (the user's clicks while it is under way) and answers as
// told.
class TransferShell : public ShellServices {
 public:
  Store& store() override { return store_; }
  Session& session() override { return session_; }
  bool SendCommand(int, std::string_view) override { return false; }
  // The text goes into the shared warnings list, and that is how a refusal's wording reaches the
  // dialog's list of failures.
  void ShowError(std::string_view text) override { AddWarning(kWarningKindError, std::string(text)); }
  void ShowWarnings(bool) override {}
  void NotifyDataChanged(int, int) override {}
  CommandOutcomes& commandOutcomes() override { return outcomes_; }
  ProgressReporter& progress() override { return progress_; }
  void ReportPdfViewerMissing() override {}
  bool DownloadDocument(int id) override {
    downloads.push_back(id);
    if (during) during(static_cast<int>(downloads.size()));
    return true;
  }
  // The file is recorded before the hooks run, so they receive its number counted from 1. A false
  // return means the file never went, and no warning is left to explain it.
  bool UploadDocument(const std::string& path, int folderId) override {
    uploads.push_back(path);
    folders.push_back(folderId);
    if (during) during(static_cast<int>(uploads.size()));
    return !failSend(static_cast<int>(uploads.size()));
  }
  bool UploadInvoicePdf(const std::string&, int) override { return false; }
  // Takes the current file's number from uploads.size(), so it has to be called after that file's
  // UploadDocument and before the next one. An empty refusal means the service accepted the file.
  bool HandleUploadAnswer(const std::string&) override {
    const std::string refusal = refuseAnswer(static_cast<int>(uploads.size()));
    if (!refusal.empty()) {
      ShowError(refusal);
      return false;
    }
    return true;
  }
  bool HandleInvoiceUploadAnswer(const std::string&) override { return false; }
  TfrmBase* screen(ScreenId) override { return nullptr; }
  QWidget* window() override { return nullptr; }

  std::vector<std::string> uploads;
  std::vector<int> folders;
  std::vector<int> downloads;
  // May stay empty and is tested before each call. The two hooks below are called untested, so
  // they need their defaults: calling an empty std::function throws.
  std::function<void(int)> during;
  std::function<bool(int)> failSend = [](int) { return false; };
  std::function<std::string(int)> refuseAnswer = [](int) { return std::string(); };

 private:
  Store store_;
  Session session_;
  CommandOutcomes outcomes_;
  NullProgressReporter progress_;
};

class TransferDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ClearWarnings();
    for (int i = 1; i <= 5; ++i) {
      const std::filesystem::path p = std::filesystem::path(dir_.path().toStdString()) / (std::to_string(i) + ".pdf");
      std::ofstream(p) << "%PDF-1.4 document " << i;
      files_ << QString::fromStdString(p.string());
    }
  }
  void TearDown() override { ClearWarnings(); }

  QTemporaryDir dir_;
  QStringList files_;
  TransferShell shell_;
};

TEST_F(TransferDialogs, CancelDuringTheThirdFileStopsAfterIt) {
  TfrmUploadDlg dlg(shell_);
  dlg.Prepare(files_);
  // The cancel arrives while file 3 is under way. That file is still finished and counted, and
  // files 4 and 5 are never started.
  shell_.during = [&](int sent) {
    if (sent == 3) dlg.CancelBtnClick();
  };
  dlg.OKBtnClick();
  EXPECT_EQ(shell_.uploads.size(), 3u);
  EXPECT_EQ(dlg.uploadedCount(), 3);
  EXPECT_TRUE(dlg.cancelRequested());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  // Nothing chosen in the tree: unclassified.
  EXPECT_EQ(shell_.folders, (std::vector<int>{0, 0, 0}));
}

TEST_F(TransferDialogs, FailedFilesAreListedWithTheirReasonAndTheOthersGo) {
  TfrmUploadDlg dlg(shell_);
  // Two ways to fail: file 2 is not sent and gets the general reason, while file 4 is sent but
  // refused and gets the service's text. All five are tried, and 5 - 2 = 3 count as uploaded.
  shell_.failSend = [](int n) { return n == 2; };
  shell_.refuseAnswer = [](int n) { return n == 4 ? std::string("Le fichier est trop volumineux.") : std::string(); };
  dlg.Prepare(files_);
  dlg.show();
  dlg.OKBtnClick();
  EXPECT_EQ(shell_.uploads.size(), 5u);
  EXPECT_EQ(dlg.uploadedCount(), 3);
  ASSERT_EQ(dlg.failures().size(), 2u);
  EXPECT_EQ(dlg.failures()[0].file, files_[1]);
  EXPECT_EQ(dlg.failures()[0].reason, QStringLiteral("Error during upload"));
  EXPECT_EQ(dlg.failures()[1].reason, QStringLiteral("Le fichier est trop volumineux."));
  // Not closed as if all went: the list stays until the user closes it.
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.lstFailures->count(), 2);
  EXPECT_TRUE(dlg.Label1->text().startsWith(QStringLiteral("5/5 Terminé, 2 ")));
  // With the transfers over, the same button only closes the dialog; nothing is sent again.
  dlg.OKBtnClick();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(TransferDialogs, FolderOfTheChosenNode) {
  Store& store = shell_.store();
  auto period = std::make_unique<TFiscalPeriod>();
  period->id = 7;
  store.fiscalPeriodList.push_back(std::move(period));
  auto folder = std::make_unique<TFolder>();
  folder->id = 3;
  folder->desc = "Frais généraux";
  store.folderList.push_back(std::move(folder));
  struct Case {
    EnvelopeNodeData node;
    int folder;
  };
  const Case cases[] = {
      {{EnvelopeNodeKind::Type, 7, 3}, 3},
      {{EnvelopeNodeKind::Type, 7, UnclassifiedTypeId}, 0},
      {{EnvelopeNodeKind::Period, 7, 0}, 0},
      {{EnvelopeNodeKind::Root, 0, 0}, 0},
  };
  // Each case needs a new dialog because OK ends it. The tree is filled before PresetNode, which
  // can only choose a node that exists.
  for (const Case& c : cases) {
    TfrmUploadDlg dlg(shell_);
    FillEnvelopesByType(dlg.TreeView1, store);
    dlg.Prepare(files_.mid(0, 1));
    dlg.PresetNode(c.node);
    dlg.OKBtnClick();
    EXPECT_EQ(dlg.folderId(), c.folder) << static_cast<int>(c.node.kind) << " " << c.node.value;
  }
}

TEST_F(TransferDialogs, DownloadAllSkipsDeletedAndPresentFilesAndHearsCancel) {
  SetFolderOverride(FolderKind::LocalData, std::filesystem::path(dir_.path().toStdString()));
  Store& store = shell_.store();
  // Of these, 1 has its file from SetUp and 9 is marked deleted, which leaves 8, 10 and 11. The
  // cancel during the second download keeps 11 from being fetched.
  for (int id : {1, 8, 9, 10, 11}) {
    auto d = std::make_unique<TScandoc>();
    d->id = id;
    d->deleted = id == 9;
    store.AddScandoc(std::move(d));
  }
  TfrmDownloadAlldoc dlg(shell_);
  dlg.Prepare();
  shell_.during = [&](int fetched) {
    if (fetched == 2) dlg.CancelBtnClick();
  };
  dlg.OKBtnClick();
  // 1.pdf is there already, 9 is deleted; the cancel is heard after 10.
  EXPECT_EQ(shell_.downloads, (std::vector<int>{8, 10}));
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  // The override would otherwise outlast this test and point at a directory that is removed along
  // with dir_. The checks above are EXPECTs, so this line is reached even when one fails.
  SetFolderOverride(FolderKind::LocalData, {});
}

}  // namespace
}  // namespace velmora::testing
