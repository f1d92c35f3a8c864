/*
 * Runs the contacts screen: a sortable, searchable list, a panel with the selected contact's
 * details, and the commands on it. rows_ supplies records and columns to the list of the base
 * class; a search changes its filter and FillList shows the result. The selection and editMode_
 * together decide which commands are enabled, and SetEditMode is where that is applied. Creating,
 * modifying and importing open dialogs that do not block, and a deletion is sent as a command; the
 * list is refreshed when DataChanged reports changed clients.
 */
#include "sales/client.h"
#include "shell/qtText.h"

#include <QAction>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/workbook.h"
#include "protocol/store.h"
#include "sales/clientList.h"
#include "sales/contactEditor.h"
#include "sales/contactRules.h"
#include "sales/csvContacts.h"
#include "shell/dispatcher.h"
#include "shell/screenHost.h"
#include "shell/warnings.h"

namespace velmora {

namespace {

inline constexpr MessagePair msgContactsCaption{"Clients & Suppliers", "Clients & Fournisseurs"};
inline constexpr MessagePair msgImportHint{"import contacts from  CSV  file", "import contacts from  CSV  file"};
inline constexpr MessagePair msgExportHint{"Export the list to a workbook (.xlsx)",
                                           "Exporter la liste dans un classeur (.xlsx)"};
inline constexpr MessagePair msgTableSettingsHint{"Mise en forme des colonnes", "Mise en forme des colonnes"};
inline constexpr MessagePair msgSearch{"Search (name, code, town, e-mail)", "Rechercher (nom, code, ville, courriel)"};
inline constexpr MessagePair msgDeleteClientMenu{"Delete client", "Delete client"};
inline constexpr MessagePair msgImportFilter{"CSV file (*.csv);;Workbooks (*.xlsx *.xls);;Any File (*)",
                                             "CSV file (*.csv);;Classeurs (*.xlsx *.xls);;Any File (*)"};
inline constexpr MessagePair msgExportFilter{"Workbook (*.xlsx)", "Classeur (*.xlsx)"};
inline constexpr MessagePair msgFileUnreadable{"The file cannot be read: ", "Le fichier ne peut pas être lu : "};
inline constexpr MessagePair msgExportFailed{"The list could not be exported: ", "La liste n'a pas pu être exportée : "};
inline constexpr MessagePair msgContactsSheet{"Contacts", "Contacts"};

// Captions of the details panel, in the order of ShowDetails.
constexpr std::string_view kDetailCaptions[] = {
    "Type:",           "Raison sociale du  client:", "Methode de paiement:", "No de TVA:",
    "Nature du client:", "Provenance du client:",    "Adresse:",             "Adresse (suite):",
    "Code postal:",    "Ville:",                     "Pays:",                "Statut:",
    "Telephone:",      "Fax:",                       "Courriel:",            "Contact (nom):",
    "Contact (prenom):", "Site WEB:",                "Commentaires:",        "Code du contact:",
    "Code comptable:"};

using C = TClient;
// Each column pairs an id and a key with a caption and a function that reads its text from a
// record. Payment method, status and type are stored as codes and pass through their name
// functions, so the list shows words. Only name, phone, e-mail and comments are flagged visible.
std::vector<RecordColumn<C>> ContactColumns() {
  // Takes the width last so that it can be left out, then passes it to TextColumn ahead of the
  // visible flag.
  auto text = [](int id, const char* key, MessagePair caption, std::function<std::string(const C&)> f,
                 bool visible, int width = 120) { return TextColumn<C>(id, key, caption, std::move(f), width, visible); };
  return {
      text(1, "legalName", {"Legal Name", "Raison sociale du client"}, [](const C& c) { return c.legalName; }, true,
           220),
      text(2, "phone", {"Phone", "Telephone"}, [](const C& c) { return c.phone; }, true),
      text(3, "email", {"Email", "Courriel"}, [](const C& c) { return c.email; }, true, 200),
      text(4, "paymentMethod", {"Payment Method", "Payment Method"},
           [](const C& c) { return std::string(PaymentMethodName(c.paymentMethod)); }, false),
      text(5, "fax", {"FAX", "FAX"}, [](const C& c) { return c.fax; }, false),
      text(6, "vats", {"VAT", "TVA"}, [](const C& c) { return c.vats; }, false),
      text(7, "comments", {"Commentaires", "Commentaires"}, [](const C& c) { return c.comments; }, true),
      text(8, "address1", {"Adresse1", "Adresse1"}, [](const C& c) { return c.address1; }, false),
      text(9, "address2", {"Adresse2", "Adresse2"}, [](const C& c) { return c.address2; }, false),
      text(10, "postalCode", {"Code postal", "Code postal"}, [](const C& c) { return c.postalCode; }, false),
      text(11, "town", {"Town", "Ville"}, [](const C& c) { return c.town; }, false),
      text(12, "country", {"Country", "Pays"}, [](const C& c) { return c.country; }, false),
      text(13, "contactName", {"Contact", "Contact"}, [](const C& c) { return c.contactName; }, false),
      text(14, "status", {"Status", "Statut"}, [](const C& c) { return std::string(ContactStatusName(c.status)); },
           false),
      text(15, "supplier", {"Type", "Type"}, [](const C& c) { return std::string(ContactTypeName(c.supplier)); },
           false, 60),
      text(16, "code_of_contact", {"Code Of Contact", "Code Of Contact"},
           [](const C& c) { return c.code_of_contact; }, false, 60),
  };
}

}  // namespace

// Builds the screen from the toolbar down to the editor. SetEditMode and ApplyLanguage close the
// constructor because they use the actions, the list and the editor, which must all exist by then.
TfrmClient::TfrmClient(ShellServices& shell) : TfrmBase(shell), rows_(shell.store().clientList, ContactColumns()) {
  setObjectName(QStringLiteral("frmClient"));
  moduleTag = 6;
  UseRecordList(rows_);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Actions start without text; ApplyLanguage supplies it.
  auto action = [this](const char* name, void (TfrmClient::*handler)()) {
    QAction* a = ToolBar1->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  tbImport = action("tbImport", &TfrmClient::tbImportClick);
  tbExport = action("tbExport", &TfrmClient::tbExportClick);
  tbCreate = action("tbCreate", &TfrmClient::tbCreateClick);
  tbDelete = action("tbDelete", &TfrmClient::tbDeleteClick);
  tbModify = action("tbModify", &TfrmClient::tbModifyClick);
  // Their checked state shows which editor is open. A click toggles it, and SetEditMode then sets
  // it to match the mode.
  for (QAction* a : {tbCreate, tbModify}) a->setCheckable(true);
  // The keyboard reaches every command: the buttons take the focus with Tab,
  // and each has its key while the screen holds the focus.
  const struct {
    QAction* action;
    QKeySequence key;
  } keys[] = {{tbImport, QKeySequence(Qt::CTRL | Qt::Key_I)}, {tbExport, QKeySequence(Qt::CTRL | Qt::Key_E)},
              {tbCreate, QKeySequence(Qt::Key_Insert)},        {tbDelete, QKeySequence(QKeySequence::Delete)},
              {tbModify, QKeySequence(Qt::Key_F2)}};
  for (const auto& k : keys) {
    k.action->setShortcut(k.key);
    // Limits the key to this screen and its children, so Insert or Delete pressed in another
    // screen does not act here. For that the action must also be added to the screen itself, not
    // just to the toolbar.
    k.action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(k.action);
  }
  ToolBar1->addSeparator();
  btnTableSettings = action("btnTableSettings", &TfrmClient::btnTableSettingsClick);
  // A toolbar gives its buttons no focus by default. This comes after the last action is added, or
  // a later button would be skipped by Tab.
  for (QAction* a : ToolBar1->actions())
    if (QWidget* button = ToolBar1->widgetForAction(a)) button->setFocusPolicy(Qt::TabFocus);
  top->addWidget(ToolBar1, 1);
  edtSearch = new QLineEdit(this);
  edtSearch->setObjectName(QStringLiteral("edtSearch"));
  edtSearch->setClearButtonEnabled(true);
  edtSearch->setMinimumWidth(260);
  connect(edtSearch, &QLineEdit::textChanged, this, &TfrmClient::SetSearch);
  auto* find = new QAction(this);
  find->setShortcut(QKeySequence::Find);
  find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QAction::triggered, edtSearch, [this] { edtSearch->setFocus(Qt::ShortcutFocusReason); });
  addAction(find);
  top->addWidget(edtSearch);
  outer->addLayout(top);

  auto* split = new QSplitter(Qt::Horizontal, this);
  QTableView* view = CreateListView(split);
  view->setObjectName(QStringLiteral("ListView1"));
  // The context menu is made of the view's own actions, which is why the delete action is added to
  // the view.
  view->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* deleteItem = new QAction(view);
  deleteItem->setObjectName(QStringLiteral("menuItemDelete"));
  connect(deleteItem, &QAction::triggered, this, &TfrmClient::tbDeleteClick);
  view->addAction(deleteItem);
  // Only in browse mode: with the modify editor open, tbModifyClick would close it instead.
  connect(view, &QTableView::activated, this, [this] {
    if (editMode_ == 0) tbModifyClick();
  });
  split->addWidget(view);
  setTabOrder(edtSearch, view);

  auto* scroll = new QScrollArea(split);
  scroll->setWidgetResizable(true);
  pnlRight = new QWidget(scroll);
  pnlRight->setObjectName(QStringLiteral("pnlRight"));
  details_ = new QFormLayout(pnlRight);
  // One row per caption. The position in detailValues_ is the position in kDetailCaptions, and
  // ShowDetails relies on it when it fills the values.
  for (std::string_view caption : kDetailCaptions) {
    auto* value = new QLabel(pnlRight);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Lets Tab reach a value that cannot be edited, so that it can be read aloud or copied from
    // the keyboard.
    value->setFocusPolicy(Qt::StrongFocus);
    value->setAccessibleName(Q(caption));
    auto* label = new QLabel(Q(caption), pnlRight);
    label->setBuddy(value);
    details_->addRow(label, value);
    detailValues_.push_back(value);
  }
  scroll->setWidget(pnlRight);
  scroll->setMinimumWidth(300);
  split->addWidget(scroll);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  outer->addWidget(split, 1);

  // Bound to the view's present selection model. Giving the view another model would replace that
  // object, and the details would no longer follow the selection.
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ShowDetails(); });

  editor_ = new ContactEditor(&shell_, this);
  // Sent on acceptance and on rejection alike, so either way of closing the editor returns the
  // screen to browse mode.
  connect(editor_, &QDialog::finished, this, [this] { SetEditMode(0); });
  // Remembered for DataChanged, which selects this contact when a change arrives without an id.
  connect(editor_, &ContactEditor::contactSaved, this, [this](int id) {
    if (id > 0) lastModifiedId_ = id;
  });
  SetEditMode(0);
  ApplyLanguage(LanguageIndex());
}

void TfrmClient::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  setWindowTitle(Q(msgContactsCaption[languageIndex]));
  const struct {
    QAction* action;
    MessagePair hint;
  } hints[] = {{tbImport, msgImportHint},     {tbExport, msgExportHint},   {tbCreate, msgCreateNewClient},
               {tbDelete, msgDeleteClient},   {tbModify, msgModifyClient}, {btnTableSettings, msgTableSettingsHint}};
  for (const auto& h : hints) {
    // The tooltip shows the key in brackets, such as "(Ctrl+I)" for the import. The column
    // settings have no key and get no brackets.
    const QString key = h.action->shortcut().toString(QKeySequence::NativeText);
    h.action->setToolTip(Q(h.hint[languageIndex]) + (key.isEmpty() ? QString() : QStringLiteral(" (") + key + QLatin1Char(')')));
    h.action->setText(Q(h.hint[languageIndex]));
  }
  // Import and export get short button texts while their tooltips keep the full hint. This has to
  // follow the loop, which would otherwise overwrite them.
  tbImport->setText(Q(languageIndex == 0 ? "Import..." : "Importer..."));
  tbExport->setText(Q(languageIndex == 0 ? "Export" : "Exporter"));
  // Gives the same caption to every action of the view, which suits a menu of one item. A second
  // item would need its caption set separately.
  for (QAction* a : listView()->actions()) a->setText(Q(msgDeleteClientMenu[languageIndex]));
  edtSearch->setPlaceholderText(Q(msgSearch[languageIndex]));
  edtSearch->setAccessibleName(edtSearch->placeholderText());
  editor_->ApplyLanguage(languageIndex);
}

// The index counts as in kDetailCaptions: 0 is the type, 1 the legal name. Outside the list the
// result is null.
QLabel* TfrmClient::detailValue(int index) const {
  return index >= 0 && static_cast<size_t>(index) < detailValues_.size() ? detailValues_[static_cast<size_t>(index)]
                                                                         : nullptr;
}

// Null when the shell's window is not a ScreenHost. Each caller tests for this: a deletion is then
// not carried out, and an error message is not shown.
ScreenHost* TfrmClient::Host() const { return dynamic_cast<ScreenHost*>(shell_.window()); }

// Callers take null to mean that no contact is selected.
const TClient* TfrmClient::Selected() const { return rows_.Record(SelectedRow()); }

// The starting order is set only while no sort column is chosen, so a later reload keeps the
// user's own. The list is filled before a row is selected, and the details come last because they
// show that row.
void TfrmClient::Reload() {
  // Contacts are looked up by name: the list starts in that order.
  if (listModel()->sortSection() < 0 && listModel()->columnCount() > 0) SetSortColumn(0);
  FillList();
  SelectFirstIfNone();
  editor_->FillAccountCodes();
  ShowDetails();
}

// Changed posts only refill the editor's account codes; changed clients refresh the list and the
// details. Other kinds are ignored.
void TfrmClient::DataChanged(int kind, int id) {
  if (kind == kChangedPosts) editor_->FillAccountCodes();
  if (kind != kChangedClients) return;
  FillList();
  // The reported id comes first, then the last one saved: with id 0 after contact 57 was saved, 57
  // is selected. If that contact cannot be selected, the list is not scrolled.
  const int wanted = id != 0 ? id : lastModifiedId_;
  if (wanted != 0 && SelectRowId(wanted)) listView()->scrollTo(listView()->currentIndex());
  ShowDetails();
}

// Applies the search on each change of the text. When the filter hides the selected contact, the
// first one left is selected instead, so the details do not stay on a hidden row.
void TfrmClient::SetSearch(const QString& text) {
  const std::string folded = TextSortKey(text.trimmed().toStdString());
  // Keeps the part of the key before its first NUL character. If there is none, find returns npos
  // and substr keeps the whole key. Blank text ends up empty and removes the filter.
  const std::string query = folded.substr(0, folded.find('\0'));
  if (query.empty())
    rows_.SetFilter({});
  else
    rows_.SetFilter([query](const TClient& c) { return ContactMatches(c, query); });
  FillList();
  SelectFirstIfNone();
  ShowDetails();
}

// Goes through the id because the rows shown are sorted and filtered: shown row 0 is mapped to its
// source row, that row to its id, and the id is selected. An existing selection is left alone.
void TfrmClient::SelectFirstIfNone() {
  // The details panel and the keys act on a contact: the first one shown.
  if (SelectedRow() < 0 && RowCount() > 0) SelectRowId(RowId(SourceRow(0)));
}

// Mode 0 is browsing, 1 creating and 3 modifying. The button of the open mode stays enabled
// because pressing it again closes the editor. In mode 0 without a selection, Create and Import
// are enabled while Modify and Delete are not; in mode 3, Modify is the only one of these four
// left. Export and the column settings are not touched.
void TfrmClient::SetEditMode(int mode) {
  editMode_ = mode;
  const bool selected = Selected() != nullptr;
  listView()->setEnabled(mode == 0);
  tbCreate->setChecked(mode == 1);
  tbModify->setChecked(mode == 3);
  tbCreate->setEnabled(mode != 3);
  tbModify->setEnabled(mode == 3 || (mode == 0 && selected));
  tbDelete->setEnabled(mode == 0 && selected);
  tbImport->setEnabled(mode == 0);
}

// Runs after each change of selection or list. Without a contact every value is set to empty, so
// nothing of the previous one remains.
void TfrmClient::ShowDetails() {
  const TClient* c = Selected();
  // Applies browse mode again so that Modify and Delete follow the new selection. While an editor
  // is open the buttons stay as they are.
  if (editMode_ == 0) SetEditMode(0);
  const std::string empty;
  // Must match kDetailCaptions in order and number. The loop below counts the labels made from the
  // captions, so a caption added there without a value here would read past the end of this array.
  const std::string values[] = {
      c ? std::string(ContactTypeName(c->supplier)) : empty,
      c ? c->legalName : empty,
      c ? std::string(PaymentMethodName(c->paymentMethod)) : empty,
      c ? c->vats : empty,
      c ? std::string(ClientTypeName(c->clientType)) : empty,
      c ? std::string(OriginName(c->origin)) : empty,
      c ? c->address1 : empty,
      c ? c->address2 : empty,
      c ? c->postalCode : empty,
      c ? c->town : empty,
      c ? c->country : empty,
      c ? std::string(ContactStatusName(c->status)) : empty,
      c ? c->phone : empty,
      c ? c->fax : empty,
      c ? c->email : empty,
      c ? c->contactName : empty,
      c ? c->contactPrename : empty,
      c ? c->webSite : empty,
      c ? c->comments : empty,
      c ? c->code_of_contact : empty,
      c ? c->acc : empty,
  };
  for (size_t i = 0; i < detailValues_.size(); ++i) {
    detailValues_[i]->setText(Q(values[i]));
    detailValues_[i]->setAccessibleDescription(Q(values[i]));
  }
}

void TfrmClient::tbCreateClick() { OpenEditor(1); }
void TfrmClient::tbModifyClick() { OpenEditor(3); }

void TfrmClient::OpenEditor(int mode) {
  // The pressed button again closes the editor.
  if (editMode_ == mode) {
    // Rejecting sends finished, and the handler set in the constructor puts the mode back to 0.
    // The mode is therefore not changed here.
    editor_->reject();
    return;
  }
  const TClient* c = Selected();
  if (mode == 3 && c == nullptr) return;
  if (mode == 3)
    editor_->LoadEditor(*c);
  else
    editor_->ClearEditor();
  // open() returns at once, so the mode is set here and ends with the finished signal, not when
  // this method returns.
  SetEditMode(mode);
  editor_->open();
}

// Works in three steps: the check against the store, the question to the user, then the command. A
// failed check shows its warnings and ends there, without asking.
void TfrmClient::tbDeleteClick() {
  ClearWarnings();
  const TClient* c = Selected();
  if (c == nullptr || editMode_ != 0) return;
  FormCheck check;
  CheckContactDeletion(shell_.store(), c->id, check);
  if (!check.passed()) {
    check.ToWarnings(LanguageIndex());
    shell_.ShowWarnings(true);
    return;
  }
  // Takes away the warnings that an earlier refused deletion may have left on screen.
  shell_.ShowWarnings(false);
  // The id and the question are taken from the record before the user is asked. Nothing reads c
  // after that, so the command does not depend on the record still being there once the answer
  // comes.
  const int id = c->id;
  const std::string question = std::string(Tr(msgDoYouWantToDelete)) + c->legalName;
  // Nothing is deleted without the user's yes.
  ScreenHost* host = Host();
  if (host == nullptr || !host->Confirm(question)) return;
  // Only sends the request. The row is not removed here; the list is filled again when DataChanged
  // reports the clients.
  shell_.SendCommand(24, ContactDeleteData(id));
}

// A cancelled file dialog gives an empty path, and nothing happens.
void TfrmClient::tbImportClick() {
  const QString path = QFileDialog::getOpenFileName(this, Q(Tr(msgImportHint)), QString(), Q(Tr(msgImportFilter)));
  if (!path.isEmpty()) ImportFile(path);
}

// True means that the file was read and the import dialog opened, not that contacts were imported.
// A file that cannot be read gives a message and false, and the dialog is not opened.
bool TfrmClient::ImportFile(const QString& path) {
  // Created at the first import and kept for later ones; as a child of the screen it is destroyed
  // with it.
  if (importDialog_ == nullptr) importDialog_ = new TfrmClientList(&shell_, this);
  std::string error;
  if (!importDialog_->ReadCsvFile(path, error)) {
    if (ScreenHost* host = Host()) host->ShowMessage(std::string(Tr(msgFileUnreadable)) + error);
    return false;
  }
  importDialog_->open();
  return true;
}

void TfrmClient::tbExportClick() {
  const QString path = QFileDialog::getSaveFileName(this, Q(Tr(msgExportHint)), QStringLiteral("contacts.xlsx"),
                                                    Q(Tr(msgExportFilter)));
  if (!path.isEmpty()) ExportTo(path);
}

// Reads the list through its model instead of the store, which is how the filter, the order and
// the column choice carry over. True only if the file was saved; otherwise the reason is shown.
bool TfrmClient::ExportTo(const QString& path) {
  // What the list shows, in its order and columns: the filter and sort hold.
  WorkbookWriter book;
  book.AddSheet(std::string(Tr(msgContactsSheet)));
  const BaseListModel* model = listModel();
  // The sheet counts from 1 and the model from 0: headings go to row 1, and model cell (0, 0) goes
  // to row 2, column 1.
  for (int c = 0; c < model->columnCount(); ++c)
    book.WriteText(1, c + 1, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
  for (int r = 0; r < model->rowCount(); ++r)
    for (int c = 0; c < model->columnCount(); ++c)
      book.WriteText(r + 2, c + 1, model->data(model->index(r, c), Qt::DisplayRole).toString().toStdString());
  book.AutoFitColumns();
  std::string error;
  if (book.SaveAs(path.toStdString(), error)) return true;
  if (ScreenHost* host = Host()) host->ShowMessage(std::string(Tr(msgExportFailed)) + error);
  return false;
}

// Refills the list only if EditColumns reports a change.
void TfrmClient::btnTableSettingsClick() {
  if (EditColumns()) FillList();
}

// Brings the screen into a numbered state and returns the dialog that shows it. State 0 is the
// editor on the first contact, state 1 the import dialog with sample lines. With an empty list,
// state 0 falls through to the import dialog; from 2 on the result is null.
QWidget* TfrmClient::GalleryState(int index) {
  // Closing the editor also resets the mode to 0. Without this, OpenEditor(3) called while already
  // in mode 3 would close the editor instead of opening it on the first contact.
  if (editor_->isVisible()) editor_->reject();
  if (importDialog_ != nullptr && importDialog_->isVisible()) importDialog_->reject();
  if (index == 0 && RowCount() > 0) {
    SelectRowId(RowId(SourceRow(0)));
    OpenEditor(3);
    return editor_;
  }
  if (index <= 1) {
    // A file as users bring them: a heading line, quotes, a contact already
    // known, a line without type separator and a code of the wrong prefix.
    const std::string sample =
        "Raison sociale;Code;Type\n\"Dupont, Fils & Cie\";" + shell_.store().currentSubscriber.extra.client_code +
        "901;Client\nScierie du Jura;" + shell_.store().currentSubscriber.extra.supplier_code +
        "902;Fournisseur\n" + (shell_.store().clientList.empty() ? std::string("Inconnu;X") : shell_.store().clientList[0]->legalName + ";" +
        shell_.store().clientList[0]->code_of_contact) + ";C\nTransports Morel;ABC903\nURSSAF Rhône-Alpes;431000;Tiers\n"
        "Garage du Lac;ZZZ904;C\n";
    if (importDialog_ == nullptr) importDialog_ = new TfrmClientList(&shell_, this);
    // The sample is parsed from memory, so no file has to exist under that name.
    importDialog_->Show(ReadCsvText(sample), QStringLiteral("contacts.csv"));
    importDialog_->open();
    return importDialog_;
  }
  return nullptr;
}

// The variable exists for its initializer, which registers the function that creates this screen
// when the program starts. The screen itself is created only when that function is called.
static const bool registered =
    RegisterScreen(kScreenClient, [](ShellServices& s) -> TfrmBase* { return new TfrmClient(s); });

}  // namespace velmora
