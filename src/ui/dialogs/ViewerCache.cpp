#include "ui/dialogs/ViewerCache.h"

#include "settings/SettingsViewer.h"

namespace {

int64_t pixelsOf(const QImage& picture)
{
    return int64_t(picture.width()) * int64_t(picture.height());
}

} // namespace

const QImage* TViewerPictureCache::Find(const TScanItem* item) const
{
    const auto it = m_pictures.find(item);
    return it == m_pictures.end() ? nullptr : &it->second;
}

void TViewerPictureCache::Put(const TScanItem* item, QImage picture)
{
    Trim();
    m_pixels += pixelsOf(picture);
    auto [it, added] = m_pictures.try_emplace(item);
    if (!added)
        m_pixels -= pixelsOf(it->second);
    it->second = std::move(picture);
}

void TViewerPictureCache::Trim()
{
    while (ViewerCacheMustDrop(uint32_t(m_pictures.size()), m_pixels)) {
        const auto first = m_pictures.begin();
        m_pixels -= pixelsOf(first->second);
        m_pictures.erase(first);
    }
}
