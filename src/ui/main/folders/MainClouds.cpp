#include "ui/main/folders/MainClouds.h"

#include "foundation/widgets/LibGenWidgets.h"
#include "settings/ProgramKey.h"
#include "ui/look/Container.h"
#include "ui/look/ThemeImageList.h"
#include "ui/look/ThemesParsers.h"
#include "ui/main/Main.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>

namespace {

int32_t scaled(double scale, double design)
{
    return int32_t(scale * design);
}

QLineEdit* flatEdit(QWidget* parent, const QRect& place, const QString& text)
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setGeometry(place);
    edit->setText(text);
    edit->show();
    return edit;
}

// A column's head fills the space above the first row over the column, its
// words just above the row's edit.
void placeHead(QWidget* parent, const char* name, const QRect& column)
{
    auto* head = parent->findChild<QLabel*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!head)
        return;
    head->setGeometry(column.left(), 0, column.width(), column.top());
    head->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
}

} // namespace

TCloudRowPlace CloudRowPlace(int32_t row, double scale, int32_t iconWidth, int32_t iconHeight, int32_t editHeight)
{
    const int32_t x = scaled(scale, 10);
    const int32_t y = scaled(scale, 28) + row * scaled(scale, 35);
    TCloudRowPlace place;
    place.Icon = QRect(x, int32_t(2 * scale + y), iconWidth, iconHeight);
    place.NameEdit = QRect(x + place.Icon.left() + iconWidth, y, scaled(scale, 110), editHeight);
    place.FolderEdit =
        QRect(x + place.NameEdit.left() + place.NameEdit.width(), y, scaled(scale, 290), editHeight);
    return place;
}

QRect CloudSpacerPlace(double scale, int32_t editHeight)
{
    const int32_t lastTop = scaled(scale, 28) + (CloudRowCount - 1) * scaled(scale, 35);
    return QRect(1, lastTop + editHeight, 1, scaled(scale, 13));
}

TDiskCloud::TDiskCloud(QWidget* parent, const TThemeImageList& icons, double scale, QString programKey)
    : m_parent(parent)
    , m_icons(icons)
    , m_scale(scale)
    , m_programKey(std::move(programKey))
{
}

TDiskCloud::~TDiskCloud()
{
    // A window that ends without its teardown still frees the controls.
    ClearCloudRows();
}

void TDiskCloud::CreateCloudRows()
{
    if (!m_rows.empty() || !m_parent)
        return;
    RedrawLockOn(m_parent);
    const std::vector<TCloudRowText> texts = ReadCloudRows(m_programKey);
    int32_t editHeight = 0;
    for (int32_t row = 0; row < CloudRowCount; ++row) {
        Row controls;
        controls.Icon = new QLabel(m_parent);
        // The edit's height is the style's, as for a designed edit.
        controls.NameEdit = flatEdit(m_parent, {}, texts[size_t(row)].Name);
        editHeight = controls.NameEdit->sizeHint().height();
        const TCloudRowPlace place = CloudRowPlace(row, m_scale, m_icons.Width(), m_icons.Height(), editHeight);
        controls.Icon->setGeometry(place.Icon);
        controls.Icon->setPixmap(QPixmap::fromImage(m_icons.Image(row)));
        controls.Icon->show();
        controls.NameEdit->setGeometry(place.NameEdit);
        controls.FolderEdit = flatEdit(m_parent, place.FolderEdit, texts[size_t(row)].Folder);
        m_rows.push_back(controls);
    }
    placeHead(m_parent, "lCloudName", m_rows.front().NameEdit->geometry());
    placeHead(m_parent, "lCloudPath", m_rows.front().FolderEdit->geometry());
    m_spacer = new QWidget(m_parent);
    m_spacer->setGeometry(CloudSpacerPlace(m_scale, editHeight));
    m_spacer->show();
    // Placed by hand, the rows tell the scroll box their extent this way.
    m_parent->setMinimumHeight(m_spacer->geometry().bottom() + 1);
    m_parent->setMinimumWidth(m_rows.back().FolderEdit->geometry().right() + 1);
    RedrawLockOff(m_parent);
}

std::vector<TCloudRowText> TDiskCloud::RowTexts() const
{
    std::vector<TCloudRowText> texts;
    for (const Row& row : m_rows)
        texts.push_back({row.NameEdit->text(), row.FolderEdit->text()});
    return texts;
}

void TDiskCloud::SaveCloudRows()
{
    if (!m_rows.empty())
        ::SaveCloudRows(m_programKey, RowTexts());
}

void TDiskCloud::ClearCloudRows()
{
    for (Row& row : m_rows) {
        delete row.Icon;
        delete row.NameEdit;
        delete row.FolderEdit;
    }
    m_rows.clear();
    delete m_spacer;
    m_spacer = nullptr;
}

std::unique_ptr<TMainOwned> MakeMainClouds(TfMain& form)
{
    auto* box = form.findChild<QScrollArea*>(QStringLiteral("sbClouds"));
    static const TThemeImageList none{21, 18};
    auto clouds = std::make_unique<TDiskCloud>(box ? box->widget() : nullptr,
                                               dmContainer ? dmContainer->ilClouds : none, ScreenScale(),
                                               ProgramRegistryKey());
    clouds->CreateCloudRows();
    return clouds;
}
