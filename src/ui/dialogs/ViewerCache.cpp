#include "ui/dialogs/ViewerCache.h"

#include "settings/SettingsViewer.h"

namespace {

int64_t pixelsOf(const TViewerPicture& picture)
{
    return int64_t(picture.Picture.width()) * int64_t(picture.Picture.height());
}

} // namespace

const TViewerPicture* TViewerPictureCache::Find(const TScanItem* item) const
{
    const auto it = m_pictures.find(item);
    return it == m_pictures.end() ? nullptr : &it->second;
}

void TViewerPictureCache::Put(const TScanItem* item, TViewerPicture picture)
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
