// The metafile's object table: a created object takes the lowest free index,
// SELECTOBJECT and DELETEOBJECT name objects by index.
#pragma once

#include "pictures/wmf/WmfObjects.h"

#include <set>
#include <vector>

namespace pictures {

class WmfObjectTable
{
public:
    // The header's declared size is not enforced: writers understate it, so the
    // table grows on demand up to the 16-bit index range.

    // Returns the index used, or -1 when the table is full.
    int create(WmfObject object);
    // Null for an index out of range or a free slot.
    const WmfObject *at(int index) const;
    WmfObject *at(int index);
    bool remove(int index);

private:
    std::vector<WmfObject> m_slots;
    std::vector<bool> m_used;
    std::set<int> m_free;
};

} // namespace pictures
