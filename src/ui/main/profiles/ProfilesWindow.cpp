#include "ui/main/profiles/ProfilesWindow.h"

#include "foundation/Logs.h"
#include "foundation/widgets/LibGenControls.h"
#include "settings/Lang.h"
#include "settings/Profiles.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/main/Main.h"
#include "ui/main/profiles/MainProfiles.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <exception>

namespace {

QPointer<TfProfiles> gProfilesDialog;

constexpr int32_t kClientWidth = 539;
constexpr int32_t kClientHeight = 261;

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A stack of three cards, the window's picture.
QPixmap profilesPicture()
{
    QPixmap picture(100, 100);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(0x9f, 0xc5, 0xe8), QColor(0x5b, 0x9b, 0xd5), QColor(0x2e, 0x75, 0xb6)};
    for (int i = 0; i < 3; ++i) {
        const QRectF card(12 + 10 * i, 14 + 14 * i, 60, 44);
        painter.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 2));
        painter.setBrush(colours[i]);
        painter.drawRoundedRect(card, 6, 6);
    }
    painter.setPen(QPen(Qt::white, 3));
    for (int line = 0; line < 3; ++line)
        painter.drawLine(QPointF(42, 52 + 9 * line), QPointF(80 - 8 * line, 52 + 9 * line));
    return picture;
}

// Registry errors end the click, not the program.
template <typename F>
void guarded(const char* function, F&& work)
{
    try {
        work();
    } catch (const std::exception&) {
        LogCaughtException(QStringLiteral("Profiles"), __LINE__, QLatin1String(function), QString());
        ShowMsgDlg(GetMessageText(15000), mkError);
    }
}

} // namespace

TfProfiles::TfProfiles(TfMain& main) : QDialog(nullptr), m_main(main)
{
    setObjectName(QStringLiteral("fProfiles"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(kClientWidth, kClientHeight);

    pTop = MakeNamedControl<QFrame>(this, "pTop", {0, 0, kClientWidth, 201});
    lProfiles = MakeNamedControl<QLabel>(pTop, "lProfiles", {24, 18, 385, 17});
    imProfiles = MakeNamedControl<QLabel>(pTop, "imProfiles", {433, 18, 100, 100});
    imProfiles->setPixmap(profilesPicture());
    cbxProfiles = MakeNamedControl<QComboBox>(pTop, "cbxProfiles", {24, 39, 385, 23});
    cbxProfiles->setEditable(true);
    cbxProfiles->setMaxVisibleItems(15);
    cbxProfiles->setInsertPolicy(QComboBox::NoInsert);
    cbLoadDirs = MakeNamedControl<QCheckBox>(pTop, "cbLoadDirs", {24, 66, 385, 20});
    cbDefaultProfile = MakeNamedControl<QCheckBox>(pTop, "cbDefaultProfile", {24, 100, 385, 17});
    bCreateNewProfile = MakeNamedControl<QPushButton>(pTop, "bCreateNewProfile", {24, 140, 129, 35});
    bUpdateProfile = MakeNamedControl<QPushButton>(pTop, "bUpdateProfile", {206, 140, 129, 35});
    bDeleteProfile = MakeNamedControl<QPushButton>(pTop, "bDeleteProfile", {388, 140, 129, 35});
    bOk = MakeNamedControl<QPushButton>(this, "bOk", {220, 222, 110, 33});
    bOk->setDefault(true);

    setTabOrder(cbxProfiles, cbLoadDirs);
    setTabOrder(cbLoadDirs, cbDefaultProfile);
    setTabOrder(cbDefaultProfile, bCreateNewProfile);
    setTabOrder(bCreateNewProfile, bUpdateProfile);
    setTabOrder(bUpdateProfile, bDeleteProfile);
    setTabOrder(bDeleteProfile, bOk);

    connect(cbxProfiles, &QComboBox::activated, this, [this] { cbxProfilesClick(); });
    connect(bCreateNewProfile, &QPushButton::clicked, this, [this] { bCreateNewProfileClick(); });
    connect(bUpdateProfile, &QPushButton::clicked, this, [this] { bUpdateProfileClick(); });
    connect(bDeleteProfile, &QPushButton::clicked, this, [this] { bDeleteProfileClick(); });
    connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
}

void TfProfiles::Prepare()
{
    SelectedProfileName.clear();
    const TThemeValues& theme = ThemeValues();
    if (!theme.DefaultFont.Name.isEmpty() && theme.DefaultFont.Size != 0)
        ThemeFont(this, theme.DefaultFont, tfAll, 1.0f);
    if (theme.DefaultFont.Name == QLatin1String("Segoe Print"))
        cbLoadDirs->move(cbLoadDirs->x(), cbLoadDirs->y() + 3);

    setWindowTitle(GetLangText(12000));
    lProfiles->setText(GetLangText(12002) + GetLangText(213));
    cbLoadDirs->setText(GetLangText(12014));
    cbLoadDirs->setVisible(LangHasText(12014));
    cbDefaultProfile->setText(GetLangText(12018));
    bCreateNewProfile->setText(GetLangText(12008));
    bUpdateProfile->setText(GetLangText(12010));
    bDeleteProfile->setText(GetLangText(12006));
    bOk->setText(GetLangText(123));

    if (theme.ColorMsgBoxTopBack != theme.ColorMsgBoxBottomBack) {
        SetBackgroundColour(pTop, ToQColor(theme.ColorMsgBoxTopBack));
        SetBackgroundColour(this, ToQColor(theme.ColorMsgBoxBottomBack));
    } else {
        SetBackgroundColour(pTop, palette().color(QPalette::Base));
    }

    FillProfilesCombo();
    const QString current = m_main.Profiles().GetCheckedProfileName();
    SelectProfile(current.isEmpty() ? GetDefaultProfileName(true) : current);
}

void TfProfiles::FillProfilesCombo()
{
    cbxProfiles->clear();
    cbxProfiles->clearEditText();
    cbxProfiles->addItems(GetProfileNames());
    cbxProfiles->setCurrentIndex(-1);
}

void TfProfiles::SelectProfile(const QString& name)
{
    const int index = cbxProfiles->findText(name, Qt::MatchFixedString);
    if (index >= 0)
        cbxProfiles->setCurrentIndex(index);
    cbDefaultProfile->setChecked(sameName(name, GetDefaultProfileName(true)));
    ReadLoadDirs(name);
    SelectedProfileName = name;
}

void TfProfiles::ReadLoadDirs(const QString& name)
{
    try {
        cbLoadDirs->setChecked(ReadProfileLoadDirs(name));
    } catch (const std::exception&) {
        // A profile without the value keeps the box as it is.
    }
}

void TfProfiles::WriteLoadDirs(const QString& name)
{
    WriteProfileLoadDirs(name, cbLoadDirs->isChecked());
}

void TfProfiles::LoadSelectedProfile(const QString& name)
{
    LoadProfile(m_main.Profiles().ProfileHost(), name);
    ReadLoadDirs(name);
    cbDefaultProfile->setChecked(sameName(name, GetDefaultProfileName(true)));
}

void TfProfiles::cbxProfilesClick()
{
    SelectedProfileName = cbxProfiles->currentText();
    guarded("cbxProfilesClick", [this] { LoadSelectedProfile(SelectedProfileName); });
}

bool TfProfiles::acceptedName(const QString& name)
{
    if (IsValidProfileName(name))
        return true;
    ShowMsgDlg(GetMessageText(12028), mkError);
    return false;
}

void TfProfiles::afterChange()
{
    m_main.Profiles().FillProfilesMenu();
    bOk->setFocus();
}

void TfProfiles::bCreateNewProfileClick()
{
    const QString name = cbxProfiles->currentText();
    guarded("bCreateNewProfileClick", [&] {
        if (!acceptedName(name))
            return;
        // Names compare without case, like the keys that hold them.
        if (ProfileExists(name)) {
            ShowMsgDlg(GetMessageText(12016), mkError);
            return;
        }
        SaveProfile(m_main.Profiles().ProfileHost(), name, cbLoadDirs->isChecked() ? 1 : 0);
        FillProfilesCombo();
        SelectProfile(name);
        ShowMsgDlg(GetMessageText(12022), mkInformation);
    });
    afterChange();
}

void TfProfiles::bUpdateProfileClick()
{
    const QString oldName = SelectedProfileName;
    const QString newName = cbxProfiles->currentText();
    if (!acceptedName(newName))
        return;
    if (ShowMsgDlg(GetMessageText(12032), mkConfirmation) != mrYes)
        return;
    guarded("bUpdateProfileClick", [&] {
        UpdateProfile(m_main.Profiles().ProfileHost(), oldName, newName, cbLoadDirs->isChecked(),
                      cbDefaultProfile->isChecked());
        FillProfilesCombo();
        SelectProfile(newName);
        ShowMsgDlg(GetMessageText(12026), mkInformation);
    });
    afterChange();
}

void TfProfiles::bDeleteProfileClick()
{
    const QString name = cbxProfiles->currentText();
    if (cbxProfiles->count() == 1) {
        ShowMsgDlg(GetMessageText(12034), mkError);
        return;
    }
    guarded("bDeleteProfileClick", [&] {
        if (!ProfileExists(name)) {
            ShowMsgDlg(GetMessageText(12028), mkError);
            return;
        }
        if (ShowMsgDlg(GetMessageText(12030), mkConfirmation) != mrYes)
            return;
        const bool failed = DeleteProfileKey(name);
        ShowMsgDlg(GetMessageText(failed ? 15000 : 12024), failed ? mkError : mkInformation);
        if (sameName(GetDefaultProfileName(false), name))
            SetDefaultProfileName(GetFirstProfileName());
        FillProfilesCombo();
        afterChange();
    });
}

void TfProfiles::bOkClick()
{
    const QString name = cbxProfiles->currentText();
    guarded("bOkClick", [&] {
        if (ProfileExists(name))
            m_main.Profiles().ApplyProfile(name);
    });
    close();
}

void TfProfiles::done(int result)
{
    QDialog::done(result);
    close();
}

void TfProfiles::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted() && gProfilesDialog == this)
        gProfilesDialog = nullptr;
}

int32_t ShowProfilesDialog(TfMain& main)
{
    if (gProfilesDialog)
        return 1;
    auto* window = new TfProfiles(main);
    gProfilesDialog = window;
    window->Prepare();
    window->move(main.geometry().center() - window->rect().center());
    window->show();
    return 0;
}

TfProfiles* ProfilesDialog()
{
    return gProfilesDialog;
}

void CloseProfilesDialog()
{
    if (TfProfiles* window = gProfilesDialog) {
        gProfilesDialog = nullptr;
        delete window;
    }
}
