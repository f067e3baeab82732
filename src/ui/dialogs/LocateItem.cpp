#include "ui/dialogs/LocateItem.h"

#include "foundation/StringtoolsTrim.h"
#include "foundation/widgets/LabeledEdit.h"
#include "settings/Lang.h"
#include "ui/dialogs/SmallDialog.h"
#include "ui/look/FileDialogRunner.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The form's design, in pixels at 96 dots per inch.
constexpr int kClientWidth = 599;
constexpr int kClientHeight = 136;
constexpr int kTopHeight = 73;
constexpr int kLabelHeight = 16;
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

TLocateItemExecHook gExecHook;

// The folder and the last component of a path ("" and the whole text when
// it names no folder).
std::pair<QString, QString> splitLast(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {QString(), path};
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

} // namespace

TfLocateItem::TfLocateItem(QWidget* owner, bool showHints, QString* searchText)
    // A dialog frame: a title and the close box, nothing to resize it by.
    : TSmallDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_searchText(searchText)
    , m_startText(searchText != nullptr ? *searchText : QString())
{
    setObjectName(QStringLiteral("fLocateItem"));
    setFixedSize(kClientWidth, kClientHeight);
    setProperty("ShowHint", showHints);

    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setGeometry(0, 0, kClientWidth, kTopHeight);
    lePathFilename = new TLabeledEdit(pTop);
    lePathFilename->setObjectName(QStringLiteral("lePathFilename"));
    lePathFilename->setGeometry(24, 27 - kLabelHeight, 521, 21 + kLabelHeight);
    bSelectDir = MakeDialogButton(pTop, "bSelectDir", {551, 26, 24, 24});
    bSelectDir->setText(QStringLiteral("..."));
    bSearch = MakeDialogButton(this, "bSearch", {145, 88, 104, 33});
    bSearch->setDefault(true);
    bCancel = MakeDialogButton(this, "bCancel", {352, 88, 104, 33});

    connect(bSearch, &QPushButton::clicked, this, &TfLocateItem::bSearchClick);
    connect(bCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    connect(bSelectDir, &QPushButton::clicked, this, &TfLocateItem::bSelectDirClick);

    lePathFilename->setText(m_startText.Shown());
    setWindowTitle(GetLangText(11219).remove(QChar(0x2026)));
    lePathFilename->EditLabel()->setText(GetLangText(11710));
    bSearch->setText(GetLangText(11720));
    bCancel->setText(GetLangText(124));

    ApplySmallDialogLook(this, pTop, QStringLiteral("(Tahoma, 8, 0x00, 0x000000)"));
    lePathFilename->Edit()->setFocus();
}

void TfLocateItem::bSearchClick()
{
    if (m_searchText != nullptr)
        *m_searchText = TrimSpacesAndControls(m_startText.PathOf(lePathFilename->text()));
    done(kModalOk);
}

void TfLocateItem::bSelectDirClick()
{
    const auto [folder, name] = splitLast(TrimSpacesAndControls(m_startText.PathOf(lePathFilename->text())));
    QFileDialog picker(this);
    picker.setFileMode(QFileDialog::ExistingFile);
    picker.setOption(QFileDialog::DontConfirmOverwrite);
    if (!folder.isEmpty())
        picker.setDirectory(folder);
    picker.selectFile(name);
    if (RunFileDialog(picker) != QDialog::Accepted)
        return;
    const QString chosen = ChosenPath(picker);
    if (!chosen.isEmpty())
        lePathFilename->setText(chosen);
}

bool AskLocateWithDialog(QWidget* owner, QString& path)
{
    const auto* showHints = owner != nullptr ? owner->window()->findChild<QWidget*>(QStringLiteral("cbShowHint")) : nullptr;
    TfLocateItem dialog(owner != nullptr ? owner->window() : QApplication::activeWindow(),
                        showHints != nullptr && showHints->property("checked").toBool(), &path);
    int32_t result = 0;
    if (gExecHook)
        result = gExecHook(dialog);
    if (result == 0)
        result = dialog.exec();
    return result == kModalOk;
}

void SetLocateItemExecHook(TLocateItemExecHook hook)
{
    gExecHook = std::move(hook);
}
