/*
 * Keeps metafile objects in numbered slots, with a parallel used flag and an ordered set of freed
 * indexes, so creation always reuses the lowest freed index before growing.
 */
#include "pictures/wmf/WmfObjectTable.h"

#include "pictures/dib/PictureLimits.h"
namespace pictures {

int WmfObjectTable::create(WmfObject object)
{
    int index;
    if (!m_free.empty()) {
        index = *m_free.begin();
        m_free.erase(m_free.begin());
    } else if (int(m_slots.size()) < MaxMetafileObjects) {
        index = int(m_slots.size());
        m_slots.emplace_back();
        m_used.push_back(false);
    } else {
        return -1;
    }
    m_slots[index] = std::move(object);
    m_used[index] = true;
    return index;
}

const WmfObject *WmfObjectTable::at(int index) const
{
    if (index < 0 || index >= int(m_used.size()) || !m_used[index])
        return nullptr;
    return &m_slots[index];
}

WmfObject *WmfObjectTable::at(int index)
{
    if (index < 0 || index >= int(m_used.size()) || !m_used[index])
        return nullptr;
    return &m_slots[index];
}

bool WmfObjectTable::remove(int index)
{
    if (!at(index))
        return false;
    // Resetting the slot releases the object's data, such as a pattern image or region, at once.
    m_slots[index] = WmfNoObject{};
    m_used[index] = false;
    m_free.insert(index);
    return true;
}

} // namespace pictures
