#pragma once
// A project tree and an archive tree on their own, with the settings in a
// private program folder, the main window's members as plain variables, a
// host that records what the trees ask of the main window, and scripted
// answers for the prompt box and the message boxes.
#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "mainwindow/ArchiveTree.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"
#include "modules/CControlBoxForm.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WidgetText.h"
#include "tests/support/TempDir.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgDir = Tmp / "prog/";
        ProjectDir = Tmp / "projects";
        ForceDirectories(ProgDir);
        ForceDirectories(ProjectDir);
        SetProgramFilePath(ProgDir + "KelmoTools");
        SetRegistryFolder(Tmp / "registry");
        SetReportedWindowsVersion(6, 1);
        COptionen::Hooks() = {};
        WriteTestFile(ProgDir + COptionen::SettingsFileName,
                      "[defaults]\r\nfirstrun=0\r\nlanguage=1\r\nprojectpath=" + ProjectDir + "\r\n" + ExtraSettings());
        delete Optionen;
        Optionen = new COptionen();
        ASSERT_TRUE(Optionen->Ready);
        ASSERT_TRUE(CreateControlBox());
        for (int kind = 0; kind < 4; ++kind)
            FieldKinds.AddObject(Optionen->GetText(5047 + kind), reinterpret_cast<void*>(static_cast<intptr_t>(kind)));

        Tree = std::make_unique<QTreeWidget>();
        DeviceTree = std::make_unique<QTreeWidget>();
        LinkFile = new QPushButton(Tree.get());
        LinkFolder = new QPushButton(Tree.get());
        UnlinkOrNew = new QPushButton(Tree.get());
        CloseAll = new QPushButton(Tree.get());
        // As the main window: a field that goes away while open is closed first.
        Workspace.Subscribe([this](const CWorkspace::Event& event) {
            if (event.What == CWorkspace::Change::FieldClosing)
                Calls.push_back("close");
        });
        Part = std::make_unique<CProjectTreePart>(
            Tree.get(), LinkFile, LinkFolder, UnlinkOrNew, CloseAll,
            Workspace, FieldKinds,
            Host);
        Part->AttachDeviceDataTree(DeviceTree.get());
        Part->WaitForPrompt = [this] {
            if (Prompts.empty()) {
                ADD_FAILURE() << "prompt nobody answered: " << GetText(ControlBox->Message);
                return 3;
            }
            auto answer = Prompts.front();
            Prompts.pop_front();
            return answer(*ControlBox);
        };
        Tree->resize(400, 800);
    }

    void TearDown() override
    {
        Part.reset();
        Tree.reset();
        DeviceTree.reset();
        delete ControlBox;
        ControlBox = nullptr;
        delete Optionen;
        Optionen = nullptr;
        COptionen::Hooks() = {};
        ResetReportedWindowsVersion();
        SetRegistryFolder("");
        SetProgramFilePath("");
        EXPECT_TRUE(Prompts.empty()) << "prompt answers left over";
    }

    virtual std::string ExtraSettings() const { return {}; }

    // Answers the next prompt with a button.
    void Answer(int button) { Prompts.push_back([button](TControlBox&) { return button; }); }
    // Answers the next prompt by typing into its input first.
    void AnswerInput(const std::string& text, int button)
    {
        Prompts.push_back([text, button](TControlBox& box) {
            SetText(box.StringInput, text);
            return button;
        });
    }

    // A field of the given type, columns x rows, with layers; the values of
    // every layer are filled unless empty.
    static CMessfeld* NewField(const std::string& name, int type = 2, int layers = 2, int columns = 3, int rows = 4,
                               bool empty = false, bool consistent = true)
    {
        auto* field = new CMessfeld;
        field->Init(type, columns, rows, layers, nullptr, false);
        field->Name = name;
        if (consistent)
            field->SetDimensions(columns * 100, rows * 100, 0, 0);
        if (!empty) {
            for (int l = 0; l < layers; ++l) {
                field->SelectLayer(l);
                for (auto& column : field->Values)
                    for (double& v : column)
                        v = 100 + l;
                field->SelectLayer(l);
            }
            field->SelectLayer(0);
        }
        return field;
    }

    // Writes a project file with fields of the given names.
    std::string MakeProject(const std::string& path, const std::vector<std::string>& names, int layers = 2,
                            int version = 322)
    {
        CQelDatei project(path);
        project.Version = version;
        for (const std::string& name : names) {
            CMessfeld* field = NewField(name, 2, layers);
            EXPECT_TRUE(project.AddField(field));
        }
        project.Save();
        return path;
    }

    void Link(const std::string& path)
    {
        Optionen->ProjectFileList.Add(path);
        Optionen->Save(false);
    }

    QTreeWidgetItem* Root() const { return Tree->topLevelItem(0); }
    QTreeWidgetItem* Level1(int i) const { return Root()->child(i); }
    static std::string Caption(const QTreeWidgetItem* node) { return GetNodeText(node); }
    // Selects a node as the mouse would (left button), without a menu.
    void Select(QTreeWidgetItem* node) { SelectNode(node->treeWidget(), node); }
    // Selects a node and prepares the selection as the commands need it.
    bool Prepare(QTreeWidgetItem* node)
    {
        Select(node);
        return Part->LoadSelectedProjectFile(node->treeWidget());
    }

    TempDir Tmp;
    std::string ProgDir;
    std::string ProjectDir;
    ScopedDialogScript Dialogs;

    std::unique_ptr<QTreeWidget> Tree;
    std::unique_ptr<QTreeWidget> DeviceTree;
    QPushButton* LinkFile = nullptr;
    QPushButton* LinkFolder = nullptr;
    QPushButton* UnlinkOrNew = nullptr;
    QPushButton* CloseAll = nullptr;
    // The main window as the trees see it: every call is recorded in the
    // members below.
    class FakeHost : public CTreeHost {
    public:
        explicit FakeHost(TreeFixture& test) : t(test) {}
        int WindowMode() const override { return t.Mode; }
        void Vuz(const std::string& line) override { t.VuzLines.push_back(line); }
        ControlSheet ActiveControlSheet() const override { return t.Sheet; }
        bool LoadOfflineAnalyse(int record, int field) override
        {
            t.Calls.push_back("analyse " + std::to_string(record) + " " + std::to_string(field));
            return true;
        }
        void ShowFieldForReport(int field, int layer) override
        {
            t.Calls.push_back("show " + std::to_string(field) + " " + std::to_string(layer));
            CWorkspace& ws = t.Workspace;
            if (ws.CurrentProjectFile() && field < static_cast<int>(ws.CurrentProjectFile()->Fields.size()))
                ws.SetCurrentMessfeld(ws.CurrentProjectFile()->Fields[static_cast<std::size_t>(field)]);
        }
        void ShowFieldSheets() override { t.Calls.push_back("sheets"); }
        void CloseOpenField() override
        {
            t.Calls.push_back("close");
            t.Workspace.SetCurrentMessfeld(nullptr);
            t.Workspace.SetCurrentProjectFile(nullptr);
            t.Workspace.SetCurrentFieldNode(nullptr);
        }
        CQelDatei* ImportedDeviceFile() const override { return t.DeviceFile; }
        void RefillDeviceDataTree() override { t.Calls.push_back("device tree"); }
        void RunJoinDialog(CQelDatei& project) override
        {
            if (t.Join)
                t.Join(&project);
        }

    private:
        TreeFixture& t;
    };

    // Declared before the parts, which refer to them.
    CWorkspace Workspace;
    FakeHost Host {*this};
    std::unique_ptr<CProjectTreePart> Part;

    // The main window's members.
    int Mode = 0;
    CProjectTreePart::ControlSheet Sheet = CProjectTreePart::SheetReport;
    TStringList FieldKinds;
    CQelDatei* DeviceFile = nullptr;
    std::function<void(CQelDatei*)> Join;

    std::vector<std::string> VuzLines;
    std::vector<std::string> Calls;
    std::deque<std::function<int(TControlBox&)>> Prompts;
};
