/*
 * Gives names to the numbers with which the report code fetches its wording through GetText, so
 * callers hold no text themselves.
 */
#pragma once
// The text ids of the report sheets' messages, questions and captions.
namespace ReportTextId {
constexpr int NoBar = 1263;
// The folder's path is appended directly to this text, without a line break.
constexpr int FolderNotCreated = 1725;
constexpr int ErrorCaption = 1726;
constexpr int AskDeleteReport = 1727;
constexpr int NoPrinter = 5405;
constexpr int FolderTitle = 5502;
// This, Accept and Cancel label the folder prompt's buttons in that order; answer 1 browses, 2
// takes the folder over.
constexpr int SelectFolder = 5503;
constexpr int Accept = 5504;
// ReportPrinting.cpp keeps the same number as kCancelTextId, so both must change together.
constexpr int Cancel = 5505;
// Serves both as the prompt's message and as the browse dialog's caption.
constexpr int FolderMessage = 5506;
constexpr int Save = 5507;
constexpr int Dismiss = 5508;
constexpr int AskSave = 5509;
constexpr int ReportNotOpened = 5516;
constexpr int TypeHeading = 5517;
constexpr int EmptyPage = 5518;
constexpr int PageElementsHeading = 5519;
constexpr int PoolHeading = 5520;
constexpr int KindNames = 5521;
constexpr int NewPage = 5522;
constexpr int DeletePage = 5523;
constexpr int Extract = 5526;
constexpr int Properties = 5527;
constexpr int CopyToPage = 5529;
constexpr int AskDeletePage = 5535;
constexpr int AskInsertBefore = 5537;
constexpr int Delete = 5539;
constexpr int Move = 5540;
constexpr int AskExtract = 5541;
constexpr int InsertIntoPage = 5552;
constexpr int InsertIntoPool = 5553;
constexpr int AskImport = 5569;
constexpr int Import = 5570;
constexpr int NoImport = 5571;
constexpr int PrinterGone = 5594;
constexpr int PrintServerSilent = 5595;
constexpr int PrintQueueStopped = 5596;
// The paths left follow beneath, one per line, then the reason if there is one.
constexpr int FormerStateLeft = 5597;
constexpr int FolderRenamedToName = 5598;
} // namespace ReportTextId
