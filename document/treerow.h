#ifndef TREEROW_H
#define TREEROW_H

#include <QIcon>
#include <QTreeWidgetItem>

class XMLElement;

// A tree row of one model node. Its texts, its icon and the node's address
// are read from the node when asked for: the toolkit's row keeps a copy of
// each in vectors of its own, which costs more than the node itself.
class TreeRow : public QTreeWidgetItem
{
public:
    TreeRow(XMLElement *node, const QIcon &icon);

    QVariant data(int column, int role) const override;

private:
    XMLElement *node;
    QIcon icon;
};

#endif // TREEROW_H
