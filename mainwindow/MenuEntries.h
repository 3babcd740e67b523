#pragma once
// A menu entry of the main window made in code: named, tagged with its text
// id (the language switch relabels it), labelled in the current language and
// inserted before the given entry (at the end for null).
class QAction;
class QMenu;
class QString;

QAction* NewTaggedEntry(QMenu* menu, QAction* before, const QString& name, int textId);
