#ifndef KENTITYTREE_P_H
#define KENTITYTREE_P_H

// The containment tree in flat arrays: the same tree as buildEntityTree
// gives, without a map or hash node per entity. The cut order's inner-first
// pass walks it directly; buildEntityTree turns it into its nodes.

#include "kentity.h"

#include <vector>

namespace KEntityTreeDetail {

struct FlatEntityTree
{
    struct Node
    {
        int entity = -1; // position in the input list; -1 for the root
        int first = 0;   // the node's children: children[first .. first + count)
        int count = 0;
    };
    std::vector<Node> nodes;   // nodes[0] is the root
    std::vector<int> children; // node ids, a range per node
};

// Built from the list; every entity of the list (first appearance of each,
// null handles left out) stands in the tree at least once.
FlatEntityTree buildFlatEntityTree(const KEntityList &entities);

} // namespace KEntityTreeDetail

#endif
