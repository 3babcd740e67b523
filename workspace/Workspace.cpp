/*
 * Holds the program's shared state of open field, archive, selection and loaded project files, and
 * tells subscribers when it changes. Simple setters go through Assign, which stores a value and
 * announces it only if it differs; calls that change several members store them first and announce
 * once. Closing runs in a fixed order, FieldClosing, CurrentField, then FieldsGoing, so listeners
 * can let go while the objects still exist. ReleaseProjectFile builds on that order and frees the
 * file only afterwards.
 */
#include "workspace/Workspace.h"

#include "data/QelDatei.h"

#include <algorithm>

CWorkspace::CWorkspace() = default;
// Defined here, where CQelDatei is a complete type: destroying loaded_ deletes through unique_ptr,
// which the header's forward declaration could not support.
CWorkspace::~CWorkspace() = default;

int CWorkspace::Subscribe(Listener listener)
{
    // Numbers start at 1, so 0 is never handed out by the first calls and a listener's place in
    // the vector is its turn.
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
}

void CWorkspace::Unsubscribe(int subscription)
{
    std::erase_if(listeners_, [subscription](const Subscription& s) { return s.Id == subscription; });
}

template <class T>
bool CWorkspace::Put(T& member, T value)
{
    // Setting an equal value stays silent, which also ends the round when a listener sets back
    // what it was just told.
    if (member == value)
        return false;
    member = std::move(value);
    return true;
}

template <class T>
void CWorkspace::Assign(T& member, T value, Change what)
{
    if (Put(member, std::move(value)))
        Announce(what);
}

void CWorkspace::Announce(Change what, const CQelDatei* project, const CMessfeld* field)
{
    Announce(Event{what, project, field});
}

void CWorkspace::Announce(const Event& event)
{
    // A listener may subscribe or unsubscribe while it is told: tell a copy.
    const std::vector<Subscription> listeners = listeners_;
    // A listener unsubscribed during the round still gets this event, and one added during it
    // hears only the next. A change made inside a call is announced in full before the remaining
    // listeners hear this one.
    for (const Subscription& s : listeners)
        if (s.Call)
            s.Call(event);
}

CQelDatei* CWorkspace::AdoptProjectFile(std::unique_ptr<CQelDatei> project)
{
    if (!project)
        return nullptr;
    loaded_.push_back(std::move(project));
    // The raw pointer stays valid when loaded_ grows, because only the unique_ptr moves, not the
    // project file.
    CQelDatei* adopted = loaded_.back().get();
    Announce(Change::ProjectFiles, adopted);
    return adopted;
}

void CWorkspace::ReleaseProjectFile(CQelDatei* project)
{
    if (!project)
        return;
    CloseFieldOf(project, nullptr);
    if (selectedProject_ == project) {
        selectedProject_ = nullptr;
        selectedField_ = nullptr;
        Announce(Change::Selection);
    }
    // Searched only after the announcements above, since a listener may change loaded_ and
    // invalidate an iterator. A file that is not owned ends here, without a ProjectFiles event.
    const auto at =
        std::find_if(loaded_.begin(), loaded_.end(), [project](const std::unique_ptr<CQelDatei>& p) { return p.get() == project; });
    if (at == loaded_.end())
        return;
    // Out of reach first: a big project's fields go one by one while the
    // window answers.
    std::unique_ptr<CQelDatei> gone = std::move(*at);
    loaded_.erase(at);
    gone->LetFieldsGo();
    gone.reset();
    Announce(Change::ProjectFiles, project);
}

bool CWorkspace::OwnsProjectFile(const CQelDatei* project) const
{
    return std::any_of(loaded_.begin(), loaded_.end(),
                       [project](const std::unique_ptr<CQelDatei>& p) { return p.get() == project; });
}

void CWorkspace::SetOpenField(CQelDatei* project, CMessfeld* field, QTreeWidgetItem* node, bool closing)
{
    CMessfeld* const wasField = currentField_;
    QTreeWidgetItem* const wasNode = currentNode_;
    // Three separate statements, so that each member is stored even when an earlier one already
    // changed.
    const bool projectChanged = Put(currentProject_, project);
    const bool fieldChanged = Put(currentField_, field);
    const bool nodeChanged = Put(currentNode_, node);
    if (!projectChanged && !fieldChanged && !nodeChanged)
        return;
    Event event{Change::CurrentField};
    if (closing) {
        event.Field = wasField;
        event.Node = wasNode;
    }
    Announce(event);
}

void CWorkspace::OpenFieldsOf(CQelDatei* project)
{
    Assign(currentProject_, project, Change::CurrentField);
    // The cast is needed because T is deduced from both arguments, and a bare nullptr would give a
    // conflicting type.
    Assign(archive_, static_cast<CQelArchiv*>(nullptr), Change::Archive);
}

void CWorkspace::ShowField(CMessfeld* field)
{
    Assign(currentField_, field, Change::CurrentField);
}

void CWorkspace::ShowFieldAt(QTreeWidgetItem* node)
{
    Assign(currentNode_, node, Change::CurrentField);
}

void CWorkspace::CloseField()
{
    SetOpenField(nullptr, nullptr, nullptr, true);
}

void CWorkspace::CloseFieldKeepingSource()
{
    SetOpenField(currentProject_, nullptr, nullptr, true);
}



void CWorkspace::SetCurrentProjectFile(CQelDatei* project)
{
    Assign(currentProject_, project, Change::CurrentField);
}

bool CWorkspace::ShowsFieldOf(const CQelDatei* project, const CMessfeld* field) const
{
    // Without the null check, a null field would match when no field is open.
    if (field && currentField_ == field)
        return true;
    if (!project)
        return false;
    // Matches even with no field open, for example after CloseFieldKeepingSource; the search below
    // covers an open field whose project file is not the current one.
    if (currentProject_ == project)
        return true;
    return currentField_ && std::find(project->Fields.begin(), project->Fields.end(), currentField_) != project->Fields.end();
}

bool CWorkspace::CloseFieldOf(const CQelDatei* project, const CMessfeld* field)
{
    const bool open = ShowsFieldOf(project, field);
    if (open)
        CloseOpenField(project, field);
    // FieldsGoing goes out even when nothing was open; with both arguments null, nothing is
    // announced and the result is false.
    if (project || field)
        Announce(Change::FieldsGoing, project, field);
    return open;
}

void CWorkspace::CloseOpenField(const CQelDatei* project, const CMessfeld* field)
{
    // The listeners close what shows the field while it is still whole.
    Announce(Change::FieldClosing, project, field);
    Event closed{Change::CurrentField};
    // Copied before the members are cleared, so listeners get the old field from the event while
    // the getters already return null.
    closed.Field = currentField_;
    closed.Node = currentNode_;
    currentField_ = nullptr;
    currentNode_ = nullptr;
    currentProject_ = nullptr;
    Announce(closed);
}

void CWorkspace::OpenArchive(CQelArchiv* archive)
{
    Assign(archive_, archive, Change::Archive);
    Assign(currentProject_, static_cast<CQelDatei*>(nullptr), Change::CurrentField);
}

void CWorkspace::CloseArchive()
{
    Assign(archive_, static_cast<CQelArchiv*>(nullptr), Change::Archive);
}

void CWorkspace::SetOfflineArchive(CQelArchiv* archive)
{
    Assign(archive_, archive, Change::Archive);
}

// The single | runs both Puts. With ||, a changed node would skip the second one and leave the old
// path beside the new node.
void CWorkspace::SelectNode(QTreeWidgetItem* fieldNode, std::vector<int> path)
{
    // Both change before the listeners are told.
    if (Put(selectedNode_, fieldNode) | Put(selectedPath_, std::move(path)))
        Announce(Change::Selection);
}

void CWorkspace::SelectFieldNode(QTreeWidgetItem* node)
{
    Assign(selectedNode_, node, Change::Selection);
}

void CWorkspace::SelectField(CMessfeld* field)
{
    Assign(selectedField_, field, Change::Selection);
}

void CWorkspace::SelectFieldAt(std::vector<int> path, CMessfeld* field)
{
    if (Put(selectedField_, field) | Put(selectedPath_, std::move(path)))
        Announce(Change::Selection);
}

void CWorkspace::SelectProjectFile(CQelDatei* project)
{
    Assign(selectedProject_, project, Change::Selection);
}




void CWorkspace::SetSelectedNodePath(std::vector<int> path)
{
    Assign(selectedPath_, std::move(path), Change::Selection);
}
