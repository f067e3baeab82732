#include "ui/main/Main.h"
#include "ui/main/form/MainFormBuild.h"
#include "ui/main/form/MainFormFamilies.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The tolerance criteria of one table, one grid row each: check box,
// tolerance, units.
// The rows stand one pitch apart so that the separator lines of the
// control lists fall between them.
constexpr int32_t kRowPitch = 36;
constexpr int32_t kPropertiesRowPitch = 35;

int32_t criteriaRows(TMainFormBuilder& b, QWidget* parent, QGridLayout* grid, int32_t firstRow, TCriteriaPage page)
{
    int32_t row = firstRow;
    for (const TToleranceRow& criterion : CriteriaTable(page)) {
        const TToleranceNames names = CriterionNames(criterion);
        QCheckBox* box = b.check(parent, names.CheckBox, QString(), true);
        b.on(box, TFormEvent::Click, names.ClickHandler);
        grid->addWidget(box, row, 0);
        // The label follows its box's state but has no words: the box says
        // what the row compares.
        grid->addWidget(b.label(parent, names.Label, QString()), row, 1);
        b.toleranceRow(grid, row, 2, parent, criterion, names);
        if (page == TCriteriaPage::Properties) {
            b.on(b.form().findChild<QObject*>(names.Edit), TFormEvent::Change, names.Edit + QStringLiteral("Change"));
            b.on(b.form().findChild<QObject*>(names.UpDown), TFormEvent::MouseUp,
                 names.UpDown + QStringLiteral("MouseUp"));
        }
        grid->setRowMinimumHeight(row, page == TCriteriaPage::Properties ? kPropertiesRowPitch : kRowPitch);
        ++row;
    }
    return row;
}

void endRows(QGridLayout* grid, int32_t row)
{
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

QGridLayout* gridOn(QWidget* surface)
{
    auto* grid = new QGridLayout(surface);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    return grid;
}

// The plain check boxes of a kind's criteria, each across the grid.
int32_t plainChecks(TMainFormBuilder& b, QWidget* parent, QGridLayout* grid, int32_t firstRow, TCriteriaPage page)
{
    int32_t row = firstRow;
    for (const QString& text : PlainCriteria(page)) {
        QCheckBox* box = b.check(parent, text, SpacedName(text.mid(6).toLatin1().constData()), true);
        if (text != QLatin1String(kSharedClickCriterion))
            b.on(box, TFormEvent::Click, text + QStringLiteral("Click"));
        grid->addWidget(box, row, 0, 1, 4);
        grid->setRowMinimumHeight(row++, kRowPitch);
    }
    return row;
}

QWidget* criteriaPage(TMainFormBuilder& b, QTabWidget* pages, const char* name, const char* caption,
                      const char* background)
{
    QWidget* page = b.page(pages, QLatin1String(name), QLatin1String(caption));
    QLabel* picture = b.picture(page, QLatin1String(background));
    picture->setGeometry(0, 0, 480, 440);
    picture->lower();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    return page;
}

} // namespace

void TMainFormBuilder::buildCriteria(QWidget* tsCriteria)
{
    auto* layout = new QVBoxLayout(tsCriteria);
    layout->setContentsMargins(0, 0, 0, 0);
    QTabWidget* pcCriteria = pageControl(tsCriteria, QStringLiteral("pcCriteria"));
    on(pcCriteria, TFormEvent::DrawTab, QStringLiteral("pcCriteriaDrawTab"));
    on(pcCriteria, TFormEvent::Change, QStringLiteral("pcCriteriaChange"));
    layout->addWidget(pcCriteria);
    QMenu* pmSelectParams = m_form.findChild<QMenu*>(QStringLiteral("pmSelectParams"));

    // Properties.
    QWidget* properties = criteriaPage(*this, pcCriteria, "tsCritProperties", "Properties", "imCritProperties");
    QFrame* pProperties1 = panel(properties, QStringLiteral("pProperties1"));
    properties->layout()->addWidget(pProperties1);
    auto* propertiesColumn = columnLayout(pProperties1);
    QGroupBox* gbFiles = groupBox(pProperties1, QStringLiteral("gbFilesProperties"), QStringLiteral("Files"));
    QGridLayout* filesGrid = gridOn(gbFiles);
    endRows(filesGrid, criteriaRows(*this, gbFiles, filesGrid, 0, TCriteriaPage::Properties));
    propertiesColumn->addWidget(gbFiles);
    QPushButton* propertiesHelp = button(pProperties1, QStringLiteral("bCritPropertiesHelp"), QStringLiteral("?"));
    on(propertiesHelp, TFormEvent::Click, QStringLiteral("bCritPropertiesHelpClick"));
    propertiesColumn->addWidget(propertiesHelp, 0, Qt::AlignRight);
    propertiesColumn->addStretch(1);

    // Identical files.
    QWidget* fileX = criteriaPage(*this, pcCriteria, "tsCritFileX", "Files", "imCritFileX");
    QFrame* pFileX = panel(fileX, QStringLiteral("pFileX"));
    fileX->layout()->addWidget(pFileX);
    auto* fileXColumn = columnLayout(pFileX);
    QGroupBox* gbFileX = groupBox(pFileX, QStringLiteral("gbSP_OptionsFileX"), QStringLiteral("Options"));
    auto* fileXGroup = columnLayout(gbFileX);
    QCheckBox* allCrc = check(gbFileX, QStringLiteral("cbCritAllFilesCRC"), QStringLiteral("Hash every file"));
    on(allCrc, TFormEvent::Click, QStringLiteral("UpdateScanConfigClick"));
    fileXGroup->addWidget(allCrc);
    QPushButton* allCrcButton = button(gbFileX, QStringLiteral("bAllFilesCRC"), QStringLiteral("..."));
    on(allCrcButton, TFormEvent::Click, QStringLiteral("bAllFilesCRCClick"));
    fileXGroup->addWidget(allCrcButton, 0, Qt::AlignLeft);
    fileXColumn->addWidget(gbFileX);
    QPushButton* fileXHelp = button(pFileX, QStringLiteral("bCritFileXHelp"), QStringLiteral("?"));
    on(fileXHelp, TFormEvent::Click, QStringLiteral("bCritFileXHelpClick"));
    fileXColumn->addWidget(fileXHelp, 0, Qt::AlignRight);
    fileXColumn->addStretch(1);

    // The media kinds, each in its scroll box.
    const struct {
        const char* page;
        const char* caption;
        const char* background;
        const char* box;
        TCriteriaPage table;
        bool checksFirst;
    } kinds[] = {
        {"tsCritImage", "Images", "imCritImage", "sbCritImage", TCriteriaPage::Image, true},
        {"tsCritVideo", "Videos", "imCritVideo", "sbCritVideo", TCriteriaPage::Video, false},
        {"tsCritAudio", "Audios", "imCritAudio", "sbCritAudio", TCriteriaPage::Audio, false},
    };
    for (const auto& kind : kinds) {
        QWidget* page = criteriaPage(*this, pcCriteria, kind.page, kind.caption, kind.background);
        QWidget* surface = nullptr;
        QScrollArea* box = scrollBox(page, QLatin1String(kind.box), &surface);
        page->layout()->addWidget(box);
        QGridLayout* grid = gridOn(surface);
        // The video and audio pages open with their tolerance rows.
        int32_t row = 0;
        if (kind.checksFirst)
            row = criteriaRows(*this, surface, grid, plainChecks(*this, surface, grid, 0, kind.table), kind.table);
        else
            row = plainChecks(*this, surface, grid, criteriaRows(*this, surface, grid, 0, kind.table), kind.table);
        endRows(grid, row);
    }
    on(m_form.findChild<QObject*>(QLatin1String(kSharedClickCriterion)), TFormEvent::Click,
       QStringLiteral("cbCritImageRotClick"));

    for (int i = 0; i < pcCriteria->count(); ++i) {
        QWidget* page = pcCriteria->widget(i);
        popup(page, pmSelectParams);
        for (QWidget* child : page->findChildren<QWidget*>())
            if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
                popup(child, pmSelectParams);
    }
}
