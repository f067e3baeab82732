#include "ui/dialogs/ShownPathText.h"

#include "platform/FileNames.h"

// Keeps a path's exact form beside its shown form and maps unchanged edit text back.
TShownPathText::TShownPathText(QString exact)
    : m_exact(std::move(exact))
    , m_shown(platform::displayName(m_exact))
{
}

QString TShownPathText::PathOf(const QString& editText) const
{
    return editText == m_shown ? m_exact : editText;
}
