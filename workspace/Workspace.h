#pragma once
// What the user works on: the project files loaded from the trees, the open
// field with its node and project file, the recording archive under
// analysis and the selection the tree commands act on.
//
// Ownership: the workspace owns every loaded project file (AdoptProjectFile
// until ReleaseProjectFile or its own end). Archives stay with the archive
// list that made them; fields stay with their project file. Nodes are the
// trees' handles: the workspace keeps them for the trees and never uses them.
//
// The program changes the workspace through the intention-named calls below
// (load and unload a project file, open and close the field or the archive,
// select a node); the plain setters are left for tests that set up a state.
// Every change is announced to the listeners, which follow it: the main
// window closes its views, the project tree gives a closed field's nodes
// their pictures back. Before a field or a project file goes away,
// FieldClosing is announced while the open field still points at it, so
// that whatever shows the field can close first; afterwards the workspace
// holds no reference into it. Then FieldsGoing is announced for every
// field that goes, open or not, so that whatever else holds one (a view, a
// dialog) lets go of it while it is whole.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CMessfeld;
class CQelArchiv;
class CQelDatei;
class QTreeWidgetItem;

class CWorkspace {
public:
    enum class Change {
        CurrentField,   // the open field, its node or its project file
        Archive,        // the archive under analysis
        Selection,      // what the tree commands act on
        FieldClosing,   // the open field is about to go (Project, Field: what goes)
        ProjectFiles,   // a project file was loaded or unloaded (Project: which; once
                        // unloaded, only an address to compare with)
        FieldsGoing,    // fields are about to go, still whole (Project: all of its
                        // fields, read or retired; Field: that one): whatever holds
                        // one of them lets go of it now
    };
    struct Event {
        Change What;
        const CQelDatei* Project = nullptr;
        const CMessfeld* Field = nullptr;
        // CurrentField after a close: the field and the node that were open
        // (Field, Node); the field is still whole while the listeners are told.
        QTreeWidgetItem* Node = nullptr;
    };
    using Listener = std::function<void(const Event&)>;

    CWorkspace();
    ~CWorkspace();
    CWorkspace(const CWorkspace&) = delete;
    CWorkspace& operator=(const CWorkspace&) = delete;

    // Listeners are told in the order they subscribed; the number ends the
    // subscription.
    int Subscribe(Listener listener);
    void Unsubscribe(int subscription);

    // --- loaded project files (loading and unloading)
    // Takes a project file loaded from a tree and keeps it until it is
    // released; returns it for viewing.
    CQelDatei* AdoptProjectFile(std::unique_ptr<CQelDatei> project);
    // Lets a loaded project file go: closes the open field when it lies in
    // it (CloseFieldOf), forgets the selection into it, then frees it.
    // Files the workspace does not own (the import's device file) are only
    // forgotten: their owner frees them after this call.
    void ReleaseProjectFile(CQelDatei* project);
    bool OwnsProjectFile(const CQelDatei* project) const;
    std::size_t LoadedProjectFileCount() const { return loaded_.size(); }

    // --- the open field
    CMessfeld* CurrentMessfeld() const { return currentField_; }
    QTreeWidgetItem* CurrentFieldNode() const { return currentNode_; }
    CQelDatei* CurrentProjectFile() const { return currentProject_; }
    // A field of project is about to open: the project file becomes the one
    // the views show fields of, and the archive under analysis goes.
    void OpenFieldsOf(CQelDatei* project);
    // The views show field (null: none); the node and the source stay.
    void ShowField(CMessfeld* field);
    // The tree node that shows the open field (null: none).
    void ShowFieldAt(QTreeWidgetItem* node);
    // The views closed the field: the field, its node and its project file
    // go; the archive under analysis stays.
    void CloseField();
    // The field and its node go; the project file or archive the field came
    // from stays, for the next record or field.
    void CloseFieldKeepingSource();
    // Plain setters, for setting up a state in tests.
    void SetCurrentMessfeld(CMessfeld* field) { ShowField(field); }
    void SetCurrentFieldNode(QTreeWidgetItem* node) { ShowFieldAt(node); }
    void SetCurrentProjectFile(CQelDatei* project);
    // Whether the open field is field or lies in project (either may be null).
    bool ShowsFieldOf(const CQelDatei* project, const CMessfeld* field) const;
    // Before field or the fields of project go (deleted, replaced by what
    // the file holds, released): when the open field is one of them,
    // FieldClosing is announced and the open field, its node and its
    // project file are forgotten; then FieldsGoing is announced. True when
    // the open field was one of them.
    bool CloseFieldOf(const CQelDatei* project, const CMessfeld* field);

    // --- the archive under analysis
    CQelArchiv* OfflineArchive() const { return archive_; }
    // The archive's records become what the analysis shows; the project
    // file the views showed fields of goes. The archive stays its list's.
    void OpenArchive(CQelArchiv* archive);
    void CloseArchive();
    void SetOfflineArchive(CQelArchiv* archive);

    // --- the selection the tree commands act on
    CQelDatei* SelectedProjectFile() const { return selectedProject_; }
    CMessfeld* SelectedMessfeld() const { return selectedField_; }
    QTreeWidgetItem* SelectedFieldNode() const { return selectedNode_; }
    // Indices from the field (and layer) node up to its project node: the
    // field index last, a layer index first.
    const std::vector<int>& SelectedNodePath() const { return selectedPath_; }
    // The user selected a node: fieldNode is the field node on its way up
    // (null: none), path its indices up to the project node.
    void SelectNode(QTreeWidgetItem* fieldNode, std::vector<int> path);
    // The selection goes on: the field node, the field the path leads to,
    // the project file the node lies in.
    void SelectFieldNode(QTreeWidgetItem* node);
    void SelectField(CMessfeld* field);
    void SelectFieldAt(std::vector<int> path, CMessfeld* field);
    void SelectProjectFile(CQelDatei* project);
    // Plain setters, for setting up a state in tests.
    void SetSelectedProjectFile(CQelDatei* project) { SelectProjectFile(project); }
    void SetSelectedMessfeld(CMessfeld* field) { SelectField(field); }
    void SetSelectedFieldNode(QTreeWidgetItem* node) { SelectFieldNode(node); }
    void SetSelectedNodePath(std::vector<int> path);

private:
    void Announce(Change what, const CQelDatei* project = nullptr, const CMessfeld* field = nullptr);
    void Announce(const Event& event);
    // Sets member and announces what changed, unless it holds value already.
    template <class T>
    void Assign(T& member, T value, Change what);
    // Sets member; true when that changed it.
    template <class T>
    static bool Put(T& member, T value);
    // The open field's three parts at once, announced once; a close names
    // what was open.
    void SetOpenField(CQelDatei* project, CMessfeld* field, QTreeWidgetItem* node, bool closing);
    // FieldClosing, then the open field, its node and project forgotten.
    void CloseOpenField(const CQelDatei* project, const CMessfeld* field);

    std::vector<std::unique_ptr<CQelDatei>> loaded_;
    CMessfeld* currentField_ = nullptr;
    QTreeWidgetItem* currentNode_ = nullptr;
    CQelDatei* currentProject_ = nullptr;
    CQelArchiv* archive_ = nullptr;
    CQelDatei* selectedProject_ = nullptr;
    CMessfeld* selectedField_ = nullptr;
    QTreeWidgetItem* selectedNode_ = nullptr;
    std::vector<int> selectedPath_;
    struct Subscription {
        int Id;
        Listener Call;
    };
    std::vector<Subscription> listeners_;
    int nextId_ = 1;
};
