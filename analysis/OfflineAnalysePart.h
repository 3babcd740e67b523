#pragma once
// The main window's offline-analysis part: the control sheet
// PageOfflineAnalyse and the loading and unloading of an archive or project
// file into it. The main window holds the archive and the project file
// (OfflineArchive, CurrentProjectFile) and hands them in; the part switches
// the mode through the main window. The analysis methods themselves are the
// analysis subsystem's work.
#include "workspace/FeaturePart.h"

#include <functional>
#include <string>

class CQelArchiv;
class CQelDatei;
class QComboBox;
class QObject;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

class COfflineAnalysePart : public CFeaturePart {
public:
    // What the part needs of the main window.
    struct Shell {
        std::function<void(int)> SetMode;
        std::function<void(const std::string&)> Vuz;
        std::function<CQelArchiv*()> Archive;
        std::function<CQelDatei*()> ProjectFile;
        // Forgets the loaded archive, the current field and its tree node.
        std::function<void()> ForgetLoaded;
        // Lays the window out again.
        std::function<void()> Relayout;
    };

    explicit COfflineAnalysePart(Shell shell);
    COfflineAnalysePart(const COfflineAnalysePart&) = delete;
    COfflineAnalysePart& operator=(const COfflineAnalysePart&) = delete;

    // Loads the main window's archive or, without one, its project file.
    // An archive whose state is negative is reported in the vuz (its
    // caption, text 1811, the state's text, the date and time): false.
    // Otherwise analyse mode: true.
    bool LoadOfflineAnalyse(int recordIndex, int fieldIndex);
    // Resets the sheet. With a sender (its button or the archive menu) it
    // also forgets what was loaded, lays the window out and sets mode 2;
    // without one it sets mode 0.
    void Button_UnloadOfflineAnalyseClick(QObject* sender);
    // As its button: resets the sheet, forgets what was loaded and stays in
    // the analyse mode.
    void Unload();
    // Shows the chosen records on the active view sheet.
    void Button_ChooseOfflineAnalyseClick(QObject* sender);

    // The method choice, its table heads, the chart and its legend.
    void Prepare() override;

    // The vuz text of an archive state below 0.
    static int ArchiveStateTextId(int state);

    bool Loaded = false;
    QWidget* PageOfflineAnalyse;
    QComboBox* OfflineAnalyse_ComboboxMethodes;
    QPushButton* Button_StartOfflineAnalyse;
    QPushButton* Button_UnloadOfflineAnalyse;
    QTableWidget* OfflineAnalyseMethode_Table;
    QWidget* OfflineAnalyse_Chart;
    QWidget* OfflineAnalyse_MethodParams;
    QLabel* Label_Diagramlegende;
    QLabel* Label_Blue;
    QLabel* Label_Red;
    QLabel* Label_Green;

private:
    Shell shell_;
};
