// The file types of the preferences' "Associations" page: twelve items, each standing for
// one or more extensions, and what the page reads from and writes to the desktop.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qv {

class TAssociations;

struct TAssociationItem {
  QString caption;
  QStringList extensions;
};

const QList<TAssociationItem>& AssociationItems();

// An item is checked when every one of its extensions is ours.
QList<bool> ReadAssociationChecks(const TAssociations& associations);

// Only the items whose box changed, each of their extensions with the new state: an item the
// person did not touch is never rewritten, so another program's default for it stays.
QMap<QString, bool> ChangedAssociations(const QList<bool>& before, const QList<bool>& after);

// The items whose extensions share a desktop type with item `index` (itself included): on
// this desktop they are one association, so their boxes move together.
QList<int> ItemsOfTheSameType(int index);

}  // namespace qv
