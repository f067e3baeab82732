/*
 * Builds the main window's location tree and ties it to the form. A private TTreeHolder base owns
 * the TTreeEx, TDiskView fills it, TTreeExView paints it, and a TFolderPanel with its desktop
 * shell carries the panel's commands. The form's widgets are found by object name: listed rows go
 * into "sgFiles", the date format comes from "cbDateFormat", and the share and cloud options come
 * from check boxes each time the view asks. The object hands its panel and view to the form and
 * becomes the profiles' ProfileFolders, and its destructor undoes each link only while it still
 * points here.
 */
#include "ui/main/folders/MainLocationWindow.h"

#include "engine/PrepareGroupPoolThread.h"
#include "settings/Profiles.h"
#include "ui/look/Container.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesParsers.h"
#include "ui/look/TreeEx.h"
#include "ui/look/TreeExView.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainClouds.h"
#include "ui/main/folders/MainFolderPanel.h"
#include "ui/main/folders/MainFolderShell.h"
#include "ui/main/folders/MainLocationView.h"
#include "ui/main/scans/MainMessages.h"
#include "ui/main/profiles/MainProfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QTableWidget>

namespace {

// The tree comes first, so that the view over it is made after it and goes
// before it.
struct TTreeHolder {
    TTreeEx Tree;
};

// Row 0 is the header, so rows[i] lands in grid row i + 1; three rows give a grid of four. Without
// the grid nothing is shown.
void showRowsIn(TfMain& form, const std::vector<TFileRow>& rows)
{
    auto* files = form.findChild<QTableWidget*>(QStringLiteral("sgFiles"));
    if (!files)
        return;
    // One repaint for the whole listing.
    files->setUpdatesEnabled(false);
    // Shrinking to the header first drops the old rows with all their cells, so no cell of the
    // last listing survives in a row the new one reuses.
    files->setRowCount(1);
    files->setRowCount(int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = int(i) + 1;
        files->setItem(row, 0, new QTableWidgetItem(rows[i].Name));
        files->setItem(row, 1, new QTableWidgetItem(rows[i].SizeText));
        files->setItem(row, 2, new QTableWidgetItem(rows[i].DateText));
    }
    form.FixFilesGridHeader();
    files->setUpdatesEnabled(true);
}

// A missing combo box, or one with no current item (index -1), gives 0.
int32_t dateFormatIndex(const TfMain& form)
{
    const auto* box = form.findChild<QComboBox*>(QStringLiteral("cbDateFormat"));
    return box ? std::max(box->currentIndex(), 0) : 0;
}

// A box missing from the form counts as unchecked.
bool isChecked(const TfMain& form, const char* name)
{
    const auto* box = form.findChild<QCheckBox*>(QLatin1String(name));
    return box && box->isChecked();
}

// The lambdas hold the form by reference and read its boxes at each call, so a change takes effect
// at the next read and the form must outlive the view.
TLocationSources sourcesOf(const TfMain& form)
{
    TLocationSources sources = DefaultLocationSources();
    sources.Discovery = MakeProcessDiscovery([&form] { return form.Handle(); }, WM_NetworkDiscoveryEnded);
    sources.ShowHiddenShares = [&form] { return isChecked(form, "cbShowHiddenShares"); };
    sources.CloudCheckVolumeName = [&form] { return isChecked(form, "cbCloudCheckVolumeName"); };
    // The rows as the user left them on the clouds page, read at each build.
    sources.Clouds = MakeCloudRowsSource([&form] {
        // With no clouds page the source gives no rows.
        return form.DiskCloud ? form.DiskCloud->RowTexts() : std::vector<TCloudRowText>{};
    });
    return sources;
}

// Picks an image list of the shared container through a member pointer; with no container, a
// static list made with 16, 16 is returned so the reference stays valid.
const TThemeImageList& pictures(TThemeImageList TdmContainer::*list)
{
    static const TThemeImageList none{16, 16};
    return dmContainer ? dmContainer->*list : none;
}

class TMainLocation : private TTreeHolder,
                      public TDiskView,
                      public TMainOwned,
                      public TTreeExOwner,
                      public TProfileFolders {
public:
    // Bases are built first, in the order listed, so Tree exists before TDiskView binds it; then
    // m_form, m_shell and m_panel, the panel taking the shell already made. Linked folders start
    // listed.
    explicit TMainLocation(TfMain& form)
        : TDiskView(Tree, [&form](const std::vector<TFileRow>& rows) { showRowsIn(form, rows); },
                    dateFormatIndex(form), true, sourcesOf(form))
        , m_form(form)
        , m_shell(&form)
        , m_panel(Tree, *this, m_shell)
    {
        // Makes this object the tree's TTreeExOwner, whose TreeExEvent passes each event to the
        // form.
        Tree.Owner = this;
        UpdateRootTeDirsCaptions();
        // Arrow and folder pictures come from the container, the check box pictures from the theme
        // values. m_view is a QPointer, so it reads null once the view is deleted elsewhere.
        m_view = new TTreeExView(Tree, pictures(&TdmContainer::ilTreeExArrow), pictures(&TdmContainer::ilTreeExDirs),
                                 ThemeValues().ilTreeExCheckBox, ScreenScale());
        // Its font comes with the theme, which the window loads later.
        m_view->setObjectName(QStringLiteral("TreeExDirsView"));
        form.AttachFolderPanel(&m_panel, m_view);
        form.Profiles().ProfileFolders = this;
    }

    ~TMainLocation() override
    {
        // Only a panel and registration that still point here are cleared, so a newer one left in
        // place stays.
        if (m_form.FolderPanel == &m_panel)
            m_form.AttachFolderPanel(nullptr, nullptr);
        if (m_form.Profiles().ProfileFolders == this)
            m_form.Profiles().ProfileFolders = nullptr;
        // The view paints the tree: it goes first. The nodes' watches go
        // with the location view, which holds them all.
        delete m_view.data();
        // The owner is cleared before Done, so nothing the tree does while finishing comes back
        // through this object.
        Tree.Owner = nullptr;
        Tree.Done();
    }

    void TreeExEvent(TTreeExNode* node, int32_t event) override { m_form.TreeExDirsEvent(node, event); }

    // The tree's checked paths in its order, each with its with-sub-folders flag.
    QList<TProfileFolder> GetCheckedPaths() const override
    {
        std::vector<TPathToScan> paths;
        Tree.GetCheckedPaths(paths);
        QList<TProfileFolder> folders;
        for (const TPathToScan& path : paths)
            folders.append({path.Path, path.bWithSubFolders});
        return folders;
    }

    void UncheckAll() override { Tree.UncheckAll(); }

    // Each folder goes through SetPathToScan; the count returned is the tree's own.
    int32_t CheckPaths(const QList<TProfileFolder>& folders) override
    {
        std::vector<TPathToScan> paths;
        for (const TProfileFolder& folder : folders)
            paths.push_back(SetPathToScan(folder.Path, folder.WithSubfolders));
        return Tree.CheckPaths(paths);
    }

private:
    TfMain& m_form;
    TDesktopFolderShell m_shell;
    TFolderPanel m_panel;
    QPointer<TTreeExView> m_view;
};

} // namespace

std::unique_ptr<TMainOwned> MakeMainLocationView(TfMain& form)
{
    return std::make_unique<TMainLocation>(form);
}
