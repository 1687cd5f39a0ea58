/*
 * Answers a tree row's display, edit, icon and user roles from its node and icon; any other role
 * or column falls back to the data QTreeWidgetItem stores itself.
 */
#include "treerow.h"

#include "xmlelement.h"

TreeRow::TreeRow(XMLElement *node, const QIcon &icon)
    : node(node), icon(icon)
{
}

QVariant TreeRow::data(int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0)
            return node->name;
        if (column == 1)
            return node->value;
        break;
    case Qt::DecorationRole:
        if (column == 0)
            return icon;
        break;
    case Qt::UserRole:
        if (column == 0)
            return QVariant::fromValue(static_cast<void *>(node));
        break;
    default:
        break;
    }
    return QTreeWidgetItem::data(column, role);
}
