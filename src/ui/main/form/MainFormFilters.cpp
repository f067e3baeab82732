/*
 * Builds the Filters tab: a panel holding a page control with four scrolled pages, and a bar of
 * buttons below it. The image, video and audio pages get one grid row per FilterTable row through
 * filterRows, and the properties page is laid out by hand in buildFilterProperties. Widgets are
 * made through the builder by object name, and each event is bound by handler name with on().
 * InstallEditKeyFilters is called only after all four pages are built.
 */
#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/ToggleSwitch.h"
#include "ui/main/Main.h"
#include "ui/main/form/MainFormBuild.h"
#include "ui/main/form/MainFormFamilies.h"
#include "ui/main/config/MainRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Accepts only strings of digits, the empty string included. The validator is parented to the
// edit, so Qt deletes it with the edit; the pattern is shared by all edits.
void digitsOnly(QLineEdit* edit)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
}

// Every value edit gets a minimum width of 60 px, and the digit validator only when asked.
QLineEdit* valueEdit(TMainFormBuilder& b, QWidget* parent, const QString& name, bool digits)
{
    QLineEdit* edit = b.make<QLineEdit>(parent, name);
    if (digits)
        digitsOnly(edit);
    edit->setMinimumWidth(60);
    return edit;
}

// One filter per grid row: check box, caption, value controls, tolerance.
void filterRows(TMainFormBuilder& b, QWidget* surface, const QString& kind)
{
    // Columns: 0 check box, 1 caption, 2 value controls (the only stretching column), 3 tolerance.
    // A vertical spacing of 0 leaves the row pitch to the minimum height set below.
    auto* grid = new QGridLayout(surface);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    int32_t row = 0;
    for (const TFilterRow& filter : FilterTable(kind)) {
        const TFilterNames names = FilterNames(kind, filter);
        QCheckBox* box = b.check(surface, names.CheckBox, QString(), true);
        b.on(box, TFormEvent::Click, names.ClickHandler);
        grid->addWidget(box, row, 0);
        // The label follows its box's state but has no words: the box says
        // what the row filters.
        grid->addWidget(b.label(surface, names.Label, QString()), row, 1);
        auto* value = new QHBoxLayout;
        value->setSpacing(4);
        QLineEdit* edit = nullptr;
        // Only single value edits are kept in edit. SizeEdits leaves it null, so the width and
        // height edits never get an edit handler.
        switch (filter.Value) {
        case TFilterValue::Edit:
            edit = valueEdit(b, surface, names.Edit, false);
            value->addWidget(edit);
            break;
        case TFilterValue::DigitEdit:
            edit = valueEdit(b, surface, names.Edit, true);
            value->addWidget(edit);
            break;
        case TFilterValue::SizeEdits:
            value->addWidget(valueEdit(b, surface, names.Edit, true));
            // The "x" between the two size edits is named lFilt<kind><name>X, for example
            // lFiltImageDimensionX.
            value->addWidget(b.label(surface, QStringLiteral("lFilt") + kind + QLatin1String(filter.Name) + QStringLiteral("X"),
                                     QStringLiteral("x")));
            value->addWidget(valueEdit(b, surface, names.Edit2, true));
            break;
        case TFilterValue::List:
            value->addWidget(b.list(surface, names.List, filter.Items, filter.ItemIndex));
            break;
        case TFilterValue::DigitEditAndList:
            edit = valueEdit(b, surface, names.Edit, true);
            value->addWidget(edit);
            value->addWidget(b.list(surface, names.List, filter.Items, filter.ItemIndex));
            break;
        case TFilterValue::Day:
        case TFilterValue::DateTime:
            value->addWidget(b.picker(surface, names.Picker, filter.Value == TFilterValue::DateTime));
            break;
        }
        if (edit && filter.EditHandler) {
            // Any event other than "Change" is bound as a key press.
            const bool change = QLatin1String(filter.EditEvent) == QLatin1String("Change");
            b.on(edit, change ? TFormEvent::Change : TFormEvent::KeyPress, QLatin1String(filter.EditHandler));
        }
        grid->addLayout(value, row, 2);
        if (filter.HasTolerance) {
            auto* tolerance = new QGridLayout;
            tolerance->setHorizontalSpacing(4);
            // The tolerance gets its own small grid at (0,0), named by the filter-tolerance rule
            // (eFilt…Delta).
            b.toleranceRow(tolerance, 0, 0, surface, filter.Tolerance, FilterToleranceNames(kind, filter.Tolerance));
            // A tolerance is a few digits: narrower than the criteria's.
            if (auto* spin = qobject_cast<QSpinBox*>(tolerance->itemAtPosition(0, 0)->widget()))
                spin->setMinimumWidth(64);
            grid->addLayout(tolerance, row, 3);
        }
        // One pitch per row, so that the separator lines fall between rows.
        grid->setRowMinimumHeight(row, 36);
        ++row;
    }
    // The wildcards note sits in the row after the last filter, spanning all four columns. The
    // stretch on the row after it keeps the filters packed at the top.
    grid->addWidget(b.label(surface, QStringLiteral("lFilt") + kind + QStringLiteral("Wildcards"),
                            QStringLiteral("Wildcards: * ?")),
                    row, 0, 1, 4);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row + 1, 1);
}

} // namespace

// Each page gets a scroll box whose inner surface holds the rows. A null kind marks the properties
// page, which buildFilterProperties lays out instead of the tables.
void TMainFormBuilder::buildFilters(QWidget* tsFilters)
{
    auto* layout = new QVBoxLayout(tsFilters);
    layout->setContentsMargins(0, 0, 0, 0);
    QFrame* pFilters = panel(tsFilters, QStringLiteral("pFilters"));
    layout->addWidget(pFilters);
    auto* column = new QVBoxLayout(pFilters);
    column->setContentsMargins(0, 0, 0, 0);
    QTabWidget* pcFilters = pageControl(pFilters, QStringLiteral("pcFilters"));
    on(pcFilters, TFormEvent::DrawTab, QStringLiteral("pcFiltersDrawTab"));
    column->addWidget(pcFilters, 1);

    const struct {
        const char* page;
        const char* caption;
        const char* box;
        const char* kind;
    } pages[] = {
        {"tsFiltProperties", "Properties", "sbFiltProperties", nullptr},
        {"tsFiltImage", "Images", "sbFiltImage", "Image"},
        {"tsFiltVideo", "Videos", "sbFiltVideo", "Video"},
        {"tsFiltAudio", "Audios", "sbFiltAudio", "Audio"},
    };
    for (const auto& p : pages) {
        QWidget* page = this->page(pcFilters, QLatin1String(p.page), QLatin1String(p.caption));
        auto* pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        QWidget* surface = nullptr;
        // scrollBox hands back the scrolled surface through its out parameter; the rows go onto
        // that surface, not onto the page.
        QScrollArea* box = scrollBox(page, QLatin1String(p.box), &surface);
        pageColumn->addWidget(box);
        if (p.kind)
            filterRows(*this, surface, QLatin1String(p.kind));
        else
            buildFilterProperties(surface);
    }
    // Runs after every page's edits exist, so it sees all of them.
    InstallEditKeyFilters(&m_form);

    // The bar below the page control holds the one-item groups box, its "..." button and the help
    // button; the stretch pushes help to the right.
    QFrame* toFilter = panel(pFilters, QStringLiteral("pCriteria2Filter"));
    auto* row = new QHBoxLayout(toFilter);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(check(toFilter, QStringLiteral("cbFiltDisplayGroupsWith1Item"),
                         QStringLiteral("Show groups with one file")));
    QPushButton* display = button(toFilter, QStringLiteral("bCriteriaDisplayGroupsWith1Item"), QStringLiteral("..."));
    on(display, TFormEvent::Click, QStringLiteral("bCriteriaDisplayGroupsWith1ItemClick"));
    row->addWidget(display);
    row->addStretch(1);
    QPushButton* help = button(toFilter, QStringLiteral("bFiltHelp"), QStringLiteral("?"));
    on(help, TFormEvent::Click, QStringLiteral("bFiltHelpClick"));
    row->addWidget(help);
    column->addWidget(toFilter);
}

// Column 0 holds each toggle switch, and columns 1 to 3 hold the controls it governs, each
// followed by a reversing line. The lambdas share row by reference and advance it themselves.
void TMainFormBuilder::buildFilterProperties(QWidget* surface)
{
    auto* grid = new QGridLayout(surface);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(6);
    int32_t row = 0;
    // When a caption label is given it is used as is; otherwise a plain QLabel is made from
    // caption. Every call below passes a label, so caption is nullptr there.
    auto toggle = [&](const char* name, const char* handler, const char* caption, QWidget* captionLabel) {
        TToggleSwitch* control = make<TToggleSwitch>(surface, QLatin1String(name));
        on(control, TFormEvent::Click, QLatin1String(handler));
        grid->addWidget(control, row, 0);
        grid->addWidget(captionLabel ? captionLabel : new QLabel(QLatin1String(caption), surface), row, 1, 1, 3);
        ++row;
    };
    // The reversing box with its caption beside it: "cbXInv" and "lXInv".
    auto inversion = [&](const char* name) {
        auto* line = new QHBoxLayout;
        QCheckBox* box = check(surface, QLatin1String(name), QString());
        box->setEnabled(false);
        line->addWidget(box);
        const QString caption = QStringLiteral("l") + QLatin1String(name).mid(2);
        line->addWidget(label(surface, caption, QStringLiteral("Rev.")));
        line->addStretch(1);
        grid->addLayout(line, row++, 1, 1, 3);
    };

    grid->addWidget(label(surface, QStringLiteral("lCritPropertiesAnalyse"), QStringLiteral("Analyze files:")), row++,
                    0, 1, 4);

    toggle("tsFilenameWildcards", "tsFilenameWildcardsClick", nullptr,
           label(surface, QStringLiteral("lFilenameWildcards"), QStringLiteral("File names")));
    QComboBox* names = make<QComboBox>(surface, QStringLiteral("cobFilenameWildcards"));
    names->setEditable(true);
    // Its lists of masks run to hundreds of pixels: sized by them, the field
    // would widen the page past the panel and push the size units out.
    names->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    names->setMinimumContentsLength(12);
    names->setEditText(QStringLiteral("*.*"));
    grid->addWidget(names, row++, 1, 1, 3);
    inversion("cbFilenameWildcardsInv");

    toggle("tsPathWildcards", "tsPathWildcardsClick", nullptr,
           label(surface, QStringLiteral("lPathWildcards"), QStringLiteral("Paths")));
    QPlainTextEdit* paths = make<QPlainTextEdit>(surface, QStringLiteral("mPathWildcards"));
    paths->setFixedHeight(54);
    // The context menu is looked up on the form by name; findChild returns null if no such menu
    // exists.
    popup(paths, m_form.findChild<QMenu*>(QStringLiteral("pmPathWildcards")));
    grid->addWidget(paths, row++, 1, 1, 3);
    inversion("cbPathWildcardsInv");

    toggle("tsMinMaxFileDate", "tsMinMaxFileDateClick", nullptr,
           label(surface, QStringLiteral("lMinMaxFileDate"), QStringLiteral("File dates")));
    auto* dates = new QHBoxLayout;
    dates->addWidget(label(surface, QStringLiteral("lDateFrom"), QStringLiteral("Min.")));
    dates->addWidget(picker(surface, QStringLiteral("dtpDateTimeFrom"), true), 1);
    dates->addWidget(label(surface, QStringLiteral("lDateTo"), QStringLiteral("Max.")));
    dates->addWidget(picker(surface, QStringLiteral("dtpDateTimeTo"), true), 1);
    grid->addLayout(dates, row++, 1, 1, 3);
    inversion("cbMinMaxFileDateInv");

    toggle("tsMinMaxFileSize", "tsMinMaxFileSizeClick", nullptr,
           label(surface, QStringLiteral("lMinMaxFileSize"), QStringLiteral("File sizes")));
    // The minimum size unit starts at index 0 ("B") and the maximum at index 2 ("MB").
    const QStringList units = {QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")};
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(labeledEdit(surface, QStringLiteral("leFileSizeMin"), QStringLiteral("Min"),
                                 QStringLiteral("0"), true, 4));
    sizes->addWidget(list(surface, QStringLiteral("cbFileSizeMinUnit"), units, 0), 0, Qt::AlignBottom);
    sizes->addWidget(labeledEdit(surface, QStringLiteral("leFileSizeMax"), QStringLiteral("Max"),
                                 QStringLiteral("0"), true, 4));
    sizes->addWidget(list(surface, QStringLiteral("cbFileSizeMaxUnit"), units, 2), 0, Qt::AlignBottom);
    grid->addLayout(sizes, row++, 1, 1, 3);
    inversion("cbMinMaxFileSizeInv");

    QLabel* wildcards =
        label(surface, QStringLiteral("lFiltPropertiesWildcards"), QStringLiteral("Wildcards: * ? [ ]"));
    grid->addWidget(wildcards, row++, 0, 1, 4);
    // Columns 1 and 2 share the spare width, and the last row's stretch keeps the content at the
    // top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
}
