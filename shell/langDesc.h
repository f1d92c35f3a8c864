/*
 * Holds the texts the interface shows and turns an index into one of them, for bilingual pairs and
 * for single-language lists. For a pair, the index is the run's language, which SetLanguageIndex
 * changes and Tr reads; the lists ignore the language, and ValueAt reads them by position. Pairs
 * and lists are compile-time constants made of views on string literals, so nothing here is
 * allocated or freed. The language index is the only state that changes, and a text fetched before
 * a switch has to be fetched again afterwards.
 */
#pragma once
// The bilingual texts of the interface and the fixed French value lists.
//
// Every text that exists in both languages is a MessagePair (English first,
// French second); a screen shows pair[LanguageIndex()] (or Tr(pair)). The
// pairs keep the product's exact wording, typos and doubled blanks included:
// users and the service's documentation quote them as they stand.
#include <array>
#include <cstddef>
#include <string_view>

namespace velmora {

// A plain aggregate that is filled by position, so the compiler accepts the two texts in either
// order and only their place decides the language. The views own nothing: string literals live for
// the whole run, but a pair built from a temporary std::string would dangle.
struct MessagePair {
  std::string_view en;
  // size() counts char units, not letters. In UTF-8 an accented letter takes two, so "Pointé" has
  // six letters and a size of 7; a column width or a cut based on size() must allow for that.
  std::string_view fr;
  // 0 gives the English text; any other index the French one.
  constexpr std::string_view operator[](int languageIndex) const { return languageIndex == 0 ? en : fr; }
};

// The value must stay 0, because MessagePair::operator[] tests for 0 alone. Index 1 gives French,
// but so would 2 or -1, so a third language needs a new member and a new branch there, not just
// another constant.
inline constexpr int kLanguageEnglish = 0;
inline constexpr int kLanguageFrench = 1;

// The language of this run: French until the user picks another one; never
// stored between runs. Main thread only.
int LanguageIndex();
// Affects later lookups only. A view taken from a pair before the call still refers to the text of
// the former language, so captions that were already filled in need to be read again through Tr.
void SetLanguageIndex(int index);
// pair[LanguageIndex()].
std::string_view Tr(const MessagePair& pair);
// "janv." ... in French, "Jan" ... in English (by language index); "" outside 1..12.
std::string_view ShortMonthName(int month, int languageIndex);

// --- message pairs, in the unit's order ---
inline constexpr MessagePair msgMatched{"Matched", "Pointé"};
// msgBasket2 and msgBasket3 hold the same two words. They are separate objects with their own
// addresses, so changing the wording here leaves the other two as they are.
inline constexpr MessagePair msgBasket{"Basket", "Panier"};
inline constexpr MessagePair msgPartial{"Partial", "Partiel"};
// The same word serves both languages, so a language switch leaves this caption unchanged.
// Comparing the shown text with one side of such a pair cannot tell which language is active.
inline constexpr MessagePair msgArchive{"Archive", "Archive"};
inline constexpr MessagePair msgPeriod{"Period", "Période"};
inline constexpr MessagePair msgCERFA{"CERFA", "CERFA"};
inline constexpr MessagePair msgPayer{"Payer", "A payer"};
inline constexpr MessagePair msgType{"Type", "Type"};
inline constexpr MessagePair msgLogout{"Logout", "Déconnecter"};
inline constexpr MessagePair msgSettings{"Settings", "Personnaliser"};
inline constexpr MessagePair msgExit{"Exit", "Quitter"};
// The trailing blank is part of both texts and separates them from a value appended directly:
// "Exercice fiscal " followed by 2020 reads "Exercice fiscal 2020". Trimming it would run the two
// together.
inline constexpr MessagePair msgFiscalPeriod{"FiscalPeriod ", "Exercice fiscal "};
inline constexpr MessagePair msgCreateNewClient{"Create New Client", "Créer nouveau client"};
inline constexpr MessagePair msgDeleteClient{"Delete Client", "Supprimer client"};
inline constexpr MessagePair msgModifyClient{"Modify Client", "Modifier client"};
inline constexpr MessagePair msgLegalName{"Legal name", "Raison sociale"};
inline constexpr MessagePair msgPhone{"Phone", "Téléphone"};
inline constexpr MessagePair msgEmail{"Email", "Courriel"};
inline constexpr MessagePair msgComments{"Comments", "Commentaire"};
inline constexpr MessagePair msgCreateProposal{"Create proposal", "Créer un devis"};
inline constexpr MessagePair msgDeleteProposal{"Delete Proposal", "Supprimer un devis"};
inline constexpr MessagePair msgDisplayPDF{"Display PDF", "Afficher PDF"};
// Has the English text of msgDisplayPDF, but its French names the document, a devis. The two pairs
// can't be merged without losing that distinction in French, even though an English screen shows
// no difference.
inline constexpr MessagePair msgDisplayPDF2{"Display PDF", "Afficher le devis en PDF"};
inline constexpr MessagePair msgCreateFacture{"Create facture", "Créer une facture"};
// The French counterpart of msgDisplayPDF2 for a facture. Here the English names the document as
// well, so this pair is specific in both languages.
inline constexpr MessagePair msgShowInvoicePdf{"Show invoice pdf", "Afficher la facture en PDF"};
inline constexpr MessagePair msgShowGraphics{"Show graphics", "Visualiser le graphique"};
inline constexpr MessagePair msgModifyInvoice{"Modify Invoice", "Modifier la facture"};
inline constexpr MessagePair msgDeleteInvoice{"Delete invoice", "Supprimer la facture"};
inline constexpr MessagePair msgStatus{"Status", "Statut"};
inline constexpr MessagePair msgSubmit{"Submit", "Envoyer"};
// Only the French names the target format, Excel, and it is more than twice as long as the
// English. A control sized for the English text will cut it.
inline constexpr MessagePair msgExportJournal{"Export journal", "Exporter les journaux au format Excel"};
inline constexpr MessagePair msgDebit{"Debit", "Débit"};
inline constexpr MessagePair msgCredit{"Credit", "Crédit"};
inline constexpr MessagePair msgLabel{"Label", "Libellé"};
inline constexpr MessagePair msgOperationDate{"Operation date", "Date d'opération"};
inline constexpr MessagePair msgUploadingDate{"Uploading date", "Date de téléchargement"};
inline constexpr MessagePair msgMatchingStatus{"Matching status", "Etat du pointage"};
inline constexpr MessagePair msgDeleteBankFlow{"Delete bank flow", "Supprimer une ligne bancaire"};
// The leading blank, dash and blank make this a suffix to put after another text: "Facture" plus
// this pair in English reads "Facture - Matched". msgMatched is the same word for use on its own.
inline constexpr MessagePair msgMatched2{" - Matched", " - Pointé"};
// Built as a suffix like msgMatched2, with its own separator in front. For a standalone caption
// msgPartiallyMatched2 has the same words without the dash.
inline constexpr MessagePair msgPartiallyMatched{" - Partially matched", " - Partiellement pointé"};
// The two sides describe the action differently: the English speaks of saving a PDF, the French of
// exporting the data used to fill in the official CERFA form. Neither can be derived from the
// other, so a change of meaning has to be made in both.
inline constexpr MessagePair msgSavePdfDocument{"Save pdf document", "Exporter les données pour remplir le CERFA officiel"};
inline constexpr MessagePair msgDeleteDocument{"Delete document", "Supprimer document"};
inline constexpr MessagePair msgUnmatch{"Unmatch", "Supprimer le pointage"};
// msgYouHaveToPrintDocumentList2 repeats this text word for word in both languages. Reword both
// together, or the same rule, print the list first and close the envelope afterwards, will appear
// in two versions.
inline constexpr MessagePair msgYouHaveToPrintDocumentList{"You have to print document list before closing envelop", "Vous devez imprimer la liste des documents avant de fermer l'enveloppe"};
// States one half of a rule on direction: codes in 6xx go with a debit, so an item coded 601
// against a credit bank row is the case described. The French leaves out the 6xx, so the code
// range is visible in English only.
inline constexpr MessagePair msgSelectedItemContainsDebitTypeAccounting{"Selected item contains debit type accounting code (6xx), but bankflow is a credit", "Vous avez sélectionné un poste qui correspond à un débit alors que la ligne bancaire est un crédit"};
// The mirror of the 6xx message: codes in 7xx go with a credit, so an item coded 706 against a
// debit bank row is the case described. The two texts differ only in the direction words and the
// range, which makes them easy to mix up when editing.
inline constexpr MessagePair msgSelectedItemContainsCreditTypeAccounting{"Selected item contains credit type accounting code (7xx), but bankflow is a debit", "Vous avez sélectionné un poste qui correspond à un crédit alors que la ligne bancaire est un débit"};
inline constexpr MessagePair msgSelectPoste{"Select poste", "Sélectionner un poste"};
// The quotes are part of the text and are escaped for C++ only; the user sees them around the word
// in both languages.
inline constexpr MessagePair msgChooseOneOfSubPoste{"Choose one of \"sub-poste\"", "Choisissez l'une des \"sous-poste\""};
inline constexpr MessagePair msgCreateBudgetLine{"Create Budget line", "Créer une ligne budgétaire"};
inline constexpr MessagePair msgDeleteBudgetLine{"Delete Budget line", "Supprimer une ligne budgétaire"};
inline constexpr MessagePair msgModifyBudgetLine{"Modify Budget line", "Modifier une ligne budgétaire"};
// A complete question, unlike msgDoYouWantToDelete, which expects the name of the thing to follow.
// Nothing needs to be appended here.
inline constexpr MessagePair msgDoYouWantToDeleteSelected{"Do you want to delete selected budget row ?", "Voulez-vous supprimer la ligne budgétaire sélectionnée ?"};
inline constexpr MessagePair msgUploadedDate{"Uploaded date", "Uploaded date"};
inline constexpr MessagePair msgAmountWithTax{"Amount with Tax", "Montant TTC"};
inline constexpr MessagePair msgFolder{"Folder", "Répertoire"};
inline constexpr MessagePair msgDocument{"Document", "Document"};
inline constexpr MessagePair msgEnvelope{"Envelope", "Enveloppe"};
// French uses the same word, "télécharger", for sending and for fetching: this pair means upload,
// while msgPressOKToStartDownload means download. Go by the English side or the constant's name to
// tell the direction.
inline constexpr MessagePair msgUploadDocuments{"Upload Documents", "Télécharger les documents"};
inline constexpr MessagePair msgPressOKToStartUploading{"Press OK to start uploading", "Appuyer sur OK pour démarrer"};
inline constexpr MessagePair msgEnvelopeNumber{"Envelope Number", "Numéro d'enveloppe"};
// "Number" means a count here, as the French "Nombre" shows. msgEnvelopeNumber and
// msgDocumentNumber mean an identifier, "Numéro", so the English wording alone is no guide to
// which pair fits.
inline constexpr MessagePair msgDocumentsNumber{"Documents Number", "Nombre de documents"};
inline constexpr MessagePair msgAmountExclTax{"Amount excl. Tax", "Montant HT"};
// The French side speaks of the time allowed for payment, not of a deadline in general, which ties
// this caption to payment. msgPaymentTerms is the close neighbour, with the plural in French.
inline constexpr MessagePair msgDeadline{"Deadline", "Délai de règlement"};
inline constexpr MessagePair msgMatching{"Matching", "Pointage"};
inline constexpr MessagePair msgJournal{"Journal", "Journal"};
inline constexpr MessagePair msgBank{"Bank", "Banque"};
inline constexpr MessagePair msgCustomer{"Customer", "Client"};
// "Poste" is the French word behind this pair, and several English texts further down keep it
// untranslated, such as msgSelectPoste. Item and poste therefore mean the same thing across the
// English messages.
inline constexpr MessagePair msgItem{"Item", "Poste"};
inline constexpr MessagePair msgProposal{"Proposal", "Devis"};
inline constexpr MessagePair msgInvoice{"Invoice", "Facture"};
inline constexpr MessagePair msgBudget{"Budget", "Budget"};
inline constexpr MessagePair msgRetrieveAllDocuments{"Retrieve all documents", "Récupérer tous les documents"};
inline constexpr MessagePair msgChangeAccountingStatus{"Change accounting status", "Changer le statut comptable"};
inline constexpr MessagePair msgNumber{"Number", "Numéro"};
inline constexpr MessagePair msgName{"Name", "Nom"};
inline constexpr MessagePair msgCreationDate{"Creation date", "Date de création"};
inline constexpr MessagePair msgChecked{"Checked", "Saisie"};
inline constexpr MessagePair msgBasket2{"Basket", "Panier"};
inline constexpr MessagePair msgDocumentsPointS{"Documents pointés", "Documents pointés"};
inline constexpr MessagePair msgAddDocument{"Add Document", "Ajouter un document"};
inline constexpr MessagePair msgCloseEnvelop{"Close envelop", "Fermer l'enveloppe"};
inline constexpr MessagePair msgPrintDocumentList{"Print Document List", "Imprimer la liste des documents"};
inline constexpr MessagePair msgYouHaveToPrintDocumentList2{"You have to print document list before closing envelop", "Vous devez imprimer la liste des documents avant de fermer l'enveloppe"};
// Shares its French text with msgDocumentsNumber while the English differs. Looking a pair up by
// its French text is therefore ambiguous; use the constant or its position instead.
inline constexpr MessagePair msgDocumentCount{"Document count", "Nombre de documents"};
inline constexpr MessagePair msgBasket3{"Basket", "Panier"};
// The French caption spells out the whole action, about ten times the length of the English
// "Match". It suits a hint better than a narrow button, so check the French width wherever this
// pair is placed.
inline constexpr MessagePair msgMatch{"Match", "Démarrer l'opération de pointage (rapprochement)"};
inline constexpr MessagePair msgClearMatchingBox{"Clear matching box", "Vider la zone de pointage"};
inline constexpr MessagePair msgMatchingBox{"Matching Box", "Espace de pointage"};
inline constexpr MessagePair msgDragAndDropItemHere{"Drag and drop item here", "Glisser-déposer l'élément ici"};
// The first half of a two-part phrase: joined by a blank with msgMatched3 it gives "Partially
// matched" or "Partiellement pointé". Neither half carries the blank, so the code that joins them
// has to add it.
inline constexpr MessagePair msgPartially{"Partially", "Partiellement"};
// Lower case because it can follow another word; msgMatched is the capitalised form for use alone.
// Replacing one by the other changes the case in the middle of a phrase.
inline constexpr MessagePair msgMatched3{"matched", "pointé"};
inline constexpr MessagePair msgBankflow{"Bankflow", "Flux bancaire"};
inline constexpr MessagePair msgClassifyDocument{"Classify Document", "Classifier les documents"};
// The colon belongs to the English text only. Code that adds its own colon would double it in
// English, and code that adds none shows the French without one.
inline constexpr MessagePair msgExtraInformation{"Extra information:", "Information complémentaire"};
// Differs from msgOperationDate by the English colon and by the French article, "de l'opération"
// against "d'opération". The shorter pair suits a column heading, this one a label in front of a
// value.
inline constexpr MessagePair msgOperationDate2{"Operation Date:", "Date de l'opération"};
inline constexpr MessagePair msgSelectItem{"Select Item", "Selectionner l'item"};
inline constexpr MessagePair msgBack{"Back", "Précédent"};
inline constexpr MessagePair msgNext{"Next", "Suivant"};
inline constexpr MessagePair msgCancel{"Cancel", "Annuler"};
inline constexpr MessagePair msgFinish{"Finish", "Terminer"};
inline constexpr MessagePair msgAskCharacteristics{"Ask characteristics", "Demander les caractéristiques"};
inline constexpr MessagePair msgSelectTypeOfMovement{"Select type of movement", "Choisir le type de mouvement"};
inline constexpr MessagePair msgTypeOfMovement{"Type of movement", "Type de mouvement"};
inline constexpr MessagePair msgBank2{"Bank", "Banque"};
inline constexpr MessagePair msgCashBox{"Cash box", "Caisse"};
inline constexpr MessagePair msgPersonal{"Personal", "Personnel"};
inline constexpr MessagePair msgAmount{"Amount", "Montant"};
inline constexpr MessagePair msgTotalAmount{"Total amount", "Montant total"};
inline constexpr MessagePair msgCompletlyMatch{"Completly match", "Totalement pointé"};
inline constexpr MessagePair msgAmountNotValid{"Amount not valid", "Montant non valide"};
// Only the English announces the final step; the French gives the outcome alone.
// msgFinalStepAmountIsCompletlyMatched carries the announcement in both languages, so the prefix
// can't be split off or added by common code.
inline constexpr MessagePair msgFinalStepDocumentNotAssotiatedWith{"Final step: Document not assotiated with a bankflow", "Pas de ligne bancaire associée"};
inline constexpr MessagePair msgFinalStepAmountIsCompletlyMatched{"Final step: Amount is completly matched", "Etape finale: Montant totalement pointé"};
inline constexpr MessagePair msgMatchingFinished{"Matching finished", "Pointage terminé"};
inline constexpr MessagePair msgDocumentWillBeArchived{"Document will be archived", "Le document sera archivé"};
inline constexpr MessagePair msgBankFlowIsNotSelected{"Bank flow is not selected", "Ligne bancaire non selectionnée"};
// Tells the user the order of steps: the bank row must be in the matching box before the wizard
// starts, so choosing the bank option means leaving the wizard, dropping the row and starting
// again. If that sequence changes, this text has to change too.
inline constexpr MessagePair msgInOrderToChooseBankOption{"In order to choose bank option, exit wizard, drag and drop bankflow to matching box, and start wizard again.", "Pour choisir l'option banque, sortir du wizard, glisser et déposer la ligne bancaire dans la zone d'association et recommencer le wizard à nouveau"};
inline constexpr MessagePair msgPrint{"print", "imprimer"};
inline constexpr MessagePair msgShowPDF{"Show PDF", "Afficher les document PDF"};
inline constexpr MessagePair msgImportBankReport{"Import bank report", "Importer le relevé bancaire"};
inline constexpr MessagePair msgPartiallyMatched2{"Partially matched", "Partiellement pointé"};
inline constexpr MessagePair msgItem2{"Item", "Poste"};
inline constexpr MessagePair msgCategory{"Category", "Catégorie"};
inline constexpr MessagePair msgSubCategory{"Sub-category", "Sous-catégorie"};
inline constexpr MessagePair msgType2{"Type", "Type"};
inline constexpr MessagePair msgSelectCategory{"Select Category", "Selectionner une catégorie"};
inline constexpr MessagePair msgSelectSubcategory{"Select Subcategory", "Selectionner une sous-catégorie"};
inline constexpr MessagePair msgVAT{"VAT", "TVA"};
inline constexpr MessagePair msgUnitPrice{"Unit price", "Prix unitaire"};
inline constexpr MessagePair msgCustomer2{"Customer", "Client"};
// Windows controls that read & as the mark of a shortcut key draw && as one visible &. With a
// single & the sign would vanish and the next character would be underlined; where text is drawn
// without that rule, both signs show.
inline constexpr MessagePair msgProductsServices{"Products && services", "Produits && Services"};
inline constexpr MessagePair msgAddProductService{"Add product/service", "Ajouter un produit/service"};
inline constexpr MessagePair msgPrix{"Prix", "Price"};
inline constexpr MessagePair msgDetails{"Details", "Détails"};
inline constexpr MessagePair msgPressOKToStartDownload{"Press OK to start download", "Appuyer sur OK pour commencer le téléchargement"};
inline constexpr MessagePair msgDownloadOnlyMissedFile{"Download Only missed file", "Télécharger uniquement les fichiers manquants"};
inline constexpr MessagePair msgGo{"Go", "Démarrer"};
inline constexpr MessagePair msgDownloadProgress{"Download progress", "Téléchargement en cours"};
// Has the same French text as msgDone, while the English differs. The two can be told apart on an
// English screen only.
inline constexpr MessagePair msgCompleted{"Completed", "Terminé"};
inline constexpr MessagePair msgLogin{"Login", "Login"};
inline constexpr MessagePair msgSubscriberSName{"Subscriber's name", "Nom de l'abonné"};
inline constexpr MessagePair msgConnectionError{"Connection error", "Erreur de connexion"};
inline constexpr MessagePair msgDone{"Done", "Terminé"};
inline constexpr MessagePair msgDate{"Date", "Date"};
inline constexpr MessagePair msgDocumentNumber{"Document Number", "Numéro du document"};
inline constexpr MessagePair msgAccountingCode{"Accounting Code", "Code comptable"};
inline constexpr MessagePair msgConfirm{"Confirm", "Confirmer"};
inline constexpr MessagePair msgAssignToProposal{"Assign to proposal", "Associer à un devis"};
inline constexpr MessagePair msgPaymentTerms{"Payment terms", "Délais de réglement"};
inline constexpr MessagePair msgProposalNumber{"Proposal number", "Référence du devis"};
// Both languages double the ampersand for the same reason as msgProductsServices, so the text is
// meant for a control that handles shortcut marks. In a file or a plain message the doubled sign
// would stay visible.
inline constexpr MessagePair msgCreateProductsServices{"Create products && Services", "Créer les produits && les services"};
inline constexpr MessagePair msgDescribeProductsServices{"Describe products && Services", "Décrire les produits && services"};
inline constexpr MessagePair msgEnvelopFiscalYearIsClosedOperation{"Envelop (Fiscal year) is closed. Operation is not allowed.", "L'exercice fiscal est clôturé : cette action n'est pas autorisée."};
inline constexpr MessagePair msgTheSoftwareVersionMustBeUpdated{"The Software Version must be updated.  Update now?", "Le logiciel doit être mis à jour. Voulez-vous activer le mettre à jour ?"};
inline constexpr MessagePair msgUpdateIsFailedWrongFileChecksum{"Update is failed. Wrong file checksum", "La mise à jour s'est interrompue. Erreur de checksum"};
// French typography sets a blank before a question mark, and also before an exclamation mark, a
// colon and a semicolon. The two sides thus differ in punctuation too, so a final sign can't be
// added by code common to both languages.
inline constexpr MessagePair msgDoYouWantToExitThe{"Do you want to exit the application?", "Voulez-vous quitter l'application ?"};
inline constexpr MessagePair msgDataForLoginIsNotCompleted{"Data for login is not completed", "Il manque des données d'identification"};
// One of two limits that the messages put on a matched poste: it can't be deleted, and by
// msgThisPosteIsAlreadyMatchedIt it can't receive a sub-poste.
inline constexpr MessagePair msgYouCanNotDeleteThisPoste{"You can not delete this Poste, because it is already used in matching", "Vous ne pouvez pas supprimer ce poste car il a déjà été pointé."};
// The English gives use in an invoice as the reason, the French only says that the entry was
// already used. msgYouCanNotModifyThisCategory is the same sentence for changes, so keep the two
// in step.
inline constexpr MessagePair msgYouCanNotDeleteThisCategory{"You can not delete this Category or Article, because it is already used in invoice", "Vous ne pouvez pas supprimer cette catégorie ou cet article car il a déjà été utilisé."};
inline constexpr MessagePair msgYouCanNotModifyThisCategory{"You can not modify this Category or Article, because it is already used in invoice", "Vous ne pouvez pas modifier cette catégorie ou cet article car il a déjà été utilisé."};
// Ends in a blank and has no question mark, so it needs the name of the item after it, and the
// sign if one is wanted: "Do you want to delete " plus "X" plus "?". Shown alone it is an
// unfinished sentence.
inline constexpr MessagePair msgDoYouWantToDelete{"Do you want to delete ", "Êtes-vous sûr de vouloir supprimer "};
inline constexpr MessagePair msgGroupNameIsEmpty{"Group name is empty", "Le nom du groupe est vide"};
// The limit is the current fiscal year: for a year running from 1 January to 31 December, a row
// dated 2 January of the following year is the case described.
inline constexpr MessagePair msgCannotUploadBankDataWithDate{"Cannot upload bank data with date not belonging to current fiscal year", "Vous ne pouvez pas importer des lignes bancaires dont la date n'appartient pas à l'exercice fiscal"};
inline constexpr MessagePair msgWrongBankflowFileFormat{"Wrong bankflow file format", "Format du fichier bancaire erroné"};
inline constexpr MessagePair msgDocumentRequireDebitTypeBankflow{"Document require debit type bankflow", "Le document sélectionnée nécessite une ligne \"débit\""};
inline constexpr MessagePair msgDocumentRequireCreditTypeBankflow{"Document require credit type bankflow", "Le document sélectionnée nécessite une ligne \"crédit\""};
inline constexpr MessagePair msgEnvelopIsNotSelected{"Envelop is not selected", "L'enveloppe n'est pas sélectionnée"};
inline constexpr MessagePair msgDoYouWantToCloseFiscal{"Do you want to close Fiscal Year?", "Voulez-vous fermer l'exercice fiscal ?"};
inline constexpr MessagePair msgDoYouWantToReopenFiscal{"Do you want to reopen Fiscal Year ?", "Voulez-vous réouvrir l'exercice fiscal ?"};
inline constexpr MessagePair msgSelectedPosteDoesNotAlowedTo{"Selected Poste does not alowed to have Subposte", "Le poste sélectionné n'accepte pas les sous-postes"};
inline constexpr MessagePair msgYouHaveNotPermissionToCreate{"You have not permission to create category", "Vous n'êtes pas habilité à créer un poste"};
inline constexpr MessagePair msgYouHaveNotPermissionToModify{"You have not permission to modify category", "Vous n'êtes pas habilité à modifier un poste"};
inline constexpr MessagePair msgPleaseChooseEnvelop{"Please,choose envelop!", "Choisissez une enveloppe"};
// The general form of three discount messages; the next two name the amount and the percentage.
// Use the specific one where the faulty entry is known, since this one doesn't say which field to
// correct.
inline constexpr MessagePair msgDiscountIsNotValid{"Discount is not valid", "La remise n'est pas valide"};
inline constexpr MessagePair msgDiscountValueIsNotValid{"Discount value is not valid", "Le montant de la remise n'est pas valide"};
inline constexpr MessagePair msgDiscountPersentIsNotValid{"Discount persent is not valid", "Le pourcentage de la remise n'est pas valide"};
inline constexpr MessagePair msgDocumentIsNotSelected{"Document is not selected!", "Vous avez oublié de sélectionner le document !"};
inline constexpr MessagePair msgAcompteIsNotValid{"Acompte is not valid", "L'acompte n'est pas valide"};
inline constexpr MessagePair msgJobListIsEmpty{"Job list is empty", "La liste des produits/services est vide"};
inline constexpr MessagePair msgDebitIsNotValid{"Debit is not valid", "Le montant du débit n'est pas valide"};
inline constexpr MessagePair msgCreditIsNotValid{"Credit is not valid", "Le montant du débit n'est pas valide"};
inline constexpr MessagePair msgAccountingCodeIsNotSelected{"Accounting Code is not selected", "Le code comptable n'a pas été sélectionné"};
inline constexpr MessagePair msgForAccountingCodeTheVATValue{"For Accounting Code the VAT value is not correct!", "La TVA n'est pas correcte pour le code comptable !"};
inline constexpr MessagePair msgThisPosteIsAlreadyMatchedIt{"This Poste is already matched. It can not contains sub items!", "Le poste est déjà pointé ; vous ne pouvez pas créer de sous-poste !"};
inline constexpr MessagePair msgNotValidRetailPrice{"not valid retail price", "Prixx unitaire non valide"};
inline constexpr MessagePair msgProductAndServicesIsNotConfigured{"Product and Services is not configured. Please ask for it your Funtional Support", "Les plans comptable n'est pas configuré. Demandez à votre gestionnaire."};
// Ends in a colon because the numbers of the proposals that block the deletion are meant to
// follow. No blank comes after the colon, so the code that appends the list has to supply the
// separator.
inline constexpr MessagePair msgClientCanNotBeDeletedThere{"Client can not be deleted. There are created proposal for this client. Proposal Numbers:", "Le client ne peut pas être supprimé car des devis lui sont attachés. N° de devis :"};
inline constexpr MessagePair msgClientCanNotBeDeletedThere2{"Client can not be deleted. There are created invloices for this client. Invoice Numbers:", "Le client ne peut pas être supprimé car des factures lui sont attachés. N° de facture :"};
inline constexpr MessagePair msgPostIsNotSelected{"Post is not selected", "Le poste n'est pas sélectionné"};
inline constexpr MessagePair msgChooseSubType{"Choose Sub type", "Choisir un sous-poste"};
inline constexpr MessagePair msgBudgetAlreadyCreatedForSelectedPoste{"Budget already created for selected poste/subposte", "Le budget est déjà créé pour le poste/sous-poste sélectionné"};
inline constexpr MessagePair msgAmountIsNegative{"Amount is negative", "Le montant est négatif"};
// Describes a year whose parts don't add up to its total: twelve months of 100 make 1200, so a
// total of 1250 is the case meant. The French speaks of the yearly amount where the English says
// total.
inline constexpr MessagePair msgTheSumOfMonthlyAmountIs{"The sum of monthly amount is different of the total amount", "La somme des montants mensuels est différente du montant annuel"};
// The start may fall in any month but only on its first day: 1 April fits, 15 April is the case
// reported.
inline constexpr MessagePair msgWrongFiscalYearStartDateDay{"Wrong fiscal year start date: day value must be 1", "Mauvaise date pour le début de l'année fiscale : l'année fiscale doit commencer le premier jour du mois"};
inline constexpr MessagePair msgNoDeTVAFormatIsInvalid{"\"No de TVA\" format is invalid (first two symbol should be \"FR\")", "Le format du N° de TVA n'est pas valide (les deux premièrs caractères doivent être \"FR\")"};
inline constexpr MessagePair msgFormatOfNoDeTVAIs{"Format of \"No de TVA\" is invalid. Required format is: FRxxYYYYYYYY where YYYYYYYYY is  first 9 digits of Siret", "Le format du N° de TVA n'est pas valide ; le format doit être FRxxYYYYYYYY où YYYYYYYYY correspond aux 9 premiers chiffre du Siret"};
// An introduction that ends in a colon; the names of the empty fields are meant to follow. Without
// them the message doesn't tell the user what to fill in.
inline constexpr MessagePair msgMissedValuesForFollowingFields{"Missed values for following fields:", "Valeur manquante pour les champs suivants :"};
inline constexpr MessagePair msgLegalNameIsRequired{"Legal name is required", "Le nom légal est obligatoire"};
inline constexpr MessagePair msgThereIsNoTVAToBe{"There is no TVA to be paid.", "Il n'y a pas de TVA à payer"};
inline constexpr MessagePair msgSelectedProductIsNotContainsValid{"Selected Product is not contains valid accounting code", "Le produit sélectionné ne contient pas un code comptable valide"};
inline constexpr MessagePair msgCannotMatchWithAccountingCode{"Cannot match with accounting code:", "Pointage impossible avec ce code comptable :"};
inline constexpr MessagePair msgSelectedOperationDateOutOfFiscal{"Selected Operation Date Out of Fiscal Period range!", "La date choisie n'appartient pas à l'exercice fiscal !"};
inline constexpr MessagePair msgInvoiceCanNotBeMatchedWith{"Invoice can not be matched with selected product!", "La facture ne peux pas être pointée avec le produit sélectionné !"};
// The rule behind the text is that the amount with tax equals the amount without tax plus TVA: 100
// and 20 call for 120, and 119 is the case reported. The English side keeps the French
// abbreviations TTC, HT and TVA.
inline constexpr MessagePair msgMontantTTCMontantHTTVA{"Montant TTC <> Montant HT + TVA", "Le montant TTC n'est pas égal au montant HT plus la TVA"};
inline constexpr MessagePair msgMontantTTCIsGreatThenRequired{"Montant TTC is great then required", "Le montant TTC est trop grand"};
inline constexpr MessagePair msgAttentionLePosteChoisiNEst{"Attention le poste choisi n'est pas de la même famille que le précédent pointage", "Attention le poste choisi n'est pas de la même famille que le précédent pointage"};
// Covers two separate reasons in one message: the row is already matched, or it came through
// EBICS, the banking exchange standard. The user isn't told which of them applies.
inline constexpr MessagePair msgMatchedOrEBICSRowCanNot{"Matched or EBICS row can not be deleted", "Les lignes bancaires EBICS ou pointées ne peuvent pas être supprimées"};
inline constexpr MessagePair msgArticle{"Article", "Article"};
inline constexpr MessagePair msgBankIsNotSelected{"Bank is not selected!", "Vous avez oublié de sélectionner la banque !"};
inline constexpr MessagePair msgYouDontChooseBankRowSo{"You dont choose bank row, so matching possible only with non finantial document", "Vous n'avez pas selectionné de ligne bancaire, par conséquent le document devra être pointé uniquement avec des postes administratifs."};

// Every pair above, in the same order (for lookups by position and for tests).
inline constexpr std::size_t kMessagePairCount = 209;
// Holds addresses, not copies; an inline constexpr pair has a single address in the whole program,
// so an entry can be compared with &msgBasket. A new pair needs its entry at the same position and
// a higher kMessagePairCount: surplus entries fail to compile, but missing ones leave null
// pointers at the end of the array.
extern const std::array<const MessagePair*, kMessagePairCount> allMessagePairs;

// --- single-language value lists, indexed from 0 ---
// VAT regimes
inline constexpr std::array<std::string_view, 5> vatRegimeNames{"reel normal", "reel normal-mini reel", "reel simplifie", "franchise de base", "exoneration de TVA totale"};

// VAT origin
inline constexpr std::array<std::string_view, 4> vatOriginNames{"France métropolitaine", "DOM", "UE", "Hors UE"};

// Legal forms
inline constexpr std::array<std::string_view, 11> legalFormNames{"EURL", "SARL", "BIC", "BNC", "EIRL", "SAS", "SASU", "SCI", "SA", "SELARL", "autres"};

// Manager's social status
inline constexpr std::array<std::string_view, 3> socialStatusNames{"TNS", "Salarié", "Autre"};

// VAT payment basis
inline constexpr std::array<std::string_view, 3> vatBasisNames{"Débits", "Encaissements", "Franchises en base"};

// Client types
inline constexpr std::array<std::string_view, 4> clientTypeNames{"TPE", "PMI", "PME", "Particulier"};

// Payment methods
inline constexpr std::array<std::string_view, 3> paymentMethodNames{"Virement", "Chèque", "Carte bancaire"};

// Contact origins
inline constexpr std::array<std::string_view, 8> contactOriginNames{"Web", "Client", "Réseau", "BNI", "Prescripteur", "Annuaire", "Presse", "Autre"};

// Month names, lower case
inline constexpr std::array<std::string_view, 12> monthNamesLower{"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre", "décembre"};

// Quarter-end months
inline constexpr std::array<std::string_view, 4> quarterEndMonthNames{"avril", "juillet", "octobre", "décembre"};

// Units of the catalogue
inline constexpr std::array<std::string_view, 8> unitNames{"pièce", "kg", "heure", "litre", "mètre", "m²", "Km", "Tonne"};

// Document families, indexed by doc_type (0..8)
inline constexpr std::array<std::string_view, 9> docFamilyNames{"Non classés", "Achats", "Frais généraux", "Frais de déplacement", "Ventes", "Banque", "Impôts", "Social", "Juridique"};

// Contact kinds
inline constexpr std::array<std::string_view, 4> contactKindNames{"Client", "Fournisseur", "Indifférent", "Tiers fiscal-Social"};

// Accounting types, indexed by the subscriber's accounting_type
inline constexpr std::array<std::string_view, 8> accountingTypeNames{"Document", "Banque", "Facturation", "Document & Banque", "Facturation & Document", "Facturation & Banque", "Pointage", "Saisie & lettrage"};

// Contracting party
inline constexpr std::array<std::string_view, 2> contractingPartyNames{"Expert-Comptable", "Kerbridge"};

// Month names, capitalised (the month menu)
inline constexpr std::array<std::string_view, 12> monthNames{"Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre", "Octobre", "Novembre", "Décembre"};

// The entry at index, or "" when the index is outside the list: the service
// may send codes this build does not know.
template <std::size_t N>
constexpr std::string_view ValueAt(const std::array<std::string_view, N>& list, int index) {
  // Both bounds are tested before the access: with the nine docFamilyNames, 8 gives "Juridique",
  // while 9 and -1 give an empty view. That view has a null data(), so use its size or copy it to
  // a string instead of passing data() to a C function.
  return index >= 0 && static_cast<std::size_t>(index) < N ? list[static_cast<std::size_t>(index)] : std::string_view{};
}

}  // namespace velmora
