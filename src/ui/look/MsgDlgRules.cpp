#include "ui/look/MsgDlgRules.h"

#include "settings/Lang.h"

#include <algorithm>

namespace {

QString textOr(int32_t id, const char* english)
{
    const QString text = GetLangText(id);
    return text.isEmpty() ? QString::fromLatin1(english) : text;
}

} // namespace

int32_t DefaultButtonSet(int32_t kind)
{
    switch (kind) {
    case mkWarning:
    case mkError:
    case mkInformation:
        return 0;
    case mkConfirmation:
        return 4;
    default:
        return -1;
    }
}

TMsgButtonSet ButtonSet(int32_t set)
{
    switch (set) {
    case 0:
        return {{mrOk}, mrOk, 0};
    case 1:
        return {{mrOk, mrCancel}, mrOk, 100};
    case 2:
        return {{mrCancel, mrRetry, mrIgnore}, mrRetry, 40};
    case 3:
        return {{mrYes, mrNo, mrCancel}, mrYes, 40};
    case 4:
        return {{mrYes, mrNo}, mrYes, 100};
    case 5:
        return {{mrRetry, mrCancel}, mrRetry, 100};
    default:
        return {};
    }
}

QList<int32_t> PlaceButtons(int32_t formWidth, const QList<int32_t>& widths, int32_t gap)
{
    QList<int32_t> lefts;
    if (widths.isEmpty())
        return lefts;
    int32_t total = 0;
    for (int32_t w : widths)
        total += w;
    total += gap * int32_t(widths.size() - 1);
    int32_t left = (formWidth - total) / 2;
    for (int32_t w : widths) {
        lefts.append(left);
        left += w + gap;
    }
    return lefts;
}

QString MsgKindCaption(int32_t kind)
{
    switch (kind) {
    case mkWarning:
        return textOr(15004, "Warning");
    case mkError:
        return textOr(15000, "Error");
    case mkInformation:
        return textOr(15002, "Information");
    case mkConfirmation:
        return textOr(15006, "Confirmation");
    default:
        return {};
    }
}

QString MsgButtonCaption(int32_t result)
{
    switch (result) {
    case mrOk:
        return textOr(123, "Ok");
    case mrYes:
        return textOr(120, "Yes");
    case mrNo:
        return textOr(121, "No");
    case mrCancel:
        return textOr(124, "Cancel");
    case mrRetry:
        return textOr(125, "Retry");
    case mrIgnore:
        return textOr(126, "Ignore");
    default:
        return {};
    }
}

std::optional<int32_t> RememberedAnswer(int32_t tag, int32_t index)
{
    if (index == 0)
        return std::nullopt;
    switch (tag) {
    case 2:
        return mrYes;
    case 1:
        return mrNo;
    case 0:
        return index == 1 ? mrNo : mrYes;
    default:
        return mrNone;
    }
}

QStringList QuestionAlwaysItems(int32_t tag)
{
    // A text table without these texts still gives readable items.
    const QString ask = textOr(15032, "Always ask");
    QString always = GetLangText(15031);
    if (always.isEmpty())
        always = QStringLiteral("Always answer: %0%");
    const QString no = QString(always).replace(QLatin1String("%0%"), MsgButtonCaption(mrNo));
    const QString yes = QString(always).replace(QLatin1String("%0%"), MsgButtonCaption(mrYes));
    switch (tag) {
    case 0:
        return {ask, no, yes};
    case 1:
        return {ask, no};
    case 2:
        return {ask, yes};
    default:
        return {};
    }
}

std::optional<TYesNoEnabled> QuestionAlwaysButtons(int32_t tag, int32_t index)
{
    if (index == 0 && (tag == 0 || tag == 1 || tag == 2))
        return TYesNoEnabled{true, true};
    if (index == 1 && (tag == 0 || tag == 1))
        return TYesNoEnabled{false, true};
    if ((tag == 0 && index == 2) || (tag == 2 && index == 1))
        return TYesNoEnabled{true, false};
    return std::nullopt;
}

bool RemembersAnswer(int32_t result)
{
    return result == mrYes || result == mrNo;
}

int32_t MessageTopMargin(int32_t iconTop, int32_t iconHeight, int32_t labelHeight, int32_t designedMargin)
{
    return iconHeight - labelHeight >= 2 ? iconTop + (iconHeight - labelHeight) / 2 : designedMargin;
}

int32_t TopPanelHeight(int32_t designedHeight, int32_t labelTop, int32_t labelHeight, int32_t iconTop,
                       int32_t iconHeight)
{
    return std::max(designedHeight, designedHeight + (labelTop + labelHeight) - (iconTop + iconHeight));
}
