#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class TfMain;

// The modeless window in which the user picks, creates, updates and
// deletes the scan profiles and chooses the default one. Every button acts
// on the main window's configuration as it is at the click. One at a time.
class TfProfiles : public QDialog {
    Q_OBJECT

public:
    explicit TfProfiles(TfMain& main);

    // The profile last selected here: the one Update replaces.
    QString SelectedProfileName;

    void Prepare();
    void FillProfilesCombo();
    void SelectProfile(const QString& name);
    void ReadLoadDirs(const QString& name);
    void WriteLoadDirs(const QString& name);
    void LoadSelectedProfile(const QString& name);

    void bOkClick();
    void bCreateNewProfileClick();
    void bUpdateProfileClick();
    void bDeleteProfileClick();
    void cbxProfilesClick();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The name typed or picked, refused with a message when no profile can
    // bear it.
    bool acceptedName(const QString& name);
    void afterChange();

    TfMain& m_main;
    QFrame* pTop = nullptr;
    QLabel* lProfiles = nullptr;
    QLabel* imProfiles = nullptr;
    QComboBox* cbxProfiles = nullptr;
    QCheckBox* cbLoadDirs = nullptr;
    QCheckBox* cbDefaultProfile = nullptr;
    QPushButton* bCreateNewProfile = nullptr;
    QPushButton* bUpdateProfile = nullptr;
    QPushButton* bDeleteProfile = nullptr;
    QPushButton* bOk = nullptr;
};

// Makes and shows the window: 0, or 1 when one is open already.
int32_t ShowProfilesDialog(TfMain& main);
// The open window, or null.
TfProfiles* ProfilesDialog();
// Closes the open window, if any, at once.
void CloseProfilesDialog();
