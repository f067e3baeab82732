#include "ui/results/ScanGridProperties.h"

#include "platform/DefaultPrograms.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/FileOwner.h"
#include "platform/Links.h"
#include "settings/Lang.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

namespace {

QString TimeText(platform::FileTime time)
{
    if (time == 0)
        return QString();
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
    platform::unixFromFileTime(time, seconds, nanoseconds);
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::LongFormat);
}

QString SizeText(int64_t size)
{
    const QString bytes = GetMessageText(62111, {QLocale().toString(qlonglong(size))});
    if (size < 1024)
        return bytes;
    return QLocale().formattedDataSize(size) + QStringLiteral(" (") + bytes + u')';
}

// "rwxr-x---" and the octal value.
QString PermissionsText(uint32_t mode)
{
    static const char kLetters[] = "rwxrwxrwx";
    QString text;
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400u >> bit)) ? QChar::fromLatin1(kLetters[bit]) : u'-';
    return text + QStringLiteral(" (%1)").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

QString TypeText(const QString& name, const platform::FileFacts& facts)
{
    if (facts.isDirectory)
        return GetMessageText(62102);
    if (facts.isSymlink)
        return GetMessageText(62112);
    if (!facts.isRegular)
        return GetMessageText(62113);
    const QMimeType type = QMimeDatabase().mimeTypeForName(platform::mimeTypeOfName(name));
    return type.isValid() ? type.comment() + QStringLiteral(" (") + type.name() + u')' : GetMessageText(62114);
}

} // namespace

std::vector<std::pair<QString, QString>> FilePropertyLines(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    std::vector<std::pair<QString, QString>> lines = {{GetMessageText(62101), platform::displayName(name)},
                                                      {GetMessageText(62102), platform::displayName(folder)}};
    platform::FileFacts facts;
    if (platform::readFileFacts(path, facts, false) != 0)
        return lines;
    lines.emplace_back(GetMessageText(62103), TypeText(name, facts));
    if (facts.isSymlink) {
        QString target;
        platform::FileFacts targetFacts;
        platform::resolveLinkTarget(path, target, targetFacts);
        lines.emplace_back(GetMessageText(62104), platform::displayName(target));
    }
    if (!facts.isDirectory)
        lines.emplace_back(GetMessageText(62105), SizeText(facts.size));
    lines.emplace_back(GetMessageText(62106), TimeText(facts.creationTime));
    lines.emplace_back(GetMessageText(62107), TimeText(facts.lastWriteTime));
    lines.emplace_back(GetMessageText(62108), TimeText(facts.lastAccessTime));
    lines.emplace_back(GetMessageText(62109), PermissionsText(facts.mode));
    lines.emplace_back(GetMessageText(62110), platform::fileOwnerText(path));
    return lines;
}

TfItemProperties::TfItemProperties(const QString& path, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fItemProperties"));
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    setWindowTitle(GetMessageText(62100, {platform::displayName(name)}));
    auto* form = new QFormLayout;
    for (const auto& [label, value] : FilePropertyLines(path)) {
        auto* text = new QLabel(value);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setWordWrap(true);
        text->setMinimumWidth(320);
        form->addRow(label + u':', text);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void ShowItemProperties(const QString& path, QWidget* parent)
{
    auto* dialog = new TfItemProperties(path, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
