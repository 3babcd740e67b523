#pragma once
// The window of the Uninstall program: it lists the installations of the
// maker's programs that the current user's registry records, shows the record
// of the chosen one, removes it after a confirmation that shows what will go
// and what stays, and writes every step into a bilingual vuz that can be
// saved on closing. Finding, planning and removing live in Installations.h
// and Removal.h; this class only shows and asks.
#include "platform/StringList.h"
#include "uninstall/Installations.h"
#include "uninstall/UninstallTexts.h"

#include "platform/FormDialog.h"

#include <QRect>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class InstallationFiles;
struct RemovalPlan;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TStringGrid;

class TUninstallForm : public TFormDialog {
public:
    static constexpr int ClientWidth = 435;
    static constexpr int ClientHeight = 422;
    static constexpr const char* ProtocolFileName = "qel_unistall_protocol.txt";

    explicit TUninstallForm(QWidget* parent = nullptr);
    ~TUninstallForm() override;

    // The text of an id in the chosen language; "?id?" for an id without text.
    std::string GetLangText(int id) const;
    // Shows text in Comment and appends the vuz line "<date time> <text>";
    // a detail goes on a line of its own behind eight blanks and into
    // Comment_adds, which is emptied without one.
    void AddProtocolLine(const std::string& text, const std::optional<std::string>& detail = std::nullopt);

    void LanguageChange();
    void ScanInstallations();
    void CB_ProgSelectChange();
    void Button_StartUninstallClick();
    void Button_AbortClick();

    // Tests remove through a file system of their own; the form keeps none.
    void SetInstallationFiles(InstallationFiles* files);

    QGroupBox* GB_Language = nullptr;
    QRadioButton* RB_Deutsch = nullptr;
    QRadioButton* RB_English = nullptr;
    QLabel* Comment = nullptr;
    QLabel* Comment_adds = nullptr;
    QComboBox* CB_ProgSelect = nullptr;
    QLabel* Label1 = nullptr;
    TStringGrid* Table_Proginfos = nullptr;
    QPushButton* Button_StartUninstall = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo_Protokoll = nullptr;
    QPushButton* Button_Abort = nullptr;

    // The folder of the uninstaller's own program file, with its trailing '/'.
    std::string StartDirectory;
    bool FoundInRegistry = false;
    bool UninstallDone = false;
    // What could not be removed, in the order it was met.
    TStringList RemainingItems;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape does not close the window: the close button is the way out.
    void reject() override;

private:
    void BuildControls();
    // The dry run's text for the confirmation.
    std::string DescribePlan(const RemovalPlan& plan) const;
    // Whether a copy of the program runs from the planned installation (or
    // from a folder it cannot tell): its next settings save would write the
    // record back. Another installation's copy does not count.
    bool RunsFromInstallation(const RemovalPlan& plan) const;
    // Tells the user that the program still runs; nothing was removed.
    void TellProgramRuns();
    void AppendMemoLine(const std::string& line);
    // Shows the two red status lines, each wrapped to its whole text, and
    // moves the controls below out of their way.
    void SetStatus(const std::string& text, const std::string& detail);
    // Column 1 of the grid from the selected installation's record.
    void ShowRecordValues();

    // Installed while the window lives; follows the language chosen.
    UninstallTextProvider texts_;
    std::vector<Installation> installations_;
    std::optional<InstallationRecord> record_; // of the selected installation
    std::unique_ptr<InstallationFiles> localFiles_;
    InstallationFiles* files_ = nullptr;
    bool closing_ = false;
    // The controls below the status lines and their places for a one-line status.
    std::vector<std::pair<QWidget*, QRect>> belowStatus_;
};
