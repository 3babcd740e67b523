#include "workspace/Workspace.h"

#include "data/QelDatei.h"

#include <algorithm>

CWorkspace::CWorkspace() = default;
CWorkspace::~CWorkspace() = default;

int CWorkspace::Subscribe(Listener listener)
{
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
}

void CWorkspace::Unsubscribe(int subscription)
{
    std::erase_if(listeners_, [subscription](const Subscription& s) { return s.Id == subscription; });
}

template <class T>
void CWorkspace::Assign(T& member, T value, Change what)
{
    if (member == value)
        return;
    member = std::move(value);
    Announce(what);
}

void CWorkspace::Announce(Change what, const CQelDatei* project, const CMessfeld* field)
{
    // A listener may subscribe or unsubscribe while it is told: tell a copy.
    const std::vector<Subscription> listeners = listeners_;
    const Event event{what, project, field};
    for (const Subscription& s : listeners)
        if (s.Call)
            s.Call(event);
}

CQelDatei* CWorkspace::AdoptProjectFile(std::unique_ptr<CQelDatei> project)
{
    if (!project)
        return nullptr;
    loaded_.push_back(std::move(project));
    return loaded_.back().get();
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
    std::erase_if(loaded_, [project](const std::unique_ptr<CQelDatei>& p) { return p.get() == project; });
}

bool CWorkspace::OwnsProjectFile(const CQelDatei* project) const
{
    return std::any_of(loaded_.begin(), loaded_.end(),
                       [project](const std::unique_ptr<CQelDatei>& p) { return p.get() == project; });
}

void CWorkspace::SetCurrentMessfeld(CMessfeld* field)
{
    Assign(currentField_, field, Change::CurrentField);
}

void CWorkspace::SetCurrentFieldNode(QTreeWidgetItem* node)
{
    Assign(currentNode_, node, Change::CurrentField);
}

void CWorkspace::SetCurrentProjectFile(CQelDatei* project)
{
    Assign(currentProject_, project, Change::CurrentField);
}

bool CWorkspace::ShowsFieldOf(const CQelDatei* project, const CMessfeld* field) const
{
    if (field && currentField_ == field)
        return true;
    if (!project)
        return false;
    if (currentProject_ == project)
        return true;
    return currentField_ && std::find(project->Fields.begin(), project->Fields.end(), currentField_) != project->Fields.end();
}

bool CWorkspace::CloseFieldOf(const CQelDatei* project, const CMessfeld* field)
{
    if (!ShowsFieldOf(project, field))
        return false;
    // The listeners close what shows the field while it is still whole.
    Announce(Change::FieldClosing, project, field);
    currentField_ = nullptr;
    currentNode_ = nullptr;
    currentProject_ = nullptr;
    Announce(Change::CurrentField);
    return true;
}

void CWorkspace::SetOfflineArchive(CQelArchiv* archive)
{
    Assign(archive_, archive, Change::Archive);
}

void CWorkspace::SetSelectedProjectFile(CQelDatei* project)
{
    Assign(selectedProject_, project, Change::Selection);
}

void CWorkspace::SetSelectedMessfeld(CMessfeld* field)
{
    Assign(selectedField_, field, Change::Selection);
}

void CWorkspace::SetSelectedFieldNode(QTreeWidgetItem* node)
{
    Assign(selectedNode_, node, Change::Selection);
}

void CWorkspace::SetSelectedNodePath(std::vector<int> path)
{
    if (selectedPath_ == path)
        return;
    selectedPath_ = std::move(path);
    Announce(Change::Selection);
}
